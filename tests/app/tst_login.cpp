/*
 * Tests the login dialog TFrm_Giris against real databases that init builds fresh for every test:
 * a company registry, one company database, and a settings folder with Db_Ayar.ini and Acilis.ini.
 * Each test opens the dialog through openWindow, drives its widgets with values or keys, and then
 * checks several things. These are the messages caught by MessageRecorder, which widget has the
 * focus, the Program's connections and current registry rows, and what was written to Acilis.ini.
 * cleanup deletes the dialog, then the Program, which must leave no main window behind, and only
 * then the folders. The password hash is computed once in initTestCase and reused by every init.
 */
#include "Program.h"
#include "TFrm_Giris.h"
#include "data/PasswordEncoding.h"
#include "data/PasswordHash.h"
#include "data/Settings.h"
#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Runtime.h"
#include "main/TFRMANAFORM.h"
#include "main/TFrm_Acilis_Uyari.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// The main window a login left behind, or null.
TFRMANAFORM *mainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<TFRMANAFORM *>(window))
            return main;
    return nullptr;
}

// The opening warnings window while it is open, or null.
TFrm_Acilis_Uyari *openWarnings()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *warnings = qobject_cast<TFrm_Acilis_Uyari *>(window))
            return warnings;
    return nullptr;
}

} // namespace

// The login window on a real data folder: a registry with two companies, ABC with its database
// and DEF whose database file is missing, the user ALİ with a hashed password and VELİ with a
// password stored as typed by an older database; Ayarlar with Db_Ayar.ini naming the folder and
// an Acilis.ini that keeps the opening warnings off.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void firstStartShowsEmptyFields();
    void rememberedLoginFillsTheFields_data();
    void rememberedLoginFillsTheFields();
    void wrongInputStopsTheLogin_data();
    void wrongInputStopsTheLogin();
    void loginOpensTheCompanyAndWritesTheRememberedLogin_data();
    void loginOpensTheCompanyAndWritesTheRememberedLogin();
    void failedWriteOfTheRememberedLoginKeepsTheLogin();
    void rememberedLoginIsWrittenAfterTheOpeningWarnings();
    void missingRegistryShowsTheErrorAndOpensEmpty_data();
    void missingRegistryShowsTheErrorAndOpensEmpty();
    void missingCompanyDatabaseLeavesTheLoginOpen();
    void plainStoredPasswordIsReplacedByItsHash();
    void plainPasswordOfALockedRowStillLogsIn();
    void keysMoveTheFocus_data();
    void keysMoveTheFocus();
    void enterLogsIn_data();
    void enterLogsIn();
    void cancelEndsWithoutMainWindow_data();
    void cancelEndsWithoutMainWindow();
    void registryFailureNamesTheFilesToCheck_data();
    void registryFailureNamesTheFilesToCheck();
    void companyDatabaseFailureNamesTheCompanyAndFile_data();
    void companyDatabaseFailureNamesTheCompanyAndFile();
    void unopenedConnectionNamesWhatItConnectsTo();

private:
    // Full path of a file in the test's settings folder, e.g. "Acilis.ini".
    QString settingsFile(const QString &name) const { return m_settings + '/' + name; }
    void writeFile(const QString &path, const QString &text);
    QByteArray readFile(const QString &path);
    void writeRememberedLogin(const QString &animsa);
    void openWindow();
    void fill(const QString &company, const QString &user, const QString &password);
    QString startupValue(const QString &section, const QString &key) const;
    void verifyLoggedIn(const QString &company, const QString &user);
    void verifyNotLoggedIn();

    // Stored as ALİ's password in the registry and compared in
    // plainStoredPasswordIsReplacedByItsHash to show ALİ's row is untouched.
    QString m_hash; // of "Gizli1", made once: hashing is slow on purpose
    // A new folder for each test, so files one test changes or removes never reach the next.
    std::unique_ptr<TestFolder> m_folder;
    QString m_data;
    QString m_settings;
    // Built in init from the settings folder; it holds the registry and company connections the
    // checks read.
    std::unique_ptr<Program> m_program;
    // A QPointer turns null if the dialog is destroyed elsewhere, so the delete in cleanup is then
    // harmless.
    QPointer<TFrm_Giris> m_window;
};

namespace {
// ABC's DATA_YOL value; verifyLoggedIn expects the company database to be this stem plus ".FDB"
// inside the data folder.
const QString stem = "2024_09_05_07";
}

void TestLogin::initTestCase()
{
    TestDatabases::initialise();
    // Computed once, not in init, because hashing is deliberately slow.
    m_hash = PasswordHash::hash("Gizli1");
}

void TestLogin::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_data = m_folder->file("VERI");
    m_settings = m_folder->file("Ayarlar");
    QDir().mkpath(m_data);
    QDir().mkpath(m_settings);
    // ABC's company database; DEF gets no file, so its login fails on the missing database.
    TestDatabases::createCompany(m_data + '/' + stem + ".FDB");

    fb::Connection registry;
    // The registry is created and filled over a direct connection, closed again before the Program
    // opens it.
    registry.open(TestDatabases::createRegistry(m_data + "/FIRMA.FDB"));
    const auto add = [&](const QString &sql, const QVariantMap &values) {
        QVariantMap parameters = values;
        // One generator numbers the rows of both tables; each row gets the next value.
        parameters["ID"] = registry.generatorValue("GEN_FIRMA_TANIM_ID");
        registry.execute(sql, parameters);
    };
    const QString company = "INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) VALUES "
                            "(:ID, :KOD, :UNVAN, :YOL)";
    add(company, {{"KOD", "ABC"}, {"UNVAN", "ABC Gıda Ltd. Şti."}, {"YOL", stem}});
    add(company, {{"KOD", "DEF"}, {"UNVAN", "DEF"}, {"YOL", "2024_01_01_01"}}); // no such file
    const QString user = "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI) VALUES (:ID, "
                         ":AD, :SIFRE, 'True')";
    // ALİ's password is stored as a hash, VELİ's as plain text.
    add(user, {{"AD", "ALİ"}, {"SIFRE", m_hash}});
    add(user, {{"AD", "VELİ"}, {"SIFRE", "Eski1"}});
    registry.close();

    // Points the program at the data folder; tests that break the registry rewrite or remove this
    // file.
    writeFile(settingsFile("Db_Ayar.ini"), "[DB_YOL]\nVeri Tabani Yol=" + m_data + "\n");
    writeFile(settingsFile("Acilis.ini"), "[VADE_LISTE]\nDURUM=False\n");
    // The Program reads its settings from this folder, so it sees the two files just written.
    m_program = std::make_unique<Program>(Settings(m_settings));
}

void TestLogin::cleanup()
{
    // The dialog was built on the Program, so it is deleted before the Program.
    delete m_window;
    // The holder destroys the main window of a successful login before the modules.
    m_program.reset();
    QVERIFY(!mainWindow());
    // The folders go last, once the Program and its connections are gone.
    m_folder.reset();
}

void TestLogin::writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Truncate makes a shorter text replace the old file completely; a failed open marks the test
    // failed and returns from this helper only.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QByteArray TestLogin::readFile(const QString &path)
{
    QFile file(path);
    // Missing or unreadable files give an empty array, so "unchanged" comparisons also hold for
    // absent files.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestLogin::writeRememberedLogin(const QString &animsa)
{
    // A remembered login for ABC and ALİ with the encoded password; only ANIMSA varies, and the
    // opening warnings stay off.
    writeFile(settingsFile("Acilis.ini"),
              "[ACILIS]\nANIMSA=" + animsa + "\nFIRMA=ABC\nKULLANICI=ALİ\nSIFRE=" +
                  PasswordEncoding::encode("Gizli1") + "\n[VADE_LISTE]\nDURUM=False\n");
}

void TestLogin::openWindow()
{
    m_window = new TFrm_Giris(*m_program);
    m_window->show();
    // Waits until the window is active so the focus checks that follow see real focus changes.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestLogin::fill(const QString &company, const QString &user, const QString &password)
{
    // Typing into the box without choosing from the list also allows codes that are not listed.
    m_window->Cmb_Firma_Kodu->setEditText(company);
    m_window->Edt_Kullanici_Adi->setText(user);
    m_window->Edt_Sifre->setText(password);
}

QString TestLogin::startupValue(const QString &section, const QString &key) const
{
    // "<yok>" marks a missing key or an unreadable file, so it can be told apart from a key
    // written empty.
    return Settings::IniFile(settingsFile("Acilis.ini")).value(section, key).value_or("<yok>");
}

void TestLogin::verifyLoggedIn(const QString &company, const QString &user)
{
    // A successful login leaves a visible main window and a hidden dialog that was accepted.
    QVERIFY(mainWindow());
    QVERIFY(mainWindow()->isVisible());
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->result(), int(QDialog::Accepted));
    DataConnection &database = m_program->dm().Database;
    QVERIFY(database.isOpen());
    // The company database opened is the DATA_YOL stem joined to the data folder with ".FDB".
    QCOMPARE(database.parameters().database, m_data + '/' + stem + ".FDB");
    QCOMPARE(m_program->dataFolder(), m_data);
    // The login state: the chosen company and the logged-in user are the current rows.
    QCOMPARE(m_program->registry().Tbl_Firmalar.value("FIRMA_KODU").toString(), company);
    QCOMPARE(m_program->registry().Tbl_Kullanicilar.value("KULLANICI_ADI").toString(), user);
    // The main window says which company is open.
    const QString title = mainWindow()->windowTitle();
    QVERIFY2(title.contains(company) && title.contains("ABC Gıda Ltd. Şti."), qPrintable(title));
}

void TestLogin::verifyNotLoggedIn()
{
    QVERIFY(!mainWindow());
    QVERIFY(!m_program->dm().Database.isOpen());
    // init's Acilis.ini has no ACILIS section, so a missing ANIMSA shows the login wrote nothing.
    QCOMPARE(startupValue("ACILIS", "ANIMSA"), QString("<yok>"));
}

void TestLogin::firstStartShowsEmptyFields()
{
    // Without Acilis.ini the window behaves as on the very first start.
    QVERIFY(QFile::remove(settingsFile("Acilis.ini")));
    MessageRecorder messages;
    openWindow();
    QVERIFY(messages.isEmpty());
    QCOMPARE(m_program->dataFolder(), m_data);
    QVERIFY(m_program->registry().IBDatabase.isOpen());
    // Both registry companies are listed in order, yet none is chosen.
    QCOMPARE(m_window->Cmb_Firma_Kodu->count(), 2);
    QCOMPARE(m_window->Cmb_Firma_Kodu->itemText(0), QString("ABC"));
    QCOMPARE(m_window->Cmb_Firma_Kodu->itemText(1), QString("DEF"));
    QCOMPARE(m_window->Cmb_Firma_Kodu->currentText(), QString());
    QCOMPARE(m_window->Edt_Kullanici_Adi->text(), QString());
    QCOMPARE(m_window->Edt_Sifre->text(), QString());
    QVERIFY(!m_window->Chk_Animsa->isChecked());
    // QTRY waits because the focus arrives through the event loop after the window is shown.
    QTRY_COMPARE(QApplication::focusWidget(), m_window->Cmb_Firma_Kodu);
    QVERIFY(!QFile::exists(settingsFile("Acilis.ini"))); // showing writes nothing
}

void TestLogin::rememberedLoginFillsTheFields_data()
{
    QTest::addColumn<QString>("animsa");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ANIMSA True") << "True" << true;
    // Values written by hand still reach the fields.
    QTest::newRow("ANIMSA False with values") << "False" << false;
    // Only the exact text "True" ticks the box; the values are filled in all three rows.
    QTest::newRow("ANIMSA true in lower case") << "true" << false;
}

void TestLogin::rememberedLoginFillsTheFields()
{
    QFETCH(QString, animsa);
    QFETCH(bool, ticked);
    writeRememberedLogin(animsa);
    openWindow();
    QCOMPARE(m_window->Chk_Animsa->isChecked(), ticked);
    QCOMPARE(m_window->Cmb_Firma_Kodu->currentText(), QString("ABC"));
    QCOMPARE(m_window->Edt_Kullanici_Adi->text(), QString("ALİ"));
    QCOMPARE(m_window->Edt_Sifre->text(), QString("Gizli1")); // decoded
    QCOMPARE(m_window->Cmb_Firma_Kodu->count(), 2);
    // With the box ticked the focus goes to Tamam, so Enter logs in at once; otherwise it starts
    // at the company box.
    QTRY_COMPARE(QApplication::focusWidget(),
                 ticked ? static_cast<QWidget *>(m_window->Btn_Tamam) : m_window->Cmb_Firma_Kodu);
}

void TestLogin::wrongInputStopsTheLogin_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: nothing is shown
    QTest::addColumn<QString>("focus");   // the control that has the focus afterwards

    // A company code is matched exactly; an unmatched code shows nothing and leaves the focus on
    // Tamam.
    QTest::newRow("company code in other letter case") << "abc"
                                                       << "ALİ"
                                                       << "Gizli1"
                                                       << ""
                                                       << "Btn_Tamam";
    QTest::newRow("unknown company code") << "XYZ"
                                          << "ALİ"
                                          << "Gizli1"
                                          << ""
                                          << "Btn_Tamam";
    // Empty user name or password also stop the login without a message.
    QTest::newRow("empty user name") << "ABC"
                                     << ""
                                     << "Gizli1"
                                     << ""
                                     << "Btn_Tamam";
    QTest::newRow("empty password") << "ABC"
                                    << "ALİ"
                                    << ""
                                    << ""
                                    << "Btn_Tamam";
    // User names are compared exactly, so a different letter case is a wrong user name.
    QTest::newRow("user name in other letter case") << "ABC"
                                                    << "Ali"
                                                    << "Gizli1"
                                                    << "Yanlış Kullanıcı Adı"
                                                    << "Edt_Kullanici_Adi";
    // Equal to the stored name under Unicode rules (I + combining dot above), not exactly.
    QTest::newRow("user name with a decomposed İ") << "ABC"
                                                   << "ALI\u0307"
                                                   << "Gizli1"
                                                   << "Yanlış Kullanıcı Adı"
                                                   << "Edt_Kullanici_Adi";
    QTest::newRow("unknown user name") << "ABC"
                                       << "MEHMET"
                                       << "Gizli1"
                                       << "Yanlış Kullanıcı Adı"
                                       << "Edt_Kullanici_Adi";
    // Passwords are case-sensitive, whether stored hashed or, as for VELİ, plain.
    QTest::newRow("password differing only in case") << "ABC"
                                                     << "ALİ"
                                                     << "gizli1"
                                                     << "Yanlış Şifre"
                                                     << "Edt_Sifre";
    QTest::newRow("password of another user") << "ABC"
                                              << "ALİ"
                                              << "Eski1"
                                              << "Yanlış Şifre"
                                              << "Edt_Sifre";
    QTest::newRow("plain stored password in other case") << "ABC"
                                                         << "VELİ"
                                                         << "eski1"
                                                         << "Yanlış Şifre"
                                                         << "Edt_Sifre";
}

void TestLogin::wrongInputStopsTheLogin()
{
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    MessageRecorder messages;
    openWindow();
    fill(company, user, password);
    // Focus starts on Tamam, so any move afterwards is caused by the failed login.
    m_window->Btn_Tamam->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_window->Btn_Tamam);
    m_window->Btn_Tamam->click();

    if (message.isEmpty()) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    } else {
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.last().kind, Messages::Kind::Error);
        QCOMPARE(messages.last().caption, QString("Uyarı"));
    }
    QWidget *const controls[] = {m_window->Btn_Tamam, m_window->Edt_Kullanici_Adi,
                                 m_window->Edt_Sifre};
    const QStringList names = {"Btn_Tamam", "Edt_Kullanici_Adi", "Edt_Sifre"};
    // The control named in the row must get the focus, looked up by its index in names.
    QTRY_COMPARE(QApplication::focusWidget(), controls[names.indexOf(focus)]);
    // The window stays as it was, ready for another try.
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->Cmb_Firma_Kodu->currentText(), company);
    QCOMPARE(m_window->Edt_Kullanici_Adi->text(), user);
    QCOMPARE(m_window->Edt_Sifre->text(), password);
    // No main window, no open company database and nothing remembered.
    verifyNotLoggedIn();
}

void TestLogin::loginOpensTheCompanyAndWritesTheRememberedLogin_data()
{
    QTest::addColumn<bool>("rememberedBefore");
    QTest::addColumn<bool>("tick");
    // Ticking writes a remembered login; unticking clears one written before.
    QTest::newRow("ticked remembers the login") << false << true;
    QTest::newRow("unticked forgets a remembered login") << true << false;
}

void TestLogin::loginOpensTheCompanyAndWritesTheRememberedLogin()
{
    QFETCH(bool, rememberedBefore);
    QFETCH(bool, tick);
    if (rememberedBefore)
        writeRememberedLogin("True");
    MessageRecorder messages;
    openWindow();
    fill("ABC", "ALİ", "Gizli1");
    m_window->Chk_Animsa->setChecked(tick);
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    verifyLoggedIn("ABC", "ALİ");

    // Ticked writes True with company, user and encoded password; unticked writes False and
    // empties the three values.
    QCOMPARE(startupValue("ACILIS", "ANIMSA"), tick ? QString("True") : QString("False"));
    QCOMPARE(startupValue("ACILIS", "FIRMA"), tick ? QString("ABC") : QString());
    QCOMPARE(startupValue("ACILIS", "KULLANICI"), tick ? QString("ALİ") : QString());
    QCOMPARE(startupValue("ACILIS", "SIFRE"),
             tick ? PasswordEncoding::encode("Gizli1") : QString());
    // The VADE_LISTE section survives the rewrite of the file.
    QCOMPARE(startupValue("VADE_LISTE", "DURUM"), QString("False"));
}

void TestLogin::rememberedLoginIsWrittenAfterTheOpeningWarnings()
{
    // Turns the opening warnings on, so Tamam opens them as a modal window.
    writeFile(settingsFile("Acilis.ini"), "[VADE_LISTE]\nDURUM=True\n");
    MessageRecorder messages;
    openWindow();
    fill("ABC", "ALİ", "Gizli1");
    m_window->Chk_Animsa->setChecked(true);

    // While the warnings are open (modal, inside "Tamam"): look, then close them.
    bool seen = false;
    bool mainWindowShown = false;
    bool loginVisible = false;
    QString animsaMeanwhile;
    // The click below only returns when the warnings are closed, so this timer runs inside their
    // modal loop, records the state and closes them.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        TFrm_Acilis_Uyari *warnings = openWarnings();
        if (!warnings || !warnings->isVisible())
            return;
        poll.stop();
        seen = true;
        mainWindowShown = mainWindow() && mainWindow()->isVisible();
        loginVisible = m_window->isVisible();
        // Read while the warnings are still open; "<yok>" there shows the remembered login is
        // written only after they close.
        animsaMeanwhile = startupValue("ACILIS", "ANIMSA");
        warnings->Btn_Kapat->click();
    });
    poll.start();
    m_window->Btn_Tamam->click();
    poll.stop();

    QVERIFY(seen);
    QVERIFY(mainWindowShown);
    QVERIFY(loginVisible);
    // Nothing was written while the warnings were open.
    QCOMPARE(animsaMeanwhile, QString("<yok>"));
    verifyLoggedIn("ABC", "ALİ");
    // Written once the warnings closed.
    QCOMPARE(startupValue("ACILIS", "ANIMSA"), QString("True"));
    QCOMPARE(startupValue("ACILIS", "FIRMA"), QString("ABC"));
}

void TestLogin::failedWriteOfTheRememberedLoginKeepsTheLogin()
{
    // With Acilis.ini unreadable the opening warnings stay off: a run starts with them off.
    QVERIFY(QFile::remove(settingsFile("Acilis.ini")));
    QVERIFY(QDir().mkpath(settingsFile("Acilis.ini"))); // a folder: neither read nor written
    MessageRecorder messages;
    openWindow();
    fill("ABC", "ALİ", "Gizli1");
    m_window->Chk_Animsa->setChecked(true);
    m_window->Btn_Tamam->click();
    // One failure naming Acilis.ini is shown, yet the login itself still succeeds.
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QVERIFY2(messages.last().text.contains("Acilis.ini"), qPrintable(messages.last().text));
    verifyLoggedIn("ABC", "ALİ");
}

void TestLogin::missingRegistryShowsTheErrorAndOpensEmpty_data()
{
    QTest::addColumn<QString>("databaseSettings");
    QTest::addColumn<bool>("removeRegistry");
    // Three ways the registry cannot be reached: file removed, no folder key, or a folder that
    // does not exist.
    QTest::newRow("FIRMA.FDB missing") << "[DB_YOL]\nVeri Tabani Yol=%1\n" << true;
    QTest::newRow("data folder not set") << "[DB_YOL]\n" << false;
    QTest::newRow("data folder elsewhere") << "[DB_YOL]\nVeri Tabani Yol=%1/yok\n" << false;
}

void TestLogin::missingRegistryShowsTheErrorAndOpensEmpty()
{
    QFETCH(QString, databaseSettings);
    QFETCH(bool, removeRegistry);
    if (removeRegistry)
        QVERIFY(QFile::remove(m_data + "/FIRMA.FDB"));
    writeFile(settingsFile("Db_Ayar.ini"),
              databaseSettings.contains("%1") ? databaseSettings.arg(m_data) : databaseSettings);
    writeRememberedLogin("True");
    // The file's bytes are kept so the end of the test can show they were not changed.
    const QByteArray startup = readFile(settingsFile("Acilis.ini"));

    MessageRecorder messages;
    openWindow();
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QVERIFY(!messages.last().text.isEmpty());
    // Open, but empty and without the remembered values.
    QVERIFY(m_window->isVisible());
    // No companies listed, and the remembered values are not applied.
    QCOMPARE(m_window->Cmb_Firma_Kodu->count(), 0);
    QCOMPARE(m_window->Cmb_Firma_Kodu->currentText(), QString());
    QCOMPARE(m_window->Edt_Kullanici_Adi->text(), QString());
    QCOMPARE(m_window->Edt_Sifre->text(), QString());
    QVERIFY(!m_window->Chk_Animsa->isChecked());

    // Every "Tamam" fails again with the database's error.
    messages.clear();
    fill("ABC", "ALİ", "Gizli1");
    m_window->Btn_Tamam->click();
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QVERIFY(m_window->isVisible());
    QVERIFY(!mainWindow());
    // Failed logins leave Acilis.ini byte for byte as it was.
    QCOMPARE(readFile(settingsFile("Acilis.ini")), startup);
}

void TestLogin::missingCompanyDatabaseLeavesTheLoginOpen()
{
    const QByteArray startup = readFile(settingsFile("Acilis.ini"));
    MessageRecorder messages;
    openWindow();
    fill("DEF", "ALİ", "Gizli1");
    m_window->Chk_Animsa->setChecked(true);
    m_window->Btn_Tamam->click();
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    // The message names DEF's DATA_YOL value, the file that could not be found.
    QVERIFY2(messages.last().text.contains("2024_01_01_01"), qPrintable(messages.last().text));
    QVERIFY(m_window->isVisible());
    verifyNotLoggedIn();
    // The ticked box wrote nothing, because the login failed.
    QCOMPARE(readFile(settingsFile("Acilis.ini")), startup);

    // The user may choose another company at once.
    messages.clear();
    // Only the company changes; user, password and tick stay from the failed try.
    m_window->Cmb_Firma_Kodu->setEditText("ABC");
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    verifyLoggedIn("ABC", "ALİ");
}

void TestLogin::plainStoredPasswordIsReplacedByItsHash()
{
    MessageRecorder messages;
    openWindow();
    fill("ABC", "VELİ", "Eski1");
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    verifyLoggedIn("ABC", "VELİ");

    // Committed: a rollback on the registry connection keeps it.
    DataConnection &registry = m_program->registry().IBDatabase;
    // Discards anything uncommitted on the registry connection, so a hash still read afterwards
    // was committed.
    registry.rollbackRetaining();
    const QString stored =
        registry.connection()
            .selectValue("SELECT SIFRE FROM KULLANICI WHERE KULLANICI_ADI = :AD", {{"AD", "VELİ"}})
            .toString();
    QVERIFY2(PasswordHash::isHash(stored), qPrintable(stored));
    // The new hash accepts the old password exactly and rejects another letter case.
    QVERIFY(PasswordHash::verify(stored, "Eski1"));
    QVERIFY(!PasswordHash::verify(stored, "eski1"));
    // The logged-in user's row shows what is stored; the other user is untouched.
    QCOMPARE(m_program->registry().Tbl_Kullanicilar.value("SIFRE").toString(), stored);
    // ALİ's row still holds the hash written in init.
    QCOMPARE(
        registry.connection()
            .selectValue("SELECT SIFRE FROM KULLANICI WHERE KULLANICI_ADI = :AD", {{"AD", "ALİ"}})
            .toString(),
        m_hash);
}

// Another copy of the program holds the user's row with an unsaved change: the password is
// left as it is for a later login, and this login goes through.
void TestLogin::plainPasswordOfALockedRowStillLogsIn()
{
    fb::Connection other;
    other.open(TestDatabases::parameters(m_data + "/FIRMA.FDB"));
    // Left uncommitted on this second connection, so VELİ's row stays locked while the login runs.
    other.execute("UPDATE KULLANICI SET EKLE = 'True' WHERE KULLANICI_ADI = 'VELİ'");

    MessageRecorder messages;
    openWindow();
    fill("ABC", "VELİ", "Eski1");
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    verifyLoggedIn("ABC", "VELİ");

    // Discards the change; the stored password is still the plain text, since the login could not
    // write its hash.
    other.rollbackRetaining();
    QCOMPARE(
        other.selectValue("SELECT SIFRE FROM KULLANICI WHERE KULLANICI_ADI = 'VELİ'").toString(),
        QStringLiteral("Eski1"));
    other.close();
}

void TestLogin::keysMoveTheFocus_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // 0 company box, 1 user name, 2 password
    QTest::newRow("Enter in the company box") << 0 << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter in the company box") << 0 << int(Qt::Key_Enter) << 1;
    QTest::newRow("Enter in the user name") << 1 << int(Qt::Key_Return) << 2;
    QTest::newRow("Down in the user name") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("Up in the user name") << 1 << int(Qt::Key_Up) << 0;
    QTest::newRow("Up in the password") << 2 << int(Qt::Key_Up) << 1;
    // Down in the last field keeps the focus there.
    QTest::newRow("Down in the password stays") << 2 << int(Qt::Key_Down) << 2;
}

void TestLogin::keysMoveTheFocus()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    MessageRecorder messages;
    openWindow();
    QWidget *const controls[] = {m_window->Cmb_Firma_Kodu, m_window->Edt_Kullanici_Adi,
                                 m_window->Edt_Sifre};
    fill("AB", "ALİ", "Gizli1"); // no such company: a login would do nothing
    controls[from]->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), controls[from]);
    // Sends a press and a release of the key to the control that has the focus.
    QTest::keyClick(controls[from], Qt::Key(key));
    QTRY_COMPARE(QApplication::focusWidget(), controls[to]);
    // Enter in the box neither adds the typed code to the list nor replaces it by a listed one.
    QCOMPARE(m_window->Cmb_Firma_Kodu->count(), 2);
    // The typed "AB" stays as typed, even though "ABC" starts with it.
    QCOMPARE(m_window->Cmb_Firma_Kodu->currentText(), QString("AB"));
    QVERIFY(messages.isEmpty());
    QVERIFY(m_window->isVisible());
}

void TestLogin::enterLogsIn_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QString>("focused");
    QTest::newRow("Enter in the password") << false << "Edt_Sifre";
    QTest::newRow("Enter on the remember box") << false << "Chk_Animsa";
    QTest::newRow("Enter on Tamam after a remembered login") << true << "Btn_Tamam";
}

void TestLogin::enterLogsIn()
{
    QFETCH(bool, remembered);
    QFETCH(QString, focused);
    if (remembered)
        writeRememberedLogin("True");
    MessageRecorder messages;
    openWindow();
    // Maps each row's name to the control it gives the focus to.
    const std::map<QString, QWidget *> controls{{"Edt_Sifre", m_window->Edt_Sifre},
                                                {"Chk_Animsa", m_window->Chk_Animsa},
                                                {"Btn_Tamam", m_window->Btn_Tamam}};
    QWidget *control = controls.at(focused);
    // A remembered login fills the fields and focuses Tamam by itself; otherwise the test fills
    // them and sets the focus.
    if (!remembered) {
        fill("ABC", "ALİ", "Gizli1");
        control->setFocus();
    }
    QTRY_COMPARE(QApplication::focusWidget(), control);
    const bool ticked = m_window->Chk_Animsa->isChecked();
    // Enter goes to whichever control holds the focus, e.g. the checkbox in the second row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    QCOMPARE(m_window->Chk_Animsa->isChecked(), ticked); // Enter logs in, it does not tick
    verifyLoggedIn("ABC", "ALİ");
}

void TestLogin::cancelEndsWithoutMainWindow_data()
{
    QTest::addColumn<bool>("escape");
    // Both the İptal button and Escape in the password field reject the dialog.
    QTest::newRow("İptal") << false;
    QTest::newRow("Escape") << true;
}

void TestLogin::cancelEndsWithoutMainWindow()
{
    QFETCH(bool, escape);
    MessageRecorder messages;
    openWindow();
    fill("ABC", "ALİ", "Gizli1");
    if (escape)
        QTest::keyClick(m_window->Edt_Sifre, Qt::Key_Escape);
    else
        m_window->Btn_Iptal->click();
    QVERIFY(!m_window->isVisible());
    // Rejected, not just hidden, so no login happened.
    QCOMPARE(m_window->result(), int(QDialog::Rejected));
    QVERIFY(messages.isEmpty());
    verifyNotLoggedIn();
}

void TestLogin::registryFailureNamesTheFilesToCheck_data()
{
    QTest::addColumn<QString>("databaseSettings"); // Db_Ayar.ini, {data} the data folder
    QTest::addColumn<QString>("registryFile");     // what becomes of FIRMA.FDB
    QTest::addColumn<QStringList>("named");        // in the text; {data}, {settings} the folders
    QTest::addColumn<bool>("engineDetail");        // the engine's text as the detail, or none

    // Db_Ayar.ini naming a data folder; %1 is filled per row.
    const QString folder = "[DB_YOL]\nVeri Tabani Yol=%1\n";
    // How the message names the folder setting, used as expected text in several rows.
    const QString setting = "{settings}/Db_Ayar.ini dosyasının [DB_YOL] bölümündeki \"Veri "
                            "Tabani Yol\" anahtarı";
    // A null string means Db_Ayar.ini is removed rather than written.
    QTest::newRow("settings file missing")
        << QString() << "kept" << QStringList{"ayar dosyası {settings}/Db_Ayar.ini yok"} << false;
    QTest::newRow("data folder key missing") << "[DB_YOL]\n"
                                             << "kept" << QStringList{setting + " yok"} << false;
    QTest::newRow("data folder key empty")
        << folder.arg("") << "kept" << QStringList{setting + " boş"} << false;
    // A folder that does not exist: the registry path, the missing folder and the setting are all
    // named.
    QTest::newRow("data folder missing")
        << folder.arg("{data}/yok") << "kept"
        << QStringList{"Firma kayıt veri tabanı {data}/yok/FIRMA.FDB açılamadı",
                       "{data}/yok klasörü yok", setting}
        << true;
    QTest::newRow("FIRMA.FDB missing")
        << folder.arg("{data}") << "removed"
        << QStringList{"{data}/FIRMA.FDB açılamadı", "klasörde FIRMA.FDB yok", setting} << true;
    QTest::newRow("FIRMA.FDB not a database")
        << folder.arg("{data}") << "not a database"
        << QStringList{"{data}/FIRMA.FDB açılamadı", "sağlam bir veri tabanı", setting} << true;
    QTest::newRow("FIRMA.FDB unreadable")
        << folder.arg("{data}") << "unreadable"
        << QStringList{"{data}/FIRMA.FDB açılamadı", "izinlerini denetleyin", setting} << true;
    // Nothing listens on port 1 of this machine: the connection is refused at once.
    QTest::newRow("server that does not answer")
        << folder.arg("inet://127.0.0.1:1/{data}") << "kept"
        << QStringList{"inet://127.0.0.1:1/{data}/FIRMA.FDB açılamadı", "sunucusunun çalıştığını",
                       "{settings}/Db_Ayar.ini dosyasının [BAGLANTI] bölümündeki",
                       "[DB_YOL] bölümündeki \"Veri Tabani Yol\" anahtarını"}
        << true;
}

// The failure is shown when the window opens and again at every "Tamam", as one sentence naming
// the files to check; the engine's own words are the detail, the connection's internal name
// appears nowhere.
void TestLogin::registryFailureNamesTheFilesToCheck()
{
    QFETCH(QString, databaseSettings);
    QFETCH(QString, registryFile);
    QFETCH(QStringList, named);
    QFETCH(bool, engineDetail);
    const QString registry = m_data + "/FIRMA.FDB";
    if (registryFile == "removed") {
        QVERIFY(QFile::remove(registry));
    } else if (registryFile == "not a database") {
        QVERIFY(QFile::remove(registry));
        // 4096 'x' characters replace the file, so it exists but is not a database.
        writeFile(registry, QString(4096, QChar('x')));
    } else if (registryFile == "unreadable") {
        // The superuser can read the file regardless of permissions, so the row is skipped there.
        if (geteuid() == 0)
            QSKIP("file permissions do not stop the superuser");
        // An empty permission set denies reading and writing the registry file.
        QVERIFY(QFile::setPermissions(registry, QFileDevice::Permissions()));
    }
    // isNull tells the removal row apart from the row with an empty folder value.
    if (databaseSettings.isNull())
        QVERIFY(QFile::remove(settingsFile("Db_Ayar.ini")));
    else
        writeFile(settingsFile("Db_Ayar.ini"), QString(databaseSettings).replace("{data}", m_data));
    // Both placeholders are replaced by the test's real folders before matching.
    named.replaceInStrings("{data}", m_data).replaceInStrings("{settings}", m_settings);

    MessageRecorder messages;
    openWindow();
    QCOMPARE(messages.shown().size(), size_t(1));
    const Messages::Message opening = messages.last();
    QCOMPARE(opening.kind, Messages::Kind::Failure);
    for (const QString &text : named)
        QVERIFY2(opening.text.contains(text), qPrintable(opening.text + "\n" + text));
    // With engine detail, the detail is filled and not repeated in the text; without it the detail
    // is empty.
    if (engineDetail)
        QVERIFY2(!opening.detail.isEmpty() && !opening.text.contains(opening.detail),
                 qPrintable(opening.detail));
    else
        QCOMPARE(opening.detail, QString());
    // The window opens with an empty company list.
    QCOMPARE(m_window->Cmb_Firma_Kodu->count(), 0);

    messages.clear();
    fill("ABC", "ALİ", "Gizli1");
    m_window->Btn_Tamam->click();
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    // A later Tamam shows the very same text and detail as the opening failure.
    QCOMPARE(messages.last().text, opening.text);
    QCOMPARE(messages.last().detail, opening.detail);
    QVERIFY(m_window->isVisible());
    for (const QString &shown : {opening.text, opening.detail})
        QVERIFY2(!shown.contains(m_program->registry().IBDatabase.alias()), qPrintable(shown));
}

void TestLogin::companyDatabaseFailureNamesTheCompanyAndFile_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("file"); // the company's database
    QTest::addColumn<QString>("named");
    QTest::newRow("DATA_YOL names no file") << "DEF"
                                            << "2024_01_01_01.FDB"
                                            << "dosya yok; firma tanımındaki veri dosyası adını "
                                               "(DATA_YOL: 2024_01_01_01) ve dosyanın {data} veri "
                                               "klasöründe bulunduğunu denetleyin";
    QTest::newRow("file not a database") << "ABC" << stem + ".FDB"
                                         << "sağlam bir firma veri tabanı olduğunu";
}

void TestLogin::companyDatabaseFailureNamesTheCompanyAndFile()
{
    QFETCH(QString, company);
    QFETCH(QString, file);
    QFETCH(QString, named);
    const QString database = m_data + '/' + file;
    // ABC's file is replaced by non-database content; DEF's file does not exist and stays missing.
    if (QFile::exists(database)) {
        QVERIFY(QFile::remove(database));
        writeFile(database, QString(4096, QChar('x')));
    }
    MessageRecorder messages;
    openWindow();
    fill(company, "ALİ", "Gizli1");
    m_window->Btn_Tamam->click();
    QCOMPARE(messages.shown().size(), size_t(1));
    const Messages::Message &shown = messages.last();
    QCOMPARE(shown.kind, Messages::Kind::Failure);
    // The message starts with the company code and the full database path.
    const QString failed = company + " kodlu firmanın veri tabanı " + database + " açılamadı";
    QVERIFY2(shown.text.startsWith(failed), qPrintable(shown.text));
    QVERIFY2(shown.text.contains(QString(named).replace("{data}", m_data)), qPrintable(shown.text));
    QVERIFY2(!shown.detail.isEmpty() && !shown.text.contains(shown.detail),
             qPrintable(shown.detail));
    // The company connection's alias must not appear in the text.
    QVERIFY(!shown.text.contains(m_program->dm().Database.alias()));
    QVERIFY(m_window->isVisible());
    verifyNotLoggedIn();
}

void TestLogin::unopenedConnectionNamesWhatItConnectsTo()
{
    // Creates the modules without a login, so the company connection stays closed.
    m_program->createModules();
    DataConnection &company = m_program->dm().Database;
    try {
        // Asking a closed connection for its handle must throw fb::Error, whose text names the
        // company database.
        company.connection();
        QFAIL("a closed connection was handed out");
    } catch (const fb::Error &error) {
        QCOMPARE(error.displayText(), QString("Veri tabanı bağlantısı açık değil: firma veri "
                                              "tabanı."));
    }
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
