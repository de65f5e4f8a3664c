/*
 * Reads, writes and edits the paper size and margins of a template's report pages, in millimetres.
 * pageSetupOf takes them from the first TfrxReportPage child of the template's root,
 * applyPageSetup writes one setup into every such child, and askPageSetup shows a modal dialog
 * seeded with a setup and returns the edited values, or nothing when cancelled.
 */
#include "PageSetupDialog.h"

#include "Template.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <cmath>

namespace Reports {

namespace {

bool isReportPage(const TemplateNode &node)
{
    return node.tag == QLatin1String("TfrxReportPage");
}

} // namespace

std::optional<PageSetup> pageSetupOf(const ReportTemplate &reportTemplate)
{
    // Only direct children of the root are looked at; without a report page among them the result
    // is empty.
    for (const TemplateNode &node : reportTemplate.root().children) {
        if (!isReportPage(node))
            continue;
        // Missing attributes fall back to A4, 210 × 297, with 10 mm margins.
        return PageSetup{node.number(QStringLiteral("PaperWidth"), 210),
                         node.number(QStringLiteral("PaperHeight"), 297),
                         node.number(QStringLiteral("LeftMargin"), 10),
                         node.number(QStringLiteral("RightMargin"), 10),
                         node.number(QStringLiteral("TopMargin"), 10),
                         node.number(QStringLiteral("BottomMargin"), 10)};
    }
    return std::nullopt;
}

void applyPageSetup(ReportTemplate &reportTemplate, const PageSetup &setup)
{
    // Every report page gets the same setup, not only the first one pageSetupOf reads.
    for (TemplateNode &node : reportTemplate.root().children) {
        if (!isReportPage(node))
            continue;
        node.set(QStringLiteral("PaperWidth"), formatTemplateNumber(setup.width));
        node.set(QStringLiteral("PaperHeight"), formatTemplateNumber(setup.height));
        node.set(QStringLiteral("PaperSize"), QStringLiteral("256"));
        node.set(QStringLiteral("Orientation"), setup.isLandscape() ? QStringLiteral("poLandscape")
                                                                    : QStringLiteral("poPortrait"));
        node.set(QStringLiteral("LeftMargin"), formatTemplateNumber(setup.left));
        node.set(QStringLiteral("RightMargin"), formatTemplateNumber(setup.right));
        node.set(QStringLiteral("TopMargin"), formatTemplateNumber(setup.top));
        node.set(QStringLiteral("BottomMargin"), formatTemplateNumber(setup.bottom));
    }
}

std::optional<PageSetup> askPageSetup(QWidget *parent, const PageSetup &current)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Sayfa Yapısı"));
    auto *form = new QFormLayout(&dialog);
    auto *paper = new QComboBox(&dialog);
    // The papers list portrait sizes, short side first; the "Özel" entry added after them, at
    // index size(papers), stands for a custom size.
    struct Paper
    {
        const char *name;
        double width;
        double height;
    };
    const Paper papers[] = {
        {"A4", 210, 297}, {"A5", 148, 210}, {"A3", 297, 420}, {"Letter", 215.9, 279.4}};
    for (const Paper &entry : papers)
        paper->addItem(QString::fromLatin1(entry.name));
    paper->addItem(QStringLiteral("Özel"));
    // Each box keeps one decimal between 0 and the maximum, so a current value outside that range
    // is clamped when it is set; paper sides go up to 2000 mm, margins to 200.
    const auto spin = [&](double value, double maximum) {
        auto *box = new QDoubleSpinBox(&dialog);
        box->setRange(0, maximum);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" mm"));
        box->setValue(value);
        return box;
    };
    auto *width = spin(current.width, 2000);
    auto *height = spin(current.height, 2000);
    auto *orientation = new QComboBox(&dialog);
    orientation->addItems({QStringLiteral("Dikey"), QStringLiteral("Yatay")});
    // The longer side decides the orientation; equal sides count as portrait.
    orientation->setCurrentIndex(current.width > current.height ? 1 : 0);
    auto *left = spin(current.left, 200);
    auto *right = spin(current.right, 200);
    auto *top = spin(current.top, 200);
    auto *bottom = spin(current.bottom, 200);
    // The paper is chosen before the boxes are connected, so selecting it does not rewrite width
    // and height. It starts at the custom entry and takes a listed paper whose short and long
    // sides both lie within 0.5 mm of the current ones, whatever the orientation; e.g. 297 × 210
    // selects A4.
    paper->setCurrentIndex(int(std::size(papers)));
    for (int i = 0; i < int(std::size(papers)); ++i) {
        const double shortSide = std::min(current.width, current.height);
        const double longSide = std::max(current.width, current.height);
        if (std::abs(papers[i].width - shortSide) < 0.5 &&
            std::abs(papers[i].height - longSide) < 0.5)
            paper->setCurrentIndex(i);
    }
    // Choosing a listed paper writes its sides into the width and height boxes, swapped for
    // landscape; the custom entry leaves the boxes as they are.
    const auto apply = [=, &papers]() {
        const int index = paper->currentIndex();
        if (index >= int(std::size(papers)))
            return;
        const bool landscape = orientation->currentIndex() == 1;
        width->setValue(landscape ? papers[index].height : papers[index].width);
        height->setValue(landscape ? papers[index].width : papers[index].height);
    };
    QObject::connect(paper, &QComboBox::currentIndexChanged, &dialog, apply);
    // A new orientation swaps the typed width and height for a custom paper, and rewrites a listed
    // paper's sides in the new orientation.
    QObject::connect(orientation, &QComboBox::currentIndexChanged, &dialog, [=]() {
        if (paper->currentIndex() >= int(std::size(papers))) {
            const double w = width->value();
            width->setValue(height->value());
            height->setValue(w);
        } else {
            apply();
        }
    });
    form->addRow(QStringLiteral("Kâğıt:"), paper);
    form->addRow(QStringLiteral("Yön:"), orientation);
    form->addRow(QStringLiteral("Genişlik:"), width);
    form->addRow(QStringLiteral("Yükseklik:"), height);
    form->addRow(QStringLiteral("Sol kenar:"), left);
    form->addRow(QStringLiteral("Sağ kenar:"), right);
    form->addRow(QStringLiteral("Üst kenar:"), top);
    form->addRow(QStringLiteral("Alt kenar:"), bottom);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Cancel yields nothing; the orientation itself is not returned, only the width and height it
    // left in the boxes.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The fields follow the order pageSetupOf uses: width, height, left, right, top, bottom.
    return PageSetup{width->value(), height->value(), left->value(),
                     right->value(), top->value(),    bottom->value()};
}

} // namespace Reports
