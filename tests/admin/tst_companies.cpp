/*
 * Drives the companies window against a real data folder made anew for each test: one company ANA,
 * its template database and a registry with the user YONETICI. init builds the folder, writes the
 * data path into the settings' database file, opens the registry through a TestContext and shows a
 * fresh window. cleanup tears these down in reverse order. Tests press the window's buttons and
 * type into its editor grid through the model. They check the result three ways: the window's
 * list, the files in the data folder, and the companies read back through a separate DataFolder.
 * MessageRecorder captures every message shown and can answer the questions.
 */
#include "admin/TFrm_Firma_Tanimlari.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/ColumnFit.h"
#include "ui/Messages.h"
#include "ui/VerticalGrid.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// The companies window on a real data folder: the registry, the template and a first company.
class TestCompanies : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test; the matching shutdown of the runtime runs once, after the last
    // test, so every test shares one runtime but gets its own folder from init.
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void addingACompanyCopiesTheTemplateUnderItsStem();
    void aTakenStemIsNeverReplaced();
    void addThenCancelLeavesNeitherRowNorFile();
    void anEmptyCodeSavesNothing();
    void changingTheCodeKeepsTheDatabase();
    void aFailedCopyIsReportedAndTheCompanySaved();
    void closeWithYesSavesWithoutDatabase();
    void okAndCancelEndEditing_data();
    void okAndCancelEndEditing();
    void changeOnAnEmptyListSaysSo();
    void longTitlesShowWholeAndTheStemIsNotEditable();
    void aFailedAddLeavesTheChangedCompanyItsDatabase();
    void anAddedCompanyGetsItsDatabaseWhateverIsPressedBetween();
    void closingAfterAnUntouchedAddAsks_data();
    void closingAfterAnUntouchedAddAsks();
    void backupAndRestoreNeedTheAdministratorsRight_data();
    void backupAndRestoreNeedTheAdministratorsRight();
    void aBackupMadeInTheWindowRestoresAsASecondCompany();

private:
    // Files are listed sorted by name, so the before and after lists of a test compare equal when
    // nothing was added or removed.
    QString dataPath() const { return m_folder->file(QStringLiteral("Veri")); }
    QStringList files() const { return QDir(dataPath()).entryList(QDir::Files, QDir::Name); }
    QList<DataFolder::Company> storedCompanies() const
    {
        // Reads the registry through a DataFolder of its own rather than through m_dm, so it shows
        // what was stored, not what the window's table still holds.
        return DataFolder(dataPath()).companies(ConnectionSettings::defaults());
    }
    // Types into the editor grid's row of a field, as the user would.
    void type(const QString &field, const QString &text);
    // The list row showing a company code, or -1.
    int listRow(const QString &code) const;
    // A file that cannot be opened reads as an empty array.
    static QByteArray contents(const QString &path);

    // Owned here and reset last in cleanup, after everything that uses paths inside it.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    // Points into m_program's registry, so it is cleared before m_program is reset.
    TFrm_DataModule_Firma *m_dm = nullptr;
    // A QPointer, so a window that deleted itself on close reads as null, and cleanup's delete of
    // that null does nothing.
    QPointer<TFrm_Firma_Tanimlari> m_window;
};

void TestCompanies::init()
{
    m_folder = std::make_unique<TestFolder>();
    // The settings folder is made first, since Settings is built on it and the ini below is saved
    // into it.
    QVERIFY(QDir().mkpath(m_folder->file(QStringLiteral("Ayarlar"))));
    // ANA is the only company at the start of every test, so storedCompanies().first() is ANA and
    // a count of 1 means nothing was added.
    DataFolder::create(dataPath(),
                       {.code = QStringLiteral("ANA"),
                        .title = QStringLiteral("ANA FİRMA"),
                        .userName = QStringLiteral("YONETICI"),
                        .password = QStringLiteral("gizli-1")},
                       ConnectionSettings::defaults());

    const Settings settings(m_folder->file(QStringLiteral("Ayarlar")));
    Settings::IniFile ini(settings.databaseFile());
    ini.setValue(QStringLiteral("DB_YOL"), QStringLiteral("Veri Tabani Yol"), dataPath());
    ini.save();

    m_program = std::make_unique<TestContext>(settings);
    m_dm = &m_program->registry;
    // The registry is opened before the window is built, so the window starts on an open registry.
    m_dm->IBDatabase.setParameters(
        ConnectionSettings::defaults().parametersFor(DataFolder(dataPath()).registryDatabase()));
    m_dm->IBDatabase.open();
    m_window = new TFrm_Firma_Tanimlari(m_program->context);
    m_window->show();
    QCOMPARE(m_window->dataFolder(), dataPath());
}

void TestCompanies::cleanup()
{
    // The window goes first, while the program context it was given still exists.
    delete m_window.data();
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestCompanies::type(const QString &field, const QString &text)
{
    VerticalGrid *grid = m_window->Grid_Firma_Tanim;
    // The grid is enabled only while an add or change is in progress (see okAndCancelEndEditing),
    // so typing outside an edit fails here.
    QVERIFY(grid->isEnabled());
    // Column 1 of the field's row holds the value; writing with EditRole goes through the model
    // directly, without opening an editor widget.
    QVERIFY(
        grid->model()->setData(grid->model()->index(grid->rowOf(field), 1), text, Qt::EditRole));
}

int TestCompanies::listRow(const QString &code) const
{
    const int column = m_window->Grid_Firma->columnOf(QStringLiteral("FIRMA_KODU"));
    // Linear scan of the displayed code column; the first matching row wins.
    for (int row = 0; row < m_window->Grid_Firma->rowCount(); ++row)
        if (m_window->Grid_Firma->cellText(row, column) == code)
            return row;
    return -1;
}

QByteArray TestCompanies::contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestCompanies::addingACompanyCopiesTheTemplateUnderItsStem()
{
    // The first company's file is named by the second it was copied in; let that second pass.
    const QString first = storedCompanies().first().stem;
    // If the first company's stem and the new one fell in the same second, the new file would get
    // a suffixed name and the exact-stem checks below would not hold; waiting up to 3 s for the
    // second to change avoids that.
    QTRY_VERIFY_WITH_TIMEOUT(DataFolder::companyStem(QDateTime::currentDateTime()) != first, 3000);
    MessageRecorder messages;
    const QStringList before = files();

    m_window->Btn_Firma_Ekle->click();
    QCOMPARE(m_window->PageControl->currentIndex(), 1);
    type(QStringLiteral("FIRMA_KODU"), QStringLiteral("YENİ"));
    type(QStringLiteral("UNVANI"), QStringLiteral("YENİ FİRMA"));
    // start and end bracket the save, so the stem's second lies between them.
    const QDateTime start = QDateTime::currentDateTime();
    m_window->Btn_Tamam->click();
    const QDateTime end = QDateTime::currentDateTime();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));

    QStringList added = files();
    for (const QString &name : before)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    const QString name = added.first();
    QSet<QString> expected;
    // Every second from one before start to one after end is accepted. For example, start
    // 12:00:05.9 and end 12:00:06.1 give the moments 04.9, 05.9 and 06.9, so three possible names.
    for (QDateTime moment = start.addSecs(-1); moment <= end.addSecs(1); moment = moment.addSecs(1))
        expected.insert(DataFolder::companyStem(moment) + QStringLiteral(".FDB"));
    QVERIFY2(expected.contains(name), qPrintable(name));
    // Drops ".FDB"; the stem alone must be 13 characters.
    const QString stem = name.chopped(4);
    QCOMPARE(stem.size(), 13);
    // The new database is a byte-for-byte copy of the template.
    QCOMPARE(contents(QDir(dataPath()).filePath(name)),
             contents(DataFolder(dataPath()).templateDatabase()));

    const int row = listRow(QStringLiteral("YENİ"));
    QVERIFY(row >= 0);
    // The list's DATA_YOL column shows the stem without the extension.
    QCOMPARE(m_window->Grid_Firma->cellText(
                 row, m_window->Grid_Firma->columnOf(QStringLiteral("DATA_YOL"))),
             stem);
    // Saved for good: another connection sees it.
    const QList<DataFolder::Company> stored = storedCompanies();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.last().code, QStringLiteral("YENİ"));
    QCOMPARE(stored.last().title, QStringLiteral("YENİ FİRMA"));
    QCOMPARE(stored.last().stem, stem);
}

void TestCompanies::aTakenStemIsNeverReplaced()
{
    // Files already holding every stem the save can draw: each must keep its bytes.
    const QDateTime now = QDateTime::currentDateTime();
    QMap<QString, QByteArray> taken;
    // Seven seconds, from one before now to five after, cover any second the save can fall in. A
    // file already there, such as ANA's, is only recorded; a missing one is created with bytes
    // unique to its path.
    for (int second = -1; second <= 5; ++second) {
        const QString path =
            DataFolder(dataPath()).companyDatabase(DataFolder::companyStem(now.addSecs(second)));
        if (QFile::exists(path)) {
            taken.insert(path, contents(path));
            continue;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BASKA FIRMA " + path.toUtf8());
        file.close();
        taken.insert(path, contents(path));
    }
    MessageRecorder messages;
    m_window->Btn_Firma_Ekle->click();
    type(QStringLiteral("FIRMA_KODU"), QStringLiteral("İKİNCİ"));
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));

    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        QCOMPARE(contents(it.key()), it.value());
    const QString stem = storedCompanies().last().stem;
    // With the plain stem taken, the stored stem is the 13-character stem followed by '_' and more
    // characters.
    QVERIFY2(stem.size() > 13 && stem.at(13) == u'_', qPrintable(stem));
    // The copy was made under a pending name and named once the row was committed.
    QVERIFY(QFileInfo::exists(dataPath() + "/" + stem + ".FDB"));
    // No file with a pending name is left behind after the rename.
    QCOMPARE(QDir(dataPath()).entryList({"*.yeni-*"}, QDir::Files), QStringList());
    QCOMPARE(contents(DataFolder(dataPath()).companyDatabase(stem)),
             contents(DataFolder(dataPath()).templateDatabase()));
}

void TestCompanies::addThenCancelLeavesNeitherRowNorFile()
{
    MessageRecorder messages;
    const QStringList before = files();
    const int rows = m_window->Grid_Firma->rowCount();

    m_window->Btn_Firma_Ekle->click();
    // Ekle adds the row to the list at once; İptal must remove it again.
    QCOMPARE(m_window->Grid_Firma->rowCount(), rows + 1);
    type(QStringLiteral("FIRMA_KODU"), QStringLiteral("VAZGEÇ"));
    m_window->Btn_Iptal->click();

    QVERIFY(messages.isEmpty());
    QCOMPARE(m_window->Grid_Firma->rowCount(), rows);
    QCOMPARE(listRow(QStringLiteral("VAZGEÇ")), -1);
    QCOMPARE(files(), before);
    QCOMPARE(storedCompanies().size(), 1);
}

void TestCompanies::anEmptyCodeSavesNothing()
{
    MessageRecorder messages;
    const QStringList before = files();

    m_window->Btn_Firma_Ekle->click();
    type(QStringLiteral("UNVANI"), QStringLiteral("KODSUZ FİRMA"));
    m_window->Btn_Tamam->click();

    // The empty-code refusal is a plain message and leaves the edit open.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Firma Kodu boş bırakılamaz")});
    QCOMPARE(messages.last().kind, Messages::Kind::Plain);
    QCOMPARE(files(), before);
    // Still editing: the user may type the code.
    QVERIFY(m_window->Btn_Tamam->isEnabled());
    QCOMPARE(m_window->PageControl->currentIndex(), 1);
    // No stem was assigned, so no copy was attempted.
    QVERIFY(m_dm->Tbl_Firma_Tanim.value(QStringLiteral("DATA_YOL")).toString().isEmpty());

    m_window->Btn_Iptal->click();
    QCOMPARE(storedCompanies().size(), 1);
    QCOMPARE(files(), before);
}

void TestCompanies::changingTheCodeKeepsTheDatabase()
{
    MessageRecorder messages;
    const QStringList before = files();
    const DataFolder::Company original = storedCompanies().first();
    QVERIFY(!original.stem.isEmpty());

    // Selects ANA's row before Değiştir, so the change applies to ANA.
    m_window->Grid_Firma->setCurrentViewRow(listRow(QStringLiteral("ANA")));
    m_window->Btn_Firma_Degistir->click();
    QCOMPARE(m_window->PageControl->currentIndex(), 1);
    type(QStringLiteral("FIRMA_KODU"), QStringLiteral("MERKEZ"));
    m_window->Btn_Tamam->click();

    QVERIFY(messages.isEmpty());
    // Changing only the code creates and renames no file, and the stored stem stays the same.
    QCOMPARE(files(), before);
    const QList<DataFolder::Company> stored = storedCompanies();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().code, QStringLiteral("MERKEZ"));
    QCOMPARE(stored.first().title, original.title);
    QCOMPARE(stored.first().stem, original.stem);
}

void TestCompanies::aFailedCopyIsReportedAndTheCompanySaved()
{
    // Without the template, the copy for the new company cannot be made.
    QVERIFY(QFile::remove(DataFolder(dataPath()).templateDatabase()));
    const QStringList before = files();
    MessageRecorder messages;

    m_window->Btn_Firma_Ekle->click();
    type(QStringLiteral("FIRMA_KODU"), QStringLiteral("YENİ"));
    m_window->Btn_Tamam->click();

    // Exactly one message, a warning; no file is added, but the row is still stored.
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QVERIFY2(messages.last().text.startsWith(QStringLiteral("Firma veri tabanı oluşturulamadı")),
             qPrintable(messages.last().text));
    QCOMPARE(files(), before);
    const QList<DataFolder::Company> stored = storedCompanies();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.last().code, QStringLiteral("YENİ"));
    // Saved under a name of its own: never another company's database (the first company was
    // made in the same second and holds the plain stem).
    QVERIFY2(stored.last().stem.size() >= 13, qPrintable(stored.last().stem));
    QVERIFY(stored.last().stem != stored.first().stem);
    // The stem chosen for the failed copy has no file under it.
    QVERIFY(!QFileInfo::exists(DataFolder(dataPath()).companyDatabase(stored.last().stem)));
    // Tamam is disabled, so the edit ended despite the failure.
    QVERIFY(!m_window->Btn_Tamam->isEnabled());
}

// "Kapat" with a typed code and Evet saves without the empty-code check or a copy, then closes.
void TestCompanies::closeWithYesSavesWithoutDatabase()
{
    // Closing then deletes the window; deletion is deferred, hence the QTRY_VERIFY on the pointer
    // below.
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList before = files();
    MessageRecorder messages;

    m_window->Btn_Firma_Ekle->click();
    type(QStringLiteral("FIRMA_KODU"), QStringLiteral("KAPAT"));
    m_window->Btn_Kapat->click();

    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Yaptığınız değişiklikleri kaydetmek istiyor musunuz?")});
    QCOMPARE(messages.last().kind, Messages::Kind::Question);
    QTRY_VERIFY(m_window.isNull());
    // Closing also closes the companies table.
    QVERIFY(!m_dm->Tbl_Firma_Tanim.isOpen());
    QCOMPARE(files(), before);
    const QList<DataFolder::Company> stored = storedCompanies();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.last().code, QStringLiteral("KAPAT"));
    // The company stored on close has an empty stem: no database was made for it.
    QVERIFY(stored.last().stem.isEmpty());
}

void TestCompanies::okAndCancelEndEditing_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("ok");
    // Every pairing of the two buttons that start an edit with the two that end it.
    QTest::newRow("Firma Ekle, then Tamam") << true << true;
    QTest::newRow("Firma Ekle, then İptal") << true << false;
    QTest::newRow("Firma Değiştir, then Tamam") << false << true;
    QTest::newRow("Firma Değiştir, then İptal") << false << false;
}

void TestCompanies::okAndCancelEndEditing()
{
    QFETCH(bool, add);
    QFETCH(bool, ok);
    MessageRecorder messages;
    // Before any edit, Tamam, İptal and the editor grid are all disabled.
    QVERIFY(!m_window->Btn_Tamam->isEnabled());
    QVERIFY(!m_window->Btn_Iptal->isEnabled());
    QVERIFY(!m_window->Grid_Firma_Tanim->isEnabled());

    (add ? m_window->Btn_Firma_Ekle : m_window->Btn_Firma_Degistir)->click();
    QVERIFY(m_window->Btn_Tamam->isEnabled());
    QVERIFY(m_window->Btn_Iptal->isEnabled());
    // Only an added row gets a code, since Tamam refuses an empty code (see
    // anEmptyCodeSavesNothing).
    if (add)
        type(QStringLiteral("FIRMA_KODU"), QStringLiteral("YENİ"));
    (ok ? m_window->Btn_Tamam : m_window->Btn_Iptal)->click();

    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    QVERIFY(!m_window->Btn_Tamam->isEnabled());
    QVERIFY(!m_window->Btn_Iptal->isEnabled());
    QVERIFY(!m_window->Grid_Firma_Tanim->isEnabled());
    QCOMPARE(m_window->PageControl->currentIndex(), 0);
}

void TestCompanies::changeOnAnEmptyListSaysSo()
{
    // The table is closed, the rows are deleted and committed, and the table is reopened, so the
    // list shows no company.
    m_dm->Tbl_Firma_Tanim.close();
    m_dm->IBDatabase.connection().execute(QStringLiteral("DELETE FROM FIRMA_TANIM"));
    m_dm->IBDatabase.commitRetaining();
    m_dm->Tbl_Firma_Tanim.open();
    MessageRecorder messages;

    m_window->Btn_Firma_Degistir->click();

    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Değiştirilecek firma kaydı bulunamadı !")});
    // On an empty list, Değiştir only informs and starts no edit.
    QCOMPARE(messages.last().kind, Messages::Kind::Information);
    QCOMPARE(m_window->PageControl->currentIndex(), 0);
    QVERIFY(!m_window->Btn_Tamam->isEnabled());
}

// A long company title is shown whole, without a horizontal scroll bar: the small window grows
// to its list. The database file stem shows in the form but opens no editor.
void TestCompanies::longTitlesShowWholeAndTheStemIsNotEditable()
{
    // Longer than the designed window shows in any font, shorter than the test screen.
    const QString title = QStringLiteral("ÇAĞDAŞ İNŞAAT TAAHHÜT TURİZM VE TİCARET A.Ş.");
    // No WHERE clause: the new title goes to every row, which here is ANA alone.
    m_dm->IBDatabase.connection().execute("UPDATE FIRMA_TANIM SET UNVANI = :U", {{"U", title}});
    m_dm->IBDatabase.commitRetaining();
    // A new window is built so that it sizes itself to the long title when it is created.
    delete m_window.data();
    m_window = new TFrm_Firma_Tanimlari(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));

    // The window grows from its designed width to show the whole title.
    QVERIFY(m_window->width() > 404);
    BandedGrid *list = m_window->Grid_Firma;
    const int column = list->columnOf(QStringLiteral("UNVANI"));
    QTableView *view = list->viewOf(column);
    // Waited for, since the column fitting may finish only after the window is shown.
    QTRY_VERIFY(!list->horizontalScrollBar()->isVisible());
    // The title column is at least as wide as its widest content, so no text is cut.
    QVERIFY(view->horizontalHeader()->sectionSize(column) >=
            ColumnFit::contentWidth(*view, column));
    QCOMPARE(list->cellText(0, column), title);

    m_window->Btn_Firma_Degistir->click();
    VerticalGrid *form = m_window->Grid_Firma_Tanim;
    form->focusRow(form->rowOf(QStringLiteral("FIRMA_KODU")));
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    // Return moves the focus one row on; the second Return must pass over the stem's row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // on to the title
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // past the stem
    QCoreApplication::processEvents(); // an editor opens on a zero-delay timer
    QVERIFY(form->focusedRow() != form->rowOf(QStringLiteral("DATA_YOL")));
    // Asked for the stem's row, the form stays where it was: no editor opens over the stem.
    const int stem = form->rowOf(QStringLiteral("DATA_YOL"));
    form->focusRow(stem);
    QCoreApplication::processEvents();
    // A direct request to focus the stem's row is refused as well.
    QVERIFY(form->focusedRow() != stem);
    const QRect stemCell = form->visualRect(form->model()->index(stem, 1));
    // Any visible line editor must lie outside the stem's cell.
    for (QLineEdit *editor : form->findChildren<QLineEdit *>())
        QVERIFY(!editor->isVisible() || !stemCell.intersects(editor->geometry()));
    m_window->Btn_Iptal->click();
}

// "Firma Ekle" fails while a change of company ANA is pending (another connection holds ANA's
// row): the window still edits ANA, and its "Tamam" must not give ANA a new, empty database.
void TestCompanies::aFailedAddLeavesTheChangedCompanyItsDatabase()
{
    const DataFolder::Company ana = storedCompanies().first();
    const QStringList before = files();
    MessageRecorder messages;
    m_window->Btn_Firma_Degistir->click();
    type(QStringLiteral("UNVANI"), QStringLiteral("ANA FİRMA A.Ş."));

    // A second connection updates ANA's row and holds it until its rollback, so the window cannot
    // store over that row in the meantime.
    fb::Connection other;
    other.open(
        ConnectionSettings::defaults().parametersFor(DataFolder(dataPath()).registryDatabase()));
    other.execute("UPDATE FIRMA_TANIM SET UNVANI = 'BAŞKASI' WHERE ID = :ID", {{"ID", ana.id}});
    m_window->Btn_Firma_Ekle->click();
    // Ekle fails with one Failure message that carries a detail.
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QVERIFY2(messages.last().text.startsWith("Kayıt şu anda başka bir kullanıcı"),
             qPrintable(messages.last().text));
    QVERIFY(!messages.last().detail.isEmpty());
    // Releases ANA's row, so the window's Tamam can store the pending change.
    other.rollbackRetaining();
    other.close();

    messages.clear();
    // The failed Ekle left the window changing ANA, not adding.
    QCOMPARE(m_window->editMode(), TFrm_Firma_Tanimlari::EditMode::Change);
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    // No file added, ANA's stem kept, and the title typed before the failed Ekle stored.
    QCOMPARE(files(), before);
    const QList<DataFolder::Company> stored = storedCompanies();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().stem, ana.stem);
    QCOMPARE(stored.first().title, QStringLiteral("ANA FİRMA A.Ş."));
}

// A company begun by "Firma Ekle" is still new after "Firma Değiştir" on it: it gets its
// database when stored.
void TestCompanies::anAddedCompanyGetsItsDatabaseWhateverIsPressedBetween()
{
    const QStringList before = files();
    MessageRecorder messages;
    m_window->Btn_Firma_Ekle->click();
    // Değiştir during an add leaves the mode at Add.
    m_window->Btn_Firma_Degistir->click();
    QCOMPARE(m_window->editMode(), TFrm_Firma_Tanimlari::EditMode::Add);
    type(QStringLiteral("FIRMA_KODU"), QStringLiteral("YENİ"));
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    const QList<DataFolder::Company> stored = storedCompanies();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.last().code, QStringLiteral("YENİ"));
    QVERIFY(!stored.last().stem.isEmpty());
    // Exactly one new file: the added company's database.
    QCOMPARE(files().size(), before.size() + 1);
}

// A company begun and left untouched is not left in the transaction for the next commit to
// store: closing asks, and Hayır removes it.
void TestCompanies::closingAfterAnUntouchedAddAsks_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Kapat") << false;
    QTest::newRow("Escape, as Kapat") << true;
}

void TestCompanies::closingAfterAnUntouchedAddAsks()
{
    QFETCH(bool, escape);
    MessageRecorder messages;
    // false answers the save question with Hayır.
    messages.answer({false});
    m_window->Btn_Firma_Ekle->click();
    // Back on the list page before closing, as the user might be.
    m_window->PageControl->setCurrentIndex(0);
    if (escape)
        QTest::keyClick(m_window, Qt::Key_Escape);
    else
        m_window->Btn_Kapat->click();
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Yaptığınız değişiklikleri kaydetmek istiyor musunuz?")});
    QVERIFY(!m_window->isVisible());
    // A commit would store any row still pending in the transaction; a count of 1 shows the
    // untouched row was removed.
    m_dm->IBDatabase.commitRetaining(); // as a later save in another window would
    QCOMPARE(storedCompanies().size(), 1);
}

// Answers the next modal dialogs in turn, each with its own function, as the user would.
static std::unique_ptr<QTimer> answerDialogs(QList<std::function<void(QDialog *)>> answers)
{
    // Polls every 10 ms for the active modal dialog. A dialog marked "answered" is skipped, so one
    // still open on the next tick is not answered twice. The answers are used in order, and the
    // timer stops when none are left. The caller keeps the returned timer alive for as long as
    // dialogs may appear; the lambda's raw timer pointer is valid only that long.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), answers]() mutable {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool() || answers.isEmpty())
            return;
        dialog->setProperty("answered", true);
        answers.takeFirst()(dialog);
        if (answers.isEmpty())
            timer->stop();
    });
    timer->start();
    return timer;
}

void TestCompanies::backupAndRestoreNeedTheAdministratorsRight_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Yedekle") << QStringLiteral("Yedekle");
    QTest::newRow("Geri Yükle") << QStringLiteral("Geri Yükle");
}

void TestCompanies::backupAndRestoreNeedTheAdministratorsRight()
{
    QFETCH(QString, button);
    fb::Connection &connection = m_dm->IBDatabase.connection();
    // Adds a user MEMUR who may add but is not an administrator, with a hashed password.
    connection.execute("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, YONETICI) "
                       "VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), 'MEMUR', :SIFRE, 'True', 'False')",
                       {{"SIFRE", PasswordHash::hash("1234")}});
    m_dm->IBDatabase.commitRetaining();
    // The window now acts for MEMUR.
    QVERIFY(m_program->logIn("MEMUR"));
    MessageRecorder messages;
    const QStringList before = files();
    QPushButton *pressed = button == "Yedekle" ? m_window->Btn_Yedekle : m_window->Btn_Geri_Yukle;
    // Checks that the row's name matches the button actually pressed.
    QCOMPARE(pressed->text(), button);
    pressed->click();
    // Refused with one message, before any file or company is made.
    QCOMPARE(messages.texts(), QStringList{"Giriş Yetkiniz Yok !"});
    QCOMPARE(files(), before);
    QCOMPARE(storedCompanies().size(), 1);
}

void TestCompanies::aBackupMadeInTheWindowRestoresAsASecondCompany()
{
    QVERIFY(m_program->logIn("YONETICI"));
    MessageRecorder messages;
    const QString backup = m_folder->file("ANA.fbk");
    QString offered;
    {
        // The first dialog must be a save dialog. The scope guard closes it even when a QVERIFY
        // returns early from the lambda, so the modal loop that click() entered still ends.
        const auto answers = answerDialogs({[&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            const auto close = qScopeGuard([dialog] { dialog->close(); });
            QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
            auto *name = files->findChild<QLineEdit *>("fileNameEdit");
            QVERIFY(name);
            // Keeps the name the window offered, then saves to the test folder instead.
            offered = name->text();
            name->setText(backup);
            dialog->accept();
        }});
        // click() blocks inside the modal dialog while the timer answers it; the braces end the
        // timer's life right after.
        m_window->Btn_Yedekle->click();
    }
    // The offered name is the company code, an underscore, digit groups and ".fbk".
    QVERIFY2(
        QRegularExpression("^ANA_\\d{4}-\\d\\d-\\d\\d_\\d{4}\\.fbk$").match(offered).hasMatch(),
        qPrintable(offered));
    QVERIFY(QFileInfo(backup).size() > 0);
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().constFirst().startsWith("Yedekleme tamamlandı."));

    // The restore opens where the backup went. A code in use is refused at once and the window
    // stays with what was typed, for another code.
    QString openedIn;
    QStringList refusals;
    QString titleKept;
    {
        const auto answers = answerDialogs(
            {[&](QDialog *dialog) {
                 openedIn = qobject_cast<QFileDialog *>(dialog)->directory().absolutePath();
                 auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
                 QVERIFY(name);
                 name->setText(backup);
                 dialog->accept();
             },
             [&](QDialog *dialog) {
                 auto *code = dialog->findChild<QLineEdit *>("Ed_Firma_Kodu");
                 auto *title = dialog->findChild<QLineEdit *>("Ed_Firma_Unvani");
                 QAbstractButton *ok = nullptr;
                 for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
                     if (button->text() == "Tamam")
                         ok = button;
                 QVERIFY(ok);
                 // ANA is taken, so Tamam must refuse it and leave the dialog open with the typed
                 // title.
                 code->setText("ANA");
                 title->setText("İkinci Firma");
                 ok->click();
                 QVERIFY(dialog->isVisible());
                 // Skips the backup's message, keeping only the refusals.
                 refusals = messages.texts().mid(1);
                 titleKept = title->text();
                 code->setText("IKINCI");
                 ok->click();
             }});
        m_window->Btn_Geri_Yukle->click();
    }
    QCOMPARE(openedIn, QFileInfo(backup).absolutePath());
    QCOMPARE(refusals,
             QStringList{"'ANA' kodlu bir firma zaten var. Geri yüklenen firmaya başka bir kod "
                         "verin."});
    QCOMPARE(titleKept, "İkinci Firma");
    QCOMPARE(messages.texts().last(), "Geri yükleme tamamlandı: IKINCI firması eklendi.");
    const QList<DataFolder::Company> companies = storedCompanies();
    QCOMPARE(companies.size(), 2);
    QCOMPARE(companies.last().title, "İkinci Firma");
    // The restored company is stored with a database file under its stem.
    QVERIFY(QFileInfo::exists(DataFolder(dataPath()).companyDatabase(companies.last().stem)));
    QVERIFY(listRow("IKINCI") >= 0);
}

// Provides main() for the test; the class is declared in this file, hence the include of its moc
// output after it.
QTEST_MAIN(TestCompanies)
#include "tst_companies.moc"
