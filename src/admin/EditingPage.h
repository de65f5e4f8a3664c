#pragma once

class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;
class VerticalGrid;

// The second tab of the administration windows: the form of one row with a note under it and
// "Tamam" and "İptal" at the right below them; and how the window shows editing (the form and
// its buttons enabled, on the form's tab) and browsing (the list's tab).
namespace EditingPage {

struct Page
{
    QWidget *page = nullptr;
    QPushButton *ok = nullptr;     // "Tamam"
    QPushButton *cancel = nullptr; // "İptal"
};

// Lays the form and the note out on a new page of `tabs` (not yet added to it).
Page build(QTabWidget *tabs, VerticalGrid *form, QLabel *note);
// The list is the first tab, the form the second.
void show(QTabWidget *tabs, VerticalGrid *form, QPushButton *ok, QPushButton *cancel, bool editing);

} // namespace EditingPage
