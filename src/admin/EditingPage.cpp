/*
 * Builds the editing tab of an administration window and switches between it and the list. build
 * moves the caller's form and note onto a new page and returns it with its two buttons; the caller
 * adds it as the second tab. show relies on that order, choosing tab 1 for editing and 0 for
 * browsing.
 */
#include "EditingPage.h"

#include "ui/VerticalGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace EditingPage {

Page build(QTabWidget *tabs, VerticalGrid *form, QLabel *note)
{
    Page built;
    built.page = new QWidget(tabs);
    auto *layout = new QVBoxLayout(built.page);
    form->setParent(built.page);
    note->setParent(built.page);
    // The note and the buttons stand below the form, which is as tall as its rows.
    layout->addWidget(form);
    layout->addWidget(note);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    built.ok = new QPushButton(QStringLiteral("Tamam"), built.page);
    built.cancel = new QPushButton(QStringLiteral("İptal"), built.page);
    // The leading stretch pushes both buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(built.ok);
    buttons->addWidget(built.cancel);
    layout->addLayout(buttons);
    return built;
}

void show(QTabWidget *tabs, VerticalGrid *form, QPushButton *ok, QPushButton *cancel, bool editing)
{
    form->setEnabled(editing);
    ok->setEnabled(editing);
    cancel->setEnabled(editing);
    tabs->setCurrentIndex(editing ? 1 : 0);
}

} // namespace EditingPage
