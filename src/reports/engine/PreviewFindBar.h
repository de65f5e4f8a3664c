#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QHBoxLayout;

namespace Reports {

// The preview's find bar, under the pages: the text, "Sonrakini Bul" and "Öncekini Bul"
// (actions of the window, so that F3 works anywhere in it), case sensitivity, and what the
// last search found. Esc in the text closes it.
class PreviewFindBar : public QWidget
{
    Q_OBJECT

public:
    PreviewFindBar(QAction *next, QAction *previous, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    Qt::CaseSensitivity caseSensitivity() const;
    // Shows the bar with its text selected for typing.
    void open();
    void setResult(const QString &message);

signals:
    void findRequested(bool forward);
    void caseChanged();
    void closed();

private:
    QLineEdit *m_text = nullptr;
    QCheckBox *m_case = nullptr;
    QLabel *m_result = nullptr;
};

} // namespace Reports
