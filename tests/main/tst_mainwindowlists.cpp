/*
 * A Qt Test suite that checks what the main window's tab lists show over a company database seeded
 * with fixed rows. Each test gets its own folder, registry and company database from init and
 * loses them in cleanup. Tests open the window first, then pick a card by moving the data module's
 * card table and switch tabs by index. Grids are then read back as cell and footer texts. Every
 * expected number comes from the seed rows and the fixed today date, and can be traced from them
 * by hand.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "main/TFRMANAFORM.h"
#include "main/tabs/CardTotalsTab.h"
#include "main/tabs/InstalmentReportTab.h"
#include "main/tabs/PaymentListTab.h"
#include "main/tabs/PeriodFilter.h"
#include "main/tabs/SpendingListTab.h"
#include "main/tabs/StatementTableTab.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/DataTree.h"
#include "ui/Editors.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"

#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <memory>

// The lists of the main window's tabs on a real company database: what each list holds for the
// selected card and period, when it is queried, its footers and running balance, and the
// statement table's modes and date menus.
class TestMainWindowLists : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test function. Its partner cleanupTestCase shuts the runtime down
    // only after the last cleanup has closed its databases.
    void initTestCase() { TestDatabases::initialise(); }
    // Run around each test function, so no test sees another's rows, window or today date.
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void spendingsAndDistributionFollowTheCardAndThePeriod();
    void paymentListKeepsItsDatesAcrossACardChange();
    void runningBalanceFollowsTheViewsOrderAndFilter();
    void allMovementsBalanceRunsOverEveryCard();
    void remainingInstalmentsStartAtTheSpendingListsToDate();
    void cardTotalsListActiveCardsWithMovements();
    void statementTableRebuildsModesAndDateMenus();
    void yearlyInstalmentsResetTheYearAndListAfterOtherUses();
    void failingQueryLeavesTheListEmptyWithTheMessage();

private:
    // Runs on the company connection; the rows stay uncommitted until Database.commitRetaining is
    // called.
    void execute(const QString &sql, const QVariantMap &parameters = {});
    void openWindow();
    void selectCard(qint64 id);
    void showMain(TFRMANAFORM::MainTab tab);
    void showInner(TFRMANAFORM::InnerTab tab);
    // Both return a tab's export grid, so openWindow must have run first.
    BandedGrid *grid(TFRMANAFORM::MainTab tab) const;
    BandedGrid *innerGrid(TFRMANAFORM::InnerTab tab) const;
    // The running balance column; fails the test when there is none.
    static int balanceColumn(BandedGrid *grid);
    // The texts of one column over the view's rows.
    static QStringList column(BandedGrid *grid, const QString &field);

    // Declared in the order they are built; m_dm points into m_program, and m_window is a QPointer
    // so deleting an already gone window does nothing.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    TFrm_DataModule *m_dm = nullptr;
    QPointer<TFRMANAFORM> m_window;
};

void TestMainWindowLists::init()
{
    m_folder = std::make_unique<TestFolder>();
    // The Ayarlar folder is made before Settings is given its path.
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    // A fixed today keeps every period bound the same on each run, e.g. card 1's
    // 05.03.2023-05.04.2023.
    m_program->context.setToday(QDate(2023, 3, 20));
    TFrm_DataModule_Firma &registry = m_program->registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    registry.IBDatabase.open();
    // One administrator user, committed, so that logIn("ADMIN") below finds it.
    registry.IBDatabase.connection().execute("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, "
                                             "YONETICI) VALUES (1, 'ADMIN', 'x', 'True')");
    registry.IBDatabase.commitRetaining();
    // A failed check here skips the test function that would follow.
    QVERIFY(m_program->logIn("ADMIN"));
    m_dm = &m_program->company;
    m_dm->Database.setParameters(TestDatabases::createCompany(m_folder->file("C1.FDB")));
    m_dm->Database.open();

    // Card 2 is card 1's supplementary card, with its own cut-off day; 3 has no movements;
    // 5 is inactive.
    const QList<QVariantList> cards{{1, QVariant(), "ANA KART", 5, 15, 10000, 1},
                                    {2, 1, "EK KART", 10, 15, 2000, 1},
                                    {3, QVariant(), "BOŞ KART", 25, 5, 5000, 1},
                                    {5, QVariant(), "KAPALI KART", 5, 15, 1000, 0}};
    // Columns per card: ID, main card of a supplementary card, description, cut-off day, last
    // payment day, limit, active flag.
    for (const QVariantList &card : cards)
        execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_NO, KART_SAHIBI, "
                "HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, KART_LIMITI, AKTIF) VALUES (:ID, :EK, "
                ":ACIKLAMA, '4000 1234', 'AYŞE', :K, :S, :LIMIT, :AKTIF)",
                {{"ID", card[0]},
                 {"EK", card[1]},
                 {"ACIKLAMA", card[2]},
                 {"K", card[3]},
                 {"S", card[4]},
                 {"LIMIT", card[5]},
                 {"AKTIF", card[6]}});
    // Card 1's period on 20.03.2023 is 05.03.2023-05.04.2023: spendings on both ends, one
    // without a category, one before it.
    const QList<QVariantList> spendings{{1, 1, 1, QDate(2023, 3, 5), 100.0, "GIDA"},
                                        {2, 1, 1, QDate(2023, 3, 10), 250.5, "AKARYAKIT"},
                                        {3, 1, 1, QDate(2023, 4, 5), 10.0, QVariant()},
                                        {4, 1, 1, QDate(2023, 2, 20), 40.0, "GIDA"},
                                        {5, 2, 1, QDate(2023, 3, 12), 30.0, "GIDA"},
                                        {6, 5, 5, QDate(2023, 3, 10), 999.0, "GIDA"}};
    // The value date fills both TARIH and VALOR; ASIL_KART_ID is the main card, so card 2's
    // spending still belongs to card 1.
    for (const QVariantList &spending : spendings)
        execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
                "HAREKET_TIPI, HARCAMA, NEVI) VALUES (:ID, :KART, :ASIL, :VALOR, :VALOR, "
                "'ALIŞVERİŞ', :TUTAR, :NEVI)",
                {{"ID", spending[0]},
                 {"KART", spending[1]},
                 {"ASIL", spending[2]},
                 {"VALOR", spending[3]},
                 {"TUTAR", spending[4]},
                 {"NEVI", spending[5]}});
    // Payment 2 on 06.04.2023 lies one day past card 1's period; payment 3 is card 2's.
    const QList<QVariantList> payments{{1, 1, QDate(2023, 3, 5), 60.0},
                                       {2, 1, QDate(2023, 4, 6), 20.0},
                                       {3, 2, QDate(2023, 3, 7), 5.0}};
    for (const QVariantList &payment : payments)
        execute("INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, HAREKET_TIPI, "
                "ODEME) VALUES (:ID, :KART, 1, :TARIH, 'NAKİT ÖDEME', :TUTAR)",
                {{"ID", payment[0]},
                 {"KART", payment[1]},
                 {"TARIH", payment[2]},
                 {"TUTAR", payment[3]}});
    // Committed so that the window's own queries see the seeded rows.
    m_dm->Database.commitRetaining();
}

void TestMainWindowLists::cleanup()
{
    // The window is deleted before the program context it was built on, and m_dm is cleared before
    // the data module it points into goes.
    delete m_window;
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestMainWindowLists::execute(const QString &sql, const QVariantMap &parameters)
{
    m_dm->Database.connection().execute(sql, parameters);
}

void TestMainWindowLists::openWindow()
{
    // Waiting for exposure lets the key and mouse clicks of the tests reach the widgets.
    m_window = new TFRMANAFORM(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindowLists::selectCard(qint64 id)
{
    // Moving the card table's current row is how a card gets selected; the tabs then follow that
    // row.
    QVERIFY(m_dm->Tbl_Kredi_Karti.locate(QStringLiteral("ID"), id));
    QCOMPARE(m_dm->Tbl_Kredi_Karti.value("ID").toLongLong(), id);
}

void TestMainWindowLists::showMain(TFRMANAFORM::MainTab tab)
{
    // The MainTab values are used directly as page indexes of Pc_Ana.
    m_window->Pc_Ana->setCurrentIndex(tab);
}

void TestMainWindowLists::showInner(TFRMANAFORM::InnerTab tab)
{
    // Inner tabs live inside the selected card's main tab, so that page is shown first.
    showMain(TFRMANAFORM::SeciliKartIslemleri);
    m_window->Pc_Kart->setCurrentIndex(tab);
}

BandedGrid *TestMainWindowLists::grid(TFRMANAFORM::MainTab tab) const
{
    return m_window->mainTab(tab)->exportGrid();
}

BandedGrid *TestMainWindowLists::innerGrid(TFRMANAFORM::InnerTab tab) const
{
    return m_window->innerTab(tab)->exportGrid();
}

int TestMainWindowLists::balanceColumn(BandedGrid *grid)
{
    // Takes the first column from the left that is both a running balance and visible.
    for (int column = 0; column < grid->columnCount(); ++column)
        if (grid->column(column).isRunningBalance() && grid->column(column).visible)
            return column;
    return -1;
}

QStringList TestMainWindowLists::column(BandedGrid *grid, const QString &field)
{
    QStringList texts;
    const int column = grid->columnOf(field);
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << grid->cellText(row, column);
    return texts;
}

// Card 1 is picked after card 3, so its lists are reached through a change of card.
void TestMainWindowLists::spendingsAndDistributionFollowTheCardAndThePeriod()
{
    openWindow();
    selectCard(3);
    selectCard(1);
    BandedGrid *spendings = innerGrid(TFRMANAFORM::HarcamaListesi);
    // Value dates from 05.03.2023 to 05.04.2023, both ends included.
    QCOMPARE(column(spendings, "VALOR"), (QStringList{"05.03.2023", "10.03.2023", "05.04.2023"}));
    QCOMPARE(spendings->footerText(spendings->columnOf("TARIH")), QStringLiteral("3"));
    QCOMPARE(spendings->footerText(spendings->columnOf("HARCAMA")), QStringLiteral("360,50"));
    // The spending without a category is no row of the distribution.
    BandedGrid *distribution = m_window->Grid_Dagilim;
    const auto categories = [&] {
        QStringList rows;
        for (int row = 0; row < distribution->rowCount(); ++row)
            rows << distribution->cellText(row, 0) + "=" + distribution->cellText(row, 1).trimmed();
        rows.sort();
        return rows;
    };
    QCOMPARE(categories(), (QStringList{"AKARYAKIT=250,50", "GIDA=100,00"}));

    // "Tümünü Listele" drops the dates and adds spending 4, raising GIDA from 100,00 to 140,00;
    // "Sorgula" goes back to the boxes.
    PeriodFilter *period = m_window->Tab_Harcama->Grp_Tarih;
    period->Btn_Tumunu_Listele->click();
    QCOMPARE(spendings->rowCount(), 4);
    QCOMPARE(categories(), (QStringList{"AKARYAKIT=250,50", "GIDA=140,00"}));
    period->Btn_Sorgula->click();
    QCOMPARE(spendings->rowCount(), 3);
    QCOMPARE(categories(), (QStringList{"AKARYAKIT=250,50", "GIDA=100,00"}));

    // Escape in the tab answers as "Sorgula", with the boxes as they are.
    period->Edt_Baslangic->setValue(QDate(2023, 3, 6));
    spendings->setFocus();
    QTest::keyClick(spendings, Qt::Key_Escape);
    QCOMPARE(column(spendings, "VALOR"), (QStringList{"10.03.2023", "05.04.2023"}));

    // Also with the focus outside the tab, in the card tree; a hidden tab's Escape does nothing.
    period->Btn_Tumunu_Listele->click();
    QCOMPARE(spendings->rowCount(), 4);
    m_window->Tree_Kart->setFocus();
    QTest::keyClick(m_window->Tree_Kart, Qt::Key_Escape);
    QCOMPARE(column(spendings, "VALOR"), (QStringList{"10.03.2023", "05.04.2023"}));
    period->Btn_Tumunu_Listele->click();
    // With the payment tab in front, the spending tab's Escape must not query, so all four rows
    // stay.
    showInner(TFRMANAFORM::OdemeListesi);
    m_window->Tree_Kart->setFocus();
    QTest::keyClick(m_window->Tree_Kart, Qt::Key_Escape);
    QCOMPARE(spendings->rowCount(), 4);
}

// Only payment 1 falls in 05.03.2023-05.04.2023: payment 2 is on 06.04.2023 and payment 3 is card
// 2's.
void TestMainWindowLists::paymentListKeepsItsDatesAcrossACardChange()
{
    openWindow();
    selectCard(1);
    showInner(TFRMANAFORM::OdemeListesi);
    BandedGrid *payments = innerGrid(TFRMANAFORM::OdemeListesi);
    PeriodFilter *period = m_window->Tab_Odeme->Grp_Tarih;
    period->Btn_Sorgula->click();
    // A payment on the from date is listed; the one after the to date is not.
    QCOMPARE(column(payments, "TARIH"), QStringList{"05.03.2023"});
    QCOMPARE(payments->footerText(payments->columnOf("ODEME")), QStringLiteral("60,00"));

    // Card 2's own period begins on 10.03.2023, but the list keeps the dates it ran with.
    selectCard(2);
    QCOMPARE(period->Edt_Baslangic->value().toDate(), QDate(2023, 3, 10));
    QCOMPARE(column(payments, "TARIH"), QStringList{"07.03.2023"});
    period->Btn_Sorgula->click();
    QCOMPARE(payments->rowCount(), 0);
    period->Btn_Tumunu_Listele->click();
    QCOMPARE(payments->rowCount(), 1);
}

// Card 1 has four spendings and two payments, six rows; 400,50 spent less 80,00 paid ends at
// 320,50.
void TestMainWindowLists::runningBalanceFollowsTheViewsOrderAndFilter()
{
    openWindow();
    selectCard(1);
    BandedGrid *movements = innerGrid(TFRMANAFORM::SeciliKartHareketler);
    QCOMPARE(movements->rowCount(), 0); // empty until its tab is first shown
    showInner(TFRMANAFORM::SeciliKartHareketler);
    QCOMPARE(movements->rowCount(), 6);
    const int balance = balanceColumn(movements);
    // 400,50 spent and 80,00 paid.
    QCOMPARE(movements->cellText(5, balance), QStringLiteral("320,50"));

    // The balance is summed in view order: sorted by spending, descending, 250,50 comes first,
    // then 250,50 + 100,00 = 350,50.
    movements->sortByColumn(movements->columnOf("HARCAMA"), Qt::DescendingOrder);
    QCOMPARE(movements->cellText(0, balance), QStringLiteral("250,50"));
    QCOMPARE(movements->cellText(1, balance), QStringLiteral("350,50"));
    // The filter leaves the 100,00 and 40,00 GIDA rows, whose balance ends at 140,00.
    movements->setFilterText(movements->columnOf("NEVI"), QStringLiteral("gıda"));
    QCOMPARE(column(movements, "HARCAMA"), (QStringList{"100,00", "40,00"}));
    QCOMPARE(movements->cellText(1, balance), QStringLiteral("140,00"));

    // Another card: the list follows by itself.
    movements->clearFilters();
    // Card 2: 30,00 spent, 5,00 paid, so 25,00 after its two rows.
    selectCard(2);
    QCOMPARE(movements->rowCount(), 2);
    QCOMPARE(movements->cellText(1, balance), QStringLiteral("25,00"));
}

// Card 5 is inactive, so only cards 1 and 2 give rows: 6 + 2 = 8.
void TestMainWindowLists::allMovementsBalanceRunsOverEveryCard()
{
    openWindow();
    BandedGrid *movements = grid(TFRMANAFORM::KartHareketleriTumu);
    QCOMPARE(movements->rowCount(), 0);
    showMain(TFRMANAFORM::KartHareketleriTumu);
    // The inactive card's spending is not listed; card 1's rows come before card 2's.
    QCOMPARE(movements->rowCount(), 8);
    QCOMPARE(column(movements, "KART_ACIKLAMA"),
             (QStringList{"ANA KART", "ANA KART", "ANA KART", "ANA KART", "ANA KART", "ANA KART",
                          "EK KART", "EK KART"}));
    QCOMPARE(column(movements, "TARIH").first(), QStringLiteral("20.02.2023"));
    // The balance goes on over card 2's rows: 320,50 of card 1, then 30,00 - 5,00.
    const int balance = balanceColumn(movements);
    QCOMPARE(movements->cellText(7, balance), QStringLiteral("345,50"));
    QVERIFY(movements->columnOf(QStringLiteral("Kreid Kart Sahibi")) >= 0);

    // All five spendings of the active cards: 100,00 + 250,50 + 10,00 + 40,00 + 30,00 = 430,50.
    BandedGrid *spendings = grid(TFRMANAFORM::KartHarcamalariTumu);
    showMain(TFRMANAFORM::KartHarcamalariTumu);
    QCOMPARE(spendings->rowCount(), 5);
    QCOMPARE(spendings->footerText(spendings->columnOf("HARCAMA")), QStringLiteral("430,50"));
}

// "Tümünü Listele" is clicked so that the remaining list's start, 05.04.2023, comes from the
// untouched to box and not from a query.
void TestMainWindowLists::remainingInstalmentsStartAtTheSpendingListsToDate()
{
    openWindow();
    selectCard(1);
    BandedGrid *remaining = innerGrid(TFRMANAFORM::SeciliKartKalanTaksit);
    m_window->Tab_Harcama->Grp_Tarih->Btn_Tumunu_Listele->click();
    showInner(TFRMANAFORM::SeciliKartKalanTaksit);
    // From the to box, 05.04.2023, which "Tümünü Listele" left as it was.
    QCOMPARE(column(remaining, "VALOR"), QStringList{"05.04.2023"});
    // A to date of 10.03.2023 takes in spendings 2 and 3 once the tab is shown again; 05.03.2023
    // stays before it.
    m_window->Tab_Harcama->Grp_Tarih->Edt_Bitis->setValue(QDate(2023, 3, 10));
    QCOMPARE(remaining->rowCount(), 1); // kept until the tab is shown again
    showInner(TFRMANAFORM::HarcamaListesi);
    showInner(TFRMANAFORM::SeciliKartKalanTaksit);
    QCOMPARE(column(remaining, "VALOR"), (QStringList{"10.03.2023", "05.04.2023"}));
}

// Column 5 holds the balance with its sign turned: card 1 -320,5 and card 2 -25.
void TestMainWindowLists::cardTotalsListActiveCardsWithMovements()
{
    openWindow();
    selectCard(1);
    showMain(TFRMANAFORM::KartToplamRaporu);
    BandedGrid *totals = grid(TFRMANAFORM::KartToplamRaporu);
    QStringList rows;
    for (int row = 0; row < totals->rowCount(); ++row)
        rows << totals->cellText(row, 0) + "=" + totals->cellText(row, 5);
    rows.sort();
    // No row for the card without movements, nor for the inactive card.
    QCOMPARE(rows, (QStringList{"ANA KART=-320,5", "EK KART=-25"}));
    QCOMPARE(totals->footerText(totals->columnOf("HARCAMA")), QStringLiteral("430,50"));

    // Rows were sorted by text, so if grid row 0 is ANA KART, EK KART is row 1. The click on that
    // row's middle band cell selects card 2 in the card table.
    const int row = rows.first().startsWith(totals->cellText(0, 0)) ? 1 : 0; // EK KART
    QTest::mouseClick(totals->view(GridColumn::Band::Middle)->viewport(), Qt::LeftButton, {},
                      totals->view(GridColumn::Band::Middle)
                          ->visualRect(totals->model()->index(row, 0))
                          .center());
    QCOMPARE(m_dm->Tbl_Kredi_Karti.value("ID").toLongLong(), 2);
}

void TestMainWindowLists::statementTableRebuildsModesAndDateMenus()
{
    // Cut-off dates on 24.03.2023: card 3 tomorrow (25.03), cards 1 and 2 in April.
    m_program->context.setToday(QDate(2023, 3, 24));
    openWindow();
    auto *tab =
        static_cast<StatementTableTab *>(m_window->mainTab(TFRMANAFORM::HesapKesimSonOdeme));
    BandedGrid *table = grid(TFRMANAFORM::HesapKesimSonOdeme);
    showMain(TFRMANAFORM::HesapKesimSonOdeme);
    QCOMPARE(column(table, "KART_ACIKLAMA"), (QStringList{"BOŞ KART", "ANA KART", "EK KART"}));
    QCOMPARE(table->footerText(0), QStringLiteral("Kayıt : 3"));
    QCOMPARE(table->cellText(0, table->columnOf("HESAP_KESIM_DEGER")), QStringLiteral("1"));
    const QModelIndex daysLeft = table->model()->index(0, table->columnOf("HESAP_KESIM_GUN"));
    QCOMPARE(daysLeft.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));

    // Triggers the first action of the menu whose text equals the caption.
    const auto choose = [](QMenu *menu, const QString &caption) {
        for (QAction *action : menu->actions())
            if (action->text() == caption)
                return action->trigger();
        QFAIL(qPrintable("no menu item " + caption));
    };
    choose(tab->pm_hesap_kesim, QStringLiteral("Yarın"));
    QCOMPARE(column(table, "KART_ACIKLAMA"), QStringList{"BOŞ KART"});
    choose(tab->pm_hesap_kesim, QStringLiteral("Bu gün"));
    QCOMPARE(table->rowCount(), 0);
    // The filter stays across a mode button; a new item replaces the condition.
    tab->Btn_Sadece_Asil->click();
    QCOMPARE(table->rowCount(), 0);
    choose(tab->pm_son_odeme, QStringLiteral("Gelecek Ay"));
    QCOMPARE(column(table, "KART_ACIKLAMA"), (QStringList{"BOŞ KART", "ANA KART"}));
    // Main cards only: the supplementary card's movements count in its main card.
    QCOMPARE(table->cellText(1, table->columnOf("GENEL_BAKIYE")), QStringLiteral("345,50"));
    QCOMPARE(table->cellText(1, table->columnOf("HESAP_KESIM_DEGER")), QString());
    choose(tab->pm_son_odeme, QStringLiteral("Bu Hafta"));
    QCOMPARE(table->rowCount(), 0);
    // With no date condition, main cards only leaves cards 3 and 1, as card 5 is inactive.
    choose(tab->pm_son_odeme, QStringLiteral("Tümü"));
    QCOMPARE(table->rowCount(), 2);

    // Shown again: every card on its own, no filter.
    table->setFilterText(0, QStringLiteral("BOŞ"));
    showMain(TFRMANAFORM::KartToplamRaporu);
    showMain(TFRMANAFORM::HesapKesimSonOdeme);
    QVERIFY(!table->hasFilter());
    QCOMPARE(table->rowCount(), 3);
}

void TestMainWindowLists::yearlyInstalmentsResetTheYearAndListAfterOtherUses()
{
    openWindow();
    auto *tab =
        static_cast<InstalmentReportTab *>(m_window->mainTab(TFRMANAFORM::KartTaksitRaporu));
    // The year box starts at today's year, 2023.
    showMain(TFRMANAFORM::KartTaksitRaporu);
    QCOMPARE(tab->Edt_Yil->value(), 2023);
    BandedGrid *yearly = grid(TFRMANAFORM::KartTaksitRaporu);
    const int rows = yearly->rowCount();
    QVERIFY(rows > 0);
    // Listing another year sets the report query's P1 parameter to it.
    tab->Edt_Yil->setValue(2030);
    tab->Btn_Listele->click();
    QCOMPARE(m_dm->Tbl_Rapor.parameter("P1").toInt(), 2030);

    // The statement table reuses Tbl_Rapor; showing the tab again lists the current year.
    showMain(TFRMANAFORM::HesapKesimSonOdeme);
    QVERIFY(!m_dm->Tbl_Rapor.isOpen());
    QCOMPARE(yearly->rowCount(), 0);
    showMain(TFRMANAFORM::KartTaksitRaporu);
    QCOMPARE(tab->Edt_Yil->value(), 2023);
    QCOMPARE(yearly->rowCount(), rows);
}

void TestMainWindowLists::failingQueryLeavesTheListEmptyWithTheMessage()
{
    // Dropping the procedure before the window opens makes the instalment report's query fail on
    // its first show.
    execute("DROP PROCEDURE SP_TAKSIT_AYLIK");
    m_dm->Database.commitRetaining();
    openWindow();
    MessageRecorder messages;
    showMain(TFRMANAFORM::KartTaksitRaporu);
    // Exactly one message is shown for the failed query.
    QCOMPARE(messages.shown().size(), size_t(1));
    // The database's own words come with the message.
    const QString shown = messages.last().text + '\n' + messages.last().detail;
    QVERIFY2(shown.contains("SP_TAKSIT_AYLIK"), qPrintable(shown));
    // The failed query leaves the report table closed and the grid with no rows.
    QVERIFY(!m_dm->Tbl_Rapor.isOpen());
    QCOMPARE(grid(TFRMANAFORM::KartTaksitRaporu)->rowCount(), 0);
}

// QTEST_MAIN makes main for this class; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestMainWindowLists)
#include "tst_mainwindowlists.moc"
