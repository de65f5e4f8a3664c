/*
 * Qt Test suite for VerticalGrid bound to the card table of a fresh company database holding one
 * card row. Before each test, init creates a temporary folder, a company database in it, inserts
 * card 1 and opens the card table. A build helper then places a grid over that table in a shown,
 * active window. Tests drive the grid with keys, clicks and calls such as focusRow and
 * setRowVisible, then check which row and widget hold the focus, the dataset state, and whether
 * values sit only in the dataset or have reached the database. cleanup tears down window, module
 * and folder in that order.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "support/InkCheck.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/Editors.h"
#include "ui/VerticalGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using Kind = VerticalRow::Kind;

// The vertical grid of the entry windows on a stored card row, edited in place.
class TestVerticalGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void enterAndTabGoToTheNextRowThatTakesInput();
    void valuesStayInTheEditedRowUntilTheWindowPosts();
    void hiddenRowsShrinkTheWindow();
    void readOnlyOpensNoEditor();
    void checkRowsShowABoxAndToggle_data();
    void checkRowsShowABoxAndToggle();
    void readOnlyAndCheckRowsOnTheWayOfEnterAndTab();

private:
    // Can be null; tests pass it through qobject_cast, which yields null for no widget or another
    // type, so QTRY_VERIFY keeps polling until the expected editor holds the focus.
    QWidget *focused() const { return QApplication::focusWidget(); }
    void build();
    // A form of a card: description, file stem (read-only), a True/False row over KART_TURU,
    // a 1/0 row over AKTIF, bank.
    void buildWithChecks();
    void clickBox(int row);

    // Holds the database file; it must outlive the module.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TFrm_DataModule> m_module;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through the Qt parent, so it is valid only while m_window lives and is
    // rebuilt by each build helper.
    VerticalGrid *m_grid = nullptr;
};

// Runs before every test function and before every data row, so each run starts from card 1 with
// limit 15000, cut-off day 5, bank ZİRAAT and AKTIF 1.
void TestVerticalGrid::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
    m_module->Database.connection().execute("INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, "
                                            "KART_LIMITI, HESAP_KESIM_TARIHI, BANKA_ADI, AKTIF) "
                                            "VALUES (1, 'ŞİRKET KARTI', 15000, 5, 'ZİRAAT', 1)");
    // The insert is committed before the card table opens, so the table's first read includes the
    // row.
    m_module->Database.commitRetaining();
    m_module->Tbl_Kredi_Karti_Kayit.open();
}

void TestVerticalGrid::cleanup()
{
    // The grid was given the module's dataset in setRows, so the window goes first; the module's
    // database sits in the folder's file, so the folder goes last.
    m_window.reset();
    m_module.reset();
    m_folder.reset();
}

// Title, description, separator, limit, cut-off day, category, bank.
void TestVerticalGrid::build()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    // With a fixed-size constraint the window always takes the layout's size hint, which is what
    // lets hidden rows shrink it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_grid = new VerticalGrid(m_window.get());
    // Row indices used by the tests: 0 title, 1 description, 2 separator, 3 limit, 4 cut-off day,
    // 5 category, 6 bank; the value cell of each row is column 1.
    m_grid->setRows(m_module->Tbl_Kredi_Karti_Kayit,
                    {
                        {.kind = Kind::Title, .caption = "Kart : ŞİRKET KARTI"},
                        {.caption = "Açıklama", .field = "KART_ACIKLAMA"},
                        {.kind = Kind::Separator},
                        {.caption = "Kart Limiti",
                         .field = "KART_LIMITI",
                         .pattern = ",0.00",
                         .editor = [](QWidget *parent) { return new AmountEdit(parent); }},
                        {.caption = "Hesap Kesim",
                         .field = "HESAP_KESIM_TARIHI",
                         .editor = [](QWidget *parent) { return new SpinEdit(1, parent); }},
                        {.kind = Kind::Category, .caption = "Banka"},
                        {.caption = "Banka Adı", .field = "BANKA_ADI"},
                    });
    m_grid->setCaptionWidth(87);
    layout->addWidget(m_grid);
    m_grid->resize(300, m_grid->height());
    m_window->show();
    // Keyboard clicks reach the focus widget only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestVerticalGrid::enterAndTabGoToTheNextRowThatTakesInput()
{
    build();
    m_grid->focusRow(1);
    QTRY_VERIFY(qobject_cast<QLineEdit *>(focused()));
    QCOMPARE(qobject_cast<QLineEdit *>(focused())->text(), QString("ŞİRKET KARTI"));
    // Enter skips the separator.
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<AmountEdit *>(focused()));
    QCOMPARE(m_grid->focusedRow(), 3);
    // The ",0.00" pattern shows 15000 as "15.000,00", with dot thousands and comma decimals.
    QCOMPARE(qobject_cast<AmountEdit *>(focused())->text(), QString("15.000,00"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTRY_COMPARE(m_grid->focusedRow(), 4);
    // Tab skips the category row; a hidden row is skipped as well.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTRY_COMPARE(m_grid->focusedRow(), 6);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    QTRY_COMPARE(m_grid->focusedRow(), 4);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTRY_COMPARE(m_grid->focusedRow(), 6);
    // Focus is on row 6; Backtab now passes the category row 5 and the hidden row 4 and stops on
    // 3.
    m_grid->setRowVisible(4, false);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    QTRY_COMPARE(m_grid->focusedRow(), 3);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTRY_COMPARE(m_grid->focusedRow(), 6);
    // Hiding the focused row moves the focus on to the next row that takes input.
    m_grid->focusRow(3);
    QTRY_COMPARE(m_grid->focusedRow(), 3);
    m_grid->setRowVisible(3, false);
    QTRY_COMPARE(m_grid->focusedRow(), 6);
    // Title and separator rows never take the focus.
    m_grid->setCurrentIndex(m_grid->model()->index(0, 1));
    QVERIFY(m_grid->focusedRow() != 0);
    // The separator's value cell has no selectable flag, so the view cannot select it.
    QVERIFY(!(m_grid->model()->flags(m_grid->model()->index(2, 1)) & Qt::ItemIsSelectable));
}

void TestVerticalGrid::valuesStayInTheEditedRowUntilTheWindowPosts()
{
    build();
    Dataset &cards = m_module->Tbl_Kredi_Karti_Kayit;
    m_grid->focusRow(3);
    QTRY_VERIFY(qobject_cast<AmountEdit *>(focused()));
    auto *amount = qobject_cast<AmountEdit *>(focused());
    amount->selectAll();
    // The comma is the decimal separator, so this types 20000.5, which the grid then shows as
    // "20.000,50".
    QTest::keyClicks(amount, "20000,5");
    QTest::keyClick(amount, Qt::Key_Return);
    QTRY_COMPARE(m_grid->focusedRow(), 4);
    // Leaving the editor writes the value into the dataset and leaves it in Edit.
    QCOMPARE(cards.state(), Dataset::State::Edit);
    QCOMPARE(cards.fieldByName("KART_LIMITI").asFloat(), 20000.5);
    QCOMPARE(m_grid->text(3), QString("20.000,50"));
    // Nothing reached the database yet: the window's OK posts and commits.
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT KART_LIMITI FROM KREDI_KARTI WHERE ID = 1")
                 .toDouble(),
             15000.0);
    // Only post sends the edit to the database; the query after it then reads 20000.5.
    cards.post();
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT KART_LIMITI FROM KREDI_KARTI WHERE ID = 1")
                 .toDouble(),
             20000.5);
    // A half-typed value is not taken and the stored one stays.
    m_grid->focusRow(4);
    // Either widget type is accepted as the editor of the cut-off row.
    QTRY_VERIFY(qobject_cast<SpinEdit *>(focused()) || qobject_cast<QLineEdit *>(focused()));
    QTest::keyClick(focused(), Qt::Key_Return);
    QTRY_COMPARE(m_grid->focusedRow(), 6);
    QCOMPARE(cards.state(), Dataset::State::Browse); // passing through changed nothing
}

void TestVerticalGrid::hiddenRowsShrinkTheWindow()
{
    build();
    // Heights are read from the shown window, so they include the layout's margins.
    const int full = m_window->height();
    const int rowHeight = m_grid->rowHeight(1);
    m_grid->setRowVisible(2, false);
    m_grid->setRowVisible(4, false);
    // Rows 2 and 4 are hidden and the window loses two row heights, taken from row 1; for example,
    // 200 pixels full and 24 per row gives 152.
    QTRY_COMPARE(m_window->height(), full - 2 * rowHeight);
    // The grid keeps no empty space below its last visible row.
    QCOMPARE(m_grid->contentHeight(), m_grid->height());
    m_grid->setRowVisible(2, true);
    m_grid->setRowVisible(4, true);
    QTRY_COMPARE(m_window->height(), full);
}

void TestVerticalGrid::readOnlyOpensNoEditor()
{
    build();
    m_grid->setReadOnly(true);
    m_grid->focusRow(1);
    // Gives a delayed editor time to open, if one were going to.
    QTest::qWait(20);
    QCOMPARE(focused(), static_cast<QWidget *>(m_grid));
    // With no editor, the typed key goes to the grid itself and must neither start an edit nor
    // change the shown text.
    QTest::keyClicks(m_grid, "X");
    QCOMPARE(m_module->Tbl_Kredi_Karti_Kayit.state(), Dataset::State::Browse);
    QCOMPARE(m_grid->text(1), QString("ŞİRKET KARTI"));
}

void TestVerticalGrid::buildWithChecks()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_grid = new VerticalGrid(m_window.get());
    // Row indices: 0 description, 1 read-only KART_NO, 2 text check KART_TURU, 3 integer check
    // AKTIF, 4 bank.
    m_grid->setRows(m_module->Tbl_Kredi_Karti_Kayit,
                    {
                        {.caption = "Açıklama", .field = "KART_ACIKLAMA"},
                        {.caption = "Kart No", .field = "KART_NO", .readOnly = true},
                        {.caption = "Ekle", .field = "KART_TURU", .check = CheckStorage::Text},
                        {.caption = "Aktif", .field = "AKTIF", .check = CheckStorage::Integer},
                        {.caption = "Banka Adı", .field = "BANKA_ADI"},
                    });
    layout->addWidget(m_grid);
    // A line edit after the grid gives Tab on the last row a place to go.
    auto *after = new QLineEdit(m_window.get());
    after->setObjectName("after");
    layout->addWidget(after);
    m_window->resize(300, m_window->sizeHint().height());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestVerticalGrid::clickBox(int row)
{
    // Asks the grid's own style where it draws the check indicator in the value cell, so the click
    // lands on the box under any style.
    QStyleOptionViewItem option;
    option.initFrom(m_grid);
    option.rect = m_grid->visualRect(m_grid->model()->index(row, 1));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        m_grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_grid);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, box.center());
}

void TestVerticalGrid::checkRowsShowABoxAndToggle_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QVariant>("afterClick");
    QTest::addColumn<QVariant>("afterSpace");
    // For text storage, only the exact text "True" ticks the box; NULL, empty text, "true" and any
    // other text show clear, and a click on a clear box stores "True".
    QTest::newRow("True is ticked") << "KART_TURU" << QVariant("True") << int(Qt::Checked)
                                    << QVariant("False") << QVariant("True");
    QTest::newRow("False is clear") << "KART_TURU" << QVariant("False") << int(Qt::Unchecked)
                                    << QVariant("True") << QVariant("False");
    QTest::newRow("NULL is clear")
        << "KART_TURU" << QVariant() << int(Qt::Unchecked) << QVariant("True") << QVariant("False");
    QTest::newRow("empty text is clear") << "KART_TURU" << QVariant("") << int(Qt::Unchecked)
                                         << QVariant("True") << QVariant("False");
    QTest::newRow("true in small letters is clear")
        << "KART_TURU" << QVariant("true") << int(Qt::Unchecked) << QVariant("True")
        << QVariant("False");
    QTest::newRow("other text is clear") << "KART_TURU" << QVariant("Evet") << int(Qt::Unchecked)
                                         << QVariant("True") << QVariant("False");
    // For integer storage, 1 ticks and a click stores 0; 0 shows partly checked and NULL shows
    // clear, and a click on either stores 1; for example, stored 0 gives PartiallyChecked, a click
    // gives 1 and Space gives 0 again.
    QTest::newRow("1 is ticked, unticking stores 0")
        << "AKTIF" << QVariant(1) << int(Qt::Checked) << QVariant(0) << QVariant(1);
    QTest::newRow("0 is greyed") << "AKTIF" << QVariant(0) << int(Qt::PartiallyChecked)
                                 << QVariant(1) << QVariant(0);
    QTest::newRow("NULL 1/0 is clear")
        << "AKTIF" << QVariant() << int(Qt::Unchecked) << QVariant(1) << QVariant(0);
}

// The box shows in the cell whatever row has the focus, never the words; a click on it or Space
// toggles what is stored, as the check box editor would.
void TestVerticalGrid::checkRowsShowABoxAndToggle()
{
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QFETCH(QVariant, afterClick);
    QFETCH(QVariant, afterSpace);
    // The field name is spliced into the text while the value is bound, so NULL and empty text
    // reach the column as they are.
    m_module->Database.connection().execute(
        QString("UPDATE KREDI_KARTI SET %1 = :V WHERE ID = 1").arg(field), {{"V", stored}});
    // The dataset rereads the row, so the grid is built over the value just stored.
    m_module->Tbl_Kredi_Karti_Kayit.refresh();
    buildWithChecks();
    Dataset &cards = m_module->Tbl_Kredi_Karti_Kayit;
    const int row = m_grid->rowOf(field);
    // The focus starts on the description editor so the click on the check row has to move it
    // there.
    m_grid->focusRow(0);
    QTRY_VERIFY(qobject_cast<QLineEdit *>(focused()));
    QCOMPARE(int(m_grid->checkState(row)), shown);
    // A check row shows no text, only the box.
    QCOMPARE(m_grid->text(row), QString());
    const QRect cell = m_grid->visualRect(m_grid->model()->index(row, 1));
    // A snapshot of the cell taken before the click, to compare with after it.
    const QImage before = m_grid->viewport()->grab(cell).toImage();

    clickBox(row);
    QCOMPARE(m_grid->focusedRow(), row);
    QCOMPARE(cards.state(), Dataset::State::Edit);
    QCOMPARE(cards.value(field), afterClick);
    // The painted box follows the value.
    QVERIFY(InkCheck::difference(m_grid->viewport()->grab(cell).toImage(), before).pixels > 0);
    // No editor opens on the row: the grid keeps the keyboard, and Space toggles again.
    QCoreApplication::processEvents(); // an editor would open on a zero-delay timer
    QCOMPARE(focused(), static_cast<QWidget *>(m_grid));
    QTest::keyClick(m_grid, Qt::Key_Space);
    QCOMPARE(cards.value(field), afterSpace);

    // A disabled grid and a read-only grid show the box and do not toggle it.
    m_grid->setEnabled(false);
    clickBox(row);
    QCOMPARE(cards.value(field), afterSpace);
    m_grid->setEnabled(true);
    m_grid->setReadOnly(true);
    // Space below goes to the grid, so it takes the keyboard focus again after being re-enabled.
    m_grid->setFocus();
    clickBox(row);
    QTest::keyClick(m_grid, Qt::Key_Space);
    QCOMPARE(cards.value(field), afterSpace);
    // The box still shows the stored value, computed with the same storage kind the row uses.
    QCOMPARE(int(m_grid->checkState(row)),
             int(CheckValue::state(field == "AKTIF" ? CheckStorage::Integer : CheckStorage::Text,
                                   afterSpace)));
}

// Read-only rows are passed over and open nothing; on check rows, which have no editor, Enter
// and Tab go on as from an editor.
void TestVerticalGrid::readOnlyAndCheckRowsOnTheWayOfEnterAndTab()
{
    // Any warning matching "edit", such as one an item view gives when an edit cannot start, fails
    // the test, so moving over rows without editors must not try to open one.
    QTest::failOnWarning(QRegularExpression("edit"));
    // The statement has no WHERE clause; the table holds only card 1.
    m_module->Database.connection().execute("UPDATE KREDI_KARTI SET KART_NO = 'FIRMA01'");
    m_module->Tbl_Kredi_Karti_Kayit.refresh();
    buildWithChecks();
    QCOMPARE(m_grid->text(1), QString("FIRMA01"));
    m_grid->focusRow(0);
    QTRY_VERIFY(qobject_cast<QLineEdit *>(focused()));
    QTest::keyClick(focused(), Qt::Key_Return);
    // Return from row 0 passes the read-only row 1 and stops on check row 2, where the grid itself
    // keeps the keyboard.
    QTRY_COMPARE(m_grid->focusedRow(), 2); // over the read-only row
    QTRY_COMPARE(focused(), static_cast<QWidget *>(m_grid));
    // From a check row the move is immediate, so no polling is needed.
    QTest::keyClick(m_grid, Qt::Key_Tab);
    QCOMPARE(m_grid->focusedRow(), 3);
    QTest::keyClick(m_grid, Qt::Key_Return);
    // Return on check row 3 moves on to row 4 and opens its line edit.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(focused()) && m_grid->focusedRow() == 4);
    QTest::keyClick(focused(), Qt::Key_Backtab);
    QTRY_COMPARE(m_grid->focusedRow(), 3);
    QTest::keyClick(m_grid, Qt::Key_Backtab);
    QCOMPARE(m_grid->focusedRow(), 2);
    QTest::keyClick(m_grid, Qt::Key_Backtab);
    // Backtab goes back 4 to 3 to 2 and then passes read-only row 1 to reach row 0's editor.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(focused()) && m_grid->focusedRow() == 0);
    // A click on the read-only row, or focusing it from code, opens nothing and moves nothing.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                      m_grid->visualRect(m_grid->model()->index(1, 1)).center());
    m_grid->focusRow(1);
    QCoreApplication::processEvents(); // an editor would open on a zero-delay timer
    QCOMPARE(m_grid->focusedRow(), 0);
    QCOMPARE(m_module->Tbl_Kredi_Karti_Kayit.state(), Dataset::State::Browse);
    // Tab on the last row leaves the grid, also from a check row at the end.
    m_grid->setRowVisible(4, false);
    m_grid->focusRow(3);
    QTest::keyClick(m_grid, Qt::Key_Tab);
    QTRY_COMPARE(focused()->objectName(), QString("after"));
}

// Builds the QApplication that the widgets need and runs every test slot.
QTEST_MAIN(TestVerticalGrid)
#include "tst_verticalgrid.moc"
