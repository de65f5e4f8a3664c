/*
 * Drives a BandedGrid over datasets of a freshly created company database and checks what the user
 * sees against the data. For each test, init builds a test folder, a data module with its database
 * opened, a movements Dataset with its select, update table and key, and a DataSource over that
 * dataset; cleanup tears them down in reverse. Tests fill tables through direct SQL and show the
 * grid through showGrid or by hand. They then act through the mouse, the keyboard and grid calls,
 * and compare footers, cell texts and view rows with the dataset's own records and state. Several
 * tests check that filters reach the dataset while sorting stays in the view.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "support/InkCheck.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/ColumnFit.h"
#include "ui/Editors.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

using Band = GridColumn::Band;
using Footer = GridColumn::Footer;

// Types text as key presses carrying the characters, Turkish letters included.
static void typeText(QWidget *widget, const QString &text)
{
    // Each character goes out as the text of a key event with Qt::Key_unknown rather than through
    // a key code, so letters such as ş, İ or ı reach the editor as typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The banded grid on movements of a real company database: bands, footer, filter row, sorting,
// running balance and in-place editing.
class TestBandedGrid : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test; the runtime is shut down only once, in cleanupTestCase, after
    // the last test.
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    // Each slot below is a test; a slot ending in _data supplies the rows for which its namesake
    // runs once each.
    void bandsStayAlignedAndScrollTogether();
    void footerFollowsTheFilterRow_data();
    void footerFollowsTheFilterRow();
    void dateOperators_data();
    void dateOperators();
    void conditionsReachTheDataset();
    void headerValueFilter();
    void runningBalanceFollowsSortAndFilter();
    void headerClickSortsTheViewNotTheDataset();
    void editableGridKeyboard();
    void rowTheDatabaseRefusesKeepsTheFocus();
    void textCheckColumnTicksOnlyTrue();
    void columnsFitTheirContent();
    void rowsReadOnJoinTheViewAndItsTotals();

private:
    // Inserts one movement by SQL, past the dataset, so a dataset already open shows it only after
    // a refresh, as columnsFitTheirContent does.
    void addMovement(const QDate &date, const QString &text, double spending, double payment,
                     const QVariant &category);
    void fiveMovements();
    void showGrid(std::vector<GridColumn> columns);

    // Owned in a chain: the grid uses the source, the source the dataset, the dataset the module's
    // database, and that database's file lies in the folder.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TFrm_DataModule> m_module;
    std::unique_ptr<Dataset> m_movements;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<BandedGrid> m_grid;
};

void TestBandedGrid::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_module = std::make_unique<TFrm_DataModule>();
    // Each test works on a database file created inside its own new test folder.
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
    m_movements = std::make_unique<Dataset>(m_module->Database, "Tbl_Test_Hareket");
    // ID order is the dataset's own order; tests rely on it when they compare the dataset's row 0
    // with what the grid shows after a sort.
    m_movements->setSelectSql(
        {"select ID, TARIH, ACIKLAMA, NEVI, HARCAMA, ODEME from KREDI_KART_HAREKET order by ID"});
    // Update table and key field are set so that the dataset can be edited and posted, as the
    // balance test does through fieldByName.
    m_movements->setUpdateTable("KREDI_KART_HAREKET");
    m_movements->setKeyField("ID");
    m_source = std::make_unique<DataSource>(*m_movements);
}

void TestBandedGrid::cleanup()
{
    // Reset order follows the ownership chain, grid first and folder last, so no object is
    // destroyed while one built on it is still alive.
    m_grid.reset();
    m_source.reset();
    m_movements.reset();
    m_module.reset();
    m_folder.reset();
}

void TestBandedGrid::addMovement(const QDate &date, const QString &text, double spending,
                                 double payment, const QVariant &category)
{
    m_module->Database.connection().execute(
        "INSERT INTO KREDI_KART_HAREKET (TARIH, ACIKLAMA, NEVI, HARCAMA, ODEME) VALUES (:T, :A, "
        ":N, :H, :O)",
        {{"T", date}, {"A", text}, {"N", category}, {"H", spending}, {"O", payment}});
}

// Five movements: two in Turkish capitals, one payment, one in the next month.
void TestBandedGrid::fiveMovements()
{
    auto add = [this](QDate date, QString text, double spending, double payment,
                      QVariant category) { addMovement(date, text, spending, payment, category); };
    // Totals of these five: spendings 100 + 250.5 + 1000 + 50 = 1400.50, payments 200. Two rows
    // share 5 March, four fall in March and one in April. NEVI holds GIDA twice, then KONAKLAMA,
    // ULAŞIM and one null.
    add(QDate(2023, 3, 1), "Market ışık", 100, 0, "GIDA");
    add(QDate(2023, 3, 5), "İzmir otel", 250.5, 0, "KONAKLAMA");
    add(QDate(2023, 3, 5), "Ödeme", 0, 200, QVariant());
    add(QDate(2023, 3, 10), "IŞIKLAR", 1000, 0, "GIDA");
    add(QDate(2023, 4, 15), "izmir taksi", 50, 0, "ULAŞIM");
}

static std::vector<GridColumn> movementColumns()
{
    // Six columns: TARIH alone in the left band, ACIKLAMA and NEVI in the middle, and HARCAMA,
    // ODEME and the computed Bakiye on the right, so model columns run 0 to 5 in that order. The
    // left band is 80 wide and the right 90 + 90 + 100 = 280. Bakiye has no field and accumulates
    // HARCAMA minus ODEME row by row.
    return {
        {.caption = "Tarih",
         .field = "TARIH",
         .band = Band::Left,
         .width = 80,
         .footer = Footer::Count,
         .footerPattern = "Kayıt : ,0",
         .footerBold = true},
        {.caption = "Açıklama", .field = "ACIKLAMA", .width = 200},
        {.caption = "Nevi", .field = "NEVI", .width = 120, .headerFilter = true},
        {.caption = "Harcama",
         .field = "HARCAMA",
         .band = Band::Right,
         .width = 90,
         .alignment = Qt::AlignRight,
         .pattern = "#,##0.00",
         .color = Qt::red,
         .footer = Footer::Sum,
         .footerBold = true,
         .footerColor = Qt::red},
        {.caption = "Ödeme",
         .field = "ODEME",
         .band = Band::Right,
         .width = 90,
         .alignment = Qt::AlignRight,
         .pattern = "#,##0.00",
         .color = Qt::blue,
         .footer = Footer::Sum},
        {.caption = "Bakiye",
         .band = Band::Right,
         .width = 100,
         .alignment = Qt::AlignRight,
         .color = Qt::darkGreen,
         .balancePlus = "HARCAMA",
         .balanceMinus = "ODEME"},
    };
}

void TestBandedGrid::showGrid(std::vector<GridColumn> columns)
{
    // The dataset is opened before the grid is attached, so the grid starts with every row already
    // present.
    m_movements->open();
    m_grid = std::make_unique<BandedGrid>();
    m_grid->setDataSource(*m_source, std::move(columns));
    m_grid->resize(500, 300);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void TestBandedGrid::bandsStayAlignedAndScrollTogether()
{
    // 300 rows, many more than a 300-pixel-high grid can show, so the bands have to scroll.
    for (int i = 0; i < 300; ++i)
        addMovement(QDate(2023, 1, 1).addDays(i), QString("Satır %1").arg(i), i, 0, "GIDA");
    showGrid(movementColumns());
    QTableView *left = m_grid->view(Band::Left);
    QTableView *middle = m_grid->view(Band::Middle);
    QTableView *right = m_grid->view(Band::Right);
    QCOMPARE(left->horizontalHeader()->height(), middle->horizontalHeader()->height());
    QCOMPARE(right->horizontalHeader()->height(), middle->horizontalHeader()->height());
    // Fixed band widths come from their columns: 80 for TARIH, and 90 + 90 + 100 = 280 for the
    // right band.
    QCOMPARE(left->width(), 80);
    QCOMPARE(right->width(), 280);

    // Checks that the three views start at the same row and that the row two below the top sits at
    // the same height in each band; columns 0, 1 and 5 are one from each band.
    auto sameFirstRow = [&] {
        const int row = middle->rowAt(0);
        QCOMPARE(left->rowAt(0), row);
        QCOMPARE(right->rowAt(0), row);
        QCOMPARE(left->visualRect(m_grid->model()->index(row + 2, 0)).y(),
                 middle->visualRect(m_grid->model()->index(row + 2, 1)).y());
        QCOMPARE(right->visualRect(m_grid->model()->index(row + 2, 5)).y(),
                 middle->visualRect(m_grid->model()->index(row + 2, 1)).y());
    };
    // The one vertical bar moves all three bands.
    m_grid->verticalScrollBar()->setValue(120);
    // The shared bar counts in rows, so the value 120 puts row 120 at the top.
    QCOMPARE(middle->rowAt(0), 120);
    sameFirstRow();
    // A wheel over the fixed left band moves the others too.
    QWheelEvent wheel(QPointF(10, 50), left->viewport()->mapToGlobal(QPointF(10, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The wheel goes only to the left band's viewport; the middle band moving shows the scroll is
    // passed across.
    QApplication::sendEvent(left->viewport(), &wheel);
    QVERIFY(middle->rowAt(0) > 120);
    sameFirstRow();
    // Moving to a row far down (keyboard, code) scrolls every band to it, with one selection.
    m_grid->setCurrentViewRow(290);
    // The right band's bottom row is 290 or later, or -1 when the viewport reaches below the last
    // row, so row 290 is in view either way.
    QVERIFY(right->rowAt(right->viewport()->height() - 1) >= 290 ||
            right->rowAt(right->viewport()->height() - 1) == -1);
    sameFirstRow();
    // All three views share one selection model, so selecting row 290 in one selects it in all;
    // the dataset's current row follows to 290.
    QVERIFY(left->selectionModel() == middle->selectionModel() &&
            right->selectionModel() == middle->selectionModel());
    QVERIFY(left->selectionModel()->isRowSelected(290, {}));
    QCOMPARE(m_movements->currentRow(), 290);
    // The middle scrolls sideways under fixed bands.
    m_grid->resize(420, 300);
    QTRY_VERIFY(m_grid->horizontalScrollBar()->maximum() > 0);
    const int leftPosition = left->horizontalHeader()->sectionViewportPosition(0);
    m_grid->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->maximum());
    // Scrolled fully right, the middle's column 1 starts left of its viewport, while TARIH and
    // HARCAMA, the first column of each fixed band, stay where they were.
    QVERIFY(middle->horizontalHeader()->sectionViewportPosition(1) < 0);
    QCOMPARE(left->horizontalHeader()->sectionViewportPosition(0), leftPosition);
    QCOMPARE(right->horizontalHeader()->sectionViewportPosition(3), 0);
}

// Each row types a condition into one column's filter cell. It then expects the footer's count,
// HARCAMA sum and ODEME sum for the rows left, with a dot for thousands and a comma for decimals.
// For example, İZMİR keeps İzmir otel and izmir taksi: 250.50 + 50 = 300,50.
void TestBandedGrid::footerFollowsTheFilterRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("spendings");
    QTest::addColumn<QString>("payments");
    QTest::newRow("no condition") << "ACIKLAMA"
                                  << ""
                                  << "Kayıt : 5"
                                  << "1.400,50"
                                  << "200,00";
    QTest::newRow("small ışık finds capital IŞIK") << "ACIKLAMA"
                                                   << "ışık"
                                                   << "Kayıt : 2"
                                                   << "1.100,00"
                                                   << "0,00";
    QTest::newRow("capital İZMİR finds izmir") << "ACIKLAMA"
                                               << "İZMİR"
                                               << "Kayıt : 2"
                                               << "300,50"
                                               << "0,00";
    // A typed plain letter may find its Turkish form (s finds Ş), while the rows below show a
    // typed Turkish letter finding only itself: takşi misses taksi, and dotted işik misses dotless
    // IŞIK.
    QTest::newRow("typed without Turkish letters, ısık finds IŞIK") << "ACIKLAMA"
                                                                    << "ısık"
                                                                    << "Kayıt : 2"
                                                                    << "1.100,00"
                                                                    << "0,00";
    QTest::newRow("odeme finds Ödeme, a typed ö only ö") << "ACIKLAMA"
                                                         << "odeme"
                                                         << "Kayıt : 1"
                                                         << "0,00"
                                                         << "200,00";
    QTest::newRow("typed ş does not find s") << "ACIKLAMA"
                                             << "takşi"
                                             << "Kayıt : 0"
                                             << "0,00"
                                             << "0,00";
    QTest::newRow("dotted i does not find dotless I") << "ACIKLAMA"
                                                      << "işik"
                                                      << "Kayıt : 0"
                                                      << "0,00"
                                                      << "0,00";
    QTest::newRow("amount equals") << "HARCAMA"
                                   << "250,50"
                                   << "Kayıt : 1"
                                   << "250,50"
                                   << "0,00";
    // 50 keeps only the 50 row and not 250,50, so amounts are compared whole, not as text
    // containing the condition.
    QTest::newRow("amount never contains") << "HARCAMA"
                                           << "50"
                                           << "Kayıt : 1"
                                           << "50,00"
                                           << "0,00";
    QTest::newRow("date equals") << "TARIH"
                                 << "05.03.2023"
                                 << "Kayıt : 2"
                                 << "250,50"
                                 << "200,00";
    // A date condition must be a whole date; 05.03 alone matches no row.
    QTest::newRow("half a date matches nothing") << "TARIH"
                                                 << "05.03"
                                                 << "Kayıt : 0"
                                                 << "0,00"
                                                 << "0,00";
    QTest::newRow("nothing matches") << "ACIKLAMA"
                                     << "yok"
                                     << "Kayıt : 0"
                                     << "0,00"
                                     << "0,00";
}

void TestBandedGrid::footerFollowsTheFilterRow()
{
    QFETCH(QString, field);
    QFETCH(QString, condition);
    QFETCH(QString, count);
    QFETCH(QString, spendings);
    QFETCH(QString, payments);
    fiveMovements();
    showGrid(movementColumns());
    // Typed into the filter cell, as the user does.
    QTableView *view = m_grid->viewOf(m_grid->columnOf(field));
    QHeaderView *header = view->horizontalHeader();
    const int column = m_grid->columnOf(field);
    // A click 5 pixels above the bottom of the header, inside the column, lands on the filter
    // cell, which opens a line editor that takes the focus.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() - 5));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    typeText(editor, condition);
    // Footer cells 0, 3 and 4 are TARIH's count, HARCAMA's sum and ODEME's sum.
    QCOMPARE(m_grid->footerText(0), count);
    QCOMPARE(m_grid->footerText(3), spendings);
    QCOMPARE(m_grid->footerText(4), payments);
    // The typed text is kept unchanged as the column's filter text.
    QCOMPARE(m_grid->filterText(column), condition);
}

void TestBandedGrid::dateOperators_data()
{
    // The reference date picks the day the operator counts from. 12 March 2023 is a Sunday, and a
    // Monday-to-Sunday week, 6 to 12 March, holds only the 10 March row. The month after 20
    // December 2022 is January 2023, which has no rows.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("rows");
    QTest::newRow("today") << QDate(2023, 3, 5) << int(BandedGrid::DateFilter::Today) << 2;
    QTest::newRow("this week, Monday to Sunday")
        << QDate(2023, 3, 12) << int(BandedGrid::DateFilter::ThisWeek) << 1;
    QTest::newRow("this month") << QDate(2023, 3, 31) << int(BandedGrid::DateFilter::ThisMonth)
                                << 4;
    QTest::newRow("next month") << QDate(2023, 3, 20) << int(BandedGrid::DateFilter::NextMonth)
                                << 1;
    QTest::newRow("next month across the year")
        << QDate(2022, 12, 20) << int(BandedGrid::DateFilter::NextMonth) << 0;
}

void TestBandedGrid::dateOperators()
{
    QFETCH(QDate, today);
    QFETCH(int, filter);
    QFETCH(int, rows);
    fiveMovements();
    showGrid(movementColumns());
    // The reference date is set before the filter, so the operator's range is worked out from it.
    m_grid->setReferenceDate(today);
    m_grid->setDateFilter(0, BandedGrid::DateFilter(filter));
    // Grid and dataset agree on the count, so the date condition filters the dataset itself and
    // not only the view.
    QCOMPARE(m_grid->rowCount(), rows);
    QCOMPARE(m_movements->recordCount(), rows);
    // The operator also leaves a text in the column's filter cell.
    QVERIFY(!m_grid->filterText(0).isEmpty());
}

void TestBandedGrid::conditionsReachTheDataset()
{
    fiveMovements();
    showGrid(movementColumns());
    // Two conditions combine: izmir keeps İzmir otel and izmir taksi, and ulaş then keeps only the
    // ULAŞIM row.
    m_grid->setFilterText(m_grid->columnOf("ACIKLAMA"), "izmir");
    m_grid->setFilterText(m_grid->columnOf("NEVI"), "ulaş");
    // Another reader of the dataset (a report walking it) sees exactly the grid's row.
    QStringList seen;
    // Walking the dataset with first, eof and next sees only the filtered row.
    for (m_movements->first(); !m_movements->eof(); m_movements->next())
        seen << m_movements->fieldByName("ACIKLAMA").asString();
    QCOMPARE(seen, QStringList{"izmir taksi"});
    // A second DataSource on the same dataset also counts one row.
    DataSource other(*m_movements);
    QCOMPARE(other.rowCount(), 1);
    // Re-reading the dataset keeps the conditions.
    m_movements->refresh();
    QCOMPARE(m_movements->recordCount(), 1);
    // Clearing NEVI's condition leaves ACIKLAMA's two rows; clearing all brings back all five and
    // removes the dataset's row filter.
    m_grid->clearFilter(m_grid->columnOf("NEVI"));
    QCOMPARE(m_movements->recordCount(), 2);
    m_grid->clearFilters();
    QCOMPARE(m_movements->recordCount(), 5);
    QVERIFY(!m_movements->hasRowFilter());
}

void TestBandedGrid::headerValueFilter()
{
    fiveMovements();
    showGrid(movementColumns());
    const int column = m_grid->columnOf("NEVI");
    // The values present, empty first, in Turkish order (Ş after S, Ü after U).
    const QVariantList values = m_grid->distinctValues(column);
    // Four distinct NEVI values: null, GIDA, KONAKLAMA and ULAŞIM; the two GIDA rows count once.
    QCOMPARE(values.size(), 4);
    QVERIFY(values.at(0).isNull());
    QCOMPARE(values.at(1).toString(), QString("GIDA"));
    QCOMPARE(values.at(3).toString(), QString("ULAŞIM"));
    // A value filter narrows the dataset, not only the view, and writes the value into the filter
    // cell.
    m_grid->setValueFilter(column, "GIDA");
    QCOMPARE(m_movements->recordCount(), 2);
    QCOMPARE(m_grid->filterText(column), QString("GIDA"));
    // A null QVariant selects the rows whose NEVI is empty: only the Ödeme payment, shown in
    // ACIKLAMA, model column 1.
    m_grid->setValueFilter(column, QVariant());
    QCOMPARE(m_movements->recordCount(), 1);
    QCOMPARE(m_grid->cellText(0, 1), QString("Ödeme"));
}

void TestBandedGrid::runningBalanceFollowsSortAndFilter()
{
    fiveMovements();
    showGrid(movementColumns());
    const int balance = m_grid->columnOf("Bakiye");
    // Reads the Bakiye text of every row in view order.
    auto balances = [&] {
        QStringList texts;
        for (int row = 0; row < m_grid->rowCount(); ++row)
            texts << m_grid->cellText(row, balance);
        return texts;
    };
    // In ID order: 100; +250.5 = 350.50; -200 = 150.50; +1000 = 1150.50; +50 = 1200.50.
    QCOMPARE(balances(), QStringList({"100,00", "350,50", "150,50", "1.150,50", "1.200,50"}));
    // Sorting reorders the view and the balance is summed again in the new order: 1000, 1250.50,
    // 1350.50, 1400.50, then the payment's -200 gives 1200.50.
    m_grid->sortByColumn(m_grid->columnOf("HARCAMA"), Qt::DescendingOrder);
    // 1000, 250.5, 100, 50, then the payment.
    QCOMPARE(balances(), QStringList({"1.000,00", "1.250,50", "1.350,50", "1.400,50", "1.200,50"}));
    // Only the two GIDA rows remain, still sorted descending: 1000, then 1000 + 100 = 1100.
    m_grid->setFilterText(m_grid->columnOf("NEVI"), "gıda");
    QCOMPARE(balances(), QStringList({"1.000,00", "1.100,00"}));
    // A changed amount is taken into the balances below it.
    m_movements->setCurrentRow(0); // "Market ışık" in the dataset's order
    QCOMPARE(m_movements->fieldByName("ACIKLAMA").asString(), QString("Market ışık"));
    // Setting HARCAMA to 150 in edit state is seen by the grid before any post: the second balance
    // becomes 1000 + 150 = 1150, and HARCAMA's footer sum becomes the same.
    m_movements->edit();
    m_movements->fieldByName("HARCAMA").setValue(150.0);
    QCOMPARE(balances(), QStringList({"1.000,00", "1.150,00"}));
    QCOMPARE(m_grid->footerText(3), QString("1.150,00"));
}

void TestBandedGrid::headerClickSortsTheViewNotTheDataset()
{
    fiveMovements();
    showGrid(movementColumns());
    const int column = m_grid->columnOf("ACIKLAMA");
    QHeaderView *header = m_grid->viewOf(column)->horizontalHeader();
    // Ten pixels into the column and five from the top hits the caption part of the header, not
    // the filter cell below it.
    const QPoint caption(header->sectionViewportPosition(column) + 10, 5);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    // Turkish order: I before İ, Ö after O.
    QStringList shown;
    for (int row = 0; row < m_grid->rowCount(); ++row)
        shown << m_grid->cellText(row, column);
    QCOMPARE(shown, QStringList({"IŞIKLAR", "İzmir otel", "izmir taksi", "Market ışık", "Ödeme"}));
    // The dataset's row 0 is still the first by ID, so the click sorted only the view.
    QCOMPARE(m_movements->value(0, m_movements->fieldIndex("ACIKLAMA")).toString(),
             QString("Market ışık"));
    // Clicking a row positions the dataset on that row, whatever the view's order.
    QTableView *middle = m_grid->view(Band::Middle);
    // Row 4 of the ascending view is Ödeme, the dataset's third row, and the click makes it the
    // dataset's current row.
    QTest::mouseClick(middle->viewport(), Qt::LeftButton, {},
                      middle->visualRect(m_grid->model()->index(4, column)).center());
    QCOMPARE(m_movements->fieldByName("ACIKLAMA").asString(), QString("Ödeme"));
    // Clicking again sorts the other way.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    QCOMPARE(m_grid->cellText(0, column), QString("Ödeme"));
    // The dataset moving moves the grid's row.
    m_movements->locate("ACIKLAMA", "IŞIKLAR");
    QCOMPARE(m_grid->currentViewRow(), 4);
}

void TestBandedGrid::editableGridKeyboard()
{
    // IDs run against name order, so view row 0 is AKBANK with ID 2 and account 2.
    m_module->Database.connection().execute("INSERT INTO BANKA (ID, BANKA_ADI, BANKA_SUBE, "
                                            "HESAP_NO) VALUES (1, 'ZİRAAT', 'KIZILAY', '1')");
    m_module->Database.connection().execute("INSERT INTO BANKA (ID, BANKA_ADI, BANKA_SUBE, "
                                            "HESAP_NO) VALUES (2, 'AKBANK', 'ULUS', '2')");
    Dataset &banks = m_module->Tbl_Banka;
    banks.open(); // ordered by name: AKBANK, ZİRAAT
    m_grid = std::make_unique<BandedGrid>();
    m_grid->setDataSource(m_module->Ds_Banka,
                          {
                              {.caption = "Banka Adı", .field = "BANKA_ADI", .band = Band::Left},
                              {.caption = "Banka Şube", .field = "BANKA_SUBE"},
                              {.caption = "Hesap No", .field = "HESAP_NO", .band = Band::Right},
                          });
    m_grid->setEditable(true);
    m_grid->resize(500, 200);
    m_grid->show();
    // Waits for the window to be active rather than exposed, because the checks below rely on
    // keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
    // Row 0, column 0: AKBANK's BANKA_ADI in the left band.
    m_grid->setCurrentViewRow(0, 0);
    // The editor is open on the focused cell without a key or a click.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto focused = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
    QCOMPARE(focused()->text(), QString("AKBANK"));
    // Enter to the next cell, across into the middle band: passing through changes nothing.
    QTest::keyClick(focused(), Qt::Key_Return);
    // Return moved from column 0 in the left band to column 1 in the middle band; with nothing
    // changed, the dataset stayed in Browse.
    QTRY_COMPARE(m_grid->model()->index(0, 1), m_grid->view(Band::Middle)->currentIndex());
    QTRY_VERIFY(focused() && focused()->text() == "ULUS");
    QCOMPARE(banks.state(), Dataset::State::Browse);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTRY_VERIFY(focused() && focused()->text() == "2");
    // selectAll makes the typed text replace 2 rather than add to it.
    focused()->selectAll();
    QTest::keyClicks(focused(), "TR12 0001");
    QCOMPARE(banks.state(), Dataset::State::Browse); // nothing written before the cell is left
    // Tab on the last cell of a row goes to the first cell of the next row and posts the row.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTRY_VERIFY(focused() && focused()->text() == "ZİRAAT");
    QCOMPARE(m_grid->currentViewRow(), 1);
    QCOMPARE(banks.state(), Dataset::State::Browse);
    // The post wrote the new account into ID 2, AKBANK's row.
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT HESAP_NO FROM BANKA WHERE ID = 2")
                 .toString(),
             QString("TR12 0001"));
    // Shift+Tab goes back to the last cell of the row above.
    QTest::keyClick(focused(), Qt::Key_Backtab);
    QTRY_VERIFY(focused() && focused()->text() == "TR12 0001");
    QCOMPARE(m_grid->currentViewRow(), 0);
    // Insert and Delete keys do not add or remove rows.
    QTest::keyClick(m_grid->view(Band::Right), Qt::Key_Insert);
    QTest::keyClick(m_grid->view(Band::Right), Qt::Key_Delete);
    QCOMPARE(banks.recordCount(), 2);
}

// A check column over "True"/"False" texts: a box in every row, ticked for exactly "True",
// edited with a check box of the same storage without a factory of the window's own.
// Leaving a row posts it; when the database refuses the row (an account number longer than its
// column), the failure is shown and the grid stays on the row, still being edited.
void TestBandedGrid::rowTheDatabaseRefusesKeepsTheFocus()
{
    // BANKA_SUBE is left out of these inserts.
    for (const char *bank : {"(1, 'AKBANK', '1')", "(2, 'ZİRAAT', '2')"})
        m_module->Database.connection().execute(
            QString("INSERT INTO BANKA (ID, BANKA_ADI, HESAP_NO) VALUES ") + bank);
    Dataset &banks = m_module->Tbl_Banka;
    banks.open();
    m_grid = std::make_unique<BandedGrid>();
    m_grid->setDataSource(m_module->Ds_Banka, {{.caption = "Banka Adı", .field = "BANKA_ADI"},
                                               {.caption = "Hesap No", .field = "HESAP_NO"}});
    m_grid->setEditable(true);
    // MessageRecorder collects the messages shown while it lives, for the checks below.
    MessageRecorder messages;
    // The edit is made on the dataset directly, not through the grid, and this grid is never
    // shown; leaving the row still posts it.
    banks.edit();
    // A value of 101 characters of '9'.
    banks.setValue("HESAP_NO", QString(101, QLatin1Char('9')));
    // Asking for view row 1 tries to leave row 0, which posts it. The refused post gives exactly
    // one Failure message, and the dataset, still in Edit, and the grid both stay on row 0.
    m_grid->setCurrentViewRow(1, 0);
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QCOMPARE(banks.currentRow(), 0);
    QCOMPARE(banks.state(), Dataset::State::Edit);
    QCOMPARE(m_grid->currentViewRow(), 0);
}

void TestBandedGrid::textCheckColumnTicksOnlyTrue()
{
    // Six stored texts, of which only the first is exactly True, so one box is ticked; lower-case
    // true, Evet, empty and null all stay unticked.
    const QVariantList stored{"True", "False", "", QVariant(), "true", "Evet"};
    for (int card = 0; card < stored.size(); ++card)
        m_module->Database.connection().execute(
            "INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_TURU) VALUES (:ID, :A, :T)",
            {{"ID", card + 1}, {"A", QString("KART %1").arg(card + 1)}, {"T", stored[card]}});
    Dataset &cards = m_module->Tbl_Kredi_Karti_Kayit;
    cards.open();
    m_grid = std::make_unique<BandedGrid>();
    m_grid->setDataSource(m_module->Ds_Kredi_Karti_Kayit,
                          {
                              {.caption = "Açıklama", .field = "KART_ACIKLAMA", .readOnly = true},
                              {.caption = "Ekle",
                               .field = "KART_TURU",
                               .checkBox = true,
                               .checkStorage = CheckStorage::Text},
                          });
    m_grid->setEditable(true);
    m_grid->resize(400, 300);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
    QList<int> states;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // The check state is read per row, and the cell text stays empty, so the column draws only
        // a box.
        states << m_grid->model()->index(row, 1).data(Qt::CheckStateRole).toInt();
        QCOMPARE(m_grid->cellText(row, 1), QString());
    }
    QCOMPARE(states, QList<int>({Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked,
                                 Qt::Unchecked, Qt::Unchecked}));
    // Row 6 ("Evet"): the cell's editor is a text check box; a click stores "True".
    m_grid->setCurrentViewRow(5, 1);
    QTRY_VERIFY(qobject_cast<CheckEdit *>(QApplication::focusWidget()));
    auto *box = qobject_cast<CheckEdit *>(QApplication::focusWidget());
    QVERIFY(!box->isChecked());
    // Clicking the box and then using Backtab to leave the cell writes True into the dataset's row
    // 5, after which the model reports that row as ticked.
    box->click();
    QTest::keyClick(box, Qt::Key_Backtab);
    QTRY_COMPARE(cards.value(5, cards.fieldIndex("KART_TURU")), QVariant("True"));
    QCOMPARE(m_grid->model()->index(5, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// Fitted columns show their caption and their longest value whole, share the width left over
// (or give it to the column named), follow a re-read, and need no horizontal scroll bar while
// everything fits.
void TestBandedGrid::columnsFitTheirContent()
{
    // The given widths of 20 and 30 are far too small for these captions and values, so every
    // width checked later comes from fitting.
    const QString longest = "İstanbul Havalimanı Gümrüksüz Satış Mağazası Çarşı";
    addMovement(QDate(2023, 3, 1), "Market", 100, 0, "GIDA");
    addMovement(QDate(2023, 3, 2), longest, 250.5, 0, "ALIŞVERİŞ");
    addMovement(QDate(2023, 3, 3), "Ödeme", 0, 200, QVariant());
    m_movements->open();
    std::vector<GridColumn> columns{
        {.caption = "Tarih", .field = "TARIH", .band = Band::Left, .width = 20},
        {.caption = "Açıklama", .field = "ACIKLAMA", .width = 30},
        {.caption = "Kredi Kartı Harcama Nevi", .field = "NEVI", .width = 30, .headerFilter = true},
        {.caption = "Harcama",
         .field = "HARCAMA",
         .band = Band::Right,
         .width = 20,
         .alignment = Qt::AlignRight,
         .pattern = "#,##0.00"},
    };
    m_grid = std::make_unique<BandedGrid>();
    m_grid->setDataSource(*m_source, columns);
    m_grid->setColumnsFitContent(true);
    m_grid->resize(900, 250);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    const int description = m_grid->columnOf("ACIKLAMA");
    const int kind = m_grid->columnOf("NEVI");
    QTableView *middle = m_grid->view(Band::Middle);
    // Section size of a model column in whichever band's view holds it.
    auto width = [&](int column) {
        return m_grid->viewOf(column)->horizontalHeader()->sectionSize(column);
    };
    // Shows a text in place of the value of one dataset row, for the ink of its cell.
    auto valueShown = [&](int row, const QString &field) {
        // The returned function makes the row current, enters edit if browsing and puts the text
        // in the field; the test cancels afterwards to drop it.
        return [this, row, field](const QString &text) {
            m_movements->setCurrentRow(row);
            if (m_movements->state() == Dataset::State::Browse)
                m_movements->edit();
            m_movements->setValue(field, text);
        };
    };
    // Asks InkCheck whether text drawn in the cell's rect at that row and column shows whole; an
    // empty result passes, and any other result is printed by QVERIFY2.
    auto drawnWhole = [&](int row, int column, const QString &text) {
        QTableView *view = m_grid->viewOf(column);
        const QRect cell = view->visualRect(m_grid->model()->index(row, column));
        return InkCheck::missing(view->viewport(), view->font(), text,
                                 valueShown(row, m_grid->column(column).field), cell);
    };

    // At 900 pixels everything fits, so neither the grid's nor the middle view's horizontal bar
    // has anything to scroll.
    QTRY_VERIFY(!m_grid->horizontalScrollBar()->isVisible());
    QCOMPARE(middle->horizontalScrollBar()->maximum(), 0);
    QString missing = drawnWhole(1, description, longest);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // Drops the edit that valueShown left open.
    m_movements->cancel();
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        const QHeaderView *header = m_grid->viewOf(column)->horizontalHeader();
        // Each column is at least as wide as its header's size hint, so every caption shows whole.
        QVERIFY2(width(column) >= header->sectionSizeHint(column),
                 qPrintable(m_grid->column(column).caption));
    }
    // The width left over is shared by the middle columns: they fill their view exactly.
    QVERIFY(width(kind) > ColumnFit::contentWidth(*middle, kind));
    QCOMPARE(width(description) + width(kind), middle->viewport()->width());

    // Named, one column takes all that is left; the others keep their content's width.
    m_grid->setColumnsFitContent(true, description);
    QCOMPARE(width(kind), ColumnFit::contentWidth(*middle, kind, 16)); // with the header's arrow
    QTRY_COMPARE(width(description) + width(kind), middle->viewport()->width());

    // A re-read with a longer value widens its column.
    const QString longerKind = "KONAKLAMA VE ULAŞIM GİDERLERİ";
    // Inserted by SQL, so it appears only after the refresh; NEVI has to widen to draw it whole.
    addMovement(QDate(2023, 3, 4), "Otel", 900, 0, longerKind);
    m_movements->refresh();
    QCOMPARE(m_grid->rowCount(), 4);
    missing = drawnWhole(3, kind, longerKind);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    m_movements->cancel();

    // Too narrow for the content: the columns keep their widths and the middle scrolls.
    int needed = m_grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_grid->columnCount(); ++column)
        needed += ColumnFit::contentWidth(*m_grid->viewOf(column), column,
                                          m_grid->column(column).headerFilter ? 16 : 0);
    const int fitted = width(kind);
    m_grid->resize(needed - 40, 250);
    QTRY_VERIFY(m_grid->horizontalScrollBar()->isVisible());
    // The column keeps its fitted width, and the middle scrolls instead of squeezing it.
    QCOMPARE(width(kind), fitted);
}

// A list opened incrementally: the view, its footer count, sums and running balance grow with
// the rows as they arrive, and a sort asked for meanwhile covers every row in the end.
void TestBandedGrid::rowsReadOnJoinTheViewAndItsTotals()
{
    m_module->Database.connection().execute(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000) DO BEGIN "
        "INSERT INTO KREDI_KART_HAREKET (TARIH, ACIKLAMA, NEVI, HARCAMA, ODEME) VALUES "
        "(DATE '2023-01-01', 'HAREKET ' || :I, 'GIDA', MOD(:I * 37, 1000) + 0.5, "
        "IIF(MOD(:I, 10) = 0, 100, 0)); I = I + 1; END END");
    m_grid = std::make_unique<BandedGrid>();
    m_grid->setDataSource(*m_source, movementColumns());
    m_grid->setColumnsFitContent(true);
    m_grid->resize(700, 300);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));

    // QAbstractItemModelTester reports through QtTest any inconsistency in the rows and signals
    // the grid's model sends as rows arrive.
    QAbstractItemModelTester tester(m_grid->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spy is made before the first open, so it serves both waits below; each wait returns on a
    // new fetchFinished.
    QSignalSpy finished(m_movements.get(), &Dataset::fetchFinished);
    // Opening incrementally with 25 makes the first 25 rows available at once; the rest arrive
    // later while the event loop runs.
    m_movements->openIncrementally(25);
    QCOMPARE(m_grid->rowCount(), 25);
    QCOMPARE(m_grid->footerText(0), QString("Kayıt : 25"));
    const int spending = m_grid->columnOf("HARCAMA");
    const int balance = m_grid->columnOf("Bakiye");
    // Before the rest arrives the totals cover the rows in view.
    double firstRows = 0;
    for (int row = 0; row < 25; ++row)
        firstRows += m_movements->value(row, m_movements->fieldIndex("HARCAMA")).toDouble() -
                     m_movements->value(row, m_movements->fieldIndex("ODEME")).toDouble();
    QCOMPARE(m_grid->model()->runningBalance(24, balance), firstRows);
    QVERIFY(finished.wait(20000));

    QCOMPARE(m_grid->rowCount(), 3000);
    // 3.000 uses a dot for thousands, as in the other footers.
    QCOMPARE(m_grid->footerText(0), QString("Kayıt : 3.000"));
    fb::Connection &db = m_module->Database.connection();
    // Totals taken straight from the database, to compare with the grid's footer sum and final
    // balance.
    const double spent = db.selectValue("SELECT SUM(HARCAMA) FROM KREDI_KART_HAREKET").toDouble();
    const double paid = db.selectValue("SELECT SUM(ODEME) FROM KREDI_KART_HAREKET").toDouble();
    GridModel &model = *m_grid->model();
    QCOMPARE(model.footerValue(spending).toDouble(), spent);
    QCOMPARE(model.runningBalance(2999, balance), spent - paid);

    // Sorted while the rows arrive: in the end every row is in the sort.
    m_movements->close();
    m_movements->openIncrementally(25);
    m_grid->sortByColumn(spending, Qt::DescendingOrder);
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_grid->rowCount(), 3000);
    // Every adjacent pair is compared by the stored HARCAMA value in EditRole, not by the
    // formatted text.
    for (int row = 1; row < model.rowCount(); ++row)
        QVERIFY2(model.index(row - 1, spending).data(Qt::EditRole).toDouble() >=
                     model.index(row, spending).data(Qt::EditRole).toDouble(),
                 qPrintable(QString("row %1").arg(row)));
    // The last balance adds up every row whatever the order, so it still equals spent minus paid
    // after the sort.
    QCOMPARE(model.runningBalance(2999, balance), spent - paid);
}

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots as tests.
QTEST_MAIN(TestBandedGrid)
#include "tst_bandedgrid.moc"
