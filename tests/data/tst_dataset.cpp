/*
 * Runs the data modules' datasets and DataSource models against a company database created for
 * each test. init builds the database in a new TestFolder, opens a TFrm_DataModule on it and
 * restarts the card generator at 5000; cleanup destroys the module before the folder. Helpers
 * write cards and spendings straight through the module's connection, and tests then call
 * commitRetaining so that datasets opened later read those rows. Datasets are reached as module
 * members or by findChild on their object names, and the detail datasets follow the current row of
 * the master Tbl_Kredi_Karti. Later tests cover incremental opening, whose rows keep arriving
 * while the event loop runs, a row filter over stored rows, ColumnStore used on its own, and rows
 * put into memory with loadRows.
 */
#include "data/ColumnStore.h"
#include "data/DataSource.h"
#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <firebird/Interface.h>
#include <memory>

// Datasets and the data modules on a real company database: every statement opens, writes
// follow the table, details follow the selected card, and the save and cancel conventions hold.
class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    // TestDatabases::initialise runs once before any test; the runtime is shut down only after the
    // last test's cleanup.
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void everyStatementOpens();
    void registryStatementsOpen();
    void writesRoundTrip_data();
    void writesRoundTrip();
    void joinedColumnsAreReadNotWritten();
    void movingTheCardRereadsEveryDetail();
    void requeryReadsAgainWithOneResetAndClosesOnFailure();
    void begunRowHasItsKeyAndCancelLeavesNothing();
    void cancelInOneDatasetRollsBackAnotherDatasetsRow();
    void closingTheConnectionCommits();
    void fullRefreshKeepsTheCurrentRow();
    void rowFilterIsSeenByEveryReader();
    void selectionAndCurrentRowFollowEachOther();
    void replacedStatementWithParameters();
    void allCardsListsAreOrderedByCardAndDate();
    void failedReadKeepsTheRowsAndTheFilter();
    void movingTheCardPostsADetailsEdit();
    void valuesAreConvertedOrRefused_data();
    void valuesAreConvertedOrRefused();
    void storedKeyCannotBeChanged();
    void modelFollowsInsertsAndRemovesCorrectly();
    void incrementalOpenGivesTheRowsOfAWholeOpen_data();
    void incrementalOpenGivesTheRowsOfAWholeOpen();
    void filterAppliesToRowsReadLater();
    void readersWalkingTheRowsReadThemAll();
    void stoppingAFetch_data();
    void stoppingAFetch();
    void rowsChangedBetweenTheTwoReadsEndInAReset();
    void storedRowsSurviveEditsAcrossChunks_data();
    void storedRowsSurviveEditsAcrossChunks();
    void mostlyDistinctTextsReadBackAsRead();
    void editableRowsInMemoryAreEditedInMemory();
    void rowsInMemoryAreReadOnlyUnlessAsked();

private:
    void addCard(qint64 id, const QString &description, qint64 mainCard = 0);
    void addSpending(qint64 card, double amount);
    void manySpendings(int count);
    static QStringList rowTexts(const Dataset &dataset);

    // Per-test folder holding FIRMA.FDB, and REG.FDB in the registry test.
    std::unique_ptr<TestFolder> m_folder;
    // Parameters of the company database, kept so other connections can attach to the same file.
    fb::ConnectionParameters m_parameters;
    // The module under test; helpers write through its Database's connection.
    std::unique_ptr<TFrm_DataModule> m_module;
};

void TestDataset::init()
{
    m_folder = std::make_unique<TestFolder>();
    // createCompany makes the file with the company tables and returns the parameters to reach it.
    m_parameters = TestDatabases::createCompany(m_folder->file("FIRMA.FDB"));
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(m_parameters);
    m_module->Database.open();
    // Cards made by hand take small IDs; those begun by datasets draw theirs from here on.
    m_module->Database.connection().execute("ALTER SEQUENCE GEN_KREDI_KARTI_ID RESTART WITH 5000");
    m_module->Database.commitRetaining();
}

void TestDataset::cleanup()
{
    m_module.reset();
    m_folder.reset();
}

// Writes one card directly, uncommitted. A mainCard of 0 stores a null EK_KART_ID. Limit 1000 and
// active 1 are fixed values that later balance checks start from.
void TestDataset::addCard(qint64 id, const QString &description, qint64 mainCard)
{
    m_module->Database.connection().execute(
        "INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_LIMITI, AKTIF) "
        "VALUES (:ID, :EK, :A, 1000, 1)",
        {{"ID", id}, {"EK", mainCard ? QVariant(mainCard) : QVariant()}, {"A", description}});
}

void TestDataset::addSpending(qint64 card, double amount)
{
    // Writes one spending, binding :K for both card columns; the ID comes from the spending
    // generator and both dates are today's.
    m_module->Database.connection().execute(
        "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, HARCAMA, NEVI) "
        "VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), :K, :K, CURRENT_DATE, CURRENT_DATE, :H, "
        "'MARKET')",
        {{"K", card}, {"H", amount}});
}

void TestDataset::everyStatementOpens()
{
    addCard(1, "A KARTI");
    addSpending(1, 10);
    m_module->Database.commitRetaining();
    const QList<Dataset *> datasets = m_module->findChildren<Dataset *>();
    int opened = 0;
    for (Dataset *dataset : m_module->findChildren<Dataset *>()) {
        if (dataset->selectSql().isEmpty())
            continue; // set at run time
        dataset->open();
        // The object name becomes the failure message, pointing at the dataset whose statement did
        // not open.
        QVERIFY2(dataset->isOpen(), qPrintable(dataset->name()));
        ++opened;
    }
    QCOMPARE(opened, 16); // the other six take their statements at run time
    QCOMPARE(m_module->Tbl_Kart_Harcama.recordCount(), 1);
    // The card's limit of 1000 less its one spending of 10 gives 990.
    QCOMPARE(m_module->Tbl_Kart_Bakiye.fieldByName("ACIKLIMIT").asFloat(), 990.0);
    // The balance equals the single spending of 10.
    QCOMPARE(m_module->Tbl_Kart_Hareket.fieldByName("BAKIYE").asFloat(), 10.0);
    QCOMPARE(m_module->Tbl_Taksit_Id.fieldByName("TAKSIT_NO").asInteger(), 1);
}

void TestDataset::registryStatementsOpen()
{
    // The registry module works on its own file, beside the company one.
    TFrm_DataModule_Firma registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("REG.FDB")));
    registry.IBDatabase.open();
    for (Dataset *dataset : {&registry.Tbl_Firmalar, &registry.Tbl_Kullanicilar,
                             &registry.Tbl_Firma_Tanim, &registry.Tbl_Kullanici}) {
        dataset->open();
        QVERIFY(dataset->isOpen());
    }
    // Tbl_Kullanicilar was opened before this append, so fullRefresh rereads it to find the new
    // row.
    registry.Tbl_Kullanici.append();
    registry.Tbl_Kullanici.fieldByName("KULLANICI_ADI").setValue("AYŞE");
    registry.Tbl_Kullanici.post();
    registry.IBDatabase.commitRetaining();
    registry.Tbl_Kullanicilar.fullRefresh();
    QVERIFY(registry.Tbl_Kullanicilar.locate("KULLANICI_ADI", "AYŞE"));
    // locate matches case: the upper-case name is found and the lower-case one is not.
    QVERIFY(!registry.Tbl_Kullanicilar.locate("KULLANICI_ADI", "ayşe"));
}

void TestDataset::writesRoundTrip_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QVariantMap>("fields");
    // One row per writable dataset: its object name and the fields to set after the key-only
    // insert.
    QTest::newRow("cards") << "Tbl_Kredi_Karti_Kayit"
                           << QVariantMap{{"KART_ACIKLAMA", "ŞİRKET KARTI"},
                                          {"KART_NO", "1234-XXXX-XXXX-5678"},
                                          {"HESAP_KESIM_TARIHI", 31},
                                          {"KART_LIMITI", 15000.5},
                                          {"AKTIF", 1}};
    QTest::newRow("spendings") << "Tbl_Kart_Harcama"
                               << QVariantMap{{"KART_ID", 1000},
                                              {"ASIL_KART_ID", 1000},
                                              {"TARIH", QDate(2024, 2, 29)},
                                              {"SAAT", QTime(14, 5)},
                                              {"VALOR", QDate(2024, 3, 1)},
                                              {"HAREKET_TIPI", "ALIŞVERİŞ"},
                                              {"HARCAMA", 99.99},
                                              {"EKLEME_TARIH",
                                               QDateTime(QDate(2024, 2, 29), QTime(14, 6, 1))}};
    QTest::newRow("payments") << "Tbl_Kart_Odeme" << QVariantMap{{"KART_ID", 1000},
                                                                 {"ASIL_KART_ID", 1000},
                                                                 {"TARIH", QDate(2024, 3, 10)},
                                                                 {"HAREKET_TIPI", "EFT"},
                                                                 {"ODEME", 500.0},
                                                                 {"BANKA_ID", 1}};
    QTest::newRow("categories") << "Tbl_Nevi" << QVariantMap{{"NEVI", "GİYİM"}};
    QTest::newRow("staff") << "Tbl_Personel"
                           << QVariantMap{{"PERSONEL_ADI", "İLKER ÇAĞLAR"},
                                          {"PERSONEL_TEL", "(212)555-1234"}};
    QTest::newRow("banks") << "Tbl_Banka"
                           << QVariantMap{{"BANKA_ADI", "ZİRAAT"}, {"BANKA_SUBE", "KIZILAY"}};
    QTest::newRow("instalment counter") << "Tbl_Taksit_Id" << QVariantMap{{"TAKSIT_NO", 7}};
}

void TestDataset::writesRoundTrip()
{
    QFETCH(QString, dataset);
    QFETCH(QVariantMap, fields);
    addCard(1000, "A KARTI"); // above the generator's first values
    m_module->Database.commitRetaining();
    // The master is opened so the detail datasets have a current card, 1000 being the only one.
    m_module->Tbl_Kredi_Karti.open();
    Dataset &table = *m_module->findChild<Dataset *>(dataset);
    table.open();

    // A row with only its key posts, then takes every field by an update.
    table.append();
    // append fills ID at once, before anything is posted.
    const QVariant id = table.fieldByName("ID").value();
    QVERIFY(!id.isNull());
    // The first post inserts only the key; edit and the second post then write the fields as an
    // update of that row.
    table.post();
    table.edit();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        table.fieldByName(it.key()).setValue(it.value());
    table.post();
    m_module->Database.commitRetaining();

    // Closing and opening again reads the row from the database, not from memory.
    table.close();
    table.open();
    QVERIFY(table.locate("ID", id));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        QVERIFY2(table.fieldByName(it.key()).value() == it.value(),
                 qPrintable(it.key() + ": " + table.fieldByName(it.key()).asString()));

    // Once the row is deleted and committed, a fresh open must not find the key.
    table.remove();
    m_module->Database.commitRetaining();
    table.close();
    table.open();
    QVERIFY(!table.locate("ID", id));
}

void TestDataset::joinedColumnsAreReadNotWritten()
{
    addCard(1, "A KARTI");
    m_module->Database.connection().execute(
        "INSERT INTO BANKA (ID, BANKA_ADI) VALUES (1, 'HALKBANK')");
    m_module->Database.commitRetaining();
    m_module->Tbl_Kredi_Karti.open();
    Dataset &payments = m_module->Tbl_Kart_Odeme;
    payments.open();
    payments.append();
    // The payment names card 1 and bank 1, both made just above.
    payments.fieldByName("KART_ID").setValue(1);
    payments.fieldByName("BANKA_ID").setValue(1);
    payments.fieldByName("ODEME").setValue(250.0);
    payments.fieldByName("BANKA_ADI").setValue("BAŞKA BİR AD"); // shown only
    payments.post();
    m_module->Database.commitRetaining();
    // refresh rereads the row, so BANKA_ADI shows the bank's stored name instead of the typed one,
    // and the BANKA table is unchanged.
    payments.refresh();
    QCOMPARE(payments.fieldByName("BANKA_ADI").asString(), QString("HALKBANK"));
    QCOMPARE(m_module->Database.connection().selectValue("SELECT BANKA_ADI FROM BANKA").toString(),
             QString("HALKBANK"));
}

void TestDataset::movingTheCardRereadsEveryDetail()
{
    addCard(1, "A KARTI");
    addCard(2, "B KARTI");
    addSpending(1, 10);
    addSpending(2, 20);
    addSpending(2, 30);
    m_module->Database.commitRetaining();
    TFrm_DataModule &dm = *m_module;
    dm.Tbl_Kredi_Karti.open();
    // Every detail of the card master, each opened after the master.
    QList<Dataset *> details{&dm.Tbl_Kart_Harcama, &dm.Tbl_Kart_Odeme,  &dm.Tbl_Kart_Hareket,
                             &dm.Tbl_Kart_Dagilim, &dm.Tbl_Kart_Bakiye, &dm.Tbl_Kalan_Taksit,
                             &dm.Tbl_Harcamalar};
    for (Dataset *detail : details)
        detail->open();
    // Card 1 has one spending of 10, and one movement for it.
    QVERIFY(dm.Tbl_Kredi_Karti.locate("ID", 1));
    QCOMPARE(dm.Tbl_Kart_Harcama.recordCount(), 1);
    QCOMPARE(dm.Tbl_Kart_Hareket.recordCount(), 1);
    QCOMPARE(dm.Tbl_Kart_Bakiye.fieldByName("HARCAMA").asFloat(), 10.0);

    // Card 2 has spendings of 20 and 30: two rows in each list, totals of 20 + 30 = 50, and no
    // payments.
    QVERIFY(dm.Tbl_Kredi_Karti.locate("ID", 2));
    QCOMPARE(dm.Tbl_Kart_Harcama.recordCount(), 2);
    QCOMPARE(dm.Tbl_Kart_Hareket.recordCount(), 2);
    QCOMPARE(dm.Tbl_Kalan_Taksit.recordCount(), 2);
    QCOMPARE(dm.Tbl_Kart_Dagilim.fieldByName("DAGILIM").asFloat(), 50.0);
    QCOMPARE(dm.Tbl_Kart_Bakiye.fieldByName("HARCAMA").asFloat(), 50.0);
    QCOMPARE(dm.Tbl_Kart_Odeme.recordCount(), 0);
    // The all-cards spending list takes nothing from the card and keeps its rows.
    QCOMPARE(dm.Tbl_Harcamalar.recordCount(), 3);
}

void TestDataset::begunRowHasItsKeyAndCancelLeavesNothing()
{
    addCard(1, "A KARTI");
    m_module->Database.commitRetaining();
    m_module->Tbl_Kredi_Karti.open();
    Dataset &spendings = m_module->Tbl_Kart_Harcama;
    spendings.open();
    spendings.append();
    // The key drawn at append.
    const qint64 first = spendings.fieldByName("ID").asInteger();
    QVERIFY(first >= 1);
    // post writes the row inside the open transaction. rollbackRetaining undoes it together with
    // the movement row written for it, so both counts are 0.
    spendings.post();
    spendings.cancel();
    m_module->Database.rollbackRetaining();
    QCOMPARE(spendings.recordCount(), 0);
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT COUNT(*) FROM KREDI_KART_HAREKET")
                 .toInt(),
             0);

    // The generator is not rolled back, so the next begun row draws first + 1.
    spendings.append();
    QCOMPARE(spendings.fieldByName("ID").asInteger(), first + 1);
}

void TestDataset::cancelInOneDatasetRollsBackAnotherDatasetsRow()
{
    TFrm_DataModule &dm = *m_module;
    dm.Tbl_Nevi.open();
    dm.Tbl_Banka.open();
    dm.Tbl_Nevi.append();
    dm.Tbl_Nevi.fieldByName("NEVI").setValue("KIRTASİYE");
    // The category row is posted but not committed.
    dm.Tbl_Nevi.post();

    dm.Tbl_Banka.append();
    dm.Tbl_Banka.post();
    // Cancelling the bank row and rolling back undoes every uncommitted write of the connection's
    // one transaction, so the category posted in another dataset goes too.
    dm.Tbl_Banka.cancel();
    dm.Database.rollbackRetaining();

    QCOMPARE(dm.Tbl_Nevi.recordCount(), 0);
    QCOMPARE(dm.Tbl_Banka.recordCount(), 0);
    QCOMPARE(dm.Database.connection().selectValue("SELECT COUNT(*) FROM NEVI").toInt(), 0);
}

void TestDataset::closingTheConnectionCommits()
{
    m_module->Tbl_Personel.open();
    m_module->Tbl_Personel.append();
    m_module->Tbl_Personel.fieldByName("PERSONEL_ADI").setValue("ŞULE");
    m_module->Tbl_Personel.post();
    // Closing the database closes its open datasets and commits the posted row.
    m_module->Database.close();
    QVERIFY(!m_module->Tbl_Personel.isOpen());

    m_module->Database.open();
    m_module->Tbl_Personel.open();
    // Reopened, the dataset reads the one committed staff row.
    QCOMPARE(m_module->Tbl_Personel.recordCount(), 1);
    QCOMPARE(m_module->Tbl_Personel.fieldByName("PERSONEL_ADI").asString(), QString("ŞULE"));
}

void TestDataset::fullRefreshKeepsTheCurrentRow()
{
    for (int id = 1; id <= 5; ++id)
        addCard(id, QString("KART %1").arg(id));
    m_module->Database.commitRetaining();
    Dataset &cards = m_module->Tbl_Kredi_Karti_Kayit;
    cards.open();
    // ID 4 is current, the fourth of IDs 1 to 5.
    QVERIFY(cards.locate("ID", 4));
    addCard(0 + 6, "KART 6");
    // Card 6 is added and card 1 deleted behind the dataset's back, and both changes are
    // committed.
    m_module->Database.connection().execute("DELETE FROM KREDI_KARTI WHERE ID = 1");
    m_module->Database.commitRetaining();
    // One move for the readers, to the row it ends on: a master's details are read once.
    QSignalSpy moves(&cards, &Dataset::currentRowChanged);
    // After the refresh the rows are IDs 2 to 6: five rows, with ID 4 still current although it is
    // now the third row.
    cards.fullRefresh();
    QCOMPARE(cards.recordCount(), 5);
    QCOMPARE(cards.fieldByName("ID").asInteger(), 4);
    QCOMPARE(moves.size(), 1);
    // The single move reports the row the dataset ends on.
    QCOMPARE(moves.front().front().toInt(), cards.currentRow());
}

void TestDataset::rowFilterIsSeenByEveryReader()
{
    for (int id = 1; id <= 6; ++id)
        addCard(id, id % 2 ? QString("TEK %1").arg(id) : QString("ÇİFT %1").arg(id));
    m_module->Database.commitRetaining();
    Dataset &cards = m_module->Tbl_Kredi_Karti_Kayit;
    DataSource &model = m_module->Ds_Kredi_Karti_Kayit;
    cards.open();
    const int description = cards.fieldIndex("KART_ACIKLAMA");
    // The filter receives a stored row number and reads stored values by column index, not visible
    // rows.
    cards.setRowFilter([&cards, description](int row) {
        return cards.storedValue(row, description).toString().startsWith("ÇİFT");
    });
    // IDs 2, 4 and 6 pass, and both the dataset and its model count only those.
    QCOMPARE(cards.recordCount(), 3);
    QCOMPARE(model.rowCount(), 3);
    QStringList seen;
    for (cards.first(); !cards.eof(); cards.next())
        seen << cards.fieldByName("KART_ACIKLAMA").asString();
    QCOMPARE(seen, (QStringList{"ÇİFT 2", "ÇİFT 4", "ÇİFT 6"}));
    // Model rows are the filtered rows, so model row 1 is ID 4.
    QCOMPARE(model.index(1, description).data().toString(), QString("ÇİFT 4"));

    // A row added under the filter stays in view; deleting a row leaves the others.
    cards.append();
    cards.fieldByName("KART_ACIKLAMA").setValue("YENİ");
    // 'YENİ' fails the filter, but the posted row stays in view, making four rows.
    cards.post();
    QCOMPARE(model.rowCount(), 4);
    QVERIFY(cards.locate("KART_ACIKLAMA", "ÇİFT 2"));
    // Removing 'ÇİFT 2' leaves three rows, and the next row, 'ÇİFT 4', becomes current.
    cards.remove();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(cards.fieldByName("KART_ACIKLAMA").asString(), QString("ÇİFT 4"));

    cards.clearRowFilter();
    // Without the filter, the six cards less the removed ID 2 plus the new one make 6.
    QCOMPARE(model.rowCount(), 6);
}

void TestDataset::selectionAndCurrentRowFollowEachOther()
{
    for (int id = 1; id <= 3; ++id)
        addCard(id, QString("KART %1").arg(id));
    m_module->Database.commitRetaining();
    Dataset &cards = m_module->Tbl_Kredi_Karti;
    DataSource &model = m_module->Ds_Kredi_Karti;
    cards.open();
    QItemSelectionModel selection(&model);
    // bindSelection ties the selection to the dataset's current row; right after binding, row 0 is
    // current in both.
    model.bindSelection(&selection);
    QCOMPARE(selection.currentIndex().row(), 0);
    // Moving the selection moves the dataset's current row.
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(cards.currentRow(), 2);
    // Moving the dataset moves the model's current row and selects it.
    cards.first();
    QCOMPARE(selection.currentIndex().row(), 0);
    QVERIFY(selection.isRowSelected(0, {}));
}

void TestDataset::replacedStatementWithParameters()
{
    addCard(1, "A KARTI");
    addSpending(1, 10);
    addSpending(1, 25);
    m_module->Database.commitRetaining();
    Dataset &report = m_module->Tbl_Rapor;
    // The statement is rebuilt from lines; the lower-case 'id_no' sets :ID_NO, so parameter names
    // ignore case.
    report.clearSql();
    report.addSql("select sum(harcama) as toplam from kredi_kart_harcama");
    report.addSql("where KART_ID=:ID_NO and harcama > :ALT");
    report.setParameter("id_no", 1);
    report.setParameter("ALT", 15);
    report.prepare();
    report.open();
    // Of card 1's spendings of 10 and 25, only 25 is above 15.
    QCOMPARE(report.fieldByName("TOPLAM").asFloat(), 25.0);

    // Deleting a whole plan runs one statement with its number as a parameter.
    m_module->Database.connection().execute("UPDATE KREDI_KART_HARCAMA SET TAKSIT_ID = 3");
    Dataset &remove = m_module->Tbl_Taksit_Sil;
    remove.setSelectSql({"delete from kredi_kart_harcama where TAKSIT_ID = :PLAN"});
    remove.setParameter("PLAN", 3);
    // execSql returns the affected count, here both rows.
    QCOMPARE(remove.execSql(), 2);
    // Asking for a column the statement lacks throws.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m_module->Tbl_Rapor.fieldByName("YOK"));
}

void TestDataset::allCardsListsAreOrderedByCardAndDate()
{
    addCard(2, "B KARTI");
    addCard(1, "A KARTI");
    // Each spending takes the given date for both TARIH and VALOR, with an amount of 1.
    const auto spend = [this](qint64 card, const QDate &date) {
        m_module->Database.connection().execute(
            "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, HARCAMA) "
            "VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), :K, :K, :T, :T, 1)",
            {{"K", card}, {"T", date}});
    };
    // Inserted out of card and date order, with two equal spendings on (card 1, 2024-03-01).
    spend(2, QDate(2024, 1, 5));
    spend(1, QDate(2024, 3, 1));
    spend(2, QDate(2023, 12, 31));
    spend(1, QDate(2024, 3, 1));
    spend(1, QDate(2024, 1, 1));
    m_module->Database.commitRetaining();

    for (Dataset *list : {&m_module->Tbl_Kart_Hareketleri, &m_module->Tbl_Harcamalar}) {
        list->open();
        QStringList order;
        const int card = list->fieldIndex("ID"); // the card's ID comes first in both lists
        const int date = list->fieldIndex("TARIH");
        for (int row = 0; row < list->recordCount(); ++row)
            order << QString("%1 %2")
                         .arg(list->value(row, card).toInt())
                         .arg(list->value(row, date).toDate().toString(Qt::ISODate));
        // Both lists sort by card, then by date.
        QCOMPARE(order, (QStringList{"1 2024-01-01", "1 2024-03-01", "1 2024-03-01", "2 2023-12-31",
                                     "2 2024-01-05"}));
    }
    // Equal card and date: the spending list orders them by their own ID.
    Dataset &spendings = m_module->Tbl_Harcamalar;
    // After PERSONEL_ADI and the card's ID, KART_ACIKLAMA, KART_SAHIBI and KART_NO comes the
    // spending's own ID, the first column of its table.
    const int spendingId = 5;
    QCOMPARE(spendings.fieldInfo(spendingId).relation, QString("KREDI_KART_HARCAMA"));
    // Rows 1 and 2 are the equal pair; IDs come from a rising generator, so the one inserted first
    // must come first.
    QVERIFY(spendings.value(1, spendingId).toInt() < spendings.value(2, spendingId).toInt());
}

void TestDataset::failedReadKeepsTheRowsAndTheFilter()
{
    for (int id = 1; id <= 4; ++id)
        addCard(id, QString("KART %1").arg(id));
    m_module->Database.commitRetaining();
    Dataset &report = m_module->Tbl_Rapor;
    // Statement set at run time; a parameter caps the IDs read.
    report.setSelectSql({"select * from kredi_karti where id <= :EN_FAZLA"});
    report.setParameter("EN_FAZLA", 4);
    report.open();
    // The filter reads stored column 0, the card ID, so IDs 2 and 4 pass.
    report.setRowFilter([&report](int row) { return report.storedValue(row, 0).toInt() % 2 == 0; });
    QCOMPARE(report.recordCount(), 2);

    report.setParameter("EN_FAZLA", "dört"); // the engine refuses the conversion
    // The failing refresh keeps the old state: two rows in view, all four stored, and the filter
    // still applied, since visible row 1 is ID 4.
    QVERIFY_THROWS_EXCEPTION(fb::Error, report.refresh());
    QCOMPARE(report.recordCount(), 2);
    QCOMPARE(report.storedRowCount(), 4);
    QCOMPARE(report.value(1, 0).toInt(), 4);
}

void TestDataset::movingTheCardPostsADetailsEdit()
{
    addCard(1, "A KARTI");
    addCard(2, "B KARTI");
    addSpending(1, 10);
    m_module->Database.commitRetaining();
    TFrm_DataModule &dm = *m_module;
    dm.Tbl_Kredi_Karti.open();
    dm.Tbl_Kart_Harcama.open();
    // An edit on card 1's spending, left unposted.
    dm.Tbl_Kart_Harcama.edit();
    dm.Tbl_Kart_Harcama.fieldByName("ACIKLAMA").setValue("yazılan");
    // Moving the master to card 2 posts the edit first; the database holds the new text, and the
    // detail shows card 2's zero rows.
    QVERIFY(dm.Tbl_Kredi_Karti.locate("ID", 2));
    QCOMPARE(
        dm.Database.connection().selectValue("SELECT ACIKLAMA FROM KREDI_KART_HARCAMA").toString(),
        QString("yazılan"));
    QCOMPARE(dm.Tbl_Kart_Harcama.recordCount(), 0);
}

void TestDataset::valuesAreConvertedOrRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QVariant>("stored"); // invalid QVariant: refused
    // typed is what the user enters and stored is what must be read back; a QVariant holding
    // nullptr stands for a stored NULL.
    QTest::newRow("amount with a Turkish decimal comma")
        << "HARCAMA" << QVariant("12,50") << QVariant(12.5);
    // Dot as thousands separator and comma as decimal: '1.234,56' is 1234.56.
    QTest::newRow("amount with thousands")
        << "HARCAMA" << QVariant("1.234,56") << QVariant(1234.56);
    QTest::newRow("amount that is not a number") << "HARCAMA" << QVariant("on iki") << QVariant();
    QTest::newRow("empty amount is no amount")
        << "HARCAMA" << QVariant("") << QVariant::fromValue(nullptr);
    // Day.month.year text; 30.02 is no date and is refused.
    QTest::newRow("date typed as text")
        << "VALOR" << QVariant("29.02.2024") << QVariant(QDate(2024, 2, 29));
    QTest::newRow("impossible date") << "VALOR" << QVariant("30.02.2024") << QVariant();
    QTest::newRow("an invalid QDate is no date")
        << "VALOR" << QVariant(QDate()) << QVariant::fromValue(nullptr);
    QTest::newRow("time as hours and minutes")
        << "SAAT" << QVariant("14:05") << QVariant(QTime(14, 5));
    // Surrounding spaces are dropped, while a fraction is refused for an integer column rather
    // than rounded.
    QTest::newRow("integer from text") << "TAKSIT_ID" << QVariant(" 7 ") << QVariant(qint64(7));
    QTest::newRow("integer from a fraction") << "TAKSIT_ID" << QVariant(2.5) << QVariant();
}

void TestDataset::valuesAreConvertedOrRefused()
{
    QFETCH(QString, field);
    QFETCH(QVariant, typed);
    QFETCH(QVariant, stored);
    addCard(1, "A KARTI");
    addSpending(1, 5);
    m_module->Database.commitRetaining();
    m_module->Tbl_Kredi_Karti.open();
    Dataset &spendings = m_module->Tbl_Kart_Harcama;
    spendings.open();
    spendings.edit();
    const QVariant before = spendings.fieldByName(field).value();
    // A refused value throws and leaves the field as it was in the open edit.
    if (!stored.isValid()) {
        QVERIFY_THROWS_EXCEPTION(fb::Error, spendings.fieldByName(field).setValue(typed));
        QCOMPARE(spendings.fieldByName(field).value(), before);
        return;
    }
    spendings.fieldByName(field).setValue(typed);
    spendings.post();
    m_module->Database.commitRetaining();
    // Read again from the database after the commit; values are compared as text, so 12.5 read
    // back as a double matches.
    spendings.refresh();
    if (stored.typeId() == QMetaType::Nullptr)
        QVERIFY(spendings.fieldByName(field).isNull());
    else
        QCOMPARE(spendings.fieldByName(field).value().toString(), stored.toString());
}

void TestDataset::storedKeyCannotBeChanged()
{
    TFrm_DataModule &dm = *m_module;
    dm.Tbl_Nevi.open();
    for (const char *name : {"GIDA", "YAKIT"}) {
        dm.Tbl_Nevi.append();
        dm.Tbl_Nevi.fieldByName("NEVI").setValue(name);
        dm.Tbl_Nevi.post();
    }
    dm.Tbl_Nevi.first();
    dm.Tbl_Nevi.edit();
    // Changing a key already stored throws, and the model marks that cell as not editable.
    QVERIFY_THROWS_EXCEPTION(fb::Error, dm.Tbl_Nevi.fieldByName("ID").setValue(2));
    const QModelIndex key = dm.Ds_Nevi.index(0, dm.Tbl_Nevi.fieldIndex("ID"));
    QVERIFY(!(dm.Ds_Nevi.flags(key) & Qt::ItemIsEditable));
    // Cancelling leaves the two posted categories untouched.
    dm.Tbl_Nevi.cancel();
    QCOMPARE(dm.Database.connection().selectValue("SELECT COUNT(*) FROM NEVI").toInt(), 2);

    // The payment list's joined bank name is shown, never edited.
    dm.Tbl_Kart_Odeme.open();
    // The joined BANKA_ADI is not writable, while the payment's own ODEME is.
    QVERIFY(!dm.Tbl_Kart_Odeme.isFieldWritable(dm.Tbl_Kart_Odeme.fieldIndex("BANKA_ADI")));
    QVERIFY(dm.Tbl_Kart_Odeme.isFieldWritable(dm.Tbl_Kart_Odeme.fieldIndex("ODEME")));
}

void TestDataset::modelFollowsInsertsAndRemovesCorrectly()
{
    for (int id = 1; id <= 4; ++id)
        addCard(id, QString("KART %1").arg(id));
    m_module->Database.commitRetaining();
    Dataset &cards = m_module->Tbl_Kredi_Karti_Kayit;
    DataSource &model = m_module->Ds_Kredi_Karti_Kayit;
    // Checks that the model's signals stay consistent through every change below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelectionModel selection(&model);
    model.bindSelection(&selection);
    cards.open();
    QSignalSpy moved(&cards, &Dataset::currentRowChanged);
    QVERIFY(cards.locate("ID", 1));
    // Only the move made by the remove is counted.
    moved.clear();
    cards.remove();
    QCOMPARE(moved.count(), 1);
    // Removing the first row makes the next one, ID 2, current, and the selection follows.
    QCOMPARE(cards.fieldByName("ID").asInteger(), 2);
    QCOMPARE(selection.currentIndex().row(), cards.currentRow());
    cards.last();
    cards.remove(); // the last row: the one before it becomes current
    QCOMPARE(cards.fieldByName("ID").asInteger(), 3);
    // The begun row shows as a third model row and becomes current; cancel takes it away again.
    cards.append();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(selection.currentIndex().row(), 2);
    cards.cancel();
    QCOMPARE(model.rowCount(), 2);

    // A value the dataset refuses comes back as a failure the window can show.
    QSignalSpy failed(&model, &DataSource::failed);
    // setData returns false for text that is no amount, and emits failed once for the window to
    // show.
    QVERIFY(!model.setData(model.index(0, cards.fieldIndex("KART_LIMITI")), "çok"));
    QCOMPARE(failed.count(), 1);
    cards.cancel();
}

// Spendings (and through the trigger their movements) on cards 1 to 3, card 3 passive; many
// share a card and a date, so that ties show whether both ways of reading keep the same order.
void TestDataset::manySpendings(int count)
{
    for (int id = 1; id <= 3; ++id)
        addCard(id, QString("KART %1").arg(id));
    fb::Connection &db = m_module->Database.connection();
    // Card 3 becomes passive; lists that leave it out show 2000 of 3000 rows.
    db.execute("UPDATE KREDI_KARTI SET AKTIF = 0 WHERE ID = 3");
    db.execute(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                       "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
                       "HARCAMA, NEVI, ACIKLAMA) VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), "
                       "MOD(:I * 7, 3) + 1, MOD(:I * 7, 3) + 1, DATEADD(MOD(:I * 13, 97) DAY TO "
                       "DATE '2023-01-01'), DATE '2023-02-01', MOD(:I, 50) + 0.25, "
                       "TRIM(IIF(MOD(:I, 4) = 0, 'GIDA', 'YAKIT')), 'HARCAMA ' || :I); I = I + 1; "
                       "END END")
                   .arg(count));
    m_module->Database.commitRetaining();
}

// One string per visible row, values joined by '|'; rows hidden by a filter are left out because
// it walks recordCount.
QStringList TestDataset::rowTexts(const Dataset &dataset)
{
    QStringList rows;
    for (int row = 0; row < dataset.recordCount(); ++row) {
        QStringList values;
        for (int column = 0; column < dataset.fieldCount(); ++column)
            values << dataset.value(row, column).toString();
        rows << values.join('|');
    }
    return rows;
}

void TestDataset::incrementalOpenGivesTheRowsOfAWholeOpen_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("all movements") << "Tbl_Kart_Hareketleri";
    QTest::newRow("all spendings") << "Tbl_Harcamalar";
}

void TestDataset::incrementalOpenGivesTheRowsOfAWholeOpen()
{
    QFETCH(QString, list);
    manySpendings(3000);
    auto *dataset = m_module->findChild<Dataset *>(list);
    // The model's name is 'Ds_' plus the list's name after 'Tbl_'.
    auto *model = m_module->findChild<DataSource *>("Ds_" + list.mid(4));
    QVERIFY(dataset && model);
    dataset->open();
    const QStringList whole = rowTexts(*dataset);
    QCOMPARE(whole.size(), 2000); // the passive card's third is left out
    dataset->close();

    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy appended(dataset, &Dataset::rowsAppended);
    QSignalSpy finished(dataset, &Dataset::fetchFinished);
    // The first 40 rows are there on return, with row 0 current; the rest arrive while wait runs
    // the event loop.
    dataset->openIncrementally(40);
    QCOMPARE(dataset->recordCount(), 40);
    QCOMPARE(model->rowCount(), 40);
    QVERIFY(dataset->isFetching());
    QCOMPARE(dataset->currentRow(), 0);
    QVERIFY(finished.wait(20000));
    QVERIFY(!dataset->isFetching());
    QCOMPARE(finished.size(), 1);
    // The slices follow each other without gap or overlap up to the last row.
    int next = 40;
    // Each rowsAppended carries the first and last new row; each slice must start right after the
    // previous one, from 40 up to row 1999.
    for (const QList<QVariant> &slice : appended) {
        QCOMPARE(slice.at(0).toInt(), next);
        next = slice.at(1).toInt() + 1;
    }
    QCOMPARE(next, 2000);
    QCOMPARE(model->rowCount(), 2000);
    // Same rows in the same order as the whole open.
    QCOMPARE(rowTexts(*dataset), whole);
}

void TestDataset::filterAppliesToRowsReadLater()
{
    manySpendings(3000);
    Dataset &list = m_module->Tbl_Kart_Hareketleri;
    list.open();
    const int card = list.fieldIndex("ID");
    const int category = list.fieldIndex("NEVI");
    // ID here is the card's ID, from KREDI_KARTI.
    QCOMPARE(list.fieldInfo(card).relation, QString("KREDI_KARTI"));
    const auto onCardTwoForFood = [&list, card, category](int row) {
        return list.storedValue(row, card).toInt() == 2 &&
               list.storedValue(row, category).toString() == "GIDA";
    };
    list.setRowFilter(onCardTwoForFood);
    const QStringList whole = rowTexts(list);
    QCOMPARE(whole.size(), 250);
    list.close();
    list.clearRowFilter();

    QSignalSpy finished(&list, &Dataset::fetchFinished);
    list.openIncrementally(40);
    // Set mid-fetch: the rows still to come are tested as they arrive.
    list.setRowFilter(onCardTwoForFood); // set while only the first rows are in
    QVERIFY(list.recordCount() < 40);
    QVERIFY(finished.wait(20000));
    QCOMPARE(rowTexts(list), whole);
    // All 2000 rows are stored, although only 250 pass the filter.
    QCOMPARE(list.storedRowCount(), 2000);
}

void TestDataset::readersWalkingTheRowsReadThemAll()
{
    manySpendings(3000);
    Dataset &list = m_module->Tbl_Harcamalar;
    list.openIncrementally(10);
    int walked = 0;
    // next() past the rows read so far reads on, so the walk sees all 2000 and the fetch ends.
    for (list.first(); !list.eof(); list.next())
        ++walked;
    QCOMPARE(walked, 2000);
    QVERIFY(!list.isFetching());

    // last() and locate() see the rows still to come.
    list.close();
    list.openIncrementally(10);
    // last() reads the remaining rows to reach row 1999.
    list.last();
    QCOMPARE(list.currentRow(), 1999);
    list.close();
    list.openIncrementally(10);
    // A row near the end of the statement's order is read before locate answers, and nothing is
    // left to fetch.
    QVERIFY(list.locate("ACIKLAMA", "HARCAMA 2998")); // on card 1: read among the last
    QVERIFY(!list.isFetching());
}

void TestDataset::stoppingAFetch_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("ordered"); // first rows through the index, the rest by a scan
    for (const bool ordered : {false, true}) {
        // Every way of stopping runs both with and without a memory order.
        const QString kind = ordered ? " (ordered in memory)" : " (in the statement's order)";
        const QList<QPair<QString, QString>> cases{
            {"closed", "close"},
            {"opened again whole", "open"},
            {"opened again incrementally", "incremental"},
            {"statement replaced", "statement"},
            {"connection closed", "connection"},
            {"dataset destroyed", "destroy"},
        };
        for (const auto &[name, how] : cases)
            QTest::newRow(qPrintable(name + kind)) << how << ordered;
    }
}

// However a fetch is left, nothing of it arrives afterwards and the connection stays usable.
void TestDataset::stoppingAFetch()
{
    QFETCH(QString, how);
    QFETCH(bool, ordered);
    manySpendings(3000);
    // The test's own dataset, reading Tbl_Kart_Hareketleri's statement, so the destroy case can
    // delete it.
    auto list = std::make_unique<Dataset>(m_module->Database, "Tbl_Liste");
    list->setSelectSql(m_module->Tbl_Kart_Hareketleri.selectSql());
    if (ordered) {
        // When ordered, rows are sorted in memory by card ID then date, while the first rows come
        // from a statement with the matching ORDER BY.
        list->setMemoryOrder({{"KREDI_KARTI", "ID"}, {"KREDI_KART_HAREKET", "TARIH"}});
        list->setIndexedOrder("order by kredi_kart_hareket.kart_id, kredi_kart_hareket.tarih");
    }
    DataSource model(*list);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list->openIncrementally(10);
    QVERIFY(list->isFetching());
    // The spies are made after the first ten rows, so only what arrives after the stop is counted.
    QSignalSpy appended(list.get(), &Dataset::rowsAppended);
    QSignalSpy finished(list.get(), &Dataset::fetchFinished);

    // Rows expected after the stop: none when closed or gone, 2000 when opened again, 3 for the
    // card statement.
    int expected = 0;
    if (how == "close") {
        list->close();
    } else if (how == "open") {
        list->close();
        list->open();
        expected = 2000;
    } else if (how == "incremental") {
        list->close();
        list->openIncrementally(10);
        QVERIFY(finished.wait(20000));
        expected = 2000;
    } else if (how == "statement") {
        // Both orders are cleared, then a statement reads the three cards, passive one included.
        list->setMemoryOrder({});
        list->setIndexedOrder({});
        list->setSelectSql({"select * from kredi_karti"});
        list->open();
        expected = 3;
    } else if (how == "connection") {
        // Closing the connection closes the dataset with it.
        m_module->Database.close();
    } else if (how == "destroy") {
        list.reset();
    }
    // Turns of the event loop in which a fetch left running would read on.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    // list is null after the destroy case.
    if (list) {
        QVERIFY(!list->isFetching());
        QCOMPARE(list->recordCount(), expected);
        QCOMPARE(model.rowCount(), expected);
        if (how != "incremental")
            QCOMPARE(finished.size(), 0);
    }
    // Only the second incremental open may finish; in every other case no slice arrives after the
    // stop.
    if (how == "incremental")
        QCOMPARE(finished.size(), 1);
    else
        QVERIFY(appended.isEmpty());

    // The connection answers as before.
    if (!m_module->Database.isOpen())
        m_module->Database.open();
    // All 3000 spendings are counted, the passive card's included.
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA")
                 .toInt(),
             3000);
}

// The first screen of an ordered list comes from the index, the rest from a scan. A row stored
// by another user between the two reads that sorts among the first rows makes the list start
// again with every row, not append after rows that are no longer its first ones.
void TestDataset::rowsChangedBetweenTheTwoReadsEndInAReset()
{
    // 300 spendings give 200 visible movements, of which the first 5 are read through the index.
    manySpendings(300);
    Dataset &list = m_module->Tbl_Kart_Hareketleri;
    QSignalSpy finished(&list, &Dataset::fetchFinished);
    QSignalSpy appended(&list, &Dataset::rowsAppended);
    QSignalSpy reset(&list, &Dataset::reset);
    list.openIncrementally(5);
    QCOMPARE(list.recordCount(), 5);
    {
        fb::Connection other;
        other.open(m_parameters);
        // Another attachment commits a movement on card 1 dated 2000-01-01, earlier than any
        // other, so it sorts before rows already shown.
        other.execute("INSERT INTO KREDI_KART_HAREKET (KART_ID, TARIH, ACIKLAMA, HARCAMA, ODEME) "
                      "VALUES (1, DATE '2000-01-01', 'EN ESKİ', 1, 0)");
        other.close();
    }
    // Resets before this point are not counted.
    reset.clear();
    QVERIFY(finished.wait(20000));
    // The fetch restarts with one reset and no appended slices: 200 + 1 = 201 rows, with the new
    // one first.
    QCOMPARE(reset.size(), 1);
    QVERIFY(appended.isEmpty());
    QCOMPARE(list.recordCount(), 201);
    QCOMPARE(list.value(0, list.fieldIndex("ACIKLAMA")).toString(), QString("EN ESKİ"));
    const QStringList incremental = rowTexts(list);
    list.close();
    list.open();
    // The incremental result equals a whole open.
    QCOMPARE(incremental, rowTexts(list));
}

// Rows are stored in chunks of 65536: inserting, removing and ordering rows on either side of a
// chunk's edge keeps every value of every kind in its row, as a plain table of the same rows does.
void TestDataset::storedRowsSurviveEditsAcrossChunks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("sortColumns");
    // Chunk size: rows edge - 1 and edge sit on either side of the boundary.
    const int edge = 65536;
    QTest::newRow("insert first") << "insert" << 0 << QList<int>();
    QTest::newRow("insert before the edge") << "insert" << edge - 1 << QList<int>();
    QTest::newRow("insert at the edge") << "insert" << edge << QList<int>();
    // Row -1 means after the last row for an insert, and the last row for a remove.
    QTest::newRow("append") << "insert" << -1 << QList<int>();
    QTest::newRow("remove first") << "remove" << 0 << QList<int>();
    QTest::newRow("remove before the edge") << "remove" << edge - 1 << QList<int>();
    QTest::newRow("remove at the edge") << "remove" << edge << QList<int>();
    QTest::newRow("remove last") << "remove" << -1 << QList<int>();
    // TUTAR is (count - i) / 2, falling as i rises, so ascending order reverses the rows. Columns
    // 6 and 2 are the flag and the date, and column 3 is the text.
    QTest::newRow("sort reversing the rows") << "sort" << 0 << QList<int>{1};
    QTest::newRow("sort by flag and date, ties kept") << "sort" << 0 << QList<int>{6, 2};
    QTest::newRow("sort by text, ties kept") << "sort" << 0 << QList<int>{3};
}

void TestDataset::storedRowsSurviveEditsAcrossChunks()
{
    QFETCH(QString, operation);
    QFETCH(int, row);
    QFETCH(QList<int>, sortColumns);

    // Integer columns retyped to give the 64-bit, time and boolean kinds.
    fb::Column bigint = fb::Column::integer(QStringLiteral("BUYUK"));
    bigint.type = SQL_INT64;
    fb::Column time = fb::Column::integer(QStringLiteral("SAAT"));
    time.type = SQL_TYPE_TIME;
    fb::Column flag = fb::Column::integer(QStringLiteral("BAYRAK"));
    flag.type = SQL_BOOLEAN;
    const std::vector<fb::Column> columns{fb::Column::integer(QStringLiteral("SAYI")),
                                          fb::Column::floating(QStringLiteral("TUTAR")),
                                          fb::Column::date(QStringLiteral("TARIH")),
                                          fb::Column::text(QStringLiteral("ACIKLAMA"), 20),
                                          bigint,
                                          time,
                                          flag};
    // 65576 rows: a full first chunk and 40 rows in the second.
    const int count = 65536 + 40;
    const auto rowValues = [count](int i) {
        // Each column has its own null period: every 7th row from 3, every 11th from 5, every 13th
        // from 0. The bigint i·10^10 needs 64 bits, the time is i seconds modulo a day, and the
        // flag is true for even i.
        return QVariantList{i % 7 == 3 ? QVariant() : QVariant(i),
                            QVariant((count - i) * 0.5),
                            i % 11 == 5 ? QVariant()
                                        : QVariant(QDate(2020, 1, 1).addDays(i % 3000)),
                            i % 13 == 0 ? QVariant() : QVariant(QStringLiteral("M%1").arg(i % 250)),
                            QVariant(qint64(i) * 10000000000LL),
                            QVariant(QTime::fromMSecsSinceStartOfDay(i * 1000 % 86400000)),
                            QVariant(i % 2 == 0)};
    };

    ColumnStore store;
    store.describe(columns);
    std::vector<QVariantList> expected;
    // Writes the same values to the store and to the plain table it is checked against.
    const auto setRow = [&](int at, const QVariantList &values) {
        for (int column = 0; column < int(values.size()); ++column)
            store.setValue(at, column, values.at(column));
        expected[size_t(at)] = values;
    };
    for (int i = 0; i < count; ++i) {
        store.insertRow(i);
        expected.emplace_back();
        setRow(i, rowValues(i));
    }
    // The operation below runs on a squeezed store.
    store.squeeze();

    if (operation == QLatin1String("insert")) {
        const int at = row < 0 ? count : row;
        store.insertRow(at);
        // A new row reads null in every column until it is set.
        expected.insert(expected.begin() + at, QVariantList(int(columns.size())));
        for (size_t column = 0; column < columns.size(); ++column)
            QVERIFY(store.isNull(at, int(column)));
        setRow(at, {-1, 0.25, QDate(1999, 12, 31), QStringLiteral("yeni"), qint64(-1),
                    QTime(23, 59), true});
    } else if (operation == QLatin1String("remove")) {
        const int at = row < 0 ? count - 1 : row;
        store.removeRow(at);
        expected.erase(expected.begin() + at);
    } else {
        store.sortRows(std::vector<int>(sortColumns.begin(), sortColumns.end()));
        // The reference sort is stable and puts nulls before values, column by column.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const QVariantList &a, const QVariantList &b) {
                             for (const int column : sortColumns) {
                                 const QVariant &x = a.at(column), &y = b.at(column);
                                 if (x.isNull() != y.isNull())
                                     return x.isNull();
                                 if (x.isNull())
                                     continue;
                                 // Values compare with QVariant::compare; equal ones fall to the
                                 // next column and finally keep their order.
                                 const QPartialOrdering order = QVariant::compare(x, y);
                                 if (order != QPartialOrdering::Equivalent)
                                     return order == QPartialOrdering::Less;
                             }
                             return false;
                         });
    }

    QCOMPARE(store.rowCount(), int(expected.size()));
    for (int i = 0; i < store.rowCount(); ++i) {
        for (int column = 0; column < int(columns.size()); ++column) {
            const QVariant &want = expected[size_t(i)].at(column);
            // Null-ness must match, and non-null values must be equal.
            if (store.isNull(i, column) != want.isNull() ||
                (!want.isNull() && store.value(i, column) != want))
                QFAIL(qPrintable(QStringLiteral("row %1, column %2: %3 instead of %4")
                                     .arg(i)
                                     .arg(column)
                                     .arg(store.value(i, column).toString(), want.toString())));
        }
    }
}

// A text column whose values mostly differ is kept as one buffer of the texts rather than as a
// dictionary: tens of thousands of rows read from a statement, NULLs and empty texts among them,
// read back as they were read, also after a row is removed and one is inserted and set.
void TestDataset::mostlyDistinctTextsReadBackAsRead()
{
    // rdb$types crossed with itself. The second column is NULL when the two types sum to 0 mod 7
    // and empty when they sum to 1 mod 7; otherwise it is text built from both rows, so most
    // values differ.
    fb::Statement statement(
        m_module->Database.connection(),
        QStringLiteral("select a.rdb$type, case mod(a.rdb$type + b.rdb$type, 7) when 0 then null "
                       "when 1 then '' else trim(a.rdb$field_name) || '|' || a.rdb$type || '|' "
                       "|| trim(b.rdb$field_name) || '|' || b.rdb$type end "
                       "from rdb$types a cross join rdb$types b"));
    ColumnStore store;
    // Columns are taken from the statement, and appendFrom copies its current row.
    store.describe(statement);
    std::vector<QVariant> expected;
    statement.execute();
    while (statement.next()) {
        store.appendFrom(statement);
        expected.push_back(statement.value(1));
    }
    store.squeeze();
    // Guards against a system table too small to give many rows.
    QVERIFY(expected.size() > 20000);

    const auto compare = [&] {
        QCOMPARE(store.rowCount(), int(expected.size()));
        for (int row = 0; row < store.rowCount(); ++row)
            if (store.isNull(row, 1) != expected[size_t(row)].isNull() ||
                store.value(row, 1).toString() != expected[size_t(row)].toString())
                QFAIL(qPrintable(
                    QStringLiteral("row %1: %2 instead of %3")
                        .arg(row)
                        .arg(store.value(row, 1).toString(), expected[size_t(row)].toString())));
    };
    compare();
    // QFAIL returns only from the lambda, so the failure is checked here before going on.
    if (QTest::currentTestFailed())
        return;
    // Removes row 100, then inserts at the chunk edge, or at the end if fewer rows remain, and
    // sets the new row's text.
    store.removeRow(100);
    expected.erase(expected.begin() + 100);
    const int at = std::min(65536, store.rowCount());
    store.insertRow(at);
    store.setValue(at, 1, QStringLiteral("yeni açıklama"));
    expected.insert(expected.begin() + at, QStringLiteral("yeni açıklama"));
    compare();
}

void TestDataset::requeryReadsAgainWithOneResetAndClosesOnFailure()
{
    addCard(1, "A KARTI");
    addSpending(1, 10);
    addSpending(1, 20);
    m_module->Database.commitRetaining();
    Dataset &list = m_module->Tbl_Rapor;
    list.setSelectSql({"select harcama from kredi_kart_harcama where harcama > :ALT"});
    list.setParameter("ALT", 0);
    list.open();
    // The current row is the last one before requery.
    list.last();
    int resets = 0;
    connect(&list, &Dataset::reset, this, [&] { ++resets; });
    list.setParameter("ALT", 15);
    // requery rereads with ALT 15: one reset, one row (20), and the current row back at 0.
    list.requery();
    QCOMPARE(resets, 1);
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.currentRow(), 0);

    // A value the engine cannot compare fails the read: the list is left closed and empty.
    list.setParameter("ALT", "sayı değil");
    QVERIFY_THROWS_EXCEPTION(fb::Error, list.requery());
    QVERIFY(!list.isOpen());
    QCOMPARE(list.recordCount(), 0);
}

namespace {

// A date, an amount and a column named as a key would be.
const std::vector<fb::Column> planFields{fb::Column::date("VADE"), fb::Column::floating("TUTAR"),
                                         fb::Column::integer("ID")};

} // namespace

// Rows of the program's own taking edits (the instalment window's record and plan): values go
// into memory converted as stored rows' values are, rows come and go, and nothing reaches the
// database: the dataset has no statement, so any read or write there would fail.
void TestDataset::editableRowsInMemoryAreEditedInMemory()
{
    // A dataset with no statement, on the module's database.
    Dataset plan(m_module->Database, "Tbl_Plan");
    DataSource model(plan);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Two rows of VADE, TUTAR and ID, loaded editable.
    plan.loadRows(planFields, {{QDate(2024, 1, 15), 100.0, 1}, {QDate(2024, 2, 15), 100.0, 2}},
                  Dataset::RowAccess::Editable);
    QVERIFY(plan.isWritable());
    QVERIFY(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);

    // Typed through the model as a grid types; a column named ID is no key in memory.
    QVERIFY(model.setData(model.index(1, 1), "1.234,50"));
    QCOMPARE(plan.state(), Dataset::State::Edit);
    // ID accepts 7, since a column named ID is no key in memory.
    plan.setValue("ID", 7);
    plan.post();
    QCOMPARE(plan.state(), Dataset::State::Browse);
    // Each row text shows the date in ISO form, the amount and the ID.
    QCOMPARE(rowTexts(plan), QStringList({"2024-01-15|100|1", "2024-02-15|1234.5|7"}));

    // A refused value and a cancelled edit leave the row as it was.
    plan.edit();
    // Text that is no amount throws; the date set afterwards is dropped by cancel.
    QVERIFY_THROWS_EXCEPTION(fb::Error, plan.setValue("TUTAR", "on iki"));
    plan.setValue("VADE", "29.02.2024");
    plan.cancel();
    QCOMPARE(rowTexts(plan).last(), "2024-02-15|1234.5|7");

    // A begun row draws no key; a removed one goes; a begun row cancelled leaves nothing.
    plan.append();
    // The begun row's ID stays null.
    QVERIFY(plan.value("ID").isNull());
    plan.setValue("VADE", "15.03.2024");
    plan.setValue("TUTAR", -50);
    plan.post();
    // The first row (ID 1) is removed and a second begun row cancelled, leaving the edited row and
    // the one just posted.
    plan.first();
    plan.remove();
    plan.append();
    plan.cancel();
    const QStringList expected{"2024-02-15|1234.5|7", "2024-03-15|-50|"};
    QCOMPARE(rowTexts(plan), expected);

    // The connection's commit and rollback neither write nor read the rows again.
    m_module->Database.rollbackRetaining();
    m_module->Database.commitRetaining();
    QCOMPARE(rowTexts(plan), expected);
    QCOMPARE(model.rowCount(), 2);
}

void TestDataset::rowsInMemoryAreReadOnlyUnlessAsked()
{
    Dataset table(m_module->Database, "Tbl_Tablo");
    DataSource model(table);
    // Loaded editable, then loaded again without the access argument.
    table.loadRows(planFields, {{QDate(2024, 1, 15), 100.0, 1}}, Dataset::RowAccess::Editable);
    // Loaded again without asking: read-only, as the statement table is.
    table.loadRows(planFields, {{QDate(2024, 1, 15), 100.0, 1}});
    QVERIFY(!table.isWritable());
    QVERIFY(!table.isFieldWritable(1));
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    // setData is refused and edit, append and remove all throw; the row is untouched and the
    // dataset stays browsing.
    QVERIFY(!model.setData(model.index(0, 1), 5.0));
    QVERIFY_THROWS_EXCEPTION(fb::Error, table.edit());
    QVERIFY_THROWS_EXCEPTION(fb::Error, table.append());
    QVERIFY_THROWS_EXCEPTION(fb::Error, table.remove());
    QCOMPARE(rowTexts(table), QStringList{"2024-01-15|100|1"});
    QCOMPARE(table.state(), Dataset::State::Browse);
}

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
