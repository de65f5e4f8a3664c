#include "MainWindowTab.h"

MainWindowTab::MainWindowTab(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{}

void MainWindowTab::selectedCardChanged(const std::optional<StatementCalendar::Period> &) {}

void MainWindowTab::shown() {}

BandedGrid *MainWindowTab::exportGrid() const
{
    return nullptr;
}
