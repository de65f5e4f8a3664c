/*
 * Runs the rights checks and the users window TFrm_Kullanici against a registry database that init
 * creates anew for every test, so each test starts with an empty KULLANICI table. addUser inserts
 * users straight through the module's connection. The window is driven by clicking its buttons and
 * typing into whichever editor has the focus. MessageRecorder captures every message box, and the
 * answers queued on it reply to the window's questions. storedUsers counts rows through the same
 * connection and transaction the window uses, so it also sees uncommitted edits. This is how the
 * tests tell what a save committed from what a rollback or a cancel undoes.
 */
#include "admin/TFrm_Firma_Tanimlari.h"
#include "admin/TFrm_Kullanici.h"
#include "data/PasswordHash.h"
#include "data/Rights.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Runtime.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"
#include "ui/RightsCheck.h"
#include "ui/VerticalGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

// The rights check and the users window on a real registry database.
class TestUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void rightIsGrantedOnlyByExactTrue_data();
    void rightIsGrantedOnlyByExactTrue();
    void everyGuardedActionNeedsItsOwnRight_data();
    void everyGuardedActionNeedsItsOwnRight();
    void addedUserIsStoredWithAVerifiableHash();
    void cancelAfterAddLeavesNoUser();
    void deleteAsksAndNoKeepsTheUser();
    void emptyNameOrPasswordIsRefused_data();
    void emptyNameOrPasswordIsRefused();
    void closingWhileEditingAsksWhetherToSave();
    void closingWithoutUsersIsRefused();
    void ownRightRemovedAppliesAtTheNextCheck();
    void deletedLoggedInUserKeepsNoRights();
    void cancelInTheCompaniesWindowUndoesAUserDeletion();

private:
    qint64 addUser(const QString &name, const QVariant &ekle, const QVariant &yonetici);
    int storedUsers(const QString &name = {});
    void openWindow();
    void typeInto(const QString &text);

    // A new folder per test holds the settings file and FIRMA.FDB.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    // Points into m_program's registry module; cleanup nulls it before m_program is destroyed.
    TFrm_DataModule_Firma *m_module = nullptr;
    // A QPointer turns null once the window is destroyed. closingWhileEditingAsksWhetherToSave
    // relies on that, and cleanup's delete then does nothing.
    QPointer<TFrm_Kullanici> m_window;
};

void TestUsers::init()
{
    m_folder = std::make_unique<TestFolder>();
    // The settings file lives in the test's own folder, so no test reads another's settings.
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    m_module = &m_program->registry;
    m_module->IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    m_module->IBDatabase.open();
}

void TestUsers::cleanup()
{
    // The window goes before the program context it was built with.
    delete m_window;
    m_module = nullptr;
    m_program.reset();
    m_folder.reset();
}

// Takes the next id from GEN_FIRMA_TANIM_ID and stores the hash of "1234" with EKLE and YONETICI
// exactly as given: an empty QVariant for the null row, or text of any case. commitRetaining
// commits the row while keeping the transaction open, so later rollbacks in a test never remove
// users made here.
qint64 TestUsers::addUser(const QString &name, const QVariant &ekle, const QVariant &yonetici)
{
    fb::Connection &connection = m_module->IBDatabase.connection();
    const qint64 id = connection.generatorValue("GEN_FIRMA_TANIM_ID");
    connection.execute("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, YONETICI) "
                       "VALUES (:ID, :AD, :SIFRE, :EKLE, :YONETICI)",
                       {{"ID", id},
                        {"AD", name},
                        {"SIFRE", PasswordHash::hash("1234")},
                        {"EKLE", ekle},
                        {"YONETICI", yonetici}});
    m_module->IBDatabase.commitRetaining();
    return id;
}

// Rows the database holds for this connection (committed or not).
int TestUsers::storedUsers(const QString &name)
{
    fb::Connection &connection = m_module->IBDatabase.connection();
    // An empty name counts every user.
    if (name.isEmpty())
        return connection.selectValue("SELECT COUNT(*) FROM KULLANICI").toInt();
    return connection
        .selectValue("SELECT COUNT(*) FROM KULLANICI WHERE KULLANICI_ADI = :AD", {{"AD", name}})
        .toInt();
}

void TestUsers::openWindow()
{
    m_window = new TFrm_Kullanici(m_program->context);
    m_window->show();
    // Waiting for activation gives the form a focused editor before typeInto looks for one.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

// Types into the form's focused editor and leaves it with Enter.
void TestUsers::typeInto(const QString &text)
{
    // QTRY waits until the focus has reached a line editor, since after a click it may not be
    // there yet.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->insert(text); // QTest's key clicks take ASCII only
    // Enter leaves the editor; the tests type a name and then a password with two calls, one per
    // field.
    QTest::keyClick(editor, Qt::Key_Return);
}

void TestUsers::rightIsGrantedOnlyByExactTrue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("granted");
    QTest::newRow("null") << QVariant() << false;
    // Only the exact text "True" grants: empty, NULL and other cases such as "true" or "TRUE" are
    // refused.
    QTest::newRow("empty") << QVariant(QString("")) << false;
    QTest::newRow("False") << QVariant(QString("False")) << false;
    QTest::newRow("true") << QVariant(QString("true")) << false;
    QTest::newRow("TRUE") << QVariant(QString("TRUE")) << false;
    QTest::newRow("True") << QVariant(QString("True")) << true;
}

// EKLE and YONETICI hold the same value; each refusal has its own text, both "Uyarı".
void TestUsers::rightIsGrantedOnlyByExactTrue()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, granted);
    addUser("ALİ", stored, stored);
    Dataset &user = m_module->Tbl_Kullanicilar;
    user.open();
    QVERIFY(user.locate("KULLANICI_ADI", "ALİ"));

    MessageRecorder messages;
    // Rights::granted reads the dataset's current row, found by the locate above.
    QCOMPARE(Rights::granted(user, Right::Ekle), granted);
    // The same row turned into the user object that RightsCheck takes.
    const User loggedIn = User::fromCurrentRow(user);
    QCOMPARE(RightsCheck::allows(nullptr, loggedIn, GuardedAction::Alisveris), granted);
    QCOMPARE(RightsCheck::allows(nullptr, loggedIn, GuardedAction::Sirketim), granted);
    QCOMPARE(RightsCheck::allows(nullptr, loggedIn, GuardedAction::HarcamaSil), false); // never set
    // Refused trace: Alisveris adds "Yetkiniz Yok !" and Sirketim adds "Giriş Yetkiniz Yok !",
    // then HarcamaSil always adds one more "Yetkiniz Yok !", three texts in all. Granted leaves
    // only the last.
    QStringList expected;
    if (!granted)
        expected << "Yetkiniz Yok !"
                 << "Giriş Yetkiniz Yok !";
    expected << "Yetkiniz Yok !";
    QCOMPARE(messages.texts(), expected);
    for (const Messages::Message &message : messages.shown()) {
        QCOMPARE(message.kind, Messages::Kind::Warning);
        QCOMPARE(message.caption, QString("Uyarı"));
    }

    // The check reads the row at the moment of the check.
    m_module->IBDatabase.connection().execute("UPDATE KULLANICI SET EKLE = 'True'");
    // Without refresh the dataset would still hold the row as it was read before the UPDATE.
    user.refresh();
    QVERIFY(Rights::granted(user, Right::Ekle));
}

void TestUsers::everyGuardedActionNeedsItsOwnRight_data()
{
    QTest::addColumn<GuardedAction>("action");
    // One data row per entry of Rights::checks(), named after its place and caption, which are
    // stored as UTF-16.
    for (const Rights::Check &check : Rights::checks()) {
        const QString place = QString::fromUtf16(check.place);
        const QString caption = QString::fromUtf16(check.caption);
        QTest::newRow(qPrintable(place + " / " + caption)) << check.action;
    }
}

// A user holding every right but the action's own is refused with the right's message; the
// same user with only that right passes.
void TestUsers::everyGuardedActionNeedsItsOwnRight()
{
    QFETCH(GuardedAction, action);
    const Rights::Check &check = Rights::check(action);
    addUser("ALİ", QVariant(), QVariant());
    fb::Connection &connection = m_module->IBDatabase.connection();
    // Every right but the action's own, or the action's own only.
    const auto grant = [&](bool allButOwn) {
        QStringList columns;
        for (const Rights::Entry &entry : Rights::table())
            columns << QString::fromLatin1(entry.column) + " = '" +
                           ((entry.right == check.right) != allButOwn ? "True" : "False") + "'";
        connection.execute("UPDATE KULLANICI SET " + columns.join(", "));
    };
    grant(true);
    Dataset &user = m_module->Tbl_Kullanicilar;
    user.open();

    MessageRecorder messages;
    QVERIFY(!RightsCheck::allows(nullptr, User::fromCurrentRow(user), action));
    // A missing Yönetici right is refused with the login text; every other right uses the general
    // one.
    QCOMPARE(messages.texts(), QStringList{check.right == Right::Yonetici ? "Giriş Yetkiniz Yok !"
                                                                          : "Yetkiniz Yok !"});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);

    grant(false);
    // The rights changed in the database, so the row is read again before a new user object is
    // built from it.
    user.refresh();
    messages.clear();
    QVERIFY(RightsCheck::allows(nullptr, User::fromCurrentRow(user), action));
    QVERIFY(messages.isEmpty());
}

void TestUsers::addedUserIsStoredWithAVerifiableHash()
{
    MessageRecorder messages;
    openWindow();
    m_window->Btn_Kullanici_Ekle->click();
    // Adding switches the page control to its second page, the form, and puts the window into edit
    // mode.
    QCOMPARE(m_window->Pc_Kullanici->currentIndex(), 1);
    QVERIFY(m_window->isEditing());
    typeInto("VELİ");
    typeInto("Gizli.Şifre1");
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    QVERIFY(!m_window->isEditing());
    QCOMPARE(m_window->Pc_Kullanici->currentIndex(), 0);

    // Committed: a rollback keeps it.
    m_module->IBDatabase.rollbackRetaining();
    QCOMPARE(storedUsers("VELİ"), 1);
    const QString stored =
        m_module->IBDatabase.connection()
            .selectValue("SELECT SIFRE FROM KULLANICI WHERE KULLANICI_ADI = :AD", {{"AD", "VELİ"}})
            .toString();
    // The stored value is an Argon2id encoded hash, not the typed text.
    QVERIFY2(stored.startsWith("$argon2id$"), qPrintable(stored));
    QVERIFY(PasswordHash::verify(stored, "Gizli.Şifre1"));
    // Only the case differs, including the Turkish ş, and verification fails.
    QVERIFY(!PasswordHash::verify(stored, "gizli.şifre1"));
    // Nothing ticked: every right denied.
    Dataset &users = m_module->Tbl_Kullanici;
    // The window's own dataset is checked here, not Tbl_Kullanicilar.
    QVERIFY(users.locate("KULLANICI_ADI", "VELİ"));
    for (const Rights::Entry &entry : Rights::table())
        QVERIFY(!Rights::granted(users, entry.right));
}

void TestUsers::cancelAfterAddLeavesNoUser()
{
    addUser("ALİ", "True", "True");
    MessageRecorder messages;
    openWindow();
    m_window->Btn_Kullanici_Ekle->click();
    typeInto("VELİ");
    m_window->Btn_Iptal->click();
    QVERIFY(messages.isEmpty());
    QVERIFY(!m_window->isEditing());
    // Only ALİ, whom addUser committed: the row begun for VELİ is gone from the list and from the
    // database.
    QCOMPARE(m_module->Tbl_Kullanici.recordCount(), 1);
    QCOMPARE(storedUsers(), 1);
    QCOMPARE(storedUsers("VELİ"), 0);
    // The list's first column shows a user icon on every row.
    QVERIFY(
        !m_window->Grd_Kullanici_Listesi->model()->index(0, 0).data(Qt::DecorationRole).isNull());
}

void TestUsers::deleteAsksAndNoKeepsTheUser()
{
    addUser("ALİ", "True", "True");
    MessageRecorder messages;
    // One queued answer: Hayır to the first question.
    messages.answer({false});
    openWindow();
    m_window->Btn_Kullanici_Sil->click();
    QCOMPARE(messages.texts(), QStringList{"Kullanıcı kaydını silmek istiyor musunuz ?"});
    // This window asks under "Bilgi", with the warning icon and Evet/Hayır of a confirmation.
    QCOMPARE(messages.last().kind, Messages::Kind::Confirm);
    QCOMPARE(messages.last().caption, QString("Bilgi"));
    QCOMPARE(m_module->Tbl_Kullanici.recordCount(), 1);
    QCOMPARE(storedUsers("ALİ"), 1);

    // Evet deletes, uncommitted: a cancel brings the user back.
    m_window->Btn_Kullanici_Sil->click();
    QCOMPARE(m_module->Tbl_Kullanici.recordCount(), 0);
    QCOMPARE(storedUsers("ALİ"), 0);
    m_window->Btn_Kullanici_Ekle->click();
    // Cancelling a new row rolls back the open transaction, which also undoes the deletion that
    // was never saved.
    m_window->Btn_Iptal->click();
    QCOMPARE(storedUsers("ALİ"), 1);
    QCOMPARE(m_module->Tbl_Kullanici.recordCount(), 1);
}

void TestUsers::emptyNameOrPasswordIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << QString() << "Kullanıcı Adı boş bırakılamaz";
    QTest::newRow("no password") << "VELİ"
                                 << "Şifre boş bırakılamaz";
}

void TestUsers::emptyNameOrPasswordIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    MessageRecorder messages;
    openWindow();
    m_window->Btn_Kullanici_Ekle->click();
    // The "no name" row types nothing, so Tamam meets an empty name first.
    if (!name.isEmpty())
        typeInto(name);
    m_window->Btn_Tamam->click();
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.last().kind, Messages::Kind::Plain);
    QVERIFY(m_window->isEditing());
    // The form stays enabled, so the user can fill in the missing field.
    QVERIFY(m_window->Grd_Kullanici_Tanimlari->isEnabled());
    // Nothing committed: a rollback removes the row begun.
    m_module->IBDatabase.rollbackRetaining();
    QCOMPARE(storedUsers(), 0);
}

void TestUsers::closingWhileEditingAsksWhetherToSave()
{
    addUser("ALİ", "True", "True");
    MessageRecorder messages;
    // Hayır to "save your changes?": the new row is thrown away and the window still closes.
    messages.answer({false});
    openWindow();
    m_window->Btn_Kullanici_Ekle->click();
    typeInto("VELİ");
    m_window->Btn_Kapat->click();
    QCOMPARE(messages.texts(), QStringList{"Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"});
    QCOMPARE(messages.last().kind, Messages::Kind::Question);
    QCOMPARE(messages.last().caption, QString("Onay"));
    // The window is gone only after the click returns, so QTRY waits for the pointer to turn null.
    QTRY_VERIFY(m_window.isNull()); // closed and destroyed
    QVERIFY(!m_module->Tbl_Kullanici.isOpen());
    QCOMPARE(storedUsers("VELİ"), 0);
    QCOMPARE(storedUsers(), 1);
}

void TestUsers::closingWithoutUsersIsRefused()
{
    MessageRecorder messages;
    openWindow();
    m_window->Btn_Kapat->click();
    QCOMPARE(messages.texts(), QStringList{"Kullanıcı ekleyiniz"});
    QCOMPARE(messages.last().kind, Messages::Kind::Plain);
    // A short wait lets a deferred close run, so the checks below would see one.
    QTest::qWait(10);
    QVERIFY(!m_window.isNull());
    QVERIFY(m_window->isVisible());
}

// The logged-in user (second row) unticks their own Yönetici; the next check refuses it.
void TestUsers::ownRightRemovedAppliesAtTheNextCheck()
{
    addUser("AYŞE", "True", "True");
    addUser("ALİ", "True", "True");
    // Logs ALİ in; Tbl_Kullanicilar then holds the logged-in user's row.
    QVERIFY(m_program->logIn("ALİ"));
    const AppContext &context = m_program->context;
    Dataset &loggedIn = m_module->Tbl_Kullanicilar;
    MessageRecorder messages;
    openWindow();
    // The window's list is moved to ALİ before Değiştir, so the edit is made on the logged-in
    // user's own row.
    QVERIFY(m_module->Tbl_Kullanici.locate("KULLANICI_ADI", "ALİ"));
    m_window->Btn_Kullanici_Degistir->click();
    QVERIFY(m_window->isEditing());
    VerticalGrid *form = m_window->Grd_Kullanici_Tanimlari;
    // Every right shows as a check box, never as its stored text.
    const int yonetici = form->rowOf("YONETICI");
    // Column 1 of the vertical grid holds the values; the check state is read from it.
    const QModelIndex box = form->model()->index(yonetici, 1);
    QCOMPARE(box.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QVERIFY(form->text(yonetici).isEmpty());
    form->focusRow(yonetici);
    // Space on the focused row toggles the box, from Checked to Unchecked.
    QTest::keyClick(form, Qt::Key_Space);
    QCOMPARE(box.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));

    // After the save the logged-in user's dataset already holds "False", and context.user() reads
    // it at the check. KullaniciTanimlari is therefore refused with the login text, while Ekle,
    // untouched, is still granted.
    QCOMPARE(loggedIn.value("KULLANICI_ADI").toString(), QString("ALİ"));
    QCOMPARE(loggedIn.value("YONETICI").toString(), QString("False"));
    QCOMPARE(context.user().name(), QString("ALİ"));
    QVERIFY(!RightsCheck::allows(nullptr, context.user(), GuardedAction::KullaniciTanimlari));
    QCOMPARE(messages.last().text, QString("Giriş Yetkiniz Yok !"));
    QVERIFY(context.user().has(Right::Ekle));
}

// The logged-in user deletes his own row and saves another user: the list of the logged-in
// user does not fall onto someone else's row; every right is denied.
void TestUsers::deletedLoggedInUserKeepsNoRights()
{
    addUser("AYŞE", "True", "True");
    addUser("ALİ", "True", "True");
    QVERIFY(m_program->logIn("ALİ"));
    Dataset &loggedIn = m_module->Tbl_Kullanicilar;
    MessageRecorder messages;
    // Evet to the deletion question.
    messages.answer({true});
    openWindow();
    QVERIFY(m_module->Tbl_Kullanici.locate("KULLANICI_ADI", "ALİ"));
    m_window->Btn_Kullanici_Sil->click();
    QVERIFY(m_module->Tbl_Kullanici.locate("KULLANICI_ADI", "AYŞE"));
    // Değiştir and Tamam on AYŞE save the transaction, which commits ALİ's deletion too.
    m_window->Btn_Kullanici_Degistir->click();
    m_window->Btn_Tamam->click();
    QCOMPARE(messages.texts(), QStringList{"Kullanıcı kaydını silmek istiyor musunuz ?"});

    QCOMPARE(storedUsers("ALİ"), 0);
    // After its row is deleted the logged-in user is no longer valid, and both the user object and
    // the dataset deny every right in the table.
    QVERIFY(!m_program->context.user().isValid());
    for (const Rights::Entry &entry : Rights::table()) {
        QVERIFY(!m_program->context.user().has(entry.right));
        QVERIFY(!Rights::granted(loggedIn, entry.right));
    }
}

// Both administration windows share the registry's one transaction: a user deleted and not yet
// saved comes back with a cancel in the companies window.
void TestUsers::cancelInTheCompaniesWindowUndoesAUserDeletion()
{
    addUser("ALİ", "True", "True");
    addUser("AYŞE", "True", "True");
    MessageRecorder messages;
    messages.answer({true});
    openWindow();
    QVERIFY(m_module->Tbl_Kullanici.locate("KULLANICI_ADI", "ALİ"));
    m_window->Btn_Kullanici_Sil->click();
    // Closing outside edit mode asks nothing, and the deletion stays uncommitted; storedUsers sees
    // it through the same transaction.
    m_window->Btn_Kapat->click();
    QCOMPARE(storedUsers("ALİ"), 0);

    TFrm_Firma_Tanimlari companies(m_program->context);
    companies.show();
    // Adding and then cancelling a company rolls back the transaction the users window also used,
    // and ALİ returns.
    companies.Btn_Firma_Ekle->click();
    companies.Btn_Iptal->click();
    QCOMPARE(storedUsers("ALİ"), 1);
    // The deletion question was the only message in the whole test.
    QCOMPARE(messages.texts(), QStringList{"Kullanıcı kaydını silmek istiyor musunuz ?"});
}

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
