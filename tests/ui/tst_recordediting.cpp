/*
 * Tests RecordEditing, which drives begin, change, confirm, cancel, close and remove on one
 * dataset of a company database made for each test. Each test reads its dataset and the
 * transaction of the module's own connection, and also the committed state through a second
 * connection opened by committedCategories or committedCount; comparing the two shows what was
 * stored but not committed. MessageRecorder stands in for the boxes, answering questions and
 * keeping what was said, and a QSignalSpy on editingChanged counts changes of the edit state.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/Messages.h"
#include "ui/RecordEditing.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>

// The save, cancel and close flow of the editing windows, on the categories of a real company
// database: what each step stores, commits and rolls back, and what it asks.
class TestRecordEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void beginStoresAnEmptyRowUncommitted();
    void confirmChecksTheRequiredFieldsInTheirOrder_data();
    void confirmChecksTheRequiredFieldsInTheirOrder();
    void confirmRunsTheLastStepCommitsAndStaysOnTheRow();
    void aFailingStepAfterTheCommitLeavesTheEditEnded();
    void cancelRollsBackEverythingUncommitted();
    void closeAsksOnlyWithAPendingEdit_data();
    void closeAsksOnlyWithAPendingEdit();
    void changeAndRemoveOnAnEmptyListOnlyTell();
    void removeAsksAndLeavesTheDeletionUncommitted();

private:
    // Inserts and commits a category, then refreshes Tbl_Nevi so that locate and recordCount see
    // the new row.
    void addCategory(qint64 id, const QString &name);
    // Categories as another connection sees them: committed work only.
    QStringList committedCategories();
    // The committed rows of a table.
    int committedCount(const QString &table);

    std::unique_ptr<TestFolder> m_folder;
    // Kept so that a second connection can open the same database.
    fb::ConnectionParameters m_parameters;
    std::unique_ptr<TFrm_DataModule> m_module;
    std::unique_ptr<QWidget> m_window;
    // Owned here alone; init detaches it from the window.
    std::unique_ptr<RecordEditing> m_editing;
};

void TestRecordEditing::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_parameters = TestDatabases::createCompany(m_folder->file("FIRMA.FDB"));
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(m_parameters);
    m_module->Database.open();
    m_module->Tbl_Nevi.open();
    m_window = std::make_unique<QWidget>();
    m_editing = std::make_unique<RecordEditing>(m_module->Tbl_Nevi, m_window.get());
    // As a child of m_window it would be deleted with the window as well as by m_editing; without
    // a parent, only the unique_ptr deletes it.
    m_editing->setParent(nullptr);
}

void TestRecordEditing::cleanup()
{
    // The editor goes before the window and the module it was made with.
    m_editing.reset();
    m_window.reset();
    m_module.reset();
    m_folder.reset();
}

void TestRecordEditing::addCategory(qint64 id, const QString &name)
{
    m_module->Database.connection().execute("INSERT INTO NEVI (ID, NEVI) VALUES (:ID, :NEVI)",
                                            {{"ID", id}, {"NEVI", name}});
    // Committed so that committedCategories, reading through another connection, sees the row.
    m_module->Database.commitRetaining();
    m_module->Tbl_Nevi.fullRefresh();
}

QStringList TestRecordEditing::committedCategories()
{
    // A separate connection sees only committed rows, so rows stored in the module's open
    // transaction are left out.
    fb::Connection other;
    other.open(m_parameters);
    fb::Statement rows(other, "SELECT NEVI FROM NEVI ORDER BY ID");
    rows.execute();
    QStringList names;
    while (rows.next())
        names << (rows.value(0).isNull() ? QString("<boş>") : rows.value(0).toString());
    rows.close();
    other.close();
    return names;
}

int TestRecordEditing::committedCount(const QString &table)
{
    fb::Connection other;
    other.open(m_parameters);
    const int count = other.selectValue("SELECT COUNT(*) FROM " + table).toInt();
    other.close();
    return count;
}

void TestRecordEditing::beginStoresAnEmptyRowUncommitted()
{
    QSignalSpy editing(m_editing.get(), &RecordEditing::editingChanged);
    m_editing->begin();
    QVERIFY(m_editing->isEditing());
    // One change signal, carrying true.
    QCOMPARE(editing.count(), 1);
    QCOMPARE(editing.last().at(0).toBool(), true);
    Dataset &rows = m_module->Tbl_Nevi;
    QCOMPARE(rows.recordCount(), 1);
    QVERIFY(rows.value("ID").toLongLong() > 0); // drawn from the generator
    QVERIFY(!m_editing->hasPendingEdit());      // stored at once
    // The module's own connection already sees the row, yet the second connection sees none.
    QCOMPARE(m_module->Database.connection().selectValue("SELECT COUNT(*) FROM NEVI").toInt(), 1);
    QCOMPARE(committedCategories(), QStringList{});
}

void TestRecordEditing::confirmChecksTheRequiredFieldsInTheirOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    // The required fields are checked in the order given to setRequired, so when both are empty
    // only the name's message appears.
    QTest::newRow("both empty") << QString() << QString() << "Banka Adı boş bırakılamaz";
    QTest::newRow("account empty") << "ZİRAAT" << QString() << "Hesap No boş bırakılamaz";
    QTest::newRow("name empty") << QString() << "123"
                                << "Banka Adı boş bırakılamaz";
    QTest::newRow("both given") << "ZİRAAT"
                                << "123" << QString();
}

// The first empty field of the list is named; the window's last step runs only when none is.
void TestRecordEditing::confirmChecksTheRequiredFieldsInTheirOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, account);
    QFETCH(QString, message);
    Dataset &banks = m_module->Tbl_Banka;
    banks.open();
    RecordEditing editing(banks, m_window.get());
    // BANKA_ADI is listed first, so it is checked first.
    editing.setRequired(
        {{"BANKA_ADI", "Banka Adı boş bırakılamaz"}, {"HESAP_NO", "Hesap No boş bırakılamaz"}});
    bool lastStepRan = false;
    MessageRecorder messages;
    editing.begin();
    banks.edit();
    // Empty data values are written as null rather than as empty strings.
    banks.setValue("BANKA_ADI", name.isEmpty() ? QVariant() : QVariant(name));
    banks.setValue("HESAP_NO", account.isEmpty() ? QVariant() : QVariant(account));
    // The last step runs only after every required field has passed; its flag is compared with the
    // result.
    const bool stored = editing.confirm([&] { lastStepRan = true; });
    QCOMPARE(stored, message.isEmpty());
    QCOMPARE(lastStepRan, stored);
    // A refused confirm leaves the edit open so that the user can fill in the field.
    QCOMPARE(editing.isEditing(), !stored);
    const int committed = committedCount("BANKA");
    if (stored) {
        QVERIFY(messages.isEmpty());
        QCOMPARE(committed, 1);
    } else {
        // Only the first failing field's message is shown, as a Plain box.
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.last().kind, Messages::Kind::Plain);
        QCOMPARE(committed, 0);
    }
}

// The window's last step (the companies window records the new database there) changes the
// row before it is posted; after the commit the rows are read again on the same row.
void TestRecordEditing::confirmRunsTheLastStepCommitsAndStaysOnTheRow()
{
    addCategory(1001, "AKARYAKIT");
    addCategory(1002, "ZİRAAT");
    // Despite its name this spy counts editingChanged: once when change starts the edit and once
    // when the edit ends.
    QSignalSpy afterCommit(m_editing.get(), &RecordEditing::editingChanged);
    int commits = 0;
    m_editing->setAfterCommit([&] { ++commits; });
    Dataset &rows = m_module->Tbl_Nevi;
    // locate moves to the ZİRAAT row before change starts editing it.
    QVERIFY(rows.locate("ID", 1002));
    // The text is what would be shown if there were no row to change.
    QVERIFY(m_editing->change(QString("yok")));
    m_editing->confirm([&] {
        rows.edit();
        rows.setValue("NEVI", "BAHÇE");
        rows.post();
    });
    QCOMPARE(commits, 1);
    // Read through the other connection in ID order, so the renamed row 1002 follows 1001.
    QCOMPARE(committedCategories(), (QStringList{"AKARYAKIT", "BAHÇE"}));
    // Ordered by name now, and still on the changed row.
    QCOMPARE(rows.value("ID").toLongLong(), 1002);
    // Worked example: by name AKARYAKIT sorts before BAHÇE, so the row with ID 1002, now BAHÇE, is
    // row 1.
    QCOMPARE(rows.currentRow(), 1);
    QCOMPARE(afterCommit.count(), 2);
    QCOMPARE(afterCommit.last().at(0).toBool(), false);
}

// The users window reloads the logged-in user after each commit; when that fails, the row is
// stored all the same and the window must not look as if it were not.
void TestRecordEditing::aFailingStepAfterTheCommitLeavesTheEditEnded()
{
    // The after-commit step fails every time it runs.
    m_editing->setAfterCommit([] { throw fb::Error("okunamadı"); });
    m_editing->begin();
    m_module->Tbl_Nevi.edit();
    m_module->Tbl_Nevi.setValue("NEVI", "MARKET");
    // confirm lets the error through to the caller, after the commit has been made.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m_editing->confirm());
    // The edit is still ended, and the row is committed.
    QVERIFY(!m_editing->isEditing());
    QCOMPARE(committedCategories(), QStringList{"MARKET"});
}

void TestRecordEditing::cancelRollsBackEverythingUncommitted()
{
    addCategory(1001, "AKARYAKIT");
    Dataset &rows = m_module->Tbl_Nevi;
    // begin stores an empty row in the open transaction, and the edit below adds a change that is
    // not yet posted.
    m_editing->begin();
    rows.edit();
    rows.setValue("NEVI", "YENİ");
    // A pending edit, and a posted row, both go.
    m_editing->cancel();
    QVERIFY(!m_editing->isEditing());
    QVERIFY(!m_editing->hasPendingEdit());
    // Only the committed AKARYAKIT row is left, both in the dataset and in the module's
    // connection.
    QCOMPARE(rows.recordCount(), 1);
    QCOMPARE(m_module->Database.connection().selectValue("SELECT COUNT(*) FROM NEVI").toInt(), 1);
    QCOMPARE(committedCategories(), QStringList{"AKARYAKIT"});
}

void TestRecordEditing::closeAsksOnlyWithAPendingEdit_data()
{
    QTest::addColumn<bool>("pendingEdit");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("committed");
    // Without a pending edit nothing is asked and the committed row stays; with one, Evet stores
    // DEĞİŞTİ and Hayır keeps AKARYAKIT.
    QTest::newRow("no pending edit") << false << true << QStringList{"AKARYAKIT"};
    QTest::newRow("pending edit, Evet") << true << true << QStringList{"DEĞİŞTİ"};
    QTest::newRow("pending edit, Hayır") << true << false << QStringList{"AKARYAKIT"};
}

// Closing makes no required checks: Evet stores whatever the row holds.
void TestRecordEditing::closeAsksOnlyWithAPendingEdit()
{
    QFETCH(bool, pendingEdit);
    QFETCH(bool, answer);
    QFETCH(QStringList, committed);
    addCategory(1001, "AKARYAKIT");
    // NEVI is required, yet close stores the row without checking it.
    m_editing->setRequired({{"NEVI", "Nevi boş bırakılamaz"}});
    Dataset &rows = m_module->Tbl_Nevi;
    QVERIFY(m_editing->change(QString("yok")));
    if (pendingEdit) {
        rows.edit();
        rows.setValue("NEVI", "DEĞİŞTİ");
    }
    MessageRecorder messages;
    // One answer, for the one question close may ask.
    messages.answer({answer});
    m_editing->close();
    if (pendingEdit) {
        QCOMPARE(messages.texts(),
                 QStringList{"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"});
        QCOMPARE(messages.last().kind, Messages::Kind::Question);
        QCOMPARE(messages.last().caption, QString("Onay"));
    } else {
        QVERIFY(messages.isEmpty());
    }
    // Closing ends the edit whether the answer was Evet or Hayır.
    QVERIFY(!m_editing->isEditing());
    QCOMPARE(committedCategories(), committed);
}

void TestRecordEditing::changeAndRemoveOnAnEmptyListOnlyTell()
{
    MessageRecorder messages;
    QSignalSpy editing(m_editing.get(), &RecordEditing::editingChanged);
    // On a table with no rows, change shows its text and returns false without starting an edit.
    QVERIFY(!m_editing->change("Değiştirilecek kayıt bulunamadı !"));
    // The first argument chooses the kind of the nothing-to-remove box; the caption and question
    // go unused when there is nothing to remove.
    QVERIFY(!m_editing->remove(RecordEditing::NothingBox::Information,
                               "Silinecek kayıt bulunamadı !", "Dikkat", "Silinsin mi?"));
    QVERIFY(!m_editing->remove(RecordEditing::NothingBox::Warning, "Silinecek kayıt bulunamadı !",
                               "Dikkat", "Silinsin mi?"));
    QCOMPARE(editing.count(), 0);
    QCOMPARE(messages.shown().size(), size_t(3));
    QCOMPARE(messages.shown().at(0).kind, Messages::Kind::Information);
    QCOMPARE(messages.shown().at(1).kind, Messages::Kind::Information);
    QCOMPARE(messages.shown().at(2).kind, Messages::Kind::Warning);
    // The Warning box takes Uyarı, not the Dikkat passed for the confirmation.
    QCOMPARE(messages.shown().at(2).caption, QString("Uyarı"));
}

void TestRecordEditing::removeAsksAndLeavesTheDeletionUncommitted()
{
    addCategory(1001, "AKARYAKIT");
    MessageRecorder messages;
    // The first removal is refused and the second accepted.
    messages.answer({false, true});
    QVERIFY(!m_editing->remove(RecordEditing::NothingBox::Warning, "yok", "Bilgi", "Silinsin mi?"));
    // A refused removal leaves the row.
    QCOMPARE(m_module->Tbl_Nevi.recordCount(), 1);
    QVERIFY(m_editing->remove(RecordEditing::NothingBox::Warning, "yok", "Bilgi", "Silinsin mi?"));
    QCOMPARE(messages.texts(), (QStringList{"Silinsin mi?", "Silinsin mi?"}));
    QCOMPARE(messages.last().kind, Messages::Kind::Confirm);
    QCOMPARE(messages.last().caption, QString("Bilgi"));
    // The dataset no longer has the row, but the second connection still reads it.
    QCOMPARE(m_module->Tbl_Nevi.recordCount(), 0);
    QCOMPARE(committedCategories(), QStringList{"AKARYAKIT"});
    // A cancel brings it back.
    m_editing->cancel();
    // cancel rolls the deletion back, so the row returns.
    QCOMPARE(m_module->Tbl_Nevi.recordCount(), 1);
}

QTEST_MAIN(TestRecordEditing)
#include "tst_recordediting.moc"
