/*
 * Drives the spending import window against registry and company databases built fresh for each
 * test in a temporary folder. init logs in a user with the add right, selects supplementary card 2
 * of main card 1, and writes a statement spreadsheet. Each test opens the window, sets its column
 * and row spinners through setColumns, and clicks the import button. A modal file dialog is
 * answered by a polling timer set up before the click, because the click does not return while the
 * dialog is open. Stored rows are read through a second connection, so only committed work counts.
 */
#include "SpreadsheetFixtures.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "ledger/TFrm_HarcamaExcel.h"
#include "ledger/TFrm_Kart_Harcama.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/VerticalGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// The program's date is fixed to this day through setToday, so what the window does does not
// depend on the clock.
const QDate today(2024, 3, 20);

} // namespace

// The import window on a real company database, driven through its controls: its texts and
// start values, the keys, the checks before it opens, the start row check, the file dialog,
// and an import that succeeds, one that is refused and one whose dialog is cancelled.
class TestImportWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    // Shuts the database runtime down once, after the last test's cleanup has closed its
    // connections.
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void opensWithItsTextsAndStartValues();
    void enterMovesOnAndEscapeCloses();
    void buttonChecksTheRightThenTheCard_data();
    void buttonChecksTheRightThenTheCard();
    void emptiedStartRowIsRefusedBeforeTheFileDialog();
    void importsTheChosenStatement();
    void importedSpendingOpensWithEveryRow();
    void refusedImportKeepsTheWindowAndStoresNothing();
    void cancelledFileDialogImportsNothing();

private:
    // Shows a new window and waits until it is active, so later key clicks sent to the focus
    // widget reach it.
    void openWindow();
    // Answers the next modal window, a file dialog, with `path`, or cancels it when empty.
    std::unique_ptr<QTimer> answerFileDialog(const QString &path);
    // Column numbers are spreadsheet columns counted from 1 (the failure message shows column 4 as
    // D). Spinner 0 is the date and spinner 3 the amount, in the order of the window's labels.
    // Start and end are the first and last sheet rows to import, both included.
    void setColumns(int date, int amount, int start, int end);
    QVariant committed(const QString &sql);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    // Points into m_program's company data module; it is cleared before m_program is reset so it
    // never outlives what it points to.
    TFrm_DataModule *m_dm = nullptr;
    // A second connection to the company database, used only by committed() to read what the
    // window's own connection has committed.
    std::unique_ptr<fb::Connection> m_checker;
    // The QPointer turns null when the window is destroyed, which is how tests see that a button
    // closed it; cleanup's delete then does nothing.
    QPointer<TFrm_HarcamaExcel> m_window;
    // Written by the file dialog answerer while the dialog is open, and compared after the click
    // returns.
    QStringList m_filters;
};

void TestImportWindow::init()
{
    // Each test gets its own folder, settings and databases, so rows written by one test cannot
    // reach the next.
    m_folder = std::make_unique<TestFolder>();
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    m_program->context.setToday(today);
    TFrm_DataModule_Firma &registry = m_program->registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    registry.IBDatabase.open();
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, DEGISTIR) "
        "VALUES (1, 'AYŞE', 'x', 'True', 'True')");
    // VELİ's add right is written as 'true' in lower case; buttonChecksTheRightThenTheCard expects
    // this to count as no right.
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE) VALUES (2, 'VELİ', 'x', 'true')");
    registry.IBDatabase.commitRetaining();
    // Tests start as AYŞE; the rights test logs in again as the user of its data row.
    QVERIFY(m_program->logIn("AYŞE"));

    m_dm = &m_program->company;
    const fb::ConnectionParameters company = TestDatabases::createCompany(m_folder->file("C1.FDB"));
    m_dm->Database.setParameters(company);
    m_dm->Database.open();
    // Card 1 is a main card and card 2 its supplementary card (EK_KART_ID 1);
    // importsTheChosenStatement expects imported rows with KART_ID 2 and ASIL_KART_ID 1.
    m_dm->Database.connection().execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, "
                                        "AKTIF) VALUES (1, NULL, 'ANA', 1)");
    m_dm->Database.connection().execute(
        "INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, AKTIF) VALUES (2, 1, 'EK', 1)");
    m_dm->Database.commitRetaining();
    m_dm->Tbl_Kredi_Karti.open();
    // The card table is open and positioned on card 2 before any window opens; QVERIFY ends init
    // if card 2 is not found.
    QVERIFY(m_dm->Tbl_Kredi_Karti.locate("ID", 2));
    m_dm->Tbl_Kart_Harcama.open();
    m_checker = std::make_unique<fb::Connection>();
    // Same parameters as the window's database, but a separate connection with its own
    // transactions.
    m_checker->open(company);
    // Every import reads this sheet. Rows 2 to 10 import cleanly, row 2's amount is 1234.5, and
    // row 11's amount text "1.234,50" cannot be read.
    QVERIFY(Fixtures::writeStatementXls(m_folder->file("ekstre.xls")));
}

void TestImportWindow::cleanup()
{
    // The window was built on m_program's context, so it is deleted before m_program is reset.
    delete m_window;
    // The checker's connection is closed before the folder holding the database files is removed.
    m_checker.reset();
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestImportWindow::openWindow()
{
    m_window = new TFrm_HarcamaExcel(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

std::unique_ptr<QTimer> TestImportWindow::answerFileDialog(const QString &path)
{
    auto timer = std::make_unique<QTimer>();
    // Polls every 10 ms: the dialog opens inside the click's own modal loop, and the timer keeps
    // firing in that loop.
    timer->setInterval(10);
    connect(timer.get(), &QTimer::timeout, this, [this, timer = timer.get(), path] {
        // A tick with no modal window, or with a modal window that is not a file dialog, is
        // ignored and the timer keeps waiting.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        // The guard closes the dialog on every way out of this lambda, including the early return
        // of a failed QCOMPARE or QVERIFY, so a failed check cannot leave the click blocked.
        const auto close = qScopeGuard([dialog] { dialog->close(); });
        m_filters = dialog->nameFilters();
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Relies on the widget-based dialog having a line edit named fileNameEdit; QVERIFY fails
        // the test when it is absent.
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    timer->start();
    // The caller keeps the returned timer alive until the click returns; destroying it stops the
    // answering and the click would wait on the dialog.
    return timer;
}

void TestImportWindow::setColumns(int date, int amount, int start, int end)
{
    m_window->Spn_Kolon[0]->setValue(date);
    m_window->Spn_Kolon[3]->setValue(amount);
    m_window->Spn_Baslangic->setValue(start);
    m_window->Spn_Bitis->setValue(end);
}

// Commits the checker's own transaction before reading, so the value reflects what the window's
// connection has committed by now and not an earlier view.
QVariant TestImportWindow::committed(const QString &sql)
{
    m_checker->commitRetaining();
    return m_checker->selectValue(sql);
}

void TestImportWindow::opensWithItsTextsAndStartValues()
{
    openWindow();
    QCOMPARE(m_window->windowTitle(), "Excel'den Veri Al");
    QCOMPARE(m_window->Lbl_Baslik->text(),
             "Aktarım yapılacak alanların Excel'deki  Kolon numaralarını giriniz :");
    QCOMPARE(m_window->Lbl_Not->text(),
             "Not : Aktarım yapılmayacak kolonları -1 olarak değiştiriniz.");
    QVERIFY(m_window->Lbl_Baslik->font().bold());
    QCOMPARE(m_window->Lbl_Baslik->palette().color(QPalette::WindowText), QColor(Qt::darkRed));
    QCOMPARE(m_window->Lbl_Not->palette().color(QPalette::WindowText), QColor(Qt::red));
    QStringList labels;
    for (QLabel *label : m_window->findChildren<QLabel *>())
        labels << label->text();
    for (const QString &text : QStringList{
             "İşlem Tarihi Kolon No :", "İşlem Saati Kolon No :", "Valor Kolon No :",
             "İşlem Tutarı Kolon No :", "Açıklama Kolon No :", "İş Yeri No Kolon No :",
             "Terminal No Kolon No :", "Onay No Kolon No :",
             "Aktarım Yapılacak \nBaşlanğıç Satır No :", "Aktarım Yapılacak\nBitiş Satır No :"})
        QVERIFY2(labels.contains(text), qPrintable(text));
    // Every column spinner starts at -1, meaning the column is not imported, and neither Down nor
    // Ctrl+Down takes it lower.
    for (SpinEdit *column : m_window->Spn_Kolon) {
        QCOMPARE(column->variantValue(), QVariant(-1));
        QTest::keyClick(column, Qt::Key_Down); // -1 is the smallest column number
        QTest::keyClick(column, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(column->variantValue(), QVariant(-1));
    }
    QCOMPARE(m_window->Spn_Baslangic->variantValue(), QVariant(1));
    QCOMPARE(m_window->Spn_Bitis->variantValue(), QVariant(1));
    QCOMPARE(m_window->Btn_Aktar->text(), "Excel'den Aktar");
    QCOMPARE(m_window->Btn_Kapat->text(), "Kapat");
    // The window is at least 403 by 369 and cannot be resized, since its minimum and maximum sizes
    // are equal.
    QVERIFY(m_window->width() >= 403 && m_window->height() >= 369);
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    m_window->Btn_Kapat->click();
    // Kapat destroys the window rather than hiding it, so the QPointer becomes null.
    QTRY_VERIFY(!m_window);
}

void TestImportWindow::enterMovesOnAndEscapeCloses()
{
    openWindow();
    m_window->Spn_Kolon[0]->setFocus();
    // Enter in a column spinner moves the focus to the next spinner instead of pressing a button.
    QTRY_VERIFY(m_window->Spn_Kolon[0]->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(m_window->Spn_Kolon[1]->hasFocus());
    // From the last row number Enter goes on to "Excel'den Aktar" and presses it: the emptied
    // start row is refused before any file is asked for.
    m_window->Spn_Baslangic->setVariantValue(QVariant());
    m_window->Spn_Bitis->setFocus();
    QTRY_VERIFY(m_window->Spn_Bitis->hasFocus());
    MessageRecorder messages;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The first Enter from the end row only moves the focus; the empty recorder shows that nothing
    // was pressed yet.
    QTRY_VERIFY(m_window->Btn_Aktar->hasFocus());
    QVERIFY(messages.isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList{"Aktarım Yapılacak Kayıt Sayısını Seçiniz !"});
    QVERIFY(m_window);
    // Escape closes and destroys the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window);
}

void TestImportWindow::buttonChecksTheRightThenTheCard_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("withCards");
    QTest::addColumn<QString>("message");
    // VELİ's lower-case 'true' counts as no right even though both cards are active.
    QTest::newRow("EKLE not exactly True") << "VELİ" << true << "Yetkiniz Yok !";
    // With no active card VELİ still gets the rights message, so the right is checked before the
    // cards.
    QTest::newRow("right before the card") << "VELİ" << false << "Yetkiniz Yok !";
    // AYŞE passes the rights check, and with both cards inactive she gets the card message
    // instead.
    QTest::newRow("no active card") << "AYŞE" << false << "Tanımlı Kart Yok !";
}

void TestImportWindow::buttonChecksTheRightThenTheCard()
{
    QFETCH(QString, user);
    QFETCH(bool, withCards);
    QFETCH(QString, message);
    QVERIFY(m_program->logIn(user));
    if (!withCards) {
        // Deactivates both cards, commits, and refreshes the open card table so the window's check
        // sees no active card.
        m_dm->Database.connection().execute("UPDATE KREDI_KARTI SET AKTIF = 0");
        m_dm->Database.commitRetaining();
        m_dm->Tbl_Kredi_Karti.fullRefresh();
    }
    MessageRecorder messages;
    // The static entry runs the checks before any window opens; here it returns after the warning
    // and leaves no modal window.
    TFrm_HarcamaExcel::execute(m_program->context, nullptr);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.last().caption, "Uyarı");
    QVERIFY(!QApplication::activeModalWidget());
}

void TestImportWindow::emptiedStartRowIsRefusedBeforeTheFileDialog()
{
    openWindow();
    m_window->Spn_Baslangic->setVariantValue(QVariant());
    MessageRecorder messages;
    // No dialog answerer is set up, so the click returning at all shows that the refusal comes
    // before the file dialog.
    m_window->Btn_Aktar->click(); // a file dialog would wait here
    QCOMPARE(messages.texts(), QStringList{"Aktarım Yapılacak Kayıt Sayısını Seçiniz !"});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    // This warning has an empty caption, unlike the "Uyarı" of the entry checks.
    QCOMPARE(messages.last().caption, "");
    QVERIFY(m_window->isVisible());
}

void TestImportWindow::importsTheChosenStatement()
{
    openWindow();
    // Date in column 1, amount in column 4, sheet rows 2 to 10: 10 - 2 + 1 = 9 rows.
    setColumns(1, 4, 2, 10);
    MessageRecorder messages;
    const auto answer = answerFileDialog(m_folder->file("ekstre.xls"));
    m_window->Btn_Aktar->click();
    // The filters were captured by the answerer while the dialog was open.
    QCOMPARE(m_filters, TFrm_HarcamaExcel::fileFilters());
    QVERIFY(m_filters.first().endsWith("(*.xls)"));
    QCOMPARE(messages.texts(), QStringList{"Aktarım İşlemi Tamamlandı."});
    QCOMPARE(messages.last().caption, "Bilgi");
    QTRY_VERIFY(!m_window);
    // The busy cursor set during the import is restored before the window closes.
    QVERIFY(!QApplication::overrideCursor());
    // The valor spinner was left at -1, so VALOR is empty on all 9 rows.
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE KART_ID = 2 AND "
                       "ASIL_KART_ID = 1 AND VALOR IS NULL")
                 .toInt(),
             9);
    // The spending table that init opened shows the 9 new rows without the test reopening it.
    QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(), 9);
}

void TestImportWindow::importedSpendingOpensWithEveryRow()
{
    openWindow();
    // Only sheet row 2, whose amount is 1234.5, so a single row is imported.
    setColumns(1, 4, 2, 2);
    MessageRecorder messages;
    const auto answer = answerFileDialog(m_folder->file("ekstre.xls"));
    m_window->Btn_Aktar->click();
    QTRY_VERIFY(!m_window);
    // Makes the imported row the current spending row before the edit window is opened.
    QVERIFY(m_dm->Tbl_Kart_Harcama.locate("HARCAMA", 1234.5));
    QStringList rows;
    QString title;
    QTimer timer;
    timer.setInterval(10);
    // Captures by reference: the lambda runs while harcamaGuncelle below is blocked in the
    // window's modal loop, so the locals are still alive.
    connect(&timer, &QTimer::timeout, this, [&] {
        auto *window = qobject_cast<TFrm_Kart_Harcama *>(QApplication::activeModalWidget());
        if (!window)
            return;
        timer.stop();
        title = window->title();
        // Hidden grid rows are skipped, so the 13 counted captions are only the shown ones. İşlem
        // Saati and Onay No are among them, although their columns were not imported.
        for (int row = 0; row < window->Grd_Giris->rowCountDeclared(); ++row)
            if (window->Grd_Giris->isRowVisible(row))
                rows << window->Grd_Giris->row(row).caption;
        window->Btn_Tamam->click();
    });
    timer.start();
    TFrm_Kart_Harcama::harcamaGuncelle(m_program->context, nullptr);
    QCOMPARE(title, "Hareket Tipi : ");
    QCOMPARE(rows.size(), 13);
    QVERIFY(rows.contains("İşlem Saati") && rows.contains("Onay No"));
    // Closing with Btn_Tamam without any change leaves DUZENLEYEN empty on the imported row.
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE DUZENLEYEN IS NULL AND "
                       "HARCAMA = 1234.5")
                 .toInt(),
             1);
}

void TestImportWindow::refusedImportKeepsTheWindowAndStoresNothing()
{
    openWindow();
    // The range now includes row 11, whose amount text cannot be read.
    setColumns(1, 4, 2, 11);
    MessageRecorder messages;
    const auto answer = answerFileDialog(m_folder->file("ekstre.xls"));
    m_window->Btn_Aktar->click();
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    // The failure message names the sheet row, the column letter and number, the field, and the
    // text that could not be read.
    QVERIFY2(messages.last().text.contains("11. satır, D kolonu (4. kolon), İşlem Tutarı: "
                                           "\"1.234,50\" okunamadı."),
             qPrintable(messages.last().text));
    QVERIFY(m_window && m_window->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    // Neither the checker nor the window's own connection sees a row, so the nine readable rows 2
    // to 10 are not stored either, not even uncommitted.
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
    QCOMPARE(
        m_dm->Database.connection().selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(),
        0);
}

void TestImportWindow::cancelledFileDialogImportsNothing()
{
    openWindow();
    setColumns(1, 4, 2, 10);
    MessageRecorder messages;
    // An empty path makes the answerer reject the dialog.
    const auto answer = answerFileDialog(QString());
    m_window->Btn_Aktar->click();
    // A cancelled dialog shows no message and keeps the window open.
    QVERIFY(messages.isEmpty());
    QVERIFY(m_window && m_window->isVisible());
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
}

// QTEST_MAIN creates the QApplication that the windows and dialogs need.
QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
