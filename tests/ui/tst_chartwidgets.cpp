#include "ui/charts/BarChart.h"
#include "ui/charts/PieChart.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <limits>
#include <numbers>

using Values = QList<double>;
using Angles = QList<qreal>;

namespace {

// What the mouse over `point` of `widget` shows at once. A tooltip that goes away fades out:
// where nothing shows, wait for it with QTRY_VERIFY(!QToolTip::isVisible()).
QString toolTipAt(QWidget &widget, const QPointF &point)
{
    QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The point half way through slice `index`, in the middle of the ring.
QPointF middleOf(const PieChart &pie, int index)
{
    const qreal angle = (pie.startAngle(index) + pie.spanAngle(index) / 2) * std::numbers::pi / 180;
    const qreal radius = pie.pieRect().width() * 0.36;
    return pie.pieRect().center() + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

// Items "A", "B", ... with the values (and, where given, the texts) of a table row.
QList<ChartItem> itemsOf(const Values &values, const QStringList &texts = {})
{
    QList<ChartItem> items;
    for (int i = 0; i < values.size(); ++i)
        items.append({QString(QChar('A' + i)), {values[i], texts.value(i)}, {}});
    return items;
}

// Names a legend must show whole: long, with Turkish capitals, one a single long word.
const QStringList longNames{"OFİS MALZEMESİ VE KIRTASİYE GİDERLERİ",
                            "KONAKLAMA",
                            "AKARYAKIT İSTASYONU HARCAMALARI",
                            "ELEKTRONİK",
                            "ÇOKUZUNVEBOŞLUKSUZYAZILMIŞBİRKATEGORİADI",
                            "GIDA",
                            "SAĞLIK",
                            "EĞİTİM"};

} // namespace

// The toolkit's donut and stacked bars: where slices and bars lie for known amounts, what they
// draw of nothing, of one category, of amounts below zero, and that their legends keep every name
// whole at any width.
class TestChartWidgets : public QObject
{
    Q_OBJECT

private slots:
    void slicesForKnownAmounts_data();
    void slicesForKnownAmounts();
    void shareWrittenOnSlicesThatHoldIt();
    void barsForKnownAmounts();
    void barsOfNothing_data();
    void barsOfNothing();
    void stackTotalsInWholeUnits_data();
    void stackTotalsInWholeUnits();
    void legendKeepsEveryNameWhole_data();
    void legendKeepsEveryNameWhole();
};

void TestChartWidgets::slicesForKnownAmounts_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<Angles>("starts");
    QTest::addColumn<Angles>("spans");
    QTest::addColumn<QStringList>("toolTips");

    QTest::newRow("a quarter, a quarter and a half")
        << Values{1, 1, 2} << QStringList{} << Angles{0, 90, 180} << Angles{90, 90, 180}
        << QStringList{"A: 1,00 (%25,0)", "B: 1,00 (%25,0)", "C: 2,00 (%50,0)"};
    QTest::newRow("one slice of 100 %") << Values{1234.5} << QStringList{} << Angles{0}
                                        << Angles{360} << QStringList{"A: 1.234,50 (%100,0)"};
    // Below zero, zero and not a number: no slice can show them, and they count in no share.
    QTest::newRow("negative, zero and no number left out")
        << Values{30, -20, 0, std::numeric_limits<double>::quiet_NaN(), 10} << QStringList{}
        << Angles{0, 270} << Angles{270, 90} << QStringList{"A: 30,00 (%75,0)", "E: 10,00 (%25,0)"};
    QTest::newRow("empty model") << Values{} << QStringList{} << Angles{} << Angles{}
                                 << QStringList{};
    // The caller's text of an exact amount is shown as given, not the nearest double's.
    QTest::newRow("the caller's text of an exact amount")
        << Values{999999999999999.99, 999999999999999.99}
        << QStringList{"999.999.999.999.999,99", "999.999.999.999.999,99"} << Angles{0, 180}
        << Angles{180, 180}
        << QStringList{"A: 999.999.999.999.999,99 (%50,0)", "B: 999.999.999.999.999,99 (%50,0)"};
}

void TestChartWidgets::slicesForKnownAmounts()
{
    QFETCH(Values, values);
    QFETCH(QStringList, texts);
    QFETCH(Angles, starts);
    QFETCH(Angles, spans);
    QFETCH(QStringList, toolTips);

    PieChart pie;
    pie.resize(300, 220);
    pie.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pie));
    pie.setItems(itemsOf(values, texts));

    QCOMPARE(pie.items().size(), spans.size());
    QCOMPARE(pie.legend().count(), spans.size());
    for (int i = 0; i < spans.size(); ++i) {
        QCOMPARE(pie.startAngle(i), starts[i]);
        QCOMPARE(pie.spanAngle(i), spans[i]);
        QCOMPARE(pie.toolTipText(i), toolTips[i]);
        // The mouse over the slice and over its legend entry names it.
        const QPointF middle = middleOf(pie, i);
        QCOMPARE(pie.sliceAt(middle), i);
        QCOMPARE(toolTipAt(pie, middle), toolTips[i]);
        QCOMPARE(pie.hovered(), i);
        QCOMPARE(toolTipAt(pie, pie.legend().entryRect(i).center()), toolTips[i]);
        // No legend entry lies over the donut.
        QVERIFY(!pie.legend().entryRect(i).intersects(pie.pieRect()));
    }
    // The hole and the corners are no slice.
    QCOMPARE(pie.sliceAt(pie.pieRect().center()), -1);
    QCOMPARE(pie.sliceAt(pie.pieRect().topLeft()), -1);
    toolTipAt(pie, pie.pieRect().center());
    QCOMPARE(pie.hovered(), -1);
    QTRY_VERIFY(!QToolTip::isVisible());
    QVERIFY(!pie.grab().isNull());
}

void TestChartWidgets::shareWrittenOnSlicesThatHoldIt()
{
    PieChart pie;
    pie.resize(360, 240);
    pie.setItems(itemsOf({50, 47, 3}));
    // The half and the near half hold their share; 11 degrees of ring hold no text.
    QCOMPARE(pie.sliceText(0), QString("%50"));
    QCOMPARE(pie.sliceText(1), QString("%47"));
    QCOMPARE(pie.sliceText(2), QString());
    pie.setItems(itemsOf({7}));
    QCOMPARE(pie.sliceText(0), QString("%100"));
}

void TestChartWidgets::barsForKnownAmounts()
{
    BarChart bars;
    bars.resize(600, 320);
    bars.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bars));
    bars.setCategories({"Oca", "Şub", "Mar", "Nis"}, {"Ocak", "Şubat", "Mart", "Nisan"});
    bars.setSeries(
        {{"A", {{100}, {0}, {-50}, {0}}, {}}, {"B", {{300}, {200, "200,00"}, {0}, {0}}, {}}});

    // -50 to 400 in steps of 100: the axis runs from -100 to 400.
    QCOMPARE(bars.axisLabels(), (QStringList{"-100", "0", "100", "200", "300", "400"}));
    const QRectF plot = bars.plotRect();
    const qreal unit = plot.height() / 500; // pixels per amount
    const qreal zero = plot.bottom() - 100 * unit;
    QCOMPARE(bars.zeroY(), zero);

    // January: A from zero up to 100, B on top of it up to 400.
    QCOMPARE(bars.barRect(0, 0).bottom(), zero);
    QCOMPARE(bars.barRect(0, 0).height(), 100 * unit);
    QCOMPARE(bars.barRect(1, 0).bottom(), bars.barRect(0, 0).top());
    QCOMPARE(bars.barRect(1, 0).height(), 300 * unit);
    QCOMPARE(bars.barRect(1, 0).top(), plot.top());
    // February: A has nothing, so B stands on the zero line.
    QVERIFY(bars.barRect(0, 1).isEmpty());
    QCOMPARE(bars.barRect(1, 1).bottom(), zero);
    // March: a cancelled amount hangs below zero.
    QCOMPARE(bars.barRect(0, 2).top(), zero);
    QCOMPARE(bars.barRect(0, 2).height(), 50 * unit);
    // April: nothing at all.
    QVERIFY(bars.barRect(0, 3).isEmpty() && bars.barRect(1, 3).isEmpty());

    // Each stack stands in the middle of its month's column, all equally wide.
    const qreal column = plot.width() / 4;
    for (int month : {0, 1, 2}) {
        const QRectF bar = bars.barRect(month == 2 ? 0 : 1, month);
        QCOMPARE(bar.center().x(), plot.left() + (month + 0.5) * column);
        QCOMPARE(bar.width(), bars.barRect(1, 0).width());
    }
    QCOMPARE(bars.totalText(0), QString("400"));
    QCOMPARE(bars.totalText(1), QString("200"));
    QCOMPARE(bars.totalText(2), QString("-50"));
    QCOMPARE(bars.totalText(3), QString());

    // The mouse names the series, the month in full and the amount, as the caller wrote it.
    QCOMPARE(toolTipAt(bars, bars.barRect(1, 0).center()), QString("B\nOcak: 300,00"));
    QCOMPARE(toolTipAt(bars, bars.barRect(1, 1).center()), QString("B\nŞubat: 200,00"));
    QCOMPARE(toolTipAt(bars, bars.barRect(0, 2).center()), QString("A\nMart: -50,00"));
    QCOMPARE(bars.hovered(), (BarChart::Bar{0, 2}));
    QCOMPARE(toolTipAt(bars, bars.legend().entryRect(1).center()), QString("B"));
    toolTipAt(bars, QPointF(plot.left() + 3.5 * column, zero - 5));
    QCOMPARE(bars.hovered(), BarChart::Bar{});
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestChartWidgets::barsOfNothing_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QList<ChartSeries>>("series");

    QTest::newRow("no series") << QStringList{"Oca", "Şub"} << QList<ChartSeries>{};
    QTest::newRow("only zeros") << QStringList{"Oca", "Şub"}
                                << QList<ChartSeries>{{"A", {{0}, {0}}, {}}};
    QTest::newRow("no categories") << QStringList{} << QList<ChartSeries>{{"A", {{5}}, {}}};
}

void TestChartWidgets::barsOfNothing()
{
    QFETCH(QStringList, categories);
    QFETCH(QList<ChartSeries>, series);
    BarChart bars;
    bars.resize(400, 240);
    bars.setCategories(categories);
    bars.setSeries(series);

    QVERIFY(bars.axisLabels().isEmpty());
    QCOMPARE(bars.barAt(bars.plotRect().center()), BarChart::Bar{});
    QCOMPARE(bars.totalText(0), QString());
    QVERIFY(bars.barRect(0, 0).isEmpty());
    QVERIFY(!bars.grab().isNull());
}

void TestChartWidgets::stackTotalsInWholeUnits_data()
{
    QTest::addColumn<Values>("amounts");
    QTest::addColumn<QString>("total");

    QTest::newRow("thousands grouped") << Values{1234.25, 265.5} << "1.500";
    QTest::newRow("half a unit away from zero") << Values{0.2, 0.3} << "1";
    // 0.01 + 2.48 + 0.01 adds up to 2.4999999999999996 in binary floating point.
    QTest::newRow("a sum a hair under its half unit") << Values{0.01, 2.48, 0.01} << "3";
    QTest::newRow("below zero") << Values{-1234.5, 0} << "-1.235";
}

void TestChartWidgets::stackTotalsInWholeUnits()
{
    QFETCH(Values, amounts);
    QFETCH(QString, total);
    QList<ChartSeries> series;
    for (double amount : amounts)
        series.append({"K", {{amount}}, {}});
    BarChart bars;
    bars.resize(400, 240);
    bars.setCategories({"Oca"});
    bars.setSeries(series);
    QCOMPARE(bars.totalText(0), total);
}

void TestChartWidgets::legendKeepsEveryNameWhole_data()
{
    QTest::addColumn<bool>("donut");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("donut at the left panel's narrowest") << true << 180 << longNames;
    QTest::newRow("donut with short names beside it")
        << true << 260 << QStringList{"GIDA", "SAĞLIK", "EĞİTİM"};
    QTest::newRow("bars with more cards than a row holds")
        << false << 480
        << QStringList{"EK KART - AHMET YILMAZ", "EK KART - AYŞE ÇELİK", "MUHASEBE KARTI",
                       "SATIN ALMA KARTI",       "SEYAHAT KARTI",        "ŞİRKET ANA KART",
                       "YÖNETİM KARTI"};
    QTest::newRow("bars narrower than a name") << false << 200 << longNames;
}

void TestChartWidgets::legendKeepsEveryNameWhole()
{
    QFETCH(bool, donut);
    QFETCH(int, width);
    QFETCH(QStringList, names);

    PieChart pie;
    BarChart bars;
    QWidget &chart = donut ? static_cast<QWidget &>(pie) : bars;
    if (donut) {
        QList<ChartItem> items;
        for (const QString &name : names)
            items.append({name, {double(names.size() - items.size())}, {}});
        pie.setItems(items);
    } else {
        bars.setCategories({"Oca", "Şub"});
        QList<ChartSeries> series;
        for (const QString &name : names)
            series.append({name, {{100}, {50}}, {}});
        bars.setSeries(series);
    }
    // As high as the chart says it needs at this width, as a scrolled panel gives it.
    chart.resize(width, chart.heightForWidth(width));
    const ChartLegend &legend = donut ? pie.legend() : bars.legend();
    const QRectF drawing = donut ? pie.pieRect() : bars.plotRect();
    QVERIFY(!drawing.isEmpty());

    QCOMPARE(legend.count(), names.size());
    const QFontMetricsF metrics([&] {
        QFont small = chart.font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        return small;
    }());
    for (int i = 0; i < names.size(); ++i) {
        const QRectF entry = legend.entryRect(i);
        QVERIFY2(QRectF(chart.rect()).contains(entry), qPrintable(names[i]));
        QVERIFY2(!entry.intersects(drawing), qPrintable(names[i]));
        for (int j = 0; j < i; ++j)
            QVERIFY2(!entry.intersects(legend.entryRect(j)), qPrintable(names[i]));
        // Every letter of the name, on lines no wider than the room beside the mark.
        const QStringList lines = legend.lines(i);
        QCOMPARE(lines.join(QString()).remove(' '), QString(names[i]).remove(' '));
        const QRectF text = legend.textRect(i);
        QVERIFY(entry.contains(text));
        QCOMPARE(text.height(), entry.height());
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= text.width(), qPrintable(line));
    }
}

QTEST_MAIN(TestChartWidgets)
#include "tst_chartwidgets.moc"
