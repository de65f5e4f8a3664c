/*
 * Runs Ledger against a fresh company database built for each test. init creates three cards (1
 * main, 2 supplementary to 1, 3 main), commits them, opens the card, spending and payment
 * datasets, selects card 1, and builds the ledger and a separate checker connection. Each slot
 * drives the ledger through begin, confirm, cancel, delete, import or writePlan. It then compares
 * what the module's own connection sees with what the checker sees once work is committed. The
 * plan slots also open extra connections and threads to show that the TAKSIT_ID counter row hands
 * each plan one number, even under concurrent writers.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "ledger/Ledger.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QTest>
#include <QThread>
#include <memory>

using Mode = Ledger::Mode;

namespace {

// Fixed so that stored TARIH and VALOR values can be compared exactly; begin calls use it as the
// transaction date.
const QDate today(2024, 3, 15);
// Passed to every confirm and writePlan call; auditStamp expects DUZENLEME_TARIH to equal it to
// the second.
const QDateTime now(today, QTime(10, 30, 5));

} // namespace

// The ledger operations on a real company database: what each operation stores, the
// confirmation rules, the owner rule, cancellation and deletion, and the writing of
// instalment plans with their plan numbers. A second connection checks what is committed.
class TestLedger : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before init creates the first database.
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    // Runs after the last cleanup, when no connection is left open.
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void ownerRule_data();
    void ownerRule();
    void entryKinds_data();
    void entryKinds();
    void cancellationSign_data();
    void cancellationSign();
    void valueDate_data();
    void valueDate();
    void auditStamp_data();
    void auditStamp();
    void cardTotalsAfterConfirmations();
    void cancelLeavesNeitherSpendingNorMovement();
    void cancelledUpdateKeepsTheStoredRow();
    void updatingAnInstalmentRowChangesThatRowOnly();
    void deletingSingleEntries();
    void deletingAPlanRemovesExactlyItsRows();
    void importStoresOnlyWhatWasRead();
    void importFailureKeepsNothing();

    // Plan slots: plan numbers come from the single TAKSIT_ID row, which holds the next number to
    // hand out.
    void planRowsCarryTheRecord_data();
    void planRowsCarryTheRecord();
    void planFailureWritesNothingAndKeepsTheNumber();
    void consecutivePlansGetConsecutiveNumbers();
    void missingCounterRowIsCreated_data();
    void missingCounterRowIsCreated();
    void planWaitsForAnotherWriterHoldingTheCounter();
    void concurrentWritersGetDifferentNumbers();

private:
    // A mainCard of 0 stores NULL in EK_KART_ID, making a main card; the default limit of 1000 is
    // what gives 880 in cardTotalsAfterConfirmations.
    void addCard(qint64 id, qint64 mainCard = 0, double limit = 1000);
    void selectCard(qint64 id);
    QVariant committed(const QString &sql, const QVariantMap &parameters = {});
    // Returns the ID of the row drawn by beginSpending, read while that row is current.
    qint64 beginAndConfirmSpending(const QString &type, const QVariant &amount);

    // Owns the temporary folder that holds FIRMA.FDB; it is reset last so the file outlives every
    // connection to it.
    std::unique_ptr<TestFolder> m_folder;
    fb::ConnectionParameters m_parameters;
    std::unique_ptr<TFrm_DataModule> m_module;
    std::unique_ptr<Ledger> m_ledger;
    // A separate connection with its own transaction, so it sees only committed work.
    std::unique_ptr<fb::Connection> m_checker;
};

void TestLedger::init()
{
    // A new folder per test, so every test starts from an empty company database.
    m_folder = std::make_unique<TestFolder>();
    // The returned parameters are reused by the checker and by the extra connections in the
    // concurrency slots.
    m_parameters = TestDatabases::createCompany(m_folder->file("FIRMA.FDB"));
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(m_parameters);
    m_module->Database.open();
    // Main card 1 with supplementary card 2, main card 3.
    addCard(1);
    addCard(2, 1);
    addCard(3);
    // Committed before anything else opens, so the checker and other connections see the three
    // cards.
    m_module->Database.commitRetaining();
    m_module->Tbl_Kredi_Karti.open();
    m_module->Tbl_Kart_Harcama.open();
    m_module->Tbl_Kart_Odeme.open();
    // Card 1 is the default; the spending and payment lists then hold only rows whose KART_ID is
    // the selected card, as deletingAPlanRemovesExactlyItsRows shows (four of six rows).
    selectCard(1);
    // The name given here is what the tests expect in EKLEYEN and DUZENLEYEN.
    m_ledger = std::make_unique<Ledger>(*m_module, "AYŞE");
    m_checker = std::make_unique<fb::Connection>();
    m_checker->open(m_parameters);
}

void TestLedger::cleanup()
{
    // Torn down in reverse order of creation: connections and ledger before the module, and the
    // module before the folder that holds the file.
    m_checker.reset();
    m_ledger.reset();
    m_module.reset();
    m_folder.reset();
}

void TestLedger::addCard(qint64 id, qint64 mainCard, double limit)
{
    // Runs on the module's own connection; the rows stay uncommitted until init's commitRetaining.
    m_module->Database.connection().execute(
        "INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_LIMITI, AKTIF) "
        "VALUES (:ID, :EK, :A, :L, 1)",
        {{"ID", id},
         {"EK", mainCard ? QVariant(mainCard) : QVariant()},
         {"A", QString("KART %1").arg(id)},
         {"L", limit}});
}

void TestLedger::selectCard(qint64 id)
{
    // A failed QVERIFY here returns only from this helper, so the calling test goes on with the
    // previously selected card.
    QVERIFY(m_module->Tbl_Kredi_Karti.locate("ID", id));
}

// A value as another copy of the program sees it: committed work only.
QVariant TestLedger::committed(const QString &sql, const QVariantMap &parameters)
{
    m_checker->commitRetaining(); // a fresh view of what is committed
    return m_checker->selectValue(sql, parameters);
}

qint64 TestLedger::beginAndConfirmSpending(const QString &type, const QVariant &amount)
{
    // beginSpending already stores the row, so edit() is needed before the amount can be set.
    m_ledger->beginSpending(type, today);
    const qint64 id = m_module->Tbl_Kart_Harcama.value("ID").toLongLong();
    m_module->Tbl_Kart_Harcama.edit();
    m_module->Tbl_Kart_Harcama.setValue("HARCAMA", amount);
    m_ledger->confirmSpending(now);
    return id;
}

// Each row pairs the selected card with the ASIL_KART_ID expected on the entry: a supplementary
// card 2 maps to main card 1, and a main card maps to itself.
void TestLedger::ownerRule_data()
{
    QTest::addColumn<bool>("payment");
    QTest::addColumn<qint64>("card");
    QTest::addColumn<qint64>("mainCard");
    QTest::newRow("spending on a main card") << false << qint64(1) << qint64(1);
    QTest::newRow("spending on a supplementary card") << false << qint64(2) << qint64(1);
    QTest::newRow("payment on a main card") << true << qint64(3) << qint64(3);
    QTest::newRow("payment on a supplementary card") << true << qint64(2) << qint64(1);
}

void TestLedger::ownerRule()
{
    QFETCH(bool, payment);
    QFETCH(qint64, card);
    QFETCH(qint64, mainCard);
    selectCard(card);
    // The list the ledger fills for the chosen operation.
    Dataset &list = payment ? m_module->Tbl_Kart_Odeme : m_module->Tbl_Kart_Harcama;
    if (payment)
        m_ledger->beginPayment("EFT", today);
    else
        m_ledger->beginSpending("ALIŞVERİŞ", today);
    QCOMPARE(m_ledger->mode(), Mode::Add);
    // The ID is drawn at begin time, before anything is confirmed.
    const qint64 id = list.value("ID").toLongLong();
    QVERIFY(id > 0);
    // Begun means stored, not committed.
    const QString table = payment ? "KREDI_KART_ODEME" : "KREDI_KART_HARCAMA";
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT COUNT(*) FROM " + table + " WHERE ID = :ID", {{"ID", id}})
                 .toInt(),
             1);
    QCOMPARE(committed("SELECT COUNT(*) FROM " + table + " WHERE ID = :ID", {{"ID", id}}).toInt(),
             0);

    if (payment)
        m_ledger->confirmPayment(now);
    else
        m_ledger->confirmSpending(now);
    // After confirmation the checker must see KART_ID as the selected card, ASIL_KART_ID as its
    // main card, and TARIH as the begin date.
    QCOMPARE(
        committed("SELECT KART_ID FROM " + table + " WHERE ID = :ID", {{"ID", id}}).toLongLong(),
        card);
    QCOMPARE(committed("SELECT ASIL_KART_ID FROM " + table + " WHERE ID = :ID", {{"ID", id}})
                 .toLongLong(),
             mainCard);
    QCOMPARE(committed("SELECT TARIH FROM " + table + " WHERE ID = :ID", {{"ID", id}}).toDate(),
             today);
    const QString movement = payment ? "ODEME_ID" : "HARCAMA_ID";
    // The confirmed entry also has exactly one KREDI_KART_HAREKET row, linked by HARCAMA_ID or
    // ODEME_ID, and carrying the main card too.
    QCOMPARE(committed("SELECT ASIL_KART_ID FROM KREDI_KART_HAREKET WHERE " + movement + " = :ID",
                       {{"ID", id}})
                 .toLongLong(),
             mainCard);
    // Only spendings have VALOR; with no value date entered it is expected to equal the
    // transaction date.
    if (!payment)
        QCOMPARE(
            committed("SELECT VALOR FROM KREDI_KART_HARCAMA WHERE ID = :ID", {{"ID", id}}).toDate(),
            today);
    // Confirming ends the entry and sets the mode back to None.
    QCOMPARE(m_ledger->mode(), Mode::None);
}

void TestLedger::entryKinds_data()
{
    QTest::addColumn<bool>("payment");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("kind"); // 0: none
    // Instalment purchase shares kind 1 with purchase, and both cancellations share kind 6;
    // payments have their own numbering.
    QTest::newRow("purchase") << false << "ALIŞVERİŞ" << 1;
    QTest::newRow("instalment purchase") << false << "TAKSİTLİ ALIŞVERİŞ" << 1;
    QTest::newRow("cash advance") << false << "NAKİT AVANS" << 2;
    QTest::newRow("late interest") << false << "GECİKME FAİZİ" << 3;
    QTest::newRow("over-limit penalty") << false << "LİMİT AŞIM CEZASI" << 4;
    QTest::newRow("other spending") << false << "DİĞER HARCAMA" << 5;
    QTest::newRow("purchase cancellation") << false << "ALIŞVERİŞ İPTAL" << 6;
    QTest::newRow("instalment cancellation") << false << "TAKSİTLİ ALIŞVERİŞ İPTAL" << 6;
    QTest::newRow("imported spending without a type") << false << "" << 0;
    // Matching is exact: a lower-case type, or a spending type on a payment, is unknown and gives
    // kind 0.
    QTest::newRow("type in lower case is unknown") << false << "alışveriş" << 0;
    QTest::newRow("cash payment") << true << "NAKİT ÖDEME" << 1;
    QTest::newRow("card payment") << true << "KARTTAN ÖDEME" << 5;
    QTest::newRow("other payment") << true << "DİĞER ÖDEME" << 6;
    QTest::newRow("spending type on a payment") << true << "ALIŞVERİŞ" << 0;
}

void TestLedger::entryKinds()
{
    QFETCH(bool, payment);
    QFETCH(QString, type);
    QFETCH(int, kind);
    Dataset &list = payment ? m_module->Tbl_Kart_Odeme : m_module->Tbl_Kart_Harcama;
    const QString table = payment ? "KREDI_KART_ODEME" : "KREDI_KART_HARCAMA";
    // Row 77 is written with raw SQL and committed, then fullRefresh makes it the list's current
    // row; an empty type is stored as NULL, like an imported row.
    m_module->Database.connection().execute(
        "INSERT INTO " + table + " (ID, KART_ID, ASIL_KART_ID, HAREKET_TIPI) VALUES (77, 1, 1, :T)",
        {{"T", type.isEmpty() ? QVariant() : QVariant(type)}});
    m_module->Database.commitRetaining();
    list.fullRefresh();
    // beginXUpdate returns true even for an unknown kind; the kind decides only the mode, Update
    // for a known kind and None for kind 0, which value_or maps from an empty optional.
    QVERIFY(payment ? m_ledger->beginPaymentUpdate() : m_ledger->beginSpendingUpdate());
    QCOMPARE(m_ledger->entryKind().value_or(0), kind);
    QCOMPARE(m_ledger->mode(), kind ? Mode::Update : Mode::None);
}

void TestLedger::cancellationSign_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("update");
    QTest::addColumn<QVariant>("entered");
    QTest::addColumn<QVariant>("stored");
    // Sign rule for cancellation types: a positive amount is stored negated (50 becomes -50),
    // while negative, zero and NULL amounts stay as entered.
    QTest::newRow("positive cancellation is negated")
        << "ALIŞVERİŞ İPTAL" << false << QVariant(50.0) << QVariant(-50.0);
    QTest::newRow("negative cancellation stays")
        << "ALIŞVERİŞ İPTAL" << false << QVariant(-50.0) << QVariant(-50.0);
    QTest::newRow("zero cancellation stays")
        << "ALIŞVERİŞ İPTAL" << false << QVariant(0.0) << QVariant(0.0);
    QTest::newRow("empty amount stays empty")
        << "ALIŞVERİŞ İPTAL" << false << QVariant() << QVariant();
    QTest::newRow("updated instalment cancellation is negated")
        << "TAKSİTLİ ALIŞVERİŞ İPTAL" << true << QVariant(30.0) << QVariant(-30.0);
    // A non-cancellation type keeps even a negative amount.
    QTest::newRow("purchase keeps its sign")
        << "ALIŞVERİŞ" << false << QVariant(-20.0) << QVariant(-20.0);
}

void TestLedger::cancellationSign()
{
    QFETCH(QString, type);
    QFETCH(bool, update);
    QFETCH(QVariant, entered);
    QFETCH(QVariant, stored);
    qint64 id = 0;
    if (update) {
        // Row 88 starts at -10, so storing -30 for an entered 30 shows that the rule applies to
        // the newly entered amount on update.
        m_module->Database.connection().execute(
            "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, HAREKET_TIPI, HARCAMA) "
            "VALUES (88, 1, 1, :T, -10)",
            {{"T", type}});
        m_module->Database.commitRetaining();
        m_module->Tbl_Kart_Harcama.fullRefresh();
        QVERIFY(m_ledger->beginSpendingUpdate());
        // No edit() call: the test relies on beginSpendingUpdate leaving the row editable.
        m_module->Tbl_Kart_Harcama.setValue("HARCAMA", entered);
        m_ledger->confirmSpending(now);
        id = 88;
    } else {
        id = beginAndConfirmSpending(type, entered);
    }
    const QVariant amount =
        committed("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = :ID", {{"ID", id}});
    // Null-ness is compared on its own, because a NULL and a 0 amount would both convert to 0.0.
    QCOMPARE(amount.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(amount.toDouble(), stored.toDouble());
    // The movement carries the same amount, 0 for an empty one.
    QCOMPARE(
        committed("SELECT HARCAMA FROM KREDI_KART_HAREKET WHERE HARCAMA_ID = :ID", {{"ID", id}})
            .toDouble(),
        stored.toDouble());
}

void TestLedger::valueDate_data()
{
    QTest::addColumn<QString>("type");
    // The four fee-like types take VALOR from the edited TARIH; purchase and cancellation keep the
    // VALOR entered.
    QTest::addColumn<QDate>("valueDate");
    const QDate changed(2024, 2, 20);
    QTest::newRow("cash advance takes the changed transaction date") << "NAKİT AVANS" << changed;
    QTest::newRow("late interest") << "GECİKME FAİZİ" << changed;
    QTest::newRow("over-limit penalty") << "LİMİT AŞIM CEZASI" << changed;
    QTest::newRow("other spending") << "DİĞER HARCAMA" << changed;
    QTest::newRow("purchase keeps its own value date") << "ALIŞVERİŞ" << QDate(2024, 4, 1);
    QTest::newRow("cancellation keeps its own value date")
        << "ALIŞVERİŞ İPTAL" << QDate(2024, 4, 1);
}

void TestLedger::valueDate()
{
    QFETCH(QString, type);
    QFETCH(QDate, valueDate);
    m_ledger->beginSpending(type, today);
    const qint64 id = m_module->Tbl_Kart_Harcama.value("ID").toLongLong();
    m_module->Tbl_Kart_Harcama.edit();
    // TARIH is changed after begin to a date other than today, showing that VALOR follows the
    // edited date, not the begin date.
    m_module->Tbl_Kart_Harcama.setValue("TARIH", QDate(2024, 2, 20));
    m_module->Tbl_Kart_Harcama.setValue("VALOR", QDate(2024, 4, 1));
    m_module->Tbl_Kart_Harcama.setValue("HARCAMA", 10.0);
    m_ledger->confirmSpending(now);
    QCOMPARE(
        committed("SELECT VALOR FROM KREDI_KART_HARCAMA WHERE ID = :ID", {{"ID", id}}).toDate(),
        valueDate);
    // The movement is dated by the value date.
    QCOMPARE(committed("SELECT TARIH FROM KREDI_KART_HAREKET WHERE HARCAMA_ID = :ID", {{"ID", id}})
                 .toDate(),
             valueDate);
}

void TestLedger::auditStamp_data()
{
    QTest::addColumn<QString>("type"); // of a stored row, for updates
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("adder");
    QTest::addColumn<QString>("changer");
    // A new entry gets EKLEYEN and EKLEME_TARIH, but no DUZENLEYEN.
    QTest::newRow("new entry stamps the adder") << "ALIŞVERİŞ" << false << "AYŞE"
                                                << "";
    // An update of a known type gets DUZENLEYEN and DUZENLEME_TARIH; EKLEYEN stays empty because
    // the raw insert set none.
    QTest::newRow("update stamps the changer") << "NAKİT AVANS" << true << ""
                                               << "AYŞE";
    // Rows of no type or an unknown type get no stamp at all.
    QTest::newRow("imported row without a type gets no stamp") << "" << true << ""
                                                               << "";
    QTest::newRow("unknown type gets no stamp") << "ESKİ TİP" << true << ""
                                                << "";
}

void TestLedger::auditStamp()
{
    QFETCH(QString, type);
    QFETCH(bool, update);
    QFETCH(QString, adder);
    QFETCH(QString, changer);
    qint64 id = 0;
    // Transaction and value dates differ, so any change made by the value-date rule would show in
    // VALOR.
    const QDate transaction(2024, 1, 10), value(2024, 1, 25);
    if (update) {
        id = 99;
        m_module->Database.connection().execute(
            "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, HAREKET_TIPI, TARIH, "
            "VALOR, HARCAMA) "
            "VALUES (99, 1, 1, :T, :D, :V, 40)",
            {{"T", type.isEmpty() ? QVariant() : QVariant(type)},
             {"D", transaction},
             {"V", value}});
        m_module->Database.commitRetaining();
        m_module->Tbl_Kart_Harcama.fullRefresh();
        QVERIFY(m_ledger->beginSpendingUpdate());
        // The edited ACIKLAMA is expected to be saved even for a row of unknown type, whose update
        // mode is None.
        m_module->Tbl_Kart_Harcama.setValue("ACIKLAMA", "DÜZELTİLDİ");
        m_ledger->confirmSpending(now);
        QCOMPARE(committed("SELECT ACIKLAMA FROM KREDI_KART_HARCAMA WHERE ID = 99").toString(),
                 QString("DÜZELTİLDİ"));
        if (type.isEmpty() || type == "ESKİ TİP") {
            // No rule at all: neither the value date nor the sign changes.
            QCOMPARE(committed("SELECT VALOR FROM KREDI_KART_HARCAMA WHERE ID = 99").toDate(),
                     value);
            QCOMPARE(committed("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = 99").toDouble(),
                     40.0);
        }
    } else {
        id = beginAndConfirmSpending(type, 10.0);
    }
    const QVariantMap key{{"ID", id}};
    QCOMPARE(committed("SELECT EKLEYEN FROM KREDI_KART_HARCAMA WHERE ID = :ID", key).toString(),
             adder);
    // EKLEME_TARIH is checked only for being present, not for its value.
    QCOMPARE(committed("SELECT EKLEME_TARIH FROM KREDI_KART_HARCAMA WHERE ID = :ID", key).isNull(),
             adder.isEmpty());
    QCOMPARE(committed("SELECT DUZENLEYEN FROM KREDI_KART_HARCAMA WHERE ID = :ID", key).toString(),
             changer);
    // DUZENLEME_TARIH must equal now exactly, or be NULL (an invalid QDateTime) when no changer is
    // expected.
    QCOMPARE(committed("SELECT DUZENLEME_TARIH FROM KREDI_KART_HARCAMA WHERE ID = :ID", key)
                 .toDateTime(),
             changer.isEmpty() ? QDateTime() : now);
}

void TestLedger::cardTotalsAfterConfirmations()
{
    // Worked totals for card 1: spending 100 + 50 = 150 and payment 30, so BAKIYE = 30 - 150 =
    // -120 and ACIKLIMIT = 1000 - 120 = 880.
    beginAndConfirmSpending("ALIŞVERİŞ", 100.0);
    beginAndConfirmSpending("ALIŞVERİŞ", 50.0);
    m_ledger->beginPayment("NAKİT ÖDEME", today);
    m_module->Tbl_Kart_Odeme.edit();
    m_module->Tbl_Kart_Odeme.setValue("ODEME", 30.0);
    m_ledger->confirmPayment(now);
    // The totals were reloaded by the confirmations.
    Dataset &totals = m_module->Tbl_Kart_Bakiye;
    QVERIFY(totals.isOpen());
    QCOMPARE(totals.recordCount(), 1);
    QCOMPARE(totals.value("HARCAMA").toDouble(), 150.0);
    QCOMPARE(totals.value("ODEME").toDouble(), 30.0);
    QCOMPARE(totals.value("BAKIYE").toDouble(), -120.0);
    QCOMPARE(totals.value("ACIKLIMIT").toDouble(), 880.0);
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 2);
    QCOMPARE(m_module->Tbl_Kart_Odeme.recordCount(), 1);

    // A payment made for the supplementary card lowers its own debt and its main card's.
    selectCard(2);
    m_ledger->beginPayment("EFT", today);
    m_module->Tbl_Kart_Odeme.edit();
    m_module->Tbl_Kart_Odeme.setValue("ODEME", 20.0);
    m_ledger->confirmPayment(now);
    // Card 2 has only the 20 payment, giving 0 - 20 = -20.
    QCOMPARE(committed("SELECT SUM(HARCAMA - ODEME) FROM KREDI_KART_HAREKET WHERE KART_ID = 2")
                 .toDouble(),
             -20.0);
    // ASIL_KART_ID 1 covers cards 1 and 2: 150 - 30 - 20 = 100.
    QCOMPARE(committed("SELECT SUM(HARCAMA - ODEME) FROM KREDI_KART_HAREKET WHERE ASIL_KART_ID = 1")
                 .toDouble(),
             100.0);
}

void TestLedger::cancelLeavesNeitherSpendingNorMovement()
{
    // One confirmed spending gives a baseline of one row and one movement for the checks below.
    beginAndConfirmSpending("ALIŞVERİŞ", 10.0);
    m_ledger->beginSpending("ALIŞVERİŞ", today);
    const qint64 drawn = m_module->Tbl_Kart_Harcama.value("ID").toLongLong();
    // While drawn, the new row is in the list beside the confirmed one.
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 2);
    m_module->Tbl_Kart_Harcama.edit();
    m_module->Tbl_Kart_Harcama.setValue("HARCAMA", 75.0);
    // Cancelling after an edit must remove the drawn row from the list and from the database, as
    // its own connection sees, with no movement left.
    m_ledger->cancelEntry();
    QCOMPARE(m_ledger->mode(), Mode::None);
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 1);
    fb::Connection &own = m_module->Database.connection();
    QCOMPARE(
        own.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE ID = :ID", {{"ID", drawn}})
            .toInt(),
        0);
    QCOMPARE(own.selectValue("SELECT COUNT(*) FROM KREDI_KART_HAREKET WHERE HARCAMA_ID = :ID",
                             {{"ID", drawn}})
                 .toInt(),
             0);
    QCOMPARE(own.selectValue("SELECT COUNT(*) FROM KREDI_KART_HAREKET").toInt(), 1);
    // The drawn ID stays a gap.
    m_ledger->beginSpending("ALIŞVERİŞ", today);
    // A newer begin draws a higher ID, so the cancelled ID is never reused.
    QVERIFY(m_module->Tbl_Kart_Harcama.value("ID").toLongLong() > drawn);
    m_ledger->cancelEntry();

    // A cancelled payment likewise.
    m_ledger->beginPayment("ATM", today);
    m_ledger->cancelEntry();
    QCOMPARE(m_module->Tbl_Kart_Odeme.recordCount(), 0);
    // The cancelled payment is gone even as its own connection sees it.
    QCOMPARE(own.selectValue("SELECT COUNT(*) FROM KREDI_KART_ODEME").toInt(), 0);
}

void TestLedger::cancelledUpdateKeepsTheStoredRow()
{
    const qint64 id = beginAndConfirmSpending("NAKİT AVANS", 60.0);
    // Makes the confirmed row current, so the update works on it.
    QVERIFY(m_module->Tbl_Kart_Harcama.locate("ID", id));
    QVERIFY(m_ledger->beginSpendingUpdate());
    m_module->Tbl_Kart_Harcama.setValue("HARCAMA", 1.0);
    // Cancelling the update restores the stored 60, and leaves DUZENLEYEN NULL in the database.
    m_ledger->cancelEntry();
    QVERIFY(m_module->Tbl_Kart_Harcama.locate("ID", id));
    QCOMPARE(m_module->Tbl_Kart_Harcama.value("HARCAMA").toDouble(), 60.0);
    QCOMPARE(committed("SELECT DUZENLEYEN FROM KREDI_KART_HARCAMA WHERE ID = :ID", {{"ID", id}})
                 .isNull(),
             true);
}

void TestLedger::updatingAnInstalmentRowChangesThatRowOnly()
{
    Ledger::PlanRecord record;
    record.date = today;
    record.total = 300;
    record.instalmentCount = 3;
    // Each line's date becomes a row's VALOR, which is why the second instalment can be found by
    // 2024-04-15.
    const qint64 plan = m_ledger->writePlan(
        record, {{QDate(2024, 3, 15), 100}, {QDate(2024, 4, 15), 100}, {QDate(2024, 5, 15), 100}},
        now);
    Dataset &list = m_module->Tbl_Kart_Harcama;
    QVERIFY(list.locate("VALOR", QDate(2024, 4, 15)));
    const qint64 id = list.value("ID").toLongLong();
    QVERIFY(m_ledger->beginSpendingUpdate());
    // An instalment row of a non-cancellation plan is an instalment purchase, so it has kind 1.
    QCOMPARE(m_ledger->entryKind(), std::optional<int>(1));
    list.setValue("HARCAMA", 90.0);
    m_ledger->confirmSpending(now);
    // 100 + 90 + 100 = 290: only the edited row changed.
    QCOMPARE(
        committed("SELECT SUM(HARCAMA) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID = :P", {{"P", plan}})
            .toDouble(),
        290.0);
    QCOMPARE(committed("SELECT TAKSIT_ID FROM KREDI_KART_HARCAMA WHERE ID = :ID", {{"ID", id}})
                 .toLongLong(),
             plan);
    // The row's KALAN_BORC_TAKSIT text still shows 100,00 after the amount became 90.
    QCOMPARE(
        committed("SELECT KALAN_BORC_TAKSIT FROM KREDI_KART_HARCAMA WHERE ID = :ID", {{"ID", id}})
            .toString(),
        QString("(300,00) 100,00x3 - 2.taksit"));
}

void TestLedger::deletingSingleEntries()
{
    const qint64 first = beginAndConfirmSpending("ALIŞVERİŞ", 10.0);
    beginAndConfirmSpending("ALIŞVERİŞ", 20.0);
    // Locating the first row makes it the one deleted, rather than the current second row.
    QVERIFY(m_module->Tbl_Kart_Harcama.locate("ID", first));
    QVERIFY(m_ledger->deleteSpending());
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 1);
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 1);
    // The remaining movement sum of 20 shows that the first row's movement went with it.
    QCOMPARE(committed("SELECT SUM(HARCAMA) FROM KREDI_KART_HAREKET").toDouble(), 20.0);

    QVERIFY(!m_ledger->deletePayment()); // empty list: nothing to delete
    m_ledger->beginPayment("EFT", today);
    // Confirmed without an amount, only to give deletePayment a row.
    m_ledger->confirmPayment(now);
    QVERIFY(m_ledger->deletePayment());
    QCOMPARE(m_module->Tbl_Kart_Odeme.recordCount(), 0);
    // Deleting the payment also removes its movement.
    QCOMPARE(
        committed("SELECT COUNT(*) FROM KREDI_KART_HAREKET WHERE ODEME_ID IS NOT NULL").toInt(), 0);
}

void TestLedger::deletingAPlanRemovesExactlyItsRows()
{
    // Rows of plan 5 on two cards, rows of plan 6, a plain spending and an instalment row of
    // plan 50 (whose number starts with the same digit).
    fb::Connection &own = m_module->Database.connection();
    const auto add = [&own](int id, int card, const QVariant &plan) {
        own.execute(
            "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, HARCAMA, TAKSIT_ID) "
            "VALUES (:ID, :K, 1, 10, :P)",
            {{"ID", id}, {"K", card}, {"P", plan}});
    };
    add(1, 1, 5);
    add(2, 1, 5);
    add(3, 2, 5);
    add(4, 1, 6);
    add(5, 1, QVariant());
    add(6, 3, 50);
    m_module->Database.commitRetaining();
    m_module->Tbl_Kart_Harcama.fullRefresh();
    // With card 1 selected the list shows rows 1, 2, 4 and 5; row 3 (card 2) and row 6 (card 3)
    // are not in it.
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 4);

    // Plan 5's three rows are deleted across cards 1 and 2, while plan 50 is left alone.
    QCOMPARE(m_ledger->deletePlan(5), qint64(3));
    QCOMPARE(committed("SELECT LIST(ID, ',') FROM (SELECT ID FROM KREDI_KART_HARCAMA ORDER BY ID)")
                 .toString(),
             QString("4,5,6"));
    // The raw inserts are expected to have their own movement rows, so three remain after plan 5
    // goes.
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HAREKET").toInt(), 3);
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 2); // the list was reloaded
    // Plan number 0 matches no row: nothing is deleted and the count is 0.
    QCOMPARE(m_ledger->deletePlan(0), qint64(0));
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 3);
}

void TestLedger::importStoresOnlyWhatWasRead()
{
    selectCard(2);
    // Three maps, the middle one empty; each becomes a row on card 2, the empty map too.
    m_ledger->importSpendings({{{"TARIH", QDate(2024, 3, 1)}, {"HARCAMA", -1234.5}},
                               {},
                               {{"ACIKLAMA", "MARKET"}, {"SAAT", QTime(9, 5)}}});
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 3);
    // Imported rows get card and main card but no type, adder or value date: no entry rule is
    // applied.
    QCOMPARE(
        committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE KART_ID = 2 AND ASIL_KART_ID = 1 "
                  "AND HAREKET_TIPI IS NULL AND EKLEYEN IS NULL AND VALOR IS NULL")
            .toInt(),
        3);
    // The negative amount is stored exactly as read.
    QCOMPARE(
        committed("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE TARIH = '2024-03-01'").toDouble(),
        -1234.5);
}

void TestLedger::importFailureKeepsNothing()
{
    // The 600-character ACIKLAMA is refused by the database, which raises fb::Error on the second
    // row.
    QVERIFY_THROWS_EXCEPTION(
        fb::Error,
        m_ledger->importSpendings({{{"HARCAMA", 5.0}}, {{"ACIKLAMA", QString(600, 'X')}}}));
    // The first row is gone too, even for the module's own connection: the import is undone as a
    // whole.
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA")
                 .toInt(),
             0);
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 0);
}

void TestLedger::planRowsCarryTheRecord_data()
{
    // A cancellation plan stores the same line amounts negated, and the text shows -100,00.
    QTest::addColumn<bool>("cancellation");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("firstAmount");
    QTest::addColumn<QString>("firstText");
    QTest::newRow("plan") << false << "TAKSİTLİ ALIŞVERİŞ" << 100.0
                          << "(1.200,00) 100,00x12 - 1.taksit";
    QTest::newRow("cancellation plan")
        << true << "TAKSİTLİ ALIŞVERİŞ İPTAL" << -100.0 << "(1.200,00) -100,00x12 - 1.taksit";
}

void TestLedger::planRowsCarryTheRecord()
{
    QFETCH(bool, cancellation);
    QFETCH(QString, type);
    QFETCH(double, firstAmount);
    QFETCH(QString, firstText);
    selectCard(2);
    Ledger::PlanRecord record;
    record.date = QDate(2024, 3, 10);
    record.total = 1200;
    record.instalmentCount = 12;
    record.category = "GİYİM";
    record.description = "MONT";
    record.merchantNumber = "IY1";
    record.terminalNumber = "T1";
    record.approvalCode = "O1";
    record.cancellation = cancellation;
    QList<InstalmentPlan::Line> lines;
    // Twelve monthly lines of 100 from 2024-03-10; the last is due on 2025-02-10.
    for (int k = 0; k < 12; ++k)
        lines.append({QDate(2024, 3, 10).addMonths(k), 100});
    // The first plan in a fresh company gets number 1.
    QCOMPARE(m_ledger->writePlan(record, lines, now), qint64(1));

    // All twelve rows carry the record's fields, PERSONEL_ID 0, the adder's stamp, and no SAAT or
    // DUZENLEYEN.
    QCOMPARE(committed(
                 "SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID = 1 AND KART_ID = 2 "
                 "AND ASIL_KART_ID = 1 AND HAREKET_TIPI = :T AND TARIH = '2024-03-10' AND NEVI = "
                 "'GİYİM' "
                 "AND ACIKLAMA = 'MONT' AND IS_YERI_NO = 'IY1' AND TERMINAL_NO = 'T1' AND ONAY_NO "
                 "= 'O1' "
                 "AND PERSONEL_ID = 0 AND EKLEYEN = 'AYŞE' AND SAAT IS NULL AND DUZENLEYEN IS NULL",
                 {{"T", type}})
                 .toInt(),
             12);
    QCOMPARE(
        committed("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE VALOR = '2024-03-10'").toDouble(),
        firstAmount);
    QCOMPARE(
        committed("SELECT KALAN_BORC_TAKSIT FROM KREDI_KART_HARCAMA WHERE VALOR = '2024-03-10'")
            .toString(),
        firstText);
    // replace changes firstText itself; this is its last use.
    QCOMPARE(
        committed("SELECT KALAN_BORC_TAKSIT FROM KREDI_KART_HARCAMA WHERE VALOR = '2025-02-10'")
            .toString(),
        firstText.replace("1.taksit", "12.taksit"));
    // The counter now holds the next number, 2.
    QCOMPARE(committed("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 2);
    // Every instalment's movement falls on its due date.
    QCOMPARE(committed("SELECT COUNT(DISTINCT TARIH) FROM KREDI_KART_HAREKET").toInt(), 12);
    // Card 2 is selected, so the list holds all twelve rows.
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 12);
}

void TestLedger::planFailureWritesNothingAndKeepsTheNumber()
{
    Ledger::PlanRecord record;
    record.date = today;
    record.total = 30;
    record.instalmentCount = 3;
    // The second amount does not fit the amount column: the database refuses that line.
    const QList<InstalmentPlan::Line> failing{
        {today, 10}, {today.addMonths(1), 1e18}, {today.addMonths(2), 10}};
    QVERIFY_THROWS_EXCEPTION(fb::Error, m_ledger->writePlan(record, failing, now));
    fb::Connection &own = m_module->Database.connection();
    // After the failure the module's own connection sees no row, no movement, and the counter
    // still at 1: the whole plan was undone.
    QCOMPARE(own.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
    QCOMPARE(own.selectValue("SELECT COUNT(*) FROM KREDI_KART_HAREKET").toInt(), 0);
    QCOMPARE(own.selectValue("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 1);
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 0);

    const QList<InstalmentPlan::Line> good{
        {today, 10}, {today.addMonths(1), 10}, {today.addMonths(2), 10}};
    // The retry gets 1, so the failed attempt used up no number.
    QCOMPARE(m_ledger->writePlan(record, good, now), qint64(1));
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID = 1").toInt(), 3);
    QCOMPARE(m_ledger->writePlan(record, {}, now), qint64(0)); // an empty list writes nothing
    // Only the good plan raised the counter; the empty list did not.
    QCOMPARE(committed("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 2);
}

void TestLedger::consecutivePlansGetConsecutiveNumbers()
{
    // Total and instalment count are left at their defaults; numbering does not depend on them.
    Ledger::PlanRecord record;
    record.date = today;
    const QList<InstalmentPlan::Line> lines{{today, 10}, {today.addMonths(1), 10}};
    QCOMPARE(m_ledger->writePlan(record, lines, now), qint64(1));
    record.cancellation = true;
    // A cancellation plan draws from the same counter.
    QCOMPARE(m_ledger->writePlan(record, lines, now), qint64(2));
    // Deleting plan 2 removes its two rows.
    QCOMPARE(m_ledger->deletePlan(2), qint64(2));
    // A deleted plan's number is not handed out again.
    record.cancellation = false;
    QCOMPARE(m_ledger->writePlan(record, lines, now), qint64(3));
    // Three plans written, so the counter holds 4.
    QCOMPARE(committed("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 4);
}

void TestLedger::missingCounterRowIsCreated_data()
{
    QTest::addColumn<QList<int>>("existingPlans");
    QTest::addColumn<qint64>("firstNumber");
    QTest::newRow("company without plans: the first plan gets 1") << QList<int>{} << qint64(1);
    // Starting again at 1 would give two plans one number, and deleting either would delete
    // both.
    QTest::newRow("company with plans: numbering goes on after the highest")
        << QList<int>{3, 7, 7} << qint64(8);
}

void TestLedger::missingCounterRowIsCreated()
{
    QFETCH(QList<int>, existingPlans);
    QFETCH(qint64, firstNumber);
    fb::Connection &own = m_module->Database.connection();
    // Keys come from the spending generator, so these rows do not clash with later IDs.
    for (int plan : existingPlans)
        own.execute(
            "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TAKSIT_ID, HARCAMA) "
            "VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), 3, 3, :T, 10)",
            {{"T", plan}});
    // The counter row is removed in the same commit as the inserted rows.
    own.execute("DELETE FROM TAKSIT_ID");
    m_module->Database.commitRetaining();

    Ledger::PlanRecord record;
    record.date = today;
    const QList<InstalmentPlan::Line> lines{{today, 10}, {today.addMonths(1), 10}};
    // For 3, 7, 7 the highest number is 7, so the first plan gets 8; the repeated 7 makes no
    // difference.
    QCOMPARE(m_ledger->writePlan(record, lines, now), firstNumber);
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID = :N",
                       {{"N", firstNumber}})
                 .toInt(),
             2);
    // One row, committed with the plan, its key drawn from the counter's generator.
    QCOMPARE(committed("SELECT COUNT(*) FROM TAKSIT_ID").toInt(), 1);
    // As usual, the new row holds the next number after the one just used.
    QCOMPARE(committed("SELECT TAKSIT_NO FROM TAKSIT_ID").toLongLong(), firstNumber + 1);
    QCOMPARE(committed("SELECT ID FROM TAKSIT_ID").toLongLong(),
             committed("SELECT GEN_ID(GEN_TAKSIT_ID_ID, 0) FROM RDB$DATABASE").toLongLong());
    // The next plan raises that row.
    QCOMPARE(m_ledger->writePlan(record, lines, now), firstNumber + 1);
    // Still one row: the existing counter row was raised, not joined by a second one.
    QCOMPARE(committed("SELECT COUNT(*) FROM TAKSIT_ID").toInt(), 1);
}

void TestLedger::planWaitsForAnotherWriterHoldingTheCounter()
{
    // Another copy of the program has raised the counter and not yet committed.
    auto other = std::make_unique<fb::Connection>();
    other->open(m_parameters);
    // Left uncommitted, this update holds the counter row, so writePlan must wait for it rather
    // than fail.
    other->execute("UPDATE TAKSIT_ID SET TAKSIT_NO = TAKSIT_NO + 1");
    // The thread captures other by reference; other outlives it because wait() comes before the
    // end of the test.
    QThread *committer = QThread::create([&other] {
        QThread::msleep(300);
        other->commitRetaining();
    });
    committer->start();
    Ledger::PlanRecord record;
    record.date = today;
    const qint64 number = m_ledger->writePlan(record, {{today, 10}}, now);
    committer->wait();
    delete committer;
    QCOMPARE(number, qint64(2)); // the other writer took 1
    // The other writer's 1 plus this plan's 2 leave 3 as the next number.
    QCOMPARE(committed("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 3);
}

void TestLedger::concurrentWritersGetDifferentNumbers()
{
    constexpr int plansPerWriter = 8;
    // Each slot is written only by its own thread and read only after both threads have joined.
    QList<qint64> numbers[2];
    QString errors[2];
    const auto writer = [this, &numbers, &errors](int which) {
        try {
            // Each writer has its own module, connection and transaction, so the two compete for
            // the counter row.
            TFrm_DataModule module;
            module.Database.setParameters(m_parameters);
            module.Database.open();
            module.Tbl_Kredi_Karti.open();
            // Writer 0 writes on card 1 and writer 1 on card 3.
            module.Tbl_Kredi_Karti.locate("ID", which == 0 ? 1 : 3);
            module.Tbl_Kart_Harcama.open();
            Ledger ledger(module, QString("YAZAN %1").arg(which));
            Ledger::PlanRecord record;
            record.date = today;
            for (int i = 0; i < plansPerWriter; ++i)
                numbers[which].append(ledger.writePlan(
                    record, {{today, 1}, {today.addMonths(1), 1}, {today.addMonths(2), 1}}, now));
        } catch (const fb::Error &error) {
            errors[which] = error.text();
        }
    };
    QThread *first = QThread::create(writer, 0);
    QThread *second = QThread::create(writer, 1);
    first->start();
    second->start();
    first->wait();
    second->wait();
    delete first;
    delete second;
    QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
    QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
    // Sorted together, the numbers must be exactly 1 to 16: no duplicate and no gap.
    QList<qint64> all = numbers[0] + numbers[1];
    std::sort(all.begin(), all.end());
    QList<qint64> expected;
    for (int n = 1; n <= 2 * plansPerWriter; ++n)
        expected.append(n);
    QCOMPARE(all, expected);
    // Each number belongs to one writer's three rows.
    QCOMPARE(
        committed(
            "SELECT COUNT(*) FROM (SELECT TAKSIT_ID FROM KREDI_KART_HARCAMA GROUP BY TAKSIT_ID "
            "HAVING COUNT(*) = 3 AND COUNT(DISTINCT KART_ID) = 1)")
            .toInt(),
        2 * plansPerWriter);
}

// Runs without a GUI; the moc include is needed because the Q_OBJECT class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
