#pragma once

#include <optional>

class QWidget;

namespace Reports {

class ReportTemplate;

// Paper and margins of a report's pages, in millimetres.
struct PageSetup
{
    double width = 210;
    double height = 297;
    double left = 10;
    double right = 10;
    double top = 10;
    double bottom = 10;

    bool isLandscape() const { return width > height; }
};

// The paper and margins of the template's first report page; nothing for an empty template.
std::optional<PageSetup> pageSetupOf(const ReportTemplate &reportTemplate);
// Writes the paper, its orientation and the margins into every report page of the template.
void applyPageSetup(ReportTemplate &reportTemplate, const PageSetup &setup);

// "Sayfa Yapısı": asks for paper (A4, A5, A3, Letter or custom), orientation and margins;
// nothing when cancelled.
std::optional<PageSetup> askPageSetup(QWidget *parent, const PageSetup &current);

} // namespace Reports
