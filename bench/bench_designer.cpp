// The report designer on a 300-object template: the time of a full repaint at 100 % and the
// frame time of dragging 50 selected objects (a mouse move and the repaint it causes).
#include "reports/designer/DesignCanvas.h"
#include "reports/designer/ReportDesigner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTextStream>
#include <algorithm>

using namespace Reports;
using namespace Reports::Designer;

namespace {

// Ten bands of thirty objects make 300 in all; band 0 is a report title and the rest master data,
// each 80 high and placed 100 apart from Top 20.
ReportTemplate bigTemplate()
{
    ReportTemplate result = ReportTemplate::blank();
    TemplateNode &page = *result.root().child(QStringLiteral("TfrxReportPage"));
    // Ten bands of thirty objects: texts with expressions, frames, lines and shapes.
    for (int b = 0; b < 10; ++b) {
        TemplateNode band;
        band.tag = b == 0 ? QStringLiteral("TfrxReportTitle") : QStringLiteral("TfrxMasterData");
        band.attributes = {{QStringLiteral("Name"), QStringLiteral("Bant%1").arg(b)},
                           {QStringLiteral("Top"), QString::number(20 + b * 100)},
                           {QStringLiteral("Width"), QStringLiteral("718.1107")},
                           {QStringLiteral("Height"), QStringLiteral("80")},
                           {QStringLiteral("DataSetName"), QStringLiteral("Fr_Rapor")}};
        for (int o = 0; o < 30; ++o) {
            TemplateNode object;
            // Of each ten objects the ninth is a line of height 0 and the tenth a shape, so a band
            // holds 24 memos, 3 lines and 3 shapes.
            const int kind = o % 10;
            object.tag = kind == 8   ? QStringLiteral("TfrxLineView")
                         : kind == 9 ? QStringLiteral("TfrxShapeView")
                                     : QStringLiteral("TfrxMemoView");
            // Objects sit in a grid of six columns and five rows: o = 13 gives Left 119 and Top
            // 32, and five rows of 16 fill the band's 80.
            object.attributes = {
                {QStringLiteral("Name"), QStringLiteral("N%1_%2").arg(b).arg(o)},
                {QStringLiteral("Left"), QString::number((o % 6) * 119)},
                {QStringLiteral("Top"), QString::number((o / 6) * 16)},
                {QStringLiteral("Width"), QStringLiteral("115")},
                {QStringLiteral("Height"), kind == 8 ? QStringLiteral("0") : QStringLiteral("15")},
                {QStringLiteral("Frame.Typ"), QStringLiteral("15")},
                {QStringLiteral("Text"),
                 QStringLiteral("Tutar [FormatFloat('#,##0.00', <Fr_Rapor.\"ALAN%1\">)]").arg(o)}};
            band.children.push_back(object);
        }
        page.children.push_back(band);
    }
    return result;
}

// Takes the element at size / 2 after sorting, the upper of the two middle values for an even
// count such as the twenty repaints (index 10); it expects at least one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    ReportDesigner designer(nullptr, QString());
    designer.setTemplate(bigTemplate(), QString());
    designer.resize(1600, 1000);
    // Showing the window and running the event loop once lets it lay out and paint before anything
    // is timed.
    designer.show();
    QApplication::processEvents();
    DesignCanvas *canvas = designer.canvas();
    canvas->setZoom(1);

    std::vector<double> repaints;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        // repaint() paints at once instead of scheduling a paint, so each timing holds a whole
        // paint of the viewport.
        canvas->viewport()->repaint();
        repaints.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    out << QStringLiteral("300 objects, repaint at 100 %: median %1 ms, worst %2 ms\n")
               .arg(median(repaints), 0, 'f', 1)
               .arg(*std::max_element(repaints.begin(), repaints.end()), 0, 'f', 1);

    // Select the 50 objects of the first bands that are in view and drag them.
    QList<NodePath> selected;
    // The walk goes on through every band but stops adding once 50 objects are held.
    for (const NodePath &band : designer.document()->bands(canvas->currentPage()))
        for (const NodePath &object : designer.document()->objects(band))
            if (selected.size() < 50)
                selected << object;
    canvas->selectObjects(selected);
    // The press point is 10, 5 scene units past the origin of the first selected object's band,
    // which in bigTemplate is where object 0 of each band sits (Left 0, Top 0, 115 by 15), so the
    // press lands on a selected object.
    const QPoint start =
        canvas->mapFromScene(canvas->bandOrigin(selected.first().mid(0, 2)) + QPointF(10, 5));
    QMouseEvent press(QEvent::MouseButtonPress, start, canvas->viewport()->mapToGlobal(start),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas->viewport(), &press);
    std::vector<double> frames;
    // Each of the 60 moves adds 3 right and 1 down with the left button still held, reaching 180,
    // 60 at step 60, the point the release uses; a frame is the move handled plus a synchronous
    // repaint.
    for (int step = 1; step <= 60; ++step) {
        const QPoint at = start + QPoint(step * 3, step);
        QElapsedTimer timer;
        timer.start();
        QMouseEvent move(QEvent::MouseMove, at, canvas->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &move);
        canvas->viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // The drop timing covers the release event and the repaint after it.
    QElapsedTimer commit;
    commit.start();
    const QPoint end = start + QPoint(180, 60);
    QMouseEvent release(QEvent::MouseButtonRelease, end, canvas->viewport()->mapToGlobal(end),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas->viewport(), &release);
    canvas->viewport()->repaint();
    out << QStringLiteral("drag of %1 objects: frame median %2 ms, worst %3 ms; drop (one undo "
                          "step, scene rebuilt) %4 ms\n")
               .arg(selected.size())
               .arg(median(frames), 0, 'f', 1)
               .arg(*std::max_element(frames.begin(), frames.end()), 0, 'f', 1)
               .arg(double(commit.nsecsElapsed()) / 1e6, 0, 'f', 1);
    return 0;
}
