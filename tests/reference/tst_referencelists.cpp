/*
 * Drives each reference-list window through its buttons against a fresh company database for every
 * test function, then checks both what the grid shows and what the connection can count in the
 * list's table. init builds a new folder and a registry with two users, one with add and delete
 * rights and one without. It then fills the company database with two rows per list, row 1
 * referenced by a spending and a payment, and takes the list from the data row. Each test opens
 * the window with openWindow, acts through buttons, typeInto and focusRow, and reads back with
 * names and stored. cleanup deletes any window still open before it drops the program and the
 * folder.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "reference/TFrm_Banka.h"
#include "reference/TFrm_Nevi.h"
#include "reference/TFrm_Personel.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/Editors.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// Lets ReferenceList values sit in QTest data columns and come back out through QFETCH.
Q_DECLARE_METATYPE(ReferenceList)

// The bank, staff and category windows, one design in three configurations, each case run on
// all three: the order of the rows, add, save and cancel, delete with its question and the
// rows spendings and payments still use, the checks of the names, the rights, and the entry
// windows' look-ups reading what was saved.
class TestReferenceLists : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, and cleanupTestCase shuts the runtime down once
    // after the last.
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    // Each _data function fills a data table, and the test function after it runs once per row,
    // with init seeing that row's tag.
    void addedRowIsSavedAndReachesTheLookups_data() { everyList(); }
    void addedRowIsSavedAndReachesTheLookups();
    void cancelUndoesEverythingSinceTheWindowOpened_data() { everyList(); }
    void cancelUndoesEverythingSinceTheWindowOpened();
    // Has its own table because the refusal text for row 1 names different uses in each list.
    void deleteAsksAndRefusesRowsStillInUse_data();
    void deleteAsksAndRefusesRowsStillInUse();
    // Each row pairs a typed name with the warning expected on save, or an empty refusal where the
    // save must succeed.
    void namesAreCheckedOnSave_data();
    void namesAreCheckedOnSave();
    void rightsAndAnEmptyList_data() { everyList(); }
    void rightsAndAnEmptyList();

private:
    // The shared data table, with one row per list.
    void everyList();
    // Runs SQL on the company connection without committing, so callers commit or roll back
    // themselves.
    void execute(const QString &sql);
    // Rows of the list's table this connection sees, committed or not.
    qint64 stored(const QString &where = QStringLiteral("1 = 1"));
    // Builds the window for m_list, shows it and fails the current test if it never becomes
    // active.
    void openWindow();
    // The names the grid shows, top to bottom.
    QStringList names() const;
    // Moves the list's dataset cursor to the row with this ID and fails the test when no such row
    // exists.
    void focusRow(qint64 id);
    // Waits for a line editor to take focus, inserts the text and confirms it with Return.
    void typeInto(const QString &text);

    // The list used when a test function has no data row; init replaces it with the row's value.
    ReferenceList m_list = ReferenceList::Banka;
    // Table matching m_list, spliced into the SQL of stored and of rightsAndAnEmptyList.
    QString m_table;
    // The list's name column, used both in SQL conditions and to find the grid column that names
    // reads.
    QString m_name;
    // Holds the settings file and both database files, and is reset last in cleanup so the files
    // outlive the context using them.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    // Not owned: it points into m_program, so cleanup clears it before m_program is reset.
    TFrm_DataModule *m_dm = nullptr;
    // The QPointer becomes null once the window destroys itself on closing, which the tests wait
    // for with isNull.
    QPointer<ReferenceListWindow> m_window;
};

void TestReferenceLists::everyList()
{
    QTest::addColumn<ReferenceList>("list");
    QTest::newRow("banks") << ReferenceList::Banka;
    QTest::newRow("staff") << ReferenceList::Personel;
    QTest::newRow("categories") << ReferenceList::Nevi;
}

void TestReferenceLists::init()
{
    // A new folder per test function gives each function its own fresh registry and company
    // database.
    m_folder = std::make_unique<TestFolder>();
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    TFrm_DataModule_Firma &registry = m_program->registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    registry.IBDatabase.open();
    // User 1 may add and delete, user 2 may do neither; rightsAndAnEmptyList logs in as the
    // second.
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL) VALUES "
        "(1, 'ADMIN', 'x', 'True', 'True')");
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL) VALUES "
        "(2, 'OKUR', 'x', 'False', 'False')");
    registry.IBDatabase.commitRetaining();
    // Logs in the user with rights before the company database is opened.
    QVERIFY(m_program->logIn("ADMIN"));
    m_dm = &m_program->company;
    m_dm->Database.setParameters(TestDatabases::createCompany(m_folder->file("C1.FDB")));
    m_dm->Database.open();
    // Row 1 of each list was made first and sorts last by name; row 1 is used by a spending and
    // a payment (the bank by the payment only), row 2 by nothing.
    execute("INSERT INTO BANKA (ID, BANKA_ADI, BANKA_SUBE, HESAP_NO) VALUES "
            "(1, 'ZİRAAT', 'KIZILAY', '1')");
    execute("INSERT INTO BANKA (ID, BANKA_ADI, BANKA_SUBE, HESAP_NO) VALUES "
            "(2, 'AKBANK', 'ULUS', '2')");
    execute("INSERT INTO PERSONEL (ID, PERSONEL_ADI, PERSONEL_TEL) VALUES "
            "(1, 'ZEYNEP', '(312)555-0101')");
    execute("INSERT INTO PERSONEL (ID, PERSONEL_ADI) VALUES (2, 'AHMET')");
    execute("INSERT INTO NEVI (ID, NEVI) VALUES (1, 'ULAŞIM')");
    execute("INSERT INTO NEVI (ID, NEVI) VALUES (2, 'AKARYAKIT')");
    // Each generator starts at 2, so the next row added to any list gets ID 3, which the tests
    // check.
    for (const char *generator : {"GEN_BANKA_ID", "GEN_PERSONEL_ID", "GEN_NEVI_ID"})
        execute(QString("SET GENERATOR %1 TO 2").arg(generator));
    // The card that the spending and the payment below refer to.
    execute("INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, AKTIF) VALUES (1, 'ANA KART', 1)");
    // The spending refers to staff row 1 by ID and to the category by its name text, not by its
    // ID.
    execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
            "HAREKET_TIPI, HARCAMA, NEVI, PERSONEL_ID) VALUES "
            "(1, 1, 1, '01.03.2023', '01.03.2023', 'ALIŞVERİŞ', 100, 'ULAŞIM', 1)");
    execute("INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, HAREKET_TIPI, ODEME, "
            "PERSONEL_ID, BANKA_ID) VALUES (1, 1, 1, '05.03.2023', 'HESAPTAN ÖDEME', 80, 1, 1)");
    // Commits the fixture but keeps the transaction open, so a later rollbackRetaining cannot
    // remove these rows.
    m_dm->Database.commitRetaining();

    // currentDataTag is null for a function without data rows, and QFETCH could not run there, so
    // m_list keeps its default.
    if (QTest::currentDataTag()) {
        QFETCH(ReferenceList, list);
        m_list = list;
    }
    m_table = m_list == ReferenceList::Banka      ? "BANKA"
              : m_list == ReferenceList::Personel ? "PERSONEL"
                                                  : "NEVI";
    m_name = ReferenceLists::nameField(m_list);
}

void TestReferenceLists::cleanup()
{
    // Deleting through the QPointer does nothing when the window has already closed and destroyed
    // itself.
    delete m_window;
    // Clears the borrowed pointer first, then drops the context before the folder whose files it
    // uses.
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestReferenceLists::execute(const QString &sql)
{
    m_dm->Database.connection().execute(sql);
}

qint64 TestReferenceLists::stored(const QString &where)
{
    // Counts on the same connection the window writes through, so rows stored but not yet
    // committed are counted too. The condition is spliced in as raw SQL.
    return m_dm->Database.connection()
        .selectValue(QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(m_table, where))
        .toLongLong();
}

void TestReferenceLists::openWindow()
{
    AppContext &context = m_program->context;
    switch (m_list) {
    case ReferenceList::Banka:
        m_window = new TFrm_Banka(context);
        break;
    case ReferenceList::Personel:
        m_window = new TFrm_Personel(context);
        break;
    case ReferenceList::Nevi:
        m_window = new TFrm_Nevi(context);
        break;
    }
    m_window->show();
    // Waiting for activation lets focus land inside the window, which the focusWidget lookup in
    // typeInto relies on.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

QStringList TestReferenceLists::names() const
{
    QStringList shown;
    // Looks the column up by the name field, so the same loop serves all three lists.
    const int column = m_window->Grid->columnOf(m_name);
    for (int row = 0; row < m_window->Grid->rowCount(); ++row)
        shown << m_window->Grid->cellText(row, column);
    return shown;
}

void TestReferenceLists::focusRow(qint64 id)
{
    QVERIFY(ReferenceLists::dataset(*m_dm, m_list).locate("ID", id));
}

void TestReferenceLists::typeInto(const QString &text)
{
    // Polls because the editor only takes focus some time after the click or editCurrentCell.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->insert(text); // QTest's key clicks take ASCII only
    // Return ends the edit so the typed text reaches the dataset.
    QTest::keyClick(editor, Qt::Key_Return);
}

void TestReferenceLists::addedRowIsSavedAndReachesTheLookups()
{
    // Captures the messages the window shows instead of displaying them; an empty record means no
    // warning or question appeared.
    MessageRecorder messages;
    openWindow();
    const QString caption = m_list == ReferenceList::Banka      ? "BankaTanımları"
                            : m_list == ReferenceList::Personel ? "Personel Tanımları"
                                                                : "Nevi Tanımları";
    QCOMPARE(m_window->windowTitle(), caption);
    // The category window's save button has a different caption from the other two.
    QCOMPARE(m_window->Btn_Kaydet->text(),
             QString(m_list == ReferenceList::Nevi ? "&Tamam" : "&Kaydet"));
    // In the order the rows were made, not in the statement's name order.
    const QStringList made = m_list == ReferenceList::Banka ? QStringList{"ZİRAAT", "AKBANK"}
                             : m_list == ReferenceList::Personel
                                 ? QStringList{"ZEYNEP", "AHMET"}
                                 : QStringList{"ULAŞIM", "AKARYAKIT"};
    QCOMPARE(names(), made);

    // The new row comes last, the cursor in its name.
    m_window->Btn_Ekle->click();
    // View row 2 is the third row, after the two fixture rows.
    QCOMPARE(m_window->Grid->currentViewRow(), 2);
    typeInto("ÇİÇEK");
    QCOMPARE(names(), made + QStringList{"ÇİÇEK"});
    m_window->Btn_Kaydet->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    QTRY_VERIFY(m_window.isNull());
    // Once the window has committed, a rollback on this connection can only drop uncommitted work,
    // so three rows afterwards prove the commit.
    m_dm->Database.rollbackRetaining(); // committed: a rollback keeps it
    QCOMPARE(stored(), 3);
    // ID 3 comes from the generator that init set to 2.
    QCOMPARE(stored(QString("ID = 3 AND %1 = 'ÇİÇEK'").arg(m_name)), 1);

    // The list is closed with the window; an entry window opens it and offers the new row.
    Dataset &rows = ReferenceLists::dataset(*m_dm, m_list);
    // The dataset being closed shows that the window closed it on leaving, and the lookup needs it
    // open again.
    QVERIFY(!rows.isOpen());
    rows.open();
    // The lookup shows the name column and uses ID as its key, reading from the list's source.
    LookupEdit lookup(ReferenceLists::source(*m_dm, m_list), m_name, "ID");
    QStringList offered;
    for (int item = 0; item < lookup.count(); ++item)
        offered << lookup.itemText(item);
    QVERIFY2(offered.contains("ÇİÇEK"), qPrintable(offered.join(", ")));
}

void TestReferenceLists::cancelUndoesEverythingSinceTheWindowOpened()
{
    MessageRecorder messages;
    openWindow();
    const QStringList before = names();
    // An added row, a changed name and a deleted row, all stored and not committed.
    m_window->Btn_Ekle->click();
    typeInto("YENİ");
    // Row 2 is the row that no spending or payment uses, so deleting it is allowed.
    focusRow(2);
    m_window->Grid->editCurrentCell(m_window->Grid->columnOf(m_name));
    typeInto("DEĞİŞTİ");
    focusRow(2);
    m_window->Btn_Sil->click();
    // Only the question appears, and row 2 is gone afterwards, so the question was answered yes
    // with no answers queued.
    QCOMPARE(messages.texts(), QStringList{"Bu kaydı silmek istiyor musunuz?"});
    // Two fixture rows plus the added row minus row 2 leaves two.
    QCOMPARE(stored(), 2);
    QCOMPARE(stored("ID = 2"), 0);

    // Cancel must undo the insert, the rename and the deletion since the window opened.
    m_window->Btn_Iptal->click();
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(stored(), 2);
    // before.last() is row 2's original name, because the grid shows rows in the order they were
    // made.
    QCOMPARE(stored(QString("ID = 2 AND %1 = '%2'").arg(m_name, before.last())), 1);
}

void TestReferenceLists::deleteAsksAndRefusesRowsStillInUse_data()
{
    QTest::addColumn<ReferenceList>("list");
    QTest::addColumn<QString>("inUse");
    QTest::newRow("banks") << ReferenceList::Banka
                           << "Bu kayıt 1 ödemede kullanıldığı için silinemez !";
    QTest::newRow("staff") << ReferenceList::Personel
                           << "Bu kayıt 1 harcamada ve 1 ödemede kullanıldığı için silinemez !";
    QTest::newRow("categories") << ReferenceList::Nevi
                                << "Bu kayıt 1 harcamada kullanıldığı için silinemez !";
}

void TestReferenceLists::deleteAsksAndRefusesRowsStillInUse()
{
    QFETCH(QString, inUse);
    MessageRecorder messages;
    // Answers are used in order: the first question gets no, the second gets yes.
    messages.answer({false, true});
    openWindow();
    // A row no spending or payment uses: Hayır keeps it, Evet deletes it.
    focusRow(2);
    m_window->Btn_Sil->click();
    QCOMPARE(messages.last().kind, Messages::Kind::Confirm);
    QCOMPARE(messages.last().caption, QString("Dikkat"));
    // Still stored after the no.
    QCOMPARE(stored("ID = 2"), 1);
    m_window->Btn_Sil->click();
    QCOMPARE(stored("ID = 2"), 0);
    // A row still in use is refused before any question: its spendings and payments would
    // point at nothing.
    messages.clear();
    focusRow(1);
    m_window->Btn_Sil->click();
    // The refusal is the only text, so no question was asked for row 1.
    QCOMPARE(messages.texts(), QStringList{inUse});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QCOMPARE(stored("ID = 1"), 1);

    // Saving commits the deletion of row 2, so the rollback below cannot bring it back, leaving
    // one row.
    m_window->Btn_Kaydet->click();
    QTRY_VERIFY(m_window.isNull());
    m_dm->Database.rollbackRetaining();
    QCOMPARE(stored(), 1);
}

void TestReferenceLists::namesAreCheckedOnSave_data()
{
    QTest::addColumn<ReferenceList>("list");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("bank without a name")
        << ReferenceList::Banka << QString() << "Banka Adı boş bırakılamaz !";
    // The duplicate check ignores case and surrounding blanks, so " akbank " matches the stored
    // AKBANK.
    QTest::newRow("bank named as another, case and blanks aside")
        << ReferenceList::Banka << " akbank "
        << "Bu banka adı listede zaten var !";
    QTest::newRow("staff member without a name")
        << ReferenceList::Personel << QString() << "Personel Adı boş bırakılamaz !";
    // Staff names are not checked for duplicates, so this row expects a successful save.
    QTest::newRow("staff members may share a name")
        << ReferenceList::Personel << "AHMET" << QString();
    QTest::newRow("category of blanks only") << ReferenceList::Nevi << "   "
                                             << "Nevi boş bırakılamaz !";
    QTest::newRow("category named as another in small letters") << ReferenceList::Nevi << "ulaşım"
                                                                << "Bu nevi listede zaten var !";
}

void TestReferenceLists::namesAreCheckedOnSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    MessageRecorder messages;
    openWindow();
    m_window->Btn_Ekle->click();
    // A null QString inserts nothing and leaves the name empty.
    typeInto(typed);
    m_window->Btn_Kaydet->click();
    // An empty refusal means the save must pass: no message, window closed, and three rows
    // committed.
    if (refusal.isEmpty()) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
        QTRY_VERIFY(m_window.isNull());
        m_dm->Database.rollbackRetaining();
        QCOMPARE(stored(), 3);
        return;
    }
    QCOMPARE(messages.texts(), QStringList{refusal});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    // The window stays, with the cursor in the name of the new row; nothing was committed.
    QVERIFY(!m_window.isNull() && m_window->isVisible());
    // The dataset's current row is still the new one, ID 3.
    QCOMPARE(ReferenceLists::dataset(*m_dm, m_list).value("ID").toLongLong(), 3);
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    // The rollback drops the uncommitted new row and leaves the two committed ones, which shows
    // the refused save committed nothing.
    m_dm->Database.rollbackRetaining();
    QCOMPARE(stored(), 2);
}

void TestReferenceLists::rightsAndAnEmptyList()
{
    // Empties the list before the window opens, so delete finds nothing.
    execute(QString("DELETE FROM %1").arg(m_table));
    m_dm->Database.commitRetaining();
    MessageRecorder messages;
    openWindow();
    m_window->Btn_Sil->click();
    QCOMPARE(messages.texts(), QStringList{"Silinecek kayıt bulunamadı !"});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    m_window->Btn_Iptal->click();
    QTRY_VERIFY(m_window.isNull());

    // Switches to the user without add or delete rights and reopens the same window type.
    QVERIFY(m_program->logIn("OKUR"));
    messages.clear();
    openWindow();
    m_window->Btn_Ekle->click();
    m_window->Btn_Sil->click();
    // Both buttons refuse with the same text, and the empty table stays at zero rows.
    QCOMPARE(messages.texts(), QStringList({"Yetkiniz Yok !", "Yetkiniz Yok !"}));
    QCOMPARE(stored(), 0);
}

QTEST_MAIN(TestReferenceLists)
#include "tst_referencelists.moc"
