/*
 * Drives the main window's grid export and statement print end to end on scratch registry and
 * company databases, with today fixed so that day counts stay stable. init builds a fresh folder
 * and settings, two users whose YAZDIR and GONDERIM values differ, two cards, and a banded grid
 * over those cards. Each test logs in, opens a window and answers whatever modal appears through a
 * polling timer, because the save dialog and the preview block inside the call under test. Results
 * are read back from the written workbook, the recorded messages or the preview's prepared pages,
 * and cleanup releases everything with the window first.
 */
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Runtime.h"
#include "main/TFRMANAFORM.h"
#include "main/tabs/MainWindowTab.h"
#include "main/tabs/StatementTableTab.h"
#include "reports/XlsReader.h"
#include "reports/engine/ReportPreview.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/ActionGuard.h"
#include "ui/BandedGrid.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using Band = GridColumn::Band;

// The main window's two ways out of its lists: "Excel'le Aktar" through the save dialog into a
// workbook, and the statement table's "Yazdır" through Kart_Uyari.fr3 into the preview, each
// behind its right, on a real company database.
class TestGridExportWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    // Runs once after every test, when cleanup has already released each test's databases.
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void actionsNeedTheirRights_data();
    void actionsNeedTheirRights();
    void exportTakesTheGridOfTheTabShowing();
    void exportWritesTheChosenFileAndOffersItAgain();
    void exportFailureIsShownAndLeavesNoFile();
    void statementPrintShowsTheGridWithoutTheDayCounts();
    void statementTablePrintsEachValueInItsColumnOnOnePage_data();
    void statementTablePrintsEachValueInItsColumnOnOnePage();

private:
    void logIn(const QString &name);
    // Runs `check` on the next modal window to appear, while the returned watcher lives.
    [[nodiscard]] std::unique_ptr<QTimer> onNextModal(std::function<void(QWidget *)> check);
    // Answers the next save dialog with `path` (or cancels it when empty), after checking it.
    [[nodiscard]] std::unique_ptr<QTimer> answerSaveDialog(const QString &path,
                                                           QString *offered = nullptr);

    // Scratch folder holding the settings and both database files; it is reset last in cleanup,
    // after everything that uses those files.
    std::unique_ptr<TestFolder> m_folder;
    // Program context with the registry and company data modules; every window in these tests is
    // built on its context.
    std::unique_ptr<TestContext> m_program;
    // Dataset, source and grid together form the grid handed to excelleAktar and kartUyariYazdir,
    // apart from any grid the window builds itself.
    std::unique_ptr<Dataset> m_statements;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<BandedGrid> m_grid;
    // A QPointer, so it reads null if the window has already been deleted; delete on a null
    // pointer in cleanup then does nothing.
    QPointer<TFRMANAFORM> m_window;
};

void TestGridExportWindow::init()
{
    m_folder = std::make_unique<TestFolder>();
    // The Ayarlar folder is created before Settings is built on it, so the settings point at an
    // existing folder.
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    // Today is fixed so the remaining day counts and cut-off dates in the prints do not depend on
    // when the test runs; the expected values in the last test follow from it.
    m_program->context.setToday(QDate(2023, 3, 20));
    TFrm_DataModule_Firma &registry = m_program->registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    registry.IBDatabase.open();
    // YETKILI holds both rights as the exact text "True"; YETKISIZ is the user refused by
    // actionsNeedTheirRights.
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YAZDIR, GONDERIM) VALUES "
        "(1, 'YETKILI', 'x', 'True', 'True')");
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YAZDIR, GONDERIM) VALUES "
        "(2, 'YETKISIZ', 'x', 'true', 'False')");
    // commitRetaining makes the users visible to the login that follows while keeping the
    // connection's transaction in use.
    registry.IBDatabase.commitRetaining();

    TFrm_DataModule &company = m_program->company;
    company.Database.setParameters(TestDatabases::createCompany(m_folder->file("C1.FDB")));
    company.Database.open();
    // The limits are 25000 and 1500.5, so the sum footer is 26500.5 and the value 1.500,50
    // exercises both the thousands separator and the decimal separator.
    company.Database.connection().execute(
        "INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_NO, HESAP_KESIM_TARIHI, "
        "SON_ODEME_TARIHI, KART_LIMITI, AKTIF) VALUES (1, 'ALTIN KART', '4000-XXXX-XXXX-0001', "
        "5, 15, 25000, 1)");
    company.Database.connection().execute(
        "INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_NO, HESAP_KESIM_TARIHI, "
        "SON_ODEME_TARIHI, KART_LIMITI, AKTIF) VALUES (2, 'GÜMÜŞ KART', '5000-XXXX-XXXX-0002', "
        "25, 5, 1500.5, 1)");
    company.Database.commitRetaining();

    // A statement-table-like grid over the cards: two captions alike, the two day counts.
    m_statements = std::make_unique<Dataset>(company.Database, "Tbl_Test_Uyari");
    // Ordered by ID, so ALTIN KART is the first data row and GÜMÜŞ KART the second, in both the
    // sheet and the grid.
    m_statements->setSelectSql({"select ID, KART_ACIKLAMA, KART_NO, HESAP_KESIM_TARIHI, "
                                "SON_ODEME_TARIHI, KART_LIMITI from KREDI_KARTI order by ID"});
    m_statements->open();
    m_source = std::make_unique<DataSource>(*m_statements);
    m_grid = std::make_unique<BandedGrid>();
    // Seven columns: the description is pinned left and the limit pinned right with a sum footer
    // at index 6. Two fields appear twice and "Hesap Kesim" is a caption on two columns, so
    // neither a caption nor a field name identifies a single column.
    m_grid->setDataSource(
        *m_source,
        {{.caption = "Kredi Kartı Açıklama", .field = "KART_ACIKLAMA", .band = Band::Left},
         {.caption = "Kart No", .field = "KART_NO"},
         {.caption = "Hesap Kesim", .field = "HESAP_KESIM_TARIHI"},
         {.caption = "Hesap Kesim Kalan Gün", .field = "HESAP_KESIM_TARIHI"},
         {.caption = "Son Ödeme Kalan Gün", .field = "SON_ODEME_TARIHI"},
         {.caption = "Hesap Kesim", .field = "SON_ODEME_TARIHI"},
         {.caption = "Kart Limiti",
          .field = "KART_LIMITI",
          .band = Band::Right,
          .pattern = ",0.00",
          .footer = GridColumn::Footer::Sum}});
}

void TestGridExportWindow::cleanup()
{
    // The window goes first because it was built on m_program's context; the rest are released in
    // reverse order of init.
    delete m_window;
    m_grid.reset();
    m_source.reset();
    m_statements.reset();
    m_program.reset();
    m_folder.reset();
}

void TestGridExportWindow::logIn(const QString &name)
{
    // The login is verified before any window is made, so a failed login stops the test without a
    // window.
    QVERIFY(m_program->logIn(name));
    m_window = new TFRMANAFORM(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

std::unique_ptr<QTimer> TestGridExportWindow::onNextModal(std::function<void(QWidget *)> check)
{
    auto timer = std::make_unique<QTimer>();
    // Polls every 20 ms because the modal runs its own event loop inside the call under test, and
    // the timer keeps firing in that loop.
    timer->setInterval(20);
    // The lambda captures the raw pointer, so the caller keeps ownership; destroying the returned
    // timer ends the watch and drops the connection.
    connect(timer.get(), &QTimer::timeout, this, [timer = timer.get(), check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // The timer is stopped before check runs, so a check that leaves a modal open is not run
        // again on the next tick.
        timer->stop();
        check(modal);
    });
    timer->start();
    return timer;
}

std::unique_ptr<QTimer> TestGridExportWindow::answerSaveDialog(const QString &path,
                                                               QString *offered)
{
    // A failing QVERIFY or QCOMPARE returns only from this lambda, not from the test, and the
    // guard below then closes the dialog.
    return onNextModal([path, offered](QWidget *modal) {
        // Whatever a failed check leaves open is closed, so that a failure never hangs.
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        // DontConfirmOverwrite lets an existing file be replaced without a question, and
        // DontUseNativeDialog yields the widget dialog whose name box is looked up below.
        QCOMPARE(dialog->nameFilters(), QStringList{"Microsoft Excel Belgesi (*.xls)"});
        QCOMPARE(dialog->defaultSuffix(), QString("xls"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        // Read before anything is typed, so *offered is the file the dialog proposed on its own,
        // which on a later export is the path chosen before.
        if (offered)
            *offered = dialog->selectedFiles().value(0);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name box, as a user does (selectFile leaves a focused box alone).
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, as its button does
    });
}

void TestGridExportWindow::actionsNeedTheirRights_data()
{
    // print selects which of the two actions the user without rights tries.
    QTest::addColumn<bool>("print");
    // GONDERIM holds "False"; YAZDIR holds "true", which is not exactly "True".
    QTest::newRow("Excel'le Aktar without GONDERIM") << false;
    QTest::newRow("Yazdır without YAZDIR") << true;
}

void TestGridExportWindow::actionsNeedTheirRights()
{
    QFETCH(bool, print);
    logIn("YETKISIZ");
    MessageRecorder messages;
    QStringList modals;
    // Any modal here is a fault: its class name is recorded and the modal closed so the test
    // cannot hang.
    const auto watcher = onNextModal([&](QWidget *modal) {
        modals << modal->metaObject()->className();
        modal->close();
    });
    if (print)
        m_window->kartUyariYazdir(*m_grid);
    else
        m_window->excelleAktar(); // the button's own action
    // The refusal is the only message, as a warning captioned Uyarı; neither a dialog nor a
    // preview appears, and no workbook lands in the folder.
    QCOMPARE(messages.texts(), QStringList{"Yetkiniz Yok !"});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QCOMPARE(messages.last().caption, QString("Uyarı"));
    QVERIFY(modals.isEmpty());
    QVERIFY(QDir(m_folder->path()).entryList({"*.xls"}, QDir::Files).isEmpty());
}

void TestGridExportWindow::exportTakesTheGridOfTheTabShowing()
{
    logIn("YETKILI");
    QVERIFY(m_window->Btn_Excel->isEnabled());
    MessageRecorder messages;
    const QString path = m_folder->file("sekme.xls");
    // offered keeps this sentinel text unless a save dialog appears, which tells the two branches
    // below apart.
    QString offered = "no dialog";
    const auto watcher = answerSaveDialog(path, &offered);
    m_window->Btn_Excel->trigger();
    QVERIFY(messages.texts().isEmpty());
    // A tab without a grid exports nothing and asks nothing; a tab with one writes its view.
    const BandedGrid *grid = m_window->visibleTab()->exportGrid();
    if (!grid) {
        QCOMPARE(offered, QString("no dialog"));
        QVERIFY(!QFile::exists(path));
        return;
    }
    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    reader.select(0);
    // At least a header row plus each grid row; a footer may add one more.
    QVERIFY(reader.rowCount() >= unsigned(grid->rowCount()) + 1);
}

void TestGridExportWindow::exportWritesTheChosenFileAndOffersItAgain()
{
    logIn("YETKILI");
    MessageRecorder messages;
    // Typed without its extension: the dialog adds ".xls".
    {
        // ActionGuard::run is expected to return true for a completed export and false for a
        // failed one, as the failure test checks.
        const auto watcher = answerSaveDialog(m_folder->file("kartlar"));
        QVERIFY(ActionGuard::run(m_window, [&] { m_window->excelleAktar(*m_grid); }));
    }
    const QString path = m_folder->file("kartlar.xls");
    {
        XlsReader reader(path);
        QCOMPARE(reader.status(), FREEXL_OK);
        reader.select(0);
        QCOMPARE(reader.rowCount(), 4u); // header, two cards, footer
        QCOMPARE(reader.text(0, 0), QString("Kredi Kartı Açıklama"));
        QCOMPARE(reader.text(2, 0), QString("GÜMÜŞ KART"));
        // Column 6 is Kart Limiti, the seventh column. The footer row holds 25000 + 1500.5 =
        // 26500.5 as a number, not as formatted text.
        QCOMPARE(reader.number(2, 6), 1500.5);
        QCOMPARE(reader.number(3, 6), 26500.5);
    }

    // The next export offers the same file; cancelling leaves it as it is.
    QFile::remove(path);
    QString offered;
    {
        const auto watcher = answerSaveDialog(QString(), &offered);
        QVERIFY(ActionGuard::run(m_window, [&] { m_window->excelleAktar(*m_grid); }));
    }
    // The dialog proposed the previous export's full path, including the extension it added.
    QCOMPARE(offered, path);
    QVERIFY(!QFile::exists(path));

    // Confirmed again, an existing file is replaced without a question.
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("eski");
    older.close();
    {
        const auto watcher = answerSaveDialog(path);
        QVERIFY(ActionGuard::run(m_window, [&] { m_window->excelleAktar(*m_grid); }));
    }
    XlsReader reader(path);
    QCOMPARE(reader.status(), FREEXL_OK);
    // No message at all across the three exports, the cancelled one included.
    QVERIFY(messages.texts().isEmpty());
}

void TestGridExportWindow::exportFailureIsShownAndLeavesNoFile()
{
    logIn("YETKILI");
    MessageRecorder messages;
    // The subfolder yok is never created, so writing into it fails.
    const QString path = m_folder->file("yok/kartlar.xls");
    {
        const auto watcher = answerSaveDialog(path);
        QVERIFY(!ActionGuard::run(m_window, [&] { m_window->excelleAktar(*m_grid); }));
    }
    // The message carries the full path, its kind is Failure, and no partial file is left behind.
    QCOMPARE(messages.texts(), QStringList{QString("Dosya yazılamadı: %1").arg(path)});
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QVERIFY(!QFile::exists(path));
}

void TestGridExportWindow::statementPrintShowsTheGridWithoutTheDayCounts()
{
    logIn("YETKILI");
    MessageRecorder messages;
    // The Kart No filter "5000" keeps only GÜMÜŞ KART, so the print is shown to follow the grid's
    // filtered rows.
    m_grid->setFilterText(m_grid->columnOf("Kart No"), "5000");
    QStringList texts;
    const auto watcher = onNextModal([&](QWidget *modal) {
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *preview = qobject_cast<Reports::ReportPreview *>(modal);
        QVERIFY(preview);
        // Text items from every prepared page are gathered; their position does not matter in this
        // test.
        for (const Reports::PreparedPage &page : preview->prepared().pages)
            for (const Reports::PreparedItem &item : page.items)
                if (item.kind == Reports::PreparedItem::Text)
                    texts << item.text;
    });
    m_window->kartUyariYazdir(*m_grid);
    QVERIFY(messages.texts().isEmpty());
    // Only the filtered card, in the template's formats; the day texts never print.
    for (const QString expected :
         {"Kredi Kartı Açıklama", "Hesap\nKesim", "GÜMÜŞ KART", "1.500,50"})
        QVERIFY2(texts.contains(expected), qPrintable(expected));
    for (const QString absent : {"ALTIN KART", "Hesap Kesim Kalan Gün", "Son Ödeme Kalan Gün"})
        QVERIFY2(!texts.contains(absent), qPrintable(absent));
}

void TestGridExportWindow::statementTablePrintsEachValueInItsColumnOnOnePage_data()
{
    // mainCardsOnly: whether Btn_Sadece_Asil is clicked before printing.
    QTest::addColumn<bool>("mainCardsOnly");
    QTest::newRow("Asıl ve Ek Kart: dates and day counts apart") << false;
    QTest::newRow("Sadece Asıl Kart: dates without day counts") << true;
}

// The statement tab's own "Yazdır" on 20.03.2023: ALTIN KART (cut-off day 5, due day 15) has
// its cut-off on 05.04.2023 in 16 days and its due date on 15.04.2023 in 26 days; GÜMÜŞ KART
// (25, 5) 25.03.2023 in 5 days and 05.04.2023 in 16 days; rows by cut-off date. Every column
// on one landscape page, amounts as 1.234,56, and no quick export in that preview.
void TestGridExportWindow::statementTablePrintsEachValueInItsColumnOnOnePage()
{
    QFETCH(bool, mainCardsOnly);
    logIn("YETKILI");
    MessageRecorder messages;
    // The statement tab is made current first, so it is the tab showing when its own button
    // prints.
    m_window->Pc_Ana->setCurrentIndex(TFRMANAFORM::HesapKesimSonOdeme);
    auto *tab =
        qobject_cast<StatementTableTab *>(m_window->mainTab(TFRMANAFORM::HesapKesimSonOdeme));
    QVERIFY(tab);
    if (mainCardsOnly)
        tab->Btn_Sadece_Asil->click();
    // pages stays empty and quickExportShown stays true unless a preview appears, so a missing
    // preview fails the checks below.
    std::vector<Reports::PreparedPage> pages;
    bool quickExportShown = true;
    const auto watcher = onNextModal([&](QWidget *modal) {
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *preview = qobject_cast<Reports::ReportPreview *>(modal);
        QVERIFY(preview);
        pages = preview->prepared().pages;
        quickExportShown = false;
        // Any visible "Hızlı Dışa Aktar" action in the preview counts as shown.
        for (QAction *action : preview->findChildren<QAction *>())
            if (action->text() == "Hızlı Dışa Aktar" && action->isVisible())
                quickExportShown = true;
    });
    tab->Btn_Yazdir->click();
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('\n')));
    QVERIFY(!quickExportShown);
    // All rows and columns fit on a single page.
    QCOMPARE(pages.size(), size_t(1));
    // The cells under the n-th header of a title, top to bottom.
    const auto column = [&](const QString &title, int occurrence = 1) {
        const Reports::PreparedItem *header = nullptr;
        for (const Reports::PreparedItem &item : pages.front().items)
            if (item.text == title && --occurrence == 0) {
                header = &item;
                break;
            }
        QStringList texts;
        if (!header)
            return QStringList{"no column " + title};
        // A cell belongs to the column when it is a framed text item whose left edge lies within
        // 0.01 of the header's and which sits lower on the page; unframed texts are skipped. Cells
        // are collected in item order.
        for (const Reports::PreparedItem &item : pages.front().items)
            if (item.kind == Reports::PreparedItem::Text && &item != header &&
                qAbs(item.rect.left() - header->rect.left()) < 0.01 &&
                item.rect.top() > header->rect.top() && item.frame.edges != 0)
                texts << item.text;
        return texts;
    };
    // GÜMÜŞ KART comes first because its cut-off, 5 days away, is earlier than ALTIN KART's, 16
    // days away.
    QCOMPARE(column("Kredi Kartı Açıklama"), QStringList({"GÜMÜŞ KART", "ALTIN KART"}));
    QCOMPARE(column("Hesap\nKesim"), QStringList({"25.03.2023", "05.04.2023"}));
    QCOMPARE(column("Son\nÖdeme"), QStringList({"05.04.2023", "15.04.2023"}));
    // The first Kalan Gün column holds the cut-off counts and the second the due counts; with
    // Sadece Asıl Kart the cells are still printed, but empty.
    QCOMPARE(column("Kalan\nGün", 1),
             mainCardsOnly ? QStringList({"", ""}) : QStringList({"5", "16"}));
    QCOMPARE(column("Kalan\nGün", 2),
             mainCardsOnly ? QStringList({"", ""}) : QStringList({"16", "26"}));
    QCOMPARE(column("Kart\nLimiti"), QStringList({"1.500,50", "25.000,00"}));
    // With no spendings, each statement is 0,00 and the open limit equals the card limit.
    QCOMPARE(column("Kart\nEkstre"), QStringList({"0,00", "0,00"}));
    QCOMPARE(column("Açık\nLimit"), QStringList({"1.500,50", "25.000,00"}));
}

QTEST_MAIN(TestGridExportWindow)
#include "tst_gridexportwindow.moc"
