/*
 * Checks OpeningWarnings::build and OpeningWarnings::filtered against a fresh company database
 * that holds five cards with known cut-off and due days. Before each test function, init creates
 * that database and its cards. For a given day, build reads the cards into rows, and the private
 * shown helper turns filtered rows into sorted card ids so each tab compares as a plain list. The
 * data-driven test covers month ends, leap years and due days that fall in the next month, another
 * test walks every day of 2024, and the last checks the copied fields and that build leaves the
 * module's datasets closed.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "main/OpeningWarnings.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QTest>
#include <memory>

using Tab = OpeningWarnings::Tab;

// The opening warnings' list on a real company database and the rule by which each tab shows
// the cards whose due or cut-off date is today.
class TestOpeningWarnings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void cardsListedOnEachTab_data();
    void cardsListedOnEachTab();
    void cutOffOn31IsListedOnceEveryMonth();
    void listCopiesTheCardAndLeavesTheDatasetsClosed();

private:
    // Returns the ids of the rows filtered for tab on today, sorted so the comparison does not
    // depend on the order filtered returns them in.
    QList<qint64> shown(const QList<OpeningWarnings::Row> &rows, Tab tab, const QDate &today);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TFrm_DataModule> m_module;
};

void TestOpeningWarnings::init()
{
    // Each test function gets its own folder and database file, so no test sees the rows or dates
    // another one left behind.
    m_folder = std::make_unique<TestFolder>();
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
    // 1: cut-off 31, due 10. 2: cut-off and due 10. 3: inactive, cut-off 31. 4: due 1.
    // 5: no days at all.
    const QList<QVariantList> cards{{1, 31, 10, 1},
                                    {2, 10, 10, 1},
                                    {3, 31, 31, 0},
                                    {4, 20, 1, 1},
                                    {5, QVariant(), QVariant(), 1}};
    for (const QVariantList &card : cards)
        m_module->Database.connection().execute(
            "INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_NO, KART_TURU, BANKA_ADI, KART_ADI, "
            "KART_SAHIBI, KART_LIMITI, HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, AKTIF) "
            "VALUES (:ID, 'AÇIKLAMA', 'NO', 'TÜR', 'BANKA', 'AD', 'SAHİP', 750, :K, :S, :AKTIF)",
            {{"ID", card[0]}, {"K", card[1]}, {"S", card[2]}, {"AKTIF", card[3]}});
    // Commits the five inserts before any test calls build on the module.
    m_module->Database.commitRetaining();
}

void TestOpeningWarnings::cleanup()
{
    // The module, whose database file lies in the folder, is dropped before the folder.
    m_module.reset();
    m_folder.reset();
}

QList<qint64> TestOpeningWarnings::shown(const QList<OpeningWarnings::Row> &rows, Tab tab,
                                         const QDate &today)
{
    QList<qint64> ids;
    for (const OpeningWarnings::Row &row : OpeningWarnings::filtered(rows, tab, today))
        ids << row.cardId;
    std::sort(ids.begin(), ids.end());
    return ids;
}

void TestOpeningWarnings::cardsListedOnEachTab_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QList<qint64>>("cutOffTab");
    QTest::addColumn<QList<qint64>>("dueTab");
    // Card 1's cut-off day 31 falls on the month's last day when the month is shorter: 30 April,
    // 28 February, and 29 February in 2024.
    QTest::newRow("31 on 30 April") << QDate(2023, 4, 30) << QList<qint64>{1} << QList<qint64>{};
    QTest::newRow("31 on 28 February") << QDate(2023, 2, 28) << QList<qint64>{1} << QList<qint64>{};
    QTest::newRow("31 on 29 February of a leap year")
        << QDate(2024, 2, 29) << QList<qint64>{1} << QList<qint64>{};
    // In 2024, 28 February is not February's last day, so card 1 is listed only on the 29th.
    QTest::newRow("not on 28 February of a leap year")
        << QDate(2024, 2, 28) << QList<qint64>{} << QList<qint64>{};
    QTest::newRow("31 on 31 January") << QDate(2023, 1, 31) << QList<qint64>{1} << QList<qint64>{};
    QTest::newRow("not on 30 March") << QDate(2023, 3, 30) << QList<qint64>{} << QList<qint64>{};
    // On 10 March card 2 has both its days and card 1 its due day 10, so the due tab holds 1 and 2
    // and the cut-off tab only 2.
    QTest::newRow("cut-off and due today: both tabs")
        << QDate(2023, 3, 10) << QList<qint64>{2} << QList<qint64>{1, 2};
    // On 31 March card 4's due day 1 is tomorrow and is not listed; only card 1's cut-off 31 is.
    QTest::newRow("due tomorrow is on neither tab")
        << QDate(2023, 3, 31) << QList<qint64>{1} << QList<qint64>{};
    // Card 4 (cut-off 20, due 1) is due on the 1st of the month after its cut-off, and the due tab
    // shows it on 1 April itself.
    QTest::newRow("due on the 1st, the next month's")
        << QDate(2023, 4, 1) << QList<qint64>{} << QList<qint64>{4};
}

void TestOpeningWarnings::cardsListedOnEachTab()
{
    QFETCH(QDate, today);
    QFETCH(QList<qint64>, cutOffTab);
    QFETCH(QList<qint64>, dueTab);
    const QList<OpeningWarnings::Row> rows = OpeningWarnings::build(*m_module, today);
    QCOMPARE(rows.size(), 4); // the inactive card is not in the list
    QCOMPARE(shown(rows, Tab::CutOff, today), cutOffTab);
    QCOMPARE(shown(rows, Tab::Due, today), dueTab);
}

void TestOpeningWarnings::cutOffOn31IsListedOnceEveryMonth()
{
    QMap<int, int> listings; // month -> days on which card 1 is on the cut-off tab
    // Walks each day of 2024, a leap year, and builds the rows anew for each day.
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        const QList<OpeningWarnings::Row> rows = OpeningWarnings::build(*m_module, day);
        if (shown(rows, Tab::CutOff, day).contains(1)) {
            ++listings[day.month()];
            // Every listing must fall on its month's last day, e.g. 29.02.2024 and 30.04.2024.
            QCOMPARE(day, QDate(2024, day.month(), day.daysInMonth()));
        }
    }
    // Twelve months, each listed exactly once: none skipped and none listed twice.
    QCOMPARE(listings.size(), 12);
    for (int count : listings)
        QCOMPARE(count, 1);
}

void TestOpeningWarnings::listCopiesTheCardAndLeavesTheDatasetsClosed()
{
    // Tbl_Rapor is opened beforehand so the checks below show that build closes it too, not only
    // the dataset it reads the cards through.
    m_module->Tbl_Rapor.setSelectSql({"select 1 from rdb$database"});
    m_module->Tbl_Rapor.open();
    const QList<OpeningWarnings::Row> rows = OpeningWarnings::build(*m_module, QDate(2023, 3, 15));
    QVERIFY(!m_module->Tbl_Kart_Rapor.isOpen());
    QVERIFY(!m_module->Tbl_Rapor.isOpen());
    // Only active cards are selected, which is why card 3 is not among the four rows.
    QCOMPARE(m_module->Tbl_Kart_Rapor.selectSql(),
             QStringList{"select * from kredi_karti where Aktif=1"});
    const OpeningWarnings::Row row = rows.first();
    QCOMPARE(row.cardId, 1);
    QCOMPARE((QStringList{row.description, row.cardNumber, row.cardType, row.bankName, row.cardName,
                          row.holder}),
             (QStringList{"AÇIKLAMA", "NO", "TÜR", "BANKA", "AD", "SAHİP"}));
    QCOMPARE(row.limit, std::optional<double>(750));
    // On 15.03.2023 card 1's next cut-off is 31.03.2023, and its due day 10 follows that cut-off,
    // giving 10.04.2023.
    QCOMPARE(row.cutOff, QDate(2023, 3, 31));
    QCOMPARE(row.due, QDate(2023, 4, 10));
    // A card without days has no dates and is never listed.
    QVERIFY(!rows.last().cutOff.isValid() && !rows.last().due.isValid());
}

QTEST_GUILESS_MAIN(TestOpeningWarnings)
#include "tst_openingwarnings.moc"
