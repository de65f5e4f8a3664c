/*
 * Checks what the company and registry databases do on their own once rows are written. init gives
 * each slot a fresh company database file in its own TestFolder, and cleanup drops both, so no
 * slot sees another's rows. Rows go in through insertRow, which draws the ID from a generator;
 * addCard, addSpending and addPayment wrap it for their tables. movementOf then reads back the
 * KREDI_KART_HAREKET rows made for one spending or payment. initTestCase prepares TestDatabases
 * before any database is made, and cleanupTestCase shuts the fb runtime down after the last slot.
 */
#include "data/Schema.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QTest>
#include <memory>

using fb::Connection;

// What the company and registry databases keep by themselves: the movement ledger mirrored
// from spendings and payments, the card-deletion rule, rows with only an ID, the instalment
// counter and the yearly instalment procedure.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void movementOfANewEntry_data();
    void movementOfANewEntry();
    void movementFollowsChangesAndDeletion_data();
    void movementFollowsChangesAndDeletion();
    void movementIdsGrowInCreationOrder();
    void deletingACardRemovesOnlyItsEntries();
    void rowWithOnlyAnIdPosts_data();
    void rowWithOnlyAnIdPosts();
    void templateHoldsTheInstalmentCounterAndNothingElse();
    void yearlyInstalmentsPerCard();
    void earlierCompaniesGainTheListIndexes();

private:
    qint64 addCard(qint64 mainCard = 0, double limit = 0, int active = 1);
    qint64 addSpending(qint64 card, const QVariantMap &columns);
    qint64 addPayment(qint64 card, const QVariantMap &columns);
    qint64 insertRow(const QString &table, const QString &generator, QVariantMap columns);
    QVariantMap movementOf(const QString &sourceColumn, qint64 id);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Connection> m_db;
};

void TestSchema::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_db = std::make_unique<Connection>();
    m_db->open(TestDatabases::createCompany(m_folder->file("FIRMA1.FDB")));
}

void TestSchema::cleanup()
{
    // The connection is released before the folder that holds its database file.
    m_db.reset();
    m_folder.reset();
}

qint64 TestSchema::insertRow(const QString &table, const QString &generator, QVariantMap columns)
{
    // The generated ID replaces any ID the caller put in columns, since QVariantMap::insert
    // overwrites an existing key.
    const qint64 id = m_db->generatorValue(generator);
    columns.insert("ID", id);
    // keys() comes sorted, and names and markers are built from the same list, so each column
    // lines up with its named marker. For example, {HARCAMA: 1.0} with ID 5 gives INSERT INTO T
    // (HARCAMA, ID) VALUES (:HARCAMA, :ID), with both values bound by name.
    QStringList names = columns.keys();
    QStringList markers;
    for (const QString &name : names)
        markers << ":" + name;
    m_db->execute(
        QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), markers.join(", ")),
        columns);
    return id;
}

qint64 TestSchema::addCard(qint64 mainCard, double limit, int active)
{
    // A mainCard of 0 stores a null EK_KART_ID, so the card has no main card, and its description
    // reads KART 0.
    return insertRow("KREDI_KARTI", "GEN_KREDI_KARTI_ID",
                     {{"EK_KART_ID", mainCard ? QVariant(mainCard) : QVariant()},
                      {"KART_ACIKLAMA", QString("KART %1").arg(mainCard)},
                      {"KART_LIMITI", limit},
                      {"AKTIF", active}});
}

qint64 TestSchema::addSpending(qint64 card, const QVariantMap &columns)
{
    QVariantMap all = columns;
    // The card and ASIL_KART_ID are both set to the given card, overriding any values the caller
    // passed in columns.
    all.insert("KART_ID", card);
    all.insert("ASIL_KART_ID", card);
    return insertRow("KREDI_KART_HARCAMA", "GEN_KREDI_KART_HARCAMA_ID", all);
}

qint64 TestSchema::addPayment(qint64 card, const QVariantMap &columns)
{
    QVariantMap all = columns;
    all.insert("KART_ID", card);
    all.insert("ASIL_KART_ID", card);
    return insertRow("KREDI_KART_ODEME", "GEN_KREDI_KART_ODEME_ID", all);
}

// The one movement of a spending (HARCAMA_ID) or payment (ODEME_ID); fails on none or several.
QVariantMap TestSchema::movementOf(const QString &sourceColumn, qint64 id)
{
    fb::Statement select(
        *m_db, QString("SELECT * FROM KREDI_KART_HAREKET WHERE %1 = :ID").arg(sourceColumn));
    select.setParameter("ID", id);
    select.execute();
    // Each fetched row overwrites the same keys, so with several matches the map holds the last
    // row's values. COUNT tells callers how many rows matched, and with none the map holds only
    // COUNT.
    QVariantMap row;
    int count = 0;
    while (select.next()) {
        ++count;
        for (int i = 0; i < select.columnCount(); ++i)
            row.insert(select.column(i).name, select.value(i));
    }
    row.insert("COUNT", count);
    return row;
}

void TestSchema::movementOfANewEntry_data()
{
    QTest::addColumn<bool>("isSpending");
    QTest::addColumn<QVariantMap>("columns");
    QTest::addColumn<QVariantMap>("expected");

    // 2024 is a leap year, so 29 February is a real value date. The first row expects the movement
    // to take it, giving AY 2.
    const QDate tarih(2024, 1, 30), valor(2024, 2, 29);
    QTest::newRow("spending counts on its value date")
        << true
        << QVariantMap{{"TARIH", tarih},
                       {"VALOR", valor},
                       {"HARCAMA", 150.25},
                       {"HAREKET_TIPI", "TAKSİTLİ ALIŞVERİŞ"},
                       {"ACIKLAMA", "Çiçekçi"},
                       {"NEVI", "GİYİM"},
                       {"KALAN_BORC_TAKSIT", "(300,50) 150,25x2 - 1.taksit"},
                       {"PERSONEL_ID", 0}}
        << QVariantMap{{"TARIH", valor},
                       {"AY", 2},
                       {"YIL", 2024},
                       {"HARCAMA", 150.25},
                       {"ODEME", 0.0},
                       {"HAREKET_TIPI", "TAKSİTLİ ALIŞVERİŞ"},
                       {"ACIKLAMA", "Çiçekçi"},
                       {"NEVI", "GİYİM"},
                       {"KALAN_BORC_TAKSIT", "(300,50) 150,25x2 - 1.taksit"},
                       {"PERSONEL_ID", 0},
                       {"ODEME_ID", QVariant()}};
    // Without VALOR the movement's date falls back to TARIH, 30 January, so AY is 1.
    QTest::newRow("spending without value date falls back to its transaction date")
        << true << QVariantMap{{"TARIH", tarih}, {"HARCAMA", -20.0}}
        << QVariantMap{
               {"TARIH", tarih}, {"AY", 1}, {"YIL", 2024}, {"HARCAMA", -20.0}, {"ODEME", 0.0}};
    QTest::newRow("spending without an amount carries zero")
        << true << QVariantMap{{"TARIH", tarih}, {"VALOR", valor}}
        << QVariantMap{{"HARCAMA", 0.0}, {"ODEME", 0.0}};
    // With neither date given, TARIH, AY and YIL are all null in the movement.
    QTest::newRow("spending without any date has no month")
        << true << QVariantMap{{"HARCAMA", 5.0}}
        << QVariantMap{
               {"TARIH", QVariant()}, {"AY", QVariant()}, {"YIL", QVariant()}, {"HARCAMA", 5.0}};
    // A payment's movement takes TARIH directly and carries BANKA_ID, while HARCAMA_ID stays null.
    QTest::newRow("payment counts on its date with its bank")
        << false << QVariantMap{{"TARIH", tarih}, {"ODEME", 1000.0},  {"HAREKET_TIPI", "EFT"},
                                {"BANKA_ID", 3},  {"PERSONEL_ID", 2}, {"ACIKLAMA", "Ocak ödemesi"}}
        << QVariantMap{{"TARIH", tarih},          {"AY", 1},          {"YIL", 2024},
                       {"HARCAMA", 0.0},          {"ODEME", 1000.0},  {"HAREKET_TIPI", "EFT"},
                       {"BANKA_ID", 3},           {"PERSONEL_ID", 2}, {"ACIKLAMA", "Ocak ödemesi"},
                       {"HARCAMA_ID", QVariant()}};
    QTest::newRow("payment without an amount carries zero")
        << false << QVariantMap{{"TARIH", tarih}} << QVariantMap{{"HARCAMA", 0.0}, {"ODEME", 0.0}};
}

void TestSchema::movementOfANewEntry()
{
    QFETCH(bool, isSpending);
    QFETCH(QVariantMap, columns);
    QFETCH(QVariantMap, expected);

    // Each row gets its own card, and the movement must carry it in both KART_ID and ASIL_KART_ID.
    const qint64 card = addCard();
    const qint64 id = isSpending ? addSpending(card, columns) : addPayment(card, columns);
    const QVariantMap movement = movementOf(isSpending ? "HARCAMA_ID" : "ODEME_ID", id);
    QCOMPARE(movement.value("COUNT").toInt(), 1);
    QCOMPARE(movement.value("KART_ID").toLongLong(), card);
    QCOMPARE(movement.value("ASIL_KART_ID").toLongLong(), card);
    // Only keys listed in expected are checked, so short rows test just their own point. Nullness
    // must agree first, and then values are compared as text, so the QVariant types need not
    // match; a failure names the key and the value read.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QVariant actual = movement.value(it.key());
        QVERIFY2(actual.isNull() == it.value().isNull(), qPrintable(it.key()));
        if (!actual.isNull())
            QVERIFY2(actual.toString() == it.value().toString(),
                     qPrintable(it.key() + ": " + actual.toString()));
    }
}

void TestSchema::movementFollowsChangesAndDeletion_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("sourceColumn");
    QTest::addColumn<QString>("amountColumn");
    QTest::addColumn<QString>("dateColumn");
    QTest::newRow("spending") << "KREDI_KART_HARCAMA"
                              << "HARCAMA_ID"
                              << "HARCAMA"
                              << "VALOR";
    QTest::newRow("payment") << "KREDI_KART_ODEME"
                             << "ODEME_ID"
                             << "ODEME"
                             << "TARIH";
}

void TestSchema::movementFollowsChangesAndDeletion()
{
    QFETCH(QString, table);
    QFETCH(QString, sourceColumn);
    QFETCH(QString, amountColumn);
    QFETCH(QString, dateColumn);

    const qint64 card = addCard();
    // For a payment the date column is TARIH itself, so the map has one date key; for a spending
    // it sets both TARIH and VALOR.
    const QVariantMap columns{
        {"TARIH", QDate(2024, 5, 2)}, {dateColumn, QDate(2024, 5, 2)}, {amountColumn, 100.0}};
    const bool spending = table == "KREDI_KART_HARCAMA";
    const qint64 id = spending ? addSpending(card, columns) : addPayment(card, columns);
    // A second, identical entry shows that an update or a deletion touches only its own movement.
    const qint64 other = spending ? addSpending(card, columns) : addPayment(card, columns);
    // After the update, the movement's TARIH follows the changed date column, which is VALOR for a
    // spending, so AY becomes 6.
    m_db->execute(
        QString("UPDATE %1 SET %2 = 250.5, %3 = :D, ACIKLAMA = 'düzeltildi' WHERE ID = :ID")
            .arg(table, amountColumn, dateColumn),
        {{"D", QDate(2024, 6, 30)}, {"ID", id}});
    QVariantMap movement = movementOf(sourceColumn, id);
    QCOMPARE(movement.value("COUNT").toInt(), 1);
    QCOMPARE(movement.value(amountColumn).toDouble(), 250.5);
    QCOMPARE(movement.value("TARIH").toDate(), QDate(2024, 6, 30));
    QCOMPARE(movement.value("AY").toInt(), 6);
    QCOMPARE(movement.value("ACIKLAMA").toString(), QString("düzeltildi"));

    m_db->execute(QString("DELETE FROM %1 WHERE ID = :ID").arg(table), {{"ID", id}});
    // Deleting the entry leaves no movement for it, while the other entry's movement keeps its
    // 100.
    QCOMPARE(movementOf(sourceColumn, id).value("COUNT").toInt(), 0);
    QCOMPARE(movementOf(sourceColumn, other).value(amountColumn).toDouble(), 100.0);

    // A movement lost by hand is made again by the next change of its entry.
    m_db->execute(QString("DELETE FROM KREDI_KART_HAREKET WHERE %1 = :ID").arg(sourceColumn),
                  {{"ID", other}});
    m_db->execute(QString("UPDATE %1 SET %2 = 7 WHERE ID = :ID").arg(table, amountColumn),
                  {{"ID", other}});
    QCOMPARE(movementOf(sourceColumn, other).value(amountColumn).toDouble(), 7.0);
}

void TestSchema::movementIdsGrowInCreationOrder()
{
    const qint64 card = addCard();
    const qint64 first = addSpending(card, {{"HARCAMA", 1.0}});
    const qint64 second = addPayment(card, {{"ODEME", 1.0}});
    const qint64 third = addSpending(card, {{"HARCAMA", 1.0}});
    const qint64 a = movementOf("HARCAMA_ID", first).value("ID").toLongLong();
    const qint64 b = movementOf("ODEME_ID", second).value("ID").toLongLong();
    const qint64 c = movementOf("HARCAMA_ID", third).value("ID").toLongLong();
    // Movement IDs rise across spendings and payments together, in insert order, not separately
    // for each source table.
    QVERIFY(a < b && b < c);
}

void TestSchema::deletingACardRemovesOnlyItsEntries()
{
    const qint64 mainCard = addCard();
    const qint64 supplementary = addCard(mainCard);
    const qint64 other = addCard();
    for (qint64 card : {mainCard, supplementary, other}) {
        addSpending(card, {{"HARCAMA", 10.0}});
        addSpending(card, {{"HARCAMA", 20.0}});
        addPayment(card, {{"ODEME", 5.0}});
    }
    // commitRetaining commits the rows while keeping the transaction open for the statements that
    // follow.
    m_db->commitRetaining();

    // Deleting the supplementary card must take its spendings, payments and movements with it, but
    // leave its main card's rows alone.
    m_db->execute("DELETE FROM KREDI_KARTI WHERE ID = :ID", {{"ID", supplementary}});
    m_db->commitRetaining();

    const auto count = [&](const QString &table, qint64 card) {
        return m_db
            ->selectValue(QString("SELECT COUNT(*) FROM %1 WHERE KART_ID = :K").arg(table),
                          {{"K", card}})
            .toInt();
    };
    for (const QString table : {"KREDI_KART_HARCAMA", "KREDI_KART_ODEME", "KREDI_KART_HAREKET"}) {
        QCOMPARE(count(table, supplementary), 0);
        QVERIFY(count(table, mainCard) > 0);
        QVERIFY(count(table, other) > 0);
    }
    // The main card keeps all three of its movements, from two spendings and one payment.
    QCOMPARE(count("KREDI_KART_HAREKET", mainCard), 3);
}

void TestSchema::rowWithOnlyAnIdPosts_data()
{
    QTest::addColumn<bool>("registry");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("generator");
    QTest::newRow("company FIRMA_TANIM") << true << "FIRMA_TANIM"
                                         << "GEN_FIRMA_TANIM_ID";
    QTest::newRow("user KULLANICI") << true << "KULLANICI"
                                    << "GEN_FIRMA_TANIM_ID";
    QTest::newRow("card KREDI_KARTI") << false << "KREDI_KARTI"
                                      << "GEN_KREDI_KARTI_ID";
    QTest::newRow("category NEVI") << false << "NEVI"
                                   << "GEN_NEVI_ID";
    QTest::newRow("staff PERSONEL") << false << "PERSONEL"
                                    << "GEN_PERSONEL_ID";
    QTest::newRow("bank BANKA") << false << "BANKA"
                                << "GEN_BANKA_ID";
    QTest::newRow("spending KREDI_KART_HARCAMA") << false << "KREDI_KART_HARCAMA"
                                                 << "GEN_KREDI_KART_HARCAMA_ID";
    QTest::newRow("payment KREDI_KART_ODEME") << false << "KREDI_KART_ODEME"
                                              << "GEN_KREDI_KART_ODEME_ID";
}

void TestSchema::rowWithOnlyAnIdPosts()
{
    QFETCH(bool, registry);
    QFETCH(QString, table);
    QFETCH(QString, generator);
    // Registry tables live in the registry database, so the company connection is replaced by one
    // on FIRMA.FDB in the same folder; assigning to m_db releases the old connection.
    if (registry) {
        m_db = std::make_unique<Connection>();
        m_db->open(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    }
    const qint64 id = m_db->generatorValue(generator);
    QVERIFY(id >= 1);
    // Only ID is given, so every other column of the table must accept a row with no value for it.
    m_db->execute(QString("INSERT INTO %1 (ID) VALUES (:ID)").arg(table), {{"ID", id}});
    m_db->commitRetaining();
    QCOMPARE(m_db->selectValue(QString("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(table),
                               {{"ID", id}})
                 .toInt(),
             1);
}

void TestSchema::templateHoldsTheInstalmentCounterAndNothingElse()
{
    // A new company holds exactly one TAKSIT_ID row, the instalment counter, with TAKSIT_NO at
    // least 1, and every listed data table starts empty.
    QCOMPARE(m_db->selectValue("SELECT COUNT(*) FROM TAKSIT_ID").toInt(), 1);
    QVERIFY(m_db->selectValue("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt() >= 1);
    for (const QString table : {"KREDI_KARTI", "KREDI_KART_HARCAMA", "KREDI_KART_ODEME",
                                "KREDI_KART_HAREKET", "NEVI", "PERSONEL", "BANKA"})
        QCOMPARE(m_db->selectValue(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
}

void TestSchema::yearlyInstalmentsPerCard()
{
    // Card A gets a limit of 10000, and the update below sets its statement day to 31 and its
    // payment day to 10. These are read back as KESIM and ODEME.
    const qint64 card = addCard(0, 10000.0);
    m_db->execute("UPDATE KREDI_KARTI SET KART_ACIKLAMA = 'A KARTI', HESAP_KESIM_TARIHI = 31, "
                  "SON_ODEME_TARIHI = 10 WHERE ID = :ID",
                  {{"ID", card}});
    // A plan of four: three instalments in 2024 (the first on 31 January), one in 2025.
    for (const QDate &valor :
         {QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 3, 31), QDate(2025, 1, 31)})
        addSpending(card, {{"VALOR", valor}, {"HARCAMA", 100.0}, {"TAKSIT_ID", 7}});
    // A second plan in February; a cancellation plan lowers March.
    addSpending(card, {{"VALOR", QDate(2024, 2, 1)}, {"HARCAMA", 50.0}, {"TAKSIT_ID", 8}});
    addSpending(card, {{"VALOR", QDate(2024, 3, 15)}, {"HARCAMA", -30.0}, {"TAKSIT_ID", 9}});
    // Not instalments: a plain purchase and a row with plan number 0.
    addSpending(card, {{"VALOR", QDate(2024, 2, 10)}, {"HARCAMA", 500.0}});
    // Plan number 0 keeps this row out of the months as well, though it adds 40 to the debt.
    addSpending(card, {{"VALOR", QDate(2024, 4, 10)}, {"HARCAMA", 40.0}, {"TAKSIT_ID", 0}});
    // The payment lowers the debt by 90 but is not an instalment.
    addPayment(card, {{"TARIH", QDate(2024, 5, 1)}, {"ODEME", 90.0}});

    const qint64 noLimit = addCard();
    m_db->execute(
        "UPDATE KREDI_KARTI SET KART_ACIKLAMA = 'B KARTI', KART_LIMITI = NULL WHERE ID = :ID",
        {{"ID", noLimit}});
    // With a null limit, LIMIT reads 0 and ACIK_LIMIT becomes 0 - 12.5 = -12.5.
    addSpending(noLimit, {{"VALOR", QDate(2024, 12, 31)}, {"HARCAMA", 12.5}, {"TAKSIT_ID", 10}});
    // This card is passive (AKTIF 0), so its plan must not be listed.
    const qint64 passive = addCard(0, 5000.0, 0);
    addSpending(passive, {{"VALOR", QDate(2024, 6, 1)}, {"HARCAMA", 99.0}, {"TAKSIT_ID", 11}});

    // The procedure takes the year and returns one row per listed card.
    fb::Statement yearly(*m_db, "select * from SP_TAKSIT_AYLIK(:p1)");
    yearly.setParameter("p1", 2024);
    yearly.execute();

    QVERIFY(yearly.next());
    QCOMPARE(yearly.value("KART_ACIKLAMA").toString(), QString("A KARTI"));
    QCOMPARE(yearly.value("KESIM").toInt(), 31);
    QCOMPARE(yearly.value("ODEME").toInt(), 10);
    // January is 100 from plan 7; February is 100 + 50 from plans 7 and 8; March is 100 - 30 = 70.
    // April's 40 has plan 0 and the fourth instalment falls in 2025, so every other month is 0.
    const double months[12] = {100, 150, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int month = 1; month <= 12; ++month)
        QCOMPARE(yearly.value(QString("AY%1").arg(month)).toDouble(), months[month - 1]);
    // TOPLAM is the sum of the twelve months: 100 + 150 + 70 = 320.
    QCOMPARE(yearly.value("TOPLAM").toDouble(), 320.0);
    QCOMPARE(yearly.value("LIMIT").toDouble(), 10000.0);
    // Debt over every movement: 400 + 50 - 30 + 500 + 40 - 90 = 870.
    QCOMPARE(yearly.value("ACIK_LIMIT").toDouble(), 9130.0);
    // ORAN is the year's instalments as a percentage of the limit: 320 / 10000 × 100 = 3.2.
    QCOMPARE(yearly.value("ORAN").toDouble(), 3.2);

    QVERIFY(yearly.next());
    QCOMPARE(yearly.value("KART_ACIKLAMA").toString(), QString("B KARTI"));
    QCOMPARE(yearly.value("AY12").toDouble(), 12.5);
    QCOMPARE(yearly.value("LIMIT").toDouble(), 0.0);
    QCOMPARE(yearly.value("ACIK_LIMIT").toDouble(), -12.5);
    // With a zero limit, ORAN is 0 and not the result of a division by zero.
    QCOMPARE(yearly.value("ORAN").toDouble(), 0.0);

    QVERIFY2(!yearly.next(), "a passive card was listed");
}

// A company made before the all-cards lists read their order from an index gets the indexes
// when it is opened, once.
void TestSchema::earlierCompaniesGainTheListIndexes()
{
    // addMissingIndexes returns the names of the indexes it had to create.
    QCOMPARE(Schema::addMissingIndexes(*m_db), QStringList()); // the script has them
    m_db->executeScript("DROP INDEX IX_HAREKET_KART_TARIH; DROP INDEX IX_HARCAMA_KART_TARIH;");
    // Both dropped indexes are created again and reported in this order.
    QCOMPARE(Schema::addMissingIndexes(*m_db),
             QStringList({"IX_HAREKET_KART_TARIH", "IX_HARCAMA_KART_TARIH"}));
    // A second call finds both indexes present and creates nothing.
    QCOMPARE(Schema::addMissingIndexes(*m_db), QStringList());
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
