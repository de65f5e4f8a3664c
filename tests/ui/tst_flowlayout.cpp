#include "ui/FlowLayout.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// The flow layout on its own: widgets of fixed size hints in containers of several widths.
class TestFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void itemsWrapWhenTheWidthRunsOut_data();
    void itemsWrapWhenTheWidthRunsOut();
};

namespace {

// A widget whose size hint is fixed.
class Block : public QWidget
{
public:
    Block(QSize hint, QWidget *parent)
        : QWidget(parent)
        , m_hint(hint)
    {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

} // namespace

void TestFlowLayout::itemsWrapWhenTheWidthRunsOut_data()
{
    // Three blocks 100, 60 and 200 wide, 40, 20 and 50 high, spaced 10 apart.
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QRect>>("placed");
    QTest::addColumn<int>("height");
    QTest::newRow("all on one row, on a common bottom line")
        << 400 << QList<QRect>{{0, 10, 100, 40}, {110, 30, 60, 20}, {180, 0, 200, 50}} << 50;
    QTest::newRow("exactly wide enough")
        << 380 << QList<QRect>{{0, 10, 100, 40}, {110, 30, 60, 20}, {180, 0, 200, 50}} << 50;
    QTest::newRow("the last block goes to a second row")
        << 379 << QList<QRect>{{0, 0, 100, 40}, {110, 20, 60, 20}, {0, 50, 200, 50}} << 100;
    QTest::newRow("narrower than a block: each on a row of its own")
        << 90 << QList<QRect>{{0, 0, 100, 40}, {0, 50, 60, 20}, {0, 80, 200, 50}} << 130;
}

void TestFlowLayout::itemsWrapWhenTheWidthRunsOut()
{
    QFETCH(int, width);
    QFETCH(QList<QRect>, placed);
    QFETCH(int, height);
    QWidget container;
    auto *layout = new FlowLayout(&container, 10);
    const QList<QWidget *> blocks{new Block({100, 40}, &container), new Block({60, 20}, &container),
                                  new Block({200, 50}, &container)};
    layout->addWidget(blocks[0]);
    layout->addWidget(blocks[2]);
    layout->insertWidget(1, blocks[1]);
    QCOMPARE(layout->heightForWidth(width), height);
    layout->setGeometry(QRect(0, 0, width, height));
    QList<QRect> actual;
    for (QWidget *block : blocks)
        actual << block->geometry();
    QCOMPARE(actual, placed);
    // One row when there is room; as narrow as the widest block.
    QCOMPARE(layout->sizeHint(), QSize(380, 50));
    QCOMPARE(layout->minimumSize(), QSize(200, 50));
}

QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
