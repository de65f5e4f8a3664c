/*
 * Tests the opening warnings window TFrm_Acilis_Uyari on a freshly created company database
 * holding five cards dated around 10 March 2023, with Acilis.ini kept in a temporary settings
 * folder. init builds the program context and the cards, openWindow shows a window for a given
 * day, and helpers read card ids from a grid, the stored DURUM value and the warnings window among
 * the top-level widgets. The tests cover the layout, which cards each tab lists, the check box
 * read from DURUM and written back on every way of closing, a failed write, row clicks moving the
 * card dataset, modal execution, a constructor that throws, and the column widths.
 */
#include "data/Settings.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "main/TFrm_Acilis_Uyari.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

// The opening warnings window on a real company database and a real Acilis.ini.
class TestWarningsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void windowLayout();
    void eachTabListsTheCardsOfItsDate_data();
    void eachTabListsTheCardsOfItsDate();
    void emptyListStillOpens();
    void checkBoxFollowsDurumAndIsWrittenBack_data();
    void checkBoxFollowsDurumAndIsWrittenBack();
    void everyWayOfClosingWritesTheBox_data();
    void everyWayOfClosingWritesTheBox();
    void failedWriteIsReportedAndTheWindowCloses();
    void rowClickSelectsTheCard();
    void columnsShowTheirContent();
    void executeIsModalAndLeavesNoInstance();
    void databaseErrorLeavesTheConstructor();

private:
    // Writes Acilis.ini with DURUM = `durum`; a null `durum` writes the file without the key.
    void writeDurum(const QVariant &durum);
    // Reads DURUM back from the startup file, giving a null QVariant when the key is missing.
    QVariant storedDurum() const;
    void openWindow(const QDate &today = QDate(2023, 3, 10));
    static QList<qint64> cardIds(const QTableView *grid);

    // The warnings window still open, or null.
    static TFrm_Acilis_Uyari *openWarnings();

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    TFrm_DataModule *m_module = nullptr;
    // Tracks the window under test; the QPointer turns null when the window deletes itself, which
    // the closing tests wait for.
    QPointer<TFrm_Acilis_Uyari> m_window;
};

TFrm_Acilis_Uyari *TestWarningsWindow::openWarnings()
{
    // Searches every top-level widget, so it also finds a window that execute created and the test
    // never held.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *warnings = qobject_cast<TFrm_Acilis_Uyari *>(window))
            return warnings;
    return nullptr;
}

void TestWarningsWindow::init()
{
    m_folder = std::make_unique<TestFolder>();
    // The settings point at the test folder, and today is fixed so that the card day numbers below
    // fall on it or on the next day.
    m_program = std::make_unique<TestContext>(Settings(m_folder->path()));
    m_program->context.setToday(QDate(2023, 3, 10));
    m_module = &m_program->company;
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
    // On 10 March 2023: 1 is cut off and due today; 2 is due today; 3 is cut off today and
    // due tomorrow; 4 is cut off and due tomorrow; 5 is inactive with both dates today.
    const QList<QVariantList> cards{
        {1, 10, 10, 1}, {2, 31, 10, 1}, {3, 10, 11, 1}, {4, 11, 11, 1}, {5, 10, 10, 0}};
    // Each entry is id, cut-off day, due day and active flag; all cards share the number, type,
    // bank, name, holder and limit that windowLayout reads back.
    for (const QVariantList &card : cards)
        m_module->Database.connection().execute(
            "INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_NO, KART_TURU, BANKA_ADI, KART_ADI, "
            "KART_SAHIBI, KART_LIMITI, HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, AKTIF) "
            "VALUES (:ID, :ACIKLAMA, 'NO', 'TÜR', 'BANKA', 'AD', 'SAHİP', 750, :K, :S, :AKTIF)",
            {{"ID", card[0]},
             {"ACIKLAMA", QStringLiteral("KART %1").arg(card[0].toInt())},
             {"K", card[1]},
             {"S", card[2]},
             {"AKTIF", card[3]}});
    // Commits while keeping the transaction open, so the window's queries see the cards.
    m_module->Database.commitRetaining();
}

void TestWarningsWindow::cleanup()
{
    // Deleting through the QPointer does nothing when the window has already deleted itself; the
    // window goes before the context it was built on.
    delete m_window;
    m_module = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestWarningsWindow::writeDurum(const QVariant &durum)
{
    // Rewrites the whole startup file, including an ACILIS section whose ANIMSA value the
    // write-back test expects to find unchanged afterwards.
    QFile file(Settings(m_folder->path()).startupFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray text = "[ACILIS]\nANIMSA=False\n[VADE_LISTE]\n";
    if (!durum.isNull())
        text += "DURUM=" + durum.toString().toUtf8() + "\n";
    file.write(text);
}

QVariant TestWarningsWindow::storedDurum() const
{
    const Settings::IniFile file(Settings(m_folder->path()).startupFile());
    const std::optional<QString> value = file.value("VADE_LISTE", "DURUM");
    return value ? QVariant(*value) : QVariant();
}

void TestWarningsWindow::openWindow(const QDate &today)
{
    // The day is set before the window is created, so the window lists the cards of that day.
    m_program->context.setToday(today);
    m_window = new TFrm_Acilis_Uyari(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

QList<qint64> TestWarningsWindow::cardIds(const QTableView *grid)
{
    QList<qint64> ids;
    // Reads the card id that each row keeps under Qt::UserRole in its first column.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        ids << grid->model()->index(row, 0).data(Qt::UserRole).toLongLong();
    return ids;
}

void TestWarningsWindow::windowLayout()
{
    QWidget parent;
    parent.setGeometry(10, 20, 780, 560); // inside the 800 x 600 offscreen screen
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    m_window = new TFrm_Acilis_Uyari(m_program->context, &parent);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    QCOMPARE(m_window->windowTitle(), "Hesap Kesim ve Son Ödeme Günü Gelen Kartlar");
    QCOMPARE(m_window->size(), QSize(775, 373));
    // Equal minimum and maximum sizes keep the window at one fixed size.
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Centred on its parent, allowing two pixels for rounding.
    QVERIFY((m_window->geometry().center() - parent.geometry().center()).manhattanLength() <= 2);

    QCOMPARE(m_window->PageControl->count(), 2);
    QCOMPARE(m_window->PageControl->tabText(0), "Son Ödeme Günü Gelen Kartlar");
    QCOMPARE(m_window->PageControl->tabText(1), "Hesap Kesim Günü Gelen Kartlar");
    QCOMPARE(m_window->PageControl->currentIndex(), 0);
    QCOMPARE(m_window->PageControl->widget(0), m_window->Grid_Son_Odeme);
    QCOMPARE(m_window->PageControl->widget(1), m_window->Grid_Hesap_Kesim);
    QCOMPARE(m_window->Chk_Acilis->text(),
             "Açılışta hesap kesim ve son ödeme günü gelen kartları göster");
    QVERIFY(m_window->Chk_Acilis->font().bold());
    QCOMPARE(m_window->Btn_Kapat->text(), "Kapat");
    // The check box ends to the left of where the close button starts.
    QVERIFY(m_window->Chk_Acilis->geometry().right() < m_window->Btn_Kapat->geometry().left());

    const QStringList captions{"Açıklama",    "Kart No",   "Kart Adı",
                               "Kart Sahibi", "Banka Adı", "Kart Türü"};
    // Both grids show the same six captions, are read-only and select whole rows.
    for (QTableView *grid : {m_window->Grid_Son_Odeme, m_window->Grid_Hesap_Kesim}) {
        QStringList shown;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            shown << grid->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(shown, captions);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    }
    // The columns show the card's own fields.
    QStringList first;
    for (int column = 0; column < captions.size(); ++column)
        first << m_window->Grid_Son_Odeme->model()->index(0, column).data().toString();
    QCOMPARE(first, (QStringList{"KART 1", "NO", "AD", "SAHİP", "BANKA", "TÜR"}));
}

void TestWarningsWindow::eachTabListsTheCardsOfItsDate_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QList<qint64>>("cards");
    // Card 1 has both dates today and is on both tabs; card 2 is only due today and card 3 only
    // cut off today.
    QTest::newRow("due today: both dates today, due today") << 0 << QList<qint64>{1, 2};
    QTest::newRow("cut off today: both dates today, cut off today") << 1 << QList<qint64>{1, 3};
}

// Tomorrow's card (4) and the inactive card (5) are on neither tab.
void TestWarningsWindow::eachTabListsTheCardsOfItsDate()
{
    QFETCH(int, tab);
    QFETCH(QList<qint64>, cards);
    openWindow();
    m_window->PageControl->setCurrentIndex(tab);
    auto *grid = qobject_cast<QTableView *>(m_window->PageControl->currentWidget());
    QVERIFY(grid);
    QCOMPARE(cardIds(grid), cards);
    // Switching away and back must give the same list again.
    m_window->PageControl->setCurrentIndex(1 - tab);
    m_window->PageControl->setCurrentIndex(tab);
    QCOMPARE(cardIds(grid), cards);
}

void TestWarningsWindow::emptyListStillOpens()
{
    // No card has 15 as a cut-off or due day, yet the window still opens, with both grids empty.
    openWindow(QDate(2023, 3, 15));
    QVERIFY(m_window->isVisible());
    QCOMPARE(openWarnings(), m_window.data());
    QCOMPARE(m_window->Grid_Son_Odeme->model()->rowCount(), 0);
    QCOMPARE(m_window->Grid_Hesap_Kesim->model()->rowCount(), 0);
}

void TestWarningsWindow::checkBoxFollowsDurumAndIsWrittenBack_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("ticked");
    // Only the exact text True ticks the box; lower-case true, another word, an empty value and a
    // missing key all leave it clear.
    QTest::newRow("True") << QVariant("True") << true;
    QTest::newRow("False") << QVariant("False") << false;
    QTest::newRow("true") << QVariant("true") << false;
    QTest::newRow("other") << QVariant("Evet") << false;
    QTest::newRow("empty") << QVariant("") << false;
    QTest::newRow("missing key") << QVariant() << false;
}

// Closing untouched writes what the box showed, so a value other than True or False becomes
// "False".
void TestWarningsWindow::checkBoxFollowsDurumAndIsWrittenBack()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, ticked);
    writeDurum(stored);
    openWindow();
    QCOMPARE(m_window->Chk_Acilis->isChecked(), ticked);
    m_window->Btn_Kapat->click();
    // The window deletes itself on closing, and QTRY_VERIFY keeps the event loop running until the
    // QPointer is null.
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(storedDurum(), QVariant(ticked ? "True" : "False"));
    // The rest of the file is left as it was.
    const Settings::IniFile file(Settings(m_folder->path()).startupFile());
    QCOMPARE(file.value("ACILIS", "ANIMSA").value_or(QString()), "False");
}

void TestWarningsWindow::everyWayOfClosingWritesTheBox_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("ticked");
    // Three ways of closing, each with the box ending ticked and cleared, give six cases.
    for (const char *way : {"Kapat", "close box", "Escape"}) {
        QTest::addRow("%s, ticked", way) << QString(way) << true;
        QTest::addRow("%s, cleared", way) << QString(way) << false;
    }
}

void TestWarningsWindow::everyWayOfClosingWritesTheBox()
{
    QFETCH(QString, way);
    QFETCH(bool, ticked);
    // The file starts with the opposite value, so the single click below turns the box to ticked,
    // and the stored value can only match if closing wrote it.
    writeDurum(ticked ? "False" : "True");
    openWindow();
    QCOMPARE(openWarnings(), m_window.data());
    m_window->Chk_Acilis->click();
    QCOMPARE(m_window->Chk_Acilis->isChecked(), ticked);
    // Records every message from here on; closing must show none.
    MessageRecorder messages;
    if (way == "Kapat")
        m_window->Btn_Kapat->click();
    else if (way == "close box")
        m_window->close();
    else
        QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(openWarnings(), nullptr);
    QCOMPARE(storedDurum(), QVariant(ticked ? "True" : "False"));
    QVERIFY(messages.isEmpty());
}

void TestWarningsWindow::failedWriteIsReportedAndTheWindowCloses()
{
    // A second run whose settings folder does not exist, on the same company database.
    const QString missing = m_folder->file("Ayarlar");
    // The settings folder does not exist, so Acilis.ini can neither be read, which leaves the box
    // clear, nor written.
    TestContext unwritable{Settings(missing)};
    unwritable.context.setToday(QDate(2023, 3, 10));
    // The second context opens the same database file as the main one.
    unwritable.company.Database.setParameters(m_module->Database.parameters());
    unwritable.company.Database.open();
    m_window = new TFrm_Acilis_Uyari(unwritable.context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(!m_window->Chk_Acilis->isChecked());
    MessageRecorder messages;
    m_window->Btn_Kapat->click();
    QTRY_VERIFY(m_window.isNull());
    // Exactly one failure message is shown, and the window still closes after it.
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QVERIFY2(messages.last().text.startsWith("Unable to write to "),
             qPrintable(messages.last().text));
    // The failed write leaves no startup file behind.
    QVERIFY(!QFile::exists(Settings(missing).startupFile()));
}

void TestWarningsWindow::rowClickSelectsTheCard()
{
    Dataset &cards = m_module->Tbl_Kredi_Karti;
    // Closed, the card list is left alone.
    openWindow();
    MessageRecorder messages;
    QTableView *due = m_window->Grid_Son_Odeme;
    QTest::mouseClick(due->viewport(), Qt::LeftButton, {},
                      due->visualRect(due->model()->index(1, 2)).center());
    QVERIFY(!cards.isOpen());

    // Opens the card list and moves it to card 4 first, so landing on card 2 can only come from
    // the click.
    cards.open();
    QVERIFY(cards.locate("ID", 4));
    QCOMPARE(due->model()->index(1, 0).data(Qt::UserRole).toLongLong(), 2);
    QTest::mouseClick(due->viewport(), Qt::LeftButton, {},
                      due->visualRect(due->model()->index(1, 2)).center());
    QCOMPARE(cards.fieldByName("ID").asInteger(), 2);

    m_window->PageControl->setCurrentIndex(1);
    QTableView *cutOff = m_window->Grid_Hesap_Kesim;
    // Waits until the second tab's grid is shown before clicking into it.
    QVERIFY(QTest::qWaitForWindowExposed(cutOff));
    QCOMPARE(cutOff->model()->index(1, 0).data(Qt::UserRole).toLongLong(), 3);
    // A click on another column of card 3's row moves the card list just the same.
    QTest::mouseClick(cutOff->viewport(), Qt::LeftButton, {},
                      cutOff->visualRect(cutOff->model()->index(1, 5)).center());
    QCOMPARE(cards.fieldByName("ID").asInteger(), 3);
    QVERIFY(messages.isEmpty());
}

void TestWarningsWindow::executeIsModalAndLeavesNoInstance()
{
    QPointer<TFrm_Acilis_Uyari> seen;
    bool modal = false;
    // The zero-delay timer fires inside execute's own event loop, records whether the window is
    // modal and visible, then closes it so that execute returns.
    QTimer::singleShot(0, this, [&] {
        seen = openWarnings();
        modal = seen && seen->isModal() && seen->isVisible();
        if (QWidget *window = QApplication::activeModalWidget())
            window->close();
    });
    QCOMPARE(openWarnings(), nullptr);
    TFrm_Acilis_Uyari::execute(m_program->context, nullptr);
    QVERIFY(modal);
    // By the time execute returns, its window has already been destroyed.
    QVERIFY(seen.isNull());
    QCOMPARE(openWarnings(), nullptr);
    // Closing stored the cleared box as False.
    QCOMPARE(storedDurum(), QVariant("False"));
}

void TestWarningsWindow::databaseErrorLeavesTheConstructor()
{
    // A context whose company database is never opened, so the constructor fails with fb::Error
    // and leaves no window among the top-level widgets.
    TestContext closed{Settings(m_folder->path())};
    QVERIFY_THROWS_EXCEPTION(fb::Error, TFrm_Acilis_Uyari{closed.context});
    QCOMPARE(openWarnings(), nullptr);
}

// Each column is as wide as its caption and its longest value (a card number, a long
// description) and the width left over is shared out: nothing is cut, nothing scrolls sideways.
void TestWarningsWindow::columnsShowTheirContent()
{
    // Gives card 1 a long description and number, so those columns need more than an even share of
    // the width.
    m_module->Database.connection().execute(
        "UPDATE KREDI_KARTI SET KART_ACIKLAMA = 'ŞİRKET ORTAK KARTI - İSTANBUL ŞUBESİ ÖDEMELERİ', "
        "KART_NO = '1234-XXXX-XXXX-5678' WHERE ID = 1");
    m_module->Database.commitRetaining();
    openWindow();
    QTableView *grid = m_window->Grid_Son_Odeme;
    // What the view's own delegate says each column's widest cell needs.
    const QAbstractItemView *cells = grid;
    int total = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(grid->columnWidth(column) >= cells->sizeHintForColumn(column),
                 qPrintable(caption));
        QVERIFY2(grid->columnWidth(column) >= grid->horizontalHeader()->sectionSizeHint(column),
                 qPrintable(caption));
        total += grid->columnWidth(column);
    }
    // The widths add up to exactly the viewport width, so all spare space is shared out and no
    // horizontal scroll bar is needed.
    QCOMPARE(total, grid->viewport()->width());
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
}

// QTEST_MAIN runs the tests under a QApplication, which the widgets need.
QTEST_MAIN(TestWarningsWindow)
#include "tst_warningswindow.moc"
