/*
 * Checks StatementTable::build against figures worked out by hand on a small fixture of six cards
 * with spendings, instalments and one payment, in both modes and by both the set-based and
 * per-card methods. Each test gets a fresh company database from init, which cleanup releases;
 * tests that need cards call fillFixture first, build the table for a fixed date and look rows up
 * by card id with rowOf. Further tests check which cards each mode lists, that both methods leave
 * the report datasets in the same state, the company without cards, the cut-off sort and, on
 * demonstration data, that both methods give equal values in every field of every row.
 */
#include "data/DemoData.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "main/StatementTable.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QTest>
#include <memory>

using Mode = StatementTable::Mode;
using Method = StatementTable::Method;
using Row = StatementTable::Row;

// Registering the two enums lets QTest data columns carry Mode and Method values.
Q_DECLARE_METATYPE(StatementTable::Mode)
Q_DECLARE_METATYPE(StatementTable::Method)

// The statement table on a small company whose figures are worked out by hand, in both modes
// and by both methods, and the two methods against each other on demonstration data.
class TestStatementTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    // Shuts the database runtime down once, after every test's module has been released in
    // cleanup.
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void figures_data();
    void figures();
    void rowsOfEachMode_data();
    void rowsOfEachMode();
    void datasetsAreLeftAsThePerCardQueriesLeaveThem_data();
    void datasetsAreLeftAsThePerCardQueriesLeaveThem();
    void companyWithoutCardsGivesAnEmptyTable();
    void sortedByCutOffWithEmptyDatesFirst();
    void bothMethodsAgreeOnDemonstrationData_data();
    void bothMethodsAgreeOnDemonstrationData();

private:
    void fillFixture();
    void exec(const QString &sql, const QVariantMap &parameters = {});
    Row rowOf(const QList<Row> &table, qint64 card);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TFrm_DataModule> m_module;
};

void TestStatementTable::init()
{
    // Each test gets its own folder and a newly created company database opened in a fresh data
    // module, so one test's fixture never reaches the next.
    m_folder = std::make_unique<TestFolder>();
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
}

void TestStatementTable::cleanup()
{
    // The module, which holds the open database, is released before the folder that holds the
    // database file.
    m_module.reset();
    m_folder.reset();
}

void TestStatementTable::exec(const QString &sql, const QVariantMap &parameters)
{
    // Runs one statement with named parameters on the module's connection; fillFixture commits
    // once at the end.
    m_module->Database.connection().execute(sql, parameters);
}

// Cards: 1 main (cut-off 5, due 15, limit 1.000) with supplementary cards 2 (active, limit
// 500) and 3 (inactive); 4 main (cut-off 25, due 5) without movements; 5 main, inactive;
// 6 main without a cut-off day, without a limit.
void TestStatementTable::fillFixture()
{
    // Inserts one card: a null main makes it a main card, a card id makes it that card's
    // supplementary card, and a null cut-off or limit leaves the card without one.
    const auto card = [this](int id, QVariant main, QVariant cutOff, int due, QVariant limit,
                             int active) {
        exec("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_NO, KART_SAHIBI, "
             "HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, KART_LIMITI, AKTIF) "
             "VALUES (:ID, :EK, :A, :N, 'AYŞE', :K, :S, :L, :AKTIF)",
             {{"ID", id},
              {"EK", main},
              {"A", QString("KART %1").arg(id)},
              {"N", QString("NO-%1").arg(id)},
              {"K", cutOff},
              {"S", due},
              {"L", limit},
              {"AKTIF", active}});
    };
    card(1, QVariant(), 5, 15, 1000, 1);
    card(2, 1, 5, 15, 500, 1);
    card(3, 1, 5, 15, 300, 0);
    card(4, QVariant(), 25, 5, 2000, 1);
    card(5, QVariant(), 5, 15, 100, 0);
    card(6, QVariant(), QVariant(), 10, QVariant(), 1);
    // Records a spending whose TARIH and VALOR are both the value date; a non-null plan fills
    // TAKSIT_ID, marking an instalment, and ASIL_KART_ID names the main card so that MainOnly mode
    // can add a main card and its supplementary cards together.
    const auto spend = [this](int card, int main, const QDate &valueDate, double amount,
                              QVariant plan = {}) {
        exec("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, HARCAMA, "
             "TAKSIT_ID) "
             "VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), :K, :A, :V, :V, :H, :P)",
             {{"K", card}, {"A", main}, {"V", valueDate}, {"H", amount}, {"P", plan}});
    };
    // Card 1's dates sit around its cut-off day 5: one before the previous cut-off, one on each
    // cut-off date and one after the period, so both bounds of the period are tested.
    spend(1, 1, QDate(2023, 1, 10), 100);
    spend(1, 1, QDate(2023, 2, 5), 40); // on the previous cut-off date
    spend(1, 1, QDate(2023, 3, 5), 25); // on the cut-off date
    spend(1, 1, QDate(2023, 3, 6), 70); // after the period
    // Instalments of one plan on three consecutive cut-off dates; only those valued after the
    // previous cut-off count in the instalments figure, so on 10 March that is 5 March and 5
    // April, 10 + 10 = 20.
    spend(1, 1, QDate(2023, 2, 5), 10, 1);
    spend(1, 1, QDate(2023, 3, 5), 10, 1);
    spend(1, 1, QDate(2023, 4, 5), 10, 1);
    spend(2, 1, QDate(2023, 2, 10), 200);
    spend(2, 1, QDate(2023, 4, 5), 20, 2);
    // Card 3 is inactive and gets no row of its own, yet its 7 still counts in card 1's MainOnly
    // sums.
    spend(3, 1, QDate(2023, 1, 1), 7);
    // Card 5 is inactive, so its 1000 must appear in no row; card 6's 5 gives its overall balance.
    spend(5, 5, QDate(2023, 3, 1), 1000);
    spend(6, 6, QDate(2023, 3, 1), 5);
    // The only payment falls between card 1's two March-period cut-off dates, so it counts in that
    // period and in no previous balance.
    exec("INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, ODEME) "
         "VALUES (1, 1, 1, '2023-02-20', 30)");
    // Commits while keeping the transaction open, so the queries that build runs see the fixture.
    m_module->Database.commitRetaining();
}

Row TestStatementTable::rowOf(const QList<Row> &table, qint64 card)
{
    // Returns the given card's row, or a default Row when the table has none, which the caller's
    // cardId comparison then catches.
    for (const Row &row : table)
        if (row.cardId == card)
            return row;
    return {};
}

void TestStatementTable::figures_data()
{
    QTest::addColumn<Method>("method");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<qint64>("card");
    // previous balance, spendings, payments, statement amount, overall balance, open limit,
    // instalments
    QTest::addColumn<QList<double>>("figures");

    // Every case runs once per method, so both methods are held to the same hand-worked figures.
    for (const Method method : {Method::SetBased, Method::PerCard}) {
        // The method's name prefixes each row name, so a failure shows which method gave it.
        const char *by = method == Method::SetBased ? "set-based" : "per card";
        // Card 1 in MainOnly on 10 March: previous 100 + 7 = 107, spendings 85 + 200 = 285,
        // statement 107 + 285 - 30 = 362, overall 235 + 220 + 7 = 462, open limit 1000 - 462 =
        // 538.
        const QDate march10(2023, 3, 10);
        // Before 5 Feb: 100. In 5 Feb - 5 Mar: 40 + 25 + instalments 10 + 10, payment 30.
        // Overall: 100 + 40 + 25 + 70 + 30 - 30. Instalments after 5 Feb: 10 + 10.
        QTest::addRow("%s: main card on its own, movements on both cut-off dates", by)
            << method << Mode::MainAndSupplementary << march10 << qint64(1)
            << QList<double>{100, 85, 30, 155, 235, 765, 20};
        // Card 2 for 5 Feb to 5 Mar: 200 spent on 10 Feb; overall 200 + 20 = 220; open limit 500 -
        // 220 = 280; instalments the 20 valued 5 April.
        QTest::addRow("%s: supplementary card on its own", by)
            << method << Mode::MainAndSupplementary << march10 << qint64(2)
            << QList<double>{0, 200, 0, 200, 220, 280, 20};
        QTest::addRow("%s: card without movements", by)
            << method << Mode::MainAndSupplementary << march10 << qint64(4)
            << QList<double>{0, 0, 0, 0, 0, 2000, 0};
        // With no limit the open limit works out as 0 - 5 = -5.
        QTest::addRow("%s: card without a cut-off day has only its overall balance", by)
            << method << Mode::MainAndSupplementary << march10 << qint64(6)
            << QList<double>{0, 0, 0, 0, 5, -5, 0};
        // The inactive supplementary card's 7 counts too; the instalments stay the main card's.
        QTest::addRow("%s: main card with its supplementary cards", by)
            << method << Mode::MainOnly << march10 << qint64(1)
            << QList<double>{107, 285, 30, 362, 462, 538, 20};
        // One month earlier the period is 5 Jan - 5 Feb: the movements of 5 Feb count here
        // as well as in the next period.
        QTest::addRow("%s: a movement on the cut-off date counts in the earlier period too", by)
            << method << Mode::MainAndSupplementary << QDate(2023, 2, 10) << qint64(1)
            << QList<double>{0, 150, 0, 150, 235, 765, 30};
    }
}

void TestStatementTable::figures()
{
    // Each case fills the fixture, builds the whole table for its date and mode, and compares the
    // chosen card's seven figures in the order of the figures column.
    QFETCH(Method, method);
    QFETCH(Mode, mode);
    QFETCH(QDate, today);
    QFETCH(qint64, card);
    QFETCH(QList<double>, figures);
    fillFixture();
    QList<Row> table;
    StatementTable::build(*m_module, mode, today, table, method);
    const Row row = rowOf(table, card);
    // Fails when the card has no row, because rowOf then returns a default Row.
    QCOMPARE(row.cardId, card);
    const QList<double> actual{row.previousBalance, row.spendings,      row.payments,
                               row.statementAmount, row.overallBalance, row.openLimit,
                               row.instalments};
    QCOMPARE(actual, figures);
}

void TestStatementTable::rowsOfEachMode_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QList<qint64>>("cards");
    // Cards 3 and 5 are inactive, so neither mode lists them; MainOnly also leaves out
    // supplementary card 2.
    QTest::newRow("main and supplementary: every active card")
        << Mode::MainAndSupplementary << QList<qint64>{1, 2, 4, 6};
    QTest::newRow("main cards only: active main cards") << Mode::MainOnly << QList<qint64>{1, 4, 6};
}

void TestStatementTable::rowsOfEachMode()
{
    QFETCH(Mode, mode);
    QFETCH(QList<qint64>, cards);
    fillFixture();
    QList<Row> table{Row{}}; // an earlier build's row goes
    // Built without a method argument, so the default method is used.
    StatementTable::build(*m_module, mode, QDate(2023, 3, 10), table);
    QList<qint64> ids;
    for (const Row &row : table)
        ids << row.cardId;
    // Sorted first, because this test checks which cards are listed, not the order build gives
    // them in.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, cards);

    // Day counts are filled only in MainAndSupplementary mode, while the day texts below are the
    // same in both modes.
    const bool counts = mode == Mode::MainAndSupplementary;
    // Cut-off 5 and due 15 on the 10th: the cut-off is this month's 5th without a count,
    // the due date the 15th, five days ahead.
    const Row first = rowOf(table, 1);
    QCOMPARE(first.description, QString("KART 1"));
    QCOMPARE(first.cardNumber, QString("NO-1"));
    QCOMPARE(first.holder, QString("AYŞE"));
    QCOMPARE(first.limit, std::optional<double>(1000));
    QCOMPARE(first.cutOff, QDate(2023, 3, 5));
    QCOMPARE(first.previousCutOff, QDate(2023, 2, 5));
    QCOMPARE(first.cutOffDaysText, QString());
    QCOMPARE(first.cutOffDaysLeft, std::nullopt);
    QCOMPARE(first.dueDate, QDate(2023, 3, 15));
    QCOMPARE(first.dueDaysText, QString("5 Gün Kaldı."));
    QCOMPARE(first.dueDaysLeft, counts ? std::optional<int>(5) : std::nullopt);
    // Cut-off 25 and due 5: this month's 25th, 15 days ahead; due 5 April, 26 days ahead.
    const Row fourth = rowOf(table, 4);
    QCOMPARE(fourth.cutOff, QDate(2023, 3, 25));
    QCOMPARE(fourth.previousCutOff, QDate(2023, 2, 25));
    QCOMPARE(fourth.cutOffDaysText, QString("15 Gün Kaldı."));
    QCOMPARE(fourth.cutOffDaysLeft, counts ? std::optional<int>(15) : std::nullopt);
    // Due day 5 has already passed in March, so the due date moves to April: 21 days left in March
    // plus 5 gives 26.
    QCOMPARE(fourth.dueDate, QDate(2023, 4, 5));
    QCOMPARE(fourth.dueDaysLeft, counts ? std::optional<int>(26) : std::nullopt);
    // Without a cut-off day: no statement dates; the due date is today.
    const Row sixth = rowOf(table, 6);
    QVERIFY(!sixth.cutOff.isValid() && !sixth.previousCutOff.isValid());
    // A missing limit stays empty in the row instead of becoming 0, even though the open limit is
    // worked out from 0.
    QCOMPARE(sixth.limit, std::nullopt);
    QCOMPARE(sixth.dueDaysText, QString("Son Ödeme Bugün."));
    // fieldValue turns the missing cut-off date and limit into null values.
    QVERIFY(StatementTable::fieldValue(sixth, StatementTable::HESAP_KESIM).isNull());
    QVERIFY(StatementTable::fieldValue(sixth, StatementTable::KART_LIMITI).isNull());
}

void TestStatementTable::datasetsAreLeftAsThePerCardQueriesLeaveThem_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("main and supplementary") << Mode::MainAndSupplementary;
    QTest::newRow("main cards only") << Mode::MainOnly;
}

void TestStatementTable::datasetsAreLeftAsThePerCardQueriesLeaveThem()
{
    // Checks that set-based building leaves the five report datasets with the same SQL, open
    // state, parameters and first value as the per-card method does.
    QFETCH(Mode, mode);
    fillFixture();
    struct State
    {
        QStringList sql;
        bool open;
        QVariantMap parameters;
        QVariant firstValue;
    };
    // Captures what later code can observe of a dataset; the first value is read only when the
    // dataset is open and has rows.
    const auto stateOf = [](Dataset &dataset) {
        State state{dataset.selectSql(), dataset.isOpen(), {}, {}};
        for (const QString &name : dataset.parameterNames())
            state.parameters.insert(name, dataset.parameter(name));
        if (dataset.isOpen() && !dataset.isEmpty())
            state.firstValue = dataset.value(0, 0);
        return state;
    };
    // Index 0 holds the per-card states and index 1 the set-based ones, since the bool method ==
    // SetBased converts to 0 or 1.
    QList<State> states[2];
    // Both builds run on the same module, per-card first, so the set-based build starts from the
    // datasets the per-card build left behind.
    for (const Method method : {Method::PerCard, Method::SetBased}) {
        QList<Row> table;
        StatementTable::build(*m_module, mode, QDate(2023, 3, 10), table, method);
        for (Dataset *dataset :
             {&m_module->Tbl_Kart_Rapor, &m_module->Tbl_Rapor, &m_module->Tbl_Rapor_Ozet,
              &m_module->Tbl_Rapor_Ust, &m_module->Tbl_Rapor_Alt})
            states[method == Method::SetBased].append(stateOf(*dataset));
    }
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(states[1][i].sql, states[0][i].sql);
        QCOMPARE(states[1][i].open, states[0][i].open);
        QCOMPARE(states[1][i].parameters, states[0][i].parameters);
        QCOMPARE(states[1][i].firstValue, states[0][i].firstValue);
    }
    // The card list and the first two sums are closed; the overall balance and the
    // instalments of the last card stay open.
    QCOMPARE((QList<bool>{states[1][0].open, states[1][1].open, states[1][2].open,
                          states[1][3].open, states[1][4].open}),
             (QList<bool>{false, false, false, true, true}));
    // The instalments dataset ends on the per-card instalment query: the card's instalments valued
    // after the date parameter.
    QCOMPARE(states[1][4].sql.last(),
             QString(" WHERE kart_id=:ID_NO and TAKSIT_ID >0 AND VALOR >:TARIH_DEGER"));
    // MainOnly sums by main card, so the previous-balance query filters on asil_kart_id, while the
    // other mode filters on kart_id.
    QCOMPARE(states[1][1].sql.last(),
             mode == Mode::MainOnly ? QString(" WHERE asil_kart_id=:ID_NO AND TARIH <:TARIH_DEGER")
                                    : QString(" WHERE kart_id=:ID_NO AND TARIH <:TARIH_DEGER"));
}

void TestStatementTable::companyWithoutCardsGivesAnEmptyTable()
{
    // No fixture is filled, so the company has no cards; a marker statement on Tbl_Rapor shows
    // afterwards whether any per-card query replaced it.
    m_module->Tbl_Rapor.setSelectSql({"select 1 from rdb$database"});
    QList<Row> table{Row{}};
    StatementTable::build(*m_module, Mode::MainAndSupplementary, QDate(2023, 3, 10), table);
    QVERIFY(table.isEmpty());
    // No card query ran: the yearly view's statement is still there.
    QCOMPARE(m_module->Tbl_Rapor.selectSql(), QStringList{"select 1 from rdb$database"});
    QVERIFY(!m_module->Tbl_Kart_Rapor.isOpen());
}

void TestStatementTable::sortedByCutOffWithEmptyDatesFirst()
{
    fillFixture();
    QList<Row> table;
    StatementTable::build(*m_module, Mode::MainAndSupplementary, QDate(2023, 3, 10), table);
    StatementTable::sortByCutOff(table);
    QList<qint64> order;
    for (const Row &row : table)
        order << row.cardId;
    // Card 6 has no cut-off date and comes first; cards 1 and 2 share 5 March and come before card
    // 4's 25 March.
    QCOMPARE(order, (QList<qint64>{6, 1, 2, 4}));
}

void TestStatementTable::bothMethodsAgreeOnDemonstrationData_data()
{
    // The demonstration data is always filled as of 14 May 2024; only the build date varies, over
    // a month's middle, a leap day, a 31st and a year change.
    QTest::addColumn<QDate>("today");
    QTest::newRow("mid-month") << QDate(2024, 5, 14);
    QTest::newRow("last day of a leap February") << QDate(2024, 2, 29);
    QTest::newRow("31st of a long month") << QDate(2024, 1, 31);
    QTest::newRow("first of the year") << QDate(2025, 1, 1);
}

void TestStatementTable::bothMethodsAgreeOnDemonstrationData()
{
    QFETCH(QDate, today);
    DemoData::Options options;
    options.today = QDate(2024, 5, 14);
    DemoData::fill(m_module->Database.connection(), options);
    m_module->Database.commitRetaining();
    for (const Mode mode : {Mode::MainAndSupplementary, Mode::MainOnly}) {
        QList<Row> perCard, setBased;
        StatementTable::build(*m_module, mode, today, perCard, Method::PerCard);
        StatementTable::build(*m_module, mode, today, setBased, Method::SetBased);
        // More than three rows, so the comparison covers a real set of cards and not a near-empty
        // table.
        QVERIFY(perCard.size() > 3);
        QCOMPARE(setBased.size(), perCard.size());
        // Rows are compared by position, so both methods must also give the rows in the same
        // order; the message names the card, the field and both values.
        for (qsizetype i = 0; i < perCard.size(); ++i)
            for (int field = 0; field < StatementTable::FieldCount; ++field)
                QVERIFY2(
                    StatementTable::fieldValue(setBased[i], field) ==
                        StatementTable::fieldValue(perCard[i], field),
                    qPrintable(QString("card %1, %2: %3 against %4")
                                   .arg(perCard[i].cardId)
                                   .arg(StatementTable::fieldName(field))
                                   .arg(StatementTable::fieldValue(setBased[i], field).toString(),
                                        StatementTable::fieldValue(perCard[i], field).toString())));
    }
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, as nothing here needs widgets.
QTEST_GUILESS_MAIN(TestStatementTable)
#include "tst_statementtable.moc"
