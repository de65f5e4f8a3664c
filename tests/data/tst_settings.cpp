/*
 * Tests Settings, ConnectionSettings and PasswordEncoding against INI files written into a fresh
 * TestFolder for each data row. Helpers in the anonymous namespace build the Ayarlar folder with
 * given contents, read files back as raw bytes and report Unix permission bits, so tests compare
 * exact bytes rather than parsed values. Each data-driven slot pairs a _data table with a body
 * that fetches its columns: reading covers missing keys, comments, encodings, letter case and
 * quoting; writing covers keeping untouched lines, choosing among file-name spellings, owner-only
 * permissions and the error text of a failed write. The encoding tests pin exact table indexes for
 * short inputs and check that decoding inverts encoding and stops at characters outside the table.
 */
#include "data/ConnectionSettings.h"
#include "data/PasswordEncoding.h"
#include "data/Settings.h"
#include "data/fb/Error.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using Files = QMap<QString, QByteArray>;

namespace {

// QVERIFY in a void helper returns from the helper alone on failure; the failure is still
// recorded, and the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as <missing>, which shows in a failed comparison instead of an empty
    // array that could match an empty expectation.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The Ayarlar folder inside a test folder, holding the given files.
QString settingsFolder(const TestFolder &folder, const Files &files = {})
{
    const QString path = folder.file("Ayarlar");
    // mkpath also succeeds when the folder is already there, so a test may call this more than
    // once.
    QDir().mkpath(path);
    // Files is a QMap, so files are written in name order; a key naming a nested path would fail
    // since no subfolder is made.
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        writeFile(path + '/' + file.key(), file.value());
    return path;
}

// Turns table positions into encoded text, so expected encodings are written as indexes: {24, 16}
// gives the 25th and then the 17th character of PasswordEncoding::table().
QString tableText(const QList<int> &indexes)
{
    QString text;
    for (const int index : indexes)
        text += PasswordEncoding::table().at(index);
    return text;
}

// Keeps only the permission bits through the 0777 mask, for example 0644 for owner read-write plus
// group and other read, and returns -1 when stat fails.
int fileMode(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

} // namespace

// The two settings files, read and written key by key, and the remembered-password encoding.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void dataFolder_data();
    void dataFolder();
    void connection_data();
    void connection();
    void rememberedLogin_data();
    void rememberedLogin();
    void handWrittenLogin_data();
    void handWrittenLogin();
    void startupWarnings_data();
    void startupWarnings();
    void writesKeepOtherLines_data();
    void writesKeepOtherLines();
    void spellings_data();
    void spellings();
    void ownerOnly_data();
    void ownerOnly();
    void writeFailures_data();
    void writeFailures();

    void table();
    void encoding_data();
    void encoding();
    void roundTrip_data();
    void roundTrip();
    void decodeStopsOutsideTable_data();
    void decodeStopsOutsideTable();
};

// Every row leaves the keys unreachable, whether by missing folder, missing or empty files, wrong
// section, commented line or a line before any section heading, so Settings must fall back on its
// defaults.
void TestSettings::defaults_data()
{
    QTest::addColumn<bool>("makeFolder");
    QTest::addColumn<Files>("files");
    QTest::newRow("no Ayarlar folder") << false << Files();
    QTest::newRow("empty Ayarlar folder") << true << Files();
    // Present but empty files must read the same as absent ones.
    QTest::newRow("empty files") << true << Files{{"Db_Ayar.ini", ""}, {"Acilis.ini", ""}};
    QTest::newRow("the keys in other sections")
        << true
        << Files{{"Db_Ayar.ini", "[DIGER]\nVeri Tabani Yol=/x\nKULLANICI=ali\nSIFRE=y\n"},
                 {"Acilis.ini", "[DIGER]\nANIMSA=True\nFIRMA=F\nDURUM=True\n"}};
    QTest::newRow("sections without keys") << true
                                           << Files{{"Db_Ayar.ini", "[DB_YOL]\n[BAGLANTI]\n"},
                                                    {"Acilis.ini", "[ACILIS]\n[VADE_LISTE]\n"}};
    QTest::newRow("keys commented out")
        << true
        << Files{{"Db_Ayar.ini", "[DB_YOL]\n;Veri Tabani Yol=/x\n[BAGLANTI]\n  # SIFRE=y\n"},
                 {"Acilis.ini", "[ACILIS]\n;ANIMSA=True\n[VADE_LISTE]\n#DURUM=True\n"}};
    // Keys that come before any section heading belong to no section and are not found.
    QTest::newRow("keys before any section")
        << true
        << Files{{"Db_Ayar.ini", "Veri Tabani Yol=/x\nKULLANICI=ali\n"},
                 {"Acilis.ini", "ANIMSA=True\nFIRMA=F\nDURUM=True\n"}};
}

void TestSettings::defaults()
{
    QFETCH(bool, makeFolder);
    QFETCH(Files, files);
    TestFolder folder;
    // With makeFolder false the path names a folder that was never created, so reads must not fail
    // on a missing folder.
    const Settings settings(makeFolder ? settingsFolder(folder, files) : folder.file("Ayarlar"));

    QCOMPARE(settings.dataFolder(), QString());
    const Settings::RememberedLogin login = settings.readRememberedLogin();
    QCOMPARE(login.remember, false);
    QCOMPARE(login.company, QString());
    QCOMPARE(login.user, QString());
    QCOMPARE(login.password, QString());
    // An empty optional means the key was not found, which callers can tell apart from an explicit
    // false.
    QCOMPARE(settings.readStartupWarnings(), std::optional<bool>());
    // User and password fall back on ConnectionSettings::defaults() when Db_Ayar.ini gives
    // neither.
    QCOMPARE(settings.connection().user, ConnectionSettings::defaults().user);
    QCOMPARE(settings.connection().password, ConnectionSettings::defaults().password);
}

// The key is Veri Tabani Yol in [DB_YOL]; the rows show which spellings, comments, quoting,
// encodings and duplicates still find it and what value comes back.
void TestSettings::dataFolder_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("key with its two spaces")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=/srv/veri\n") << "/srv/veri";
    // Blanks around = and around the value are trimmed, so " /srv/veri " comes back as /srv/veri;
    // the same key in [BASKA] is ignored.
    QTest::newRow("among comments and other sections")
        << QByteArray("; kurulumda yazıldı\n[BAGLANTI]\nKULLANICI=SYSDBA\n\n# yol\n[DB_YOL]\n"
                      "; eski: /eski\nVeri Tabani Yol = /srv/veri \n[BASKA]\n"
                      "Veri Tabani Yol=/yanlis\n")
        << "/srv/veri";
    QTest::newRow("trailing separator is returned as written")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=/srv/veri/\n") << "/srv/veri/";
    QTest::newRow("Windows path with a trailing backslash")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=C:\\VERI\\\n") << "C:\\VERI\\";
    // The last line has no newline and is still read.
    QTest::newRow("server prefix")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=sunucu:/srv/veri") << "sunucu:/srv/veri";
    QTest::newRow("semicolon inside a value is not a comment")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=/srv/a;b\n") << "/srv/a;b";
    // A fully quoted value loses its outer quotes, a doubled backslash becomes one and a
    // backslash-quote becomes a quote, so the comma and blank stay in the path.
    QTest::newRow("quoted as run.sh writes it")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=\"/srv/a,b\\\\c \\\"d\\\"\"\n")
        << "/srv/a,b\\c \"d\"";
    QTest::newRow("unbalanced quote is taken as written")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=\"/srv/a\n") << "\"/srv/a";
    // Names must match with their inner spaces; only letter case is ignored, as the lower-case row
    // further down shows.
    QTest::newRow("key without its spaces is another key")
        << QByteArray("[DB_YOL]\nVeriTabaniYol=/x\n") << "";
    QTest::newRow("CRLF line endings")
        << QByteArray("[DB_YOL]\r\nVeri Tabani Yol=/srv/veri\r\n") << "/srv/veri";
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xEF\xBB\xBF[DB_YOL]\nVeri Tabani Yol=/veri/Şirket ĞğİıŞş\n")
        << "/veri/Şirket ĞğİıŞş";
    // Bytes that are not valid UTF-8 are read as Windows-1254, and the Turkish letters come back
    // as in the UTF-8 row above.
    QTest::newRow("Windows-1254 file edited by hand")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=/veri/\xDE\xFEirket \xD0\xF0\xDD\xFD\xE7\n")
        << "/veri/Şşirket Ğğİıç";
    // The first of two equal keys wins, so a later line cannot override it.
    QTest::newRow("first of two equal keys")
        << QByteArray("[DB_YOL]\nVeri Tabani Yol=/bir\nVeri Tabani Yol=/iki\n") << "/bir";
    QTest::newRow("names in another letter case")
        << QByteArray("[db_yol]\nveri tabani yol=/x\n") << "/x";
    // A section named again further down is searched too.
    QTest::newRow("section repeated further down")
        << QByteArray("[DB_YOL]\n[BASKA]\nA=1\n[DB_YOL]\nVeri Tabani Yol=/x\n") << "/x";
}

void TestSettings::dataFolder()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    TestFolder folder;
    QCOMPARE(Settings(settingsFolder(folder, {{"Db_Ayar.ini", content}})).dataFolder(), expected);
}

// Each of KULLANICI and SIFRE falls back on its default on its own; a key written with an empty
// value counts as set and overrides the default.
void TestSettings::connection_data()
{
    const ConnectionSettings defaults = ConnectionSettings::defaults();
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("both keys") << QByteArray("[DB_YOL]\nVeri Tabani Yol=/x\n[BAGLANTI]\n"
                                             "KULLANICI=PELVORA\nSIFRE=gizli söz\n")
                               << "PELVORA"
                               << "gizli söz";
    QTest::newRow("only the user")
        << QByteArray("[BAGLANTI]\nKULLANICI=PELVORA\n") << "PELVORA" << defaults.password;
    QTest::newRow("empty password written on purpose")
        << QByteArray("[BAGLANTI]\nSIFRE=\n") << defaults.user << "";
    // The same key names in [ACILIS] are ignored, since only [BAGLANTI] is read.
    QTest::newRow("the keys of another section")
        << QByteArray("[ACILIS]\nKULLANICI=ali\nSIFRE=x\n") << defaults.user << defaults.password;
}

void TestSettings::connection()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, user);
    QFETCH(QString, password);
    TestFolder folder;
    const QString path = settingsFolder(folder, {{"Db_Ayar.ini", content}});

    // The file can be read directly or through Settings::connection, and both must agree.
    const ConnectionSettings read = ConnectionSettings::read(path + "/Db_Ayar.ini");
    QCOMPARE(read.user, user);
    QCOMPARE(read.password, password);
    const ConnectionSettings throughSettings = Settings(path).connection();
    QCOMPARE(throughSettings.user, user);
    QCOMPARE(throughSettings.password, password);
}

void TestSettings::rememberedLogin_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("remember ticked") << true << "FİRMA-1"
                                     << "ALİ"
                                     << "Şifre çöü 123";
    // Unticking must wipe the remembered company, user and password, not merely flip ANIMSA.
    QTest::newRow("remember unticked clears what was remembered") << false << "FİRMA-1"
                                                                  << "ALİ"
                                                                  << "Şifre";
    // Leading and trailing blanks and quote characters must survive a write and a read unchanged.
    QTest::newRow("blanks at the ends and quotes") << true << " F "
                                                   << "\"ali\""
                                                   << " p ";
    QTest::newRow("empty password") << true << "F"
                                    << "U"
                                    << "";
}

void TestSettings::rememberedLogin()
{
    QFETCH(bool, remember);
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(QString, password);
    TestFolder folder;
    const Settings settings(settingsFolder(folder));
    // An older login is written first, so the second write must overwrite it, and with remember
    // unticked must clear it.
    settings.writeRememberedLogin({true, "ESKİ", "ESKİ", "eski"});
    settings.writeRememberedLogin({remember, company, user, password});

    const Settings::RememberedLogin read = settings.readRememberedLogin();
    QCOMPARE(read.remember, remember);
    // With remember unticked the read gives empty strings for all three values.
    QCOMPARE(read.company, remember ? company : QString());
    QCOMPARE(read.user, remember ? user : QString());
    QCOMPARE(read.password, remember ? password : QString());

    const QByteArray file = readFile(settings.startupFile());
    if (remember) {
        QVERIFY(file.contains("ANIMSA=True\n"));
        // SIFRE holds the encoded password, never the plain text.
        QVERIFY(file.contains("\nSIFRE=" + PasswordEncoding::encode(password).toUtf8() + '\n'));
    } else {
        // Unticked, the whole file is exactly this one section with four keys and empty values,
        // and nothing of the earlier login remains; [VADE_LISTE] does not appear since it was
        // never written.
        QCOMPARE(file, QByteArray("[ACILIS]\nANIMSA=False\nFIRMA=\nKULLANICI=\nSIFRE=\n"));
    }
}

// Files as a person might write them: only the exact value True turns remember on, yet FIRMA and
// KULLANICI are returned whatever ANIMSA says.
void TestSettings::handWrittenLogin_data()
{
    const QByteArray abc = PasswordEncoding::encode("abc").toUtf8();
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // With ANIMSA=False, hand-written FIRMA and KULLANICI are still read; no SIFRE line gives an
    // empty password.
    QTest::newRow("ANIMSA=False keeps the values written by hand")
        << QByteArray("[ACILIS]\nANIMSA=False\nFIRMA=F1\nKULLANICI=ALI\n") << false << "F1"
        << "ALI"
        << "";
    QTest::newRow("ANIMSA=True") << "[ACILIS]\nANIMSA=True\nFIRMA=F1\nKULLANICI=ALI\nSIFRE=" + abc +
                                        "\n"
                                 << true << "F1"
                                 << "ALI"
                                 << "abc";
    QTest::newRow("ANIMSA in lower case")
        << QByteArray("[ACILIS]\nANIMSA=true\nFIRMA=F1\n") << false << "F1"
        << ""
        << "";
    QTest::newRow("ANIMSA neither True nor False")
        << QByteArray("[ACILIS]\nANIMSA=Evet\nKULLANICI=ALI\n") << false << ""
        << "ALI"
        << "";
    // An ! placed after the third encoded character stops decoding there, so only ab of abc comes
    // back.
    QTest::newRow("SIFRE with a character outside the table")
        << "[ACILIS]\nANIMSA=True\nSIFRE=" + abc.left(3) + "!" + abc.mid(3) + "\n"
        << true << ""
        << ""
        << "ab";
}

void TestSettings::handWrittenLogin()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, remember);
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(QString, password);
    TestFolder folder;
    const Settings::RememberedLogin read =
        Settings(settingsFolder(folder, {{"Acilis.ini", content}})).readRememberedLogin();
    QCOMPARE(read.remember, remember);
    QCOMPARE(read.company, company);
    QCOMPARE(read.user, user);
    QCOMPARE(read.password, password);
}

// DURUM in [VADE_LISTE] reads as true only when it is exactly True; any other value, even an empty
// one, reads as false, and a missing key reads as no value.
void TestSettings::startupWarnings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::optional<bool>>("expected");
    QTest::newRow("no key") << QByteArray("[VADE_LISTE]\n") << std::optional<bool>();
    QTest::newRow("True") << QByteArray("[VADE_LISTE]\nDURUM=True\n") << std::optional(true);
    QTest::newRow("False") << QByteArray("[VADE_LISTE]\nDURUM=False\n") << std::optional(false);
    QTest::newRow("true in lower case does not open the window")
        << QByteArray("[VADE_LISTE]\nDURUM=true\n") << std::optional(false);
    QTest::newRow("empty value") << QByteArray("[VADE_LISTE]\nDURUM=\n") << std::optional(false);
}

void TestSettings::startupWarnings()
{
    QFETCH(QByteArray, content);
    QFETCH(std::optional<bool>, expected);
    TestFolder folder;
    const Settings settings(settingsFolder(folder, {{"Acilis.ini", content}}));
    QCOMPARE(settings.readStartupWarnings(), expected);

    // Both values are written in turn, so each row also checks that a write replaces whatever the
    // previous write or file content left.
    for (const bool value : {true, false}) {
        settings.writeStartupWarnings(value);
        QCOMPARE(settings.readStartupWarnings(), std::optional(value));
    }
}

void TestSettings::writesKeepOtherLines_data()
{
    // Every row writes the login {true, "F1", "ALİ", "şifre"} and then DURUM=True; @SIFRE@ stands
    // for the encoded password.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Only the values of known keys change: comments, blank lines, other keys, the blanks in FIRMA
    // = and a semicolon inside a value in another section all stay as written.
    QTest::newRow("comments, other sections and existing keys")
        << QByteArray("; Pelvora açılış ayarları\n[ACILIS]\n# son giriş\nANIMSA=False\n"
                      "FIRMA = ESKİ\nKULLANICI=\nSIFRE=\nDIGER=kalsın\n\n[VADE_LISTE]\n"
                      "DURUM=False\n; son satır\n[YEREL]\nAnahtar=değer ; yorum değil\n")
        << QByteArray("; Pelvora açılış ayarları\n[ACILIS]\n# son giriş\nANIMSA=True\n"
                      "FIRMA = F1\nKULLANICI=ALİ\nSIFRE=@SIFRE@\nDIGER=kalsın\n\n[VADE_LISTE]\n"
                      "DURUM=True\n; son satır\n[YEREL]\nAnahtar=değer ; yorum değil\n");
    // Missing keys go after the section's last key line, ahead of the blank line and comment
    // before the next section, in the order ANIMSA, KULLANICI, SIFRE; FIRMA keeps its place.
    QTest::newRow("missing keys go to the end of their section")
        << QByteArray("[ACILIS]\nFIRMA=ESKİ\n\n; uyarılar\n[VADE_LISTE]\n")
        << QByteArray("[ACILIS]\nFIRMA=F1\nANIMSA=True\nKULLANICI=ALİ\nSIFRE=@SIFRE@\n\n"
                      "; uyarılar\n[VADE_LISTE]\nDURUM=True\n");
    // A last line without a newline gets one, and a blank line comes before each added section.
    QTest::newRow("missing sections are added at the end")
        << QByteArray("[BASKA]\nA=1")
        << QByteArray("[BASKA]\nA=1\n\n[ACILIS]\nANIMSA=True\nFIRMA=F1\nKULLANICI=ALİ\n"
                      "SIFRE=@SIFRE@\n\n[VADE_LISTE]\nDURUM=True\n");
    QTest::newRow("empty file") << QByteArray()
                                << QByteArray("[ACILIS]\nANIMSA=True\nFIRMA=F1\nKULLANICI=ALİ\n"
                                              "SIFRE=@SIFRE@\n\n[VADE_LISTE]\nDURUM=True\n");
    // The byte order mark stays, and added lines use the file's CRLF endings.
    QTest::newRow("CRLF line endings and a byte order mark")
        << QByteArray("\xEF\xBB\xBF[ACILIS]\r\nANIMSA=False\r\n")
        << QByteArray("\xEF\xBB\xBF[ACILIS]\r\nANIMSA=True\r\nFIRMA=F1\r\nKULLANICI=ALİ\r\n"
                      "SIFRE=@SIFRE@\r\n\r\n[VADE_LISTE]\r\nDURUM=True\r\n");
    // Names match in any letter case and existing lines keep their spelling, while added keys are
    // written in upper case.
    QTest::newRow("names in another letter case keep their spelling")
        << QByteArray("[acilis]\nanimsa=False\n[Vade_Liste]\nDurum =False\n")
        << QByteArray("[acilis]\nanimsa=True\nFIRMA=F1\nKULLANICI=ALİ\nSIFRE=@SIFRE@\n"
                      "[Vade_Liste]\nDurum =True\n");
    // A file read as Windows-1254 is written back in UTF-8, its untouched lines included.
    QTest::newRow("Windows-1254 file is rewritten in UTF-8")
        << QByteArray("[YEREL]\nAD=\xDE\xFEirket \xD0\xF0\xDD\xFD\n[ACILIS]\nANIMSA=False\n")
        << QByteArray("[YEREL]\nAD=Şşirket Ğğİı\n[ACILIS]\nANIMSA=True\nFIRMA=F1\n"
                      "KULLANICI=ALİ\nSIFRE=@SIFRE@\n\n[VADE_LISTE]\nDURUM=True\n");
}

void TestSettings::writesKeepOtherLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // Db_Ayar.ini content; writes to the startup file must leave it byte for byte as it was.
    const QByteArray database("; kurulum\n[BAGLANTI]\nKULLANICI=SYSDBA\n\n[DB_YOL]\n"
                              "# sonda ayraç yok\nVeri Tabani Yol=/srv/veri\n[BASKA]\nX=1\n");
    TestFolder folder;
    const Settings settings(
        settingsFolder(folder, {{"Acilis.ini", before}, {"Db_Ayar.ini", database}}));

    settings.writeRememberedLogin({true, "F1", "ALİ", "şifre"});
    settings.writeStartupWarnings(true);

    // Swaps the placeholder for the real encoded password before the byte-for-byte comparison.
    after.replace("@SIFRE@", PasswordEncoding::encode("şifre").toUtf8());
    QCOMPARE(readFile(settings.startupFile()), after);
    QCOMPARE(readFile(settings.databaseFile()), database);
    QCOMPARE(settings.dataFolder(), QString("/srv/veri"));
    // The written password must decode back to the plain text.
    QCOMPARE(settings.readRememberedLogin().password, QString("şifre"));
}

// Rows need a case-sensitive file system to hold both acilis.ini and Acilis.ini; the spelling
// found is used, Acilis.ini wins when several exist and is created when none does.
void TestSettings::spellings_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("used");
    QTest::newRow("only Acilis.ini") << QStringList{"Acilis.ini"} << "Acilis.ini";
    QTest::newRow("only acilis.ini") << QStringList{"acilis.ini"} << "acilis.ini";
    QTest::newRow("only ACILIS.INI") << QStringList{"ACILIS.INI"} << "ACILIS.INI";
    QTest::newRow("both spellings: Acilis.ini is the file")
        << QStringList{"acilis.ini", "Acilis.ini"} << "Acilis.ini";
    QTest::newRow("neither: Acilis.ini is created") << QStringList() << "Acilis.ini";
}

void TestSettings::spellings()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, used);
    TestFolder folder;
    Files files;
    for (const QString &name : existing)
        files.insert(name, "[ACILIS]\nFIRMA=" + name.toUtf8() + "\n[VADE_LISTE]\nDURUM=True\n");
    const QString path = settingsFolder(folder, files);
    const Settings settings(path);

    QCOMPARE(settings.startupFile(), path + '/' + used);
    // With no file at all, reads give the defaults: an empty company and no warnings value.
    QCOMPARE(settings.readRememberedLogin().company, existing.isEmpty() ? QString() : used);
    QCOMPARE(settings.readStartupWarnings(),
             existing.isEmpty() ? std::nullopt : std::optional(true));

    settings.writeRememberedLogin({true, "YENİ", "U", "p"});
    QStringList expectedFiles = existing;
    if (!expectedFiles.contains(used))
        expectedFiles.append(used);
    expectedFiles.sort();
    // A write adds no new spelling: the folder holds the existing files, plus Acilis.ini only when
    // none existed.
    QCOMPARE(QDir(path).entryList(QDir::Files, QDir::Name), expectedFiles);
    QVERIFY(readFile(path + '/' + used).contains("FIRMA=YENİ\n"));
    // Spellings that were not chosen keep their content untouched.
    for (const QString &name : existing)
        if (name != used)
            QCOMPARE(readFile(path + '/' + name), files.value(name));
}

// A write of either kind must leave the startup file readable and writable by its owner alone
// (0600), whether the file is new or was 0644 before.
void TestSettings::ownerOnly_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("warningsSwitch");
    QTest::newRow("new file, remembered login") << false << false;
    QTest::newRow("file readable by everyone, remembered login") << true << false;
    QTest::newRow("file readable by everyone, warnings switch") << true << true;
}

void TestSettings::ownerOnly()
{
    QFETCH(bool, existing);
    QFETCH(bool, warningsSwitch);
    TestFolder folder;
    const QString path = settingsFolder(folder);
    const Settings settings(path);
    if (existing) {
        writeFile(settings.startupFile(), "[ACILIS]\nANIMSA=False\n");
        QVERIFY(QFile::setPermissions(settings.startupFile(), QFile::ReadOwner | QFile::WriteOwner |
                                                                  QFile::ReadGroup |
                                                                  QFile::ReadOther));
        QCOMPARE(fileMode(settings.startupFile()), 0644);
    }
    // Under umask 022 a new file would come out 0644, so a 0600 result cannot come from the mask
    // alone; the old mask is put back right after the write.
    const mode_t savedMask = ::umask(022);
    if (warningsSwitch)
        settings.writeStartupWarnings(true);
    else
        settings.writeRememberedLogin({true, "F", "U", "gizli"});
    ::umask(savedMask);
    QCOMPARE(fileMode(settings.startupFile()), 0600);
}

void TestSettings::writeFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("missing Ayarlar folder") << "missing";
    QTest::newRow("Ayarlar is a file") << "file";
    QTest::newRow("Ayarlar folder not writable") << "read-only";
}

// The startup file cannot be written when Ayarlar is missing, is a plain file, or is a folder its
// owner cannot write to.
void TestSettings::writeFailures()
{
    QFETCH(QString, setup);
    TestFolder folder;
    const QString path = folder.file("Ayarlar");
    const QByteArray content("[ACILIS]\nANIMSA=False\n");
    if (setup == "file") {
        writeFile(path, "not a folder");
    } else if (setup == "read-only") {
        // Root ignores permission bits, so for root the read-only row could not fail.
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder");
        settingsFolder(folder, {{"Acilis.ini", content}});
        // The owner may list and enter the folder but not create or replace files in it.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
    }
    const Settings settings(path);
    // Both writes report the same message, naming Acilis.ini in Ayarlar even when the folder is
    // missing or is a file.
    const QString expected = "Unable to write to " + path + "/Acilis.ini";

    // Each write is tried on its own; both must throw fb::Error.
    const std::function<void()> writes[] = {
        [&settings] {
            settings.writeRememberedLogin({true, "F", "U", "p"});
        },
        [&settings] { settings.writeStartupWarnings(true); }};
    for (const std::function<void()> &write : writes) {
        try {
            write();
            QFAIL("the write did not fail");
        } catch (const fb::Error &error) {
            QCOMPARE(error.text(), expected);
        }
    }
    if (setup == "read-only") {
        // Write permission is given back first; the failed writes must have left the existing
        // file's bytes as they were.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(readFile(path + "/Acilis.ini"), content);
    }
}

void TestSettings::table()
{
    const QString &table = PasswordEncoding::table();
    // 64 distinct characters, each a letter, a digit, - or _, none of which INI parsing could
    // treat as a comment, quote, separator or blank.
    QCOMPARE(table.size(), 64);
    QCOMPARE(QSet<QChar>(table.cbegin(), table.cend()).size(), 64);
    for (const QChar character : table)
        QVERIFY2(character.isLetterOrNumber() || character == '-' || character == '_',
                 "a character that an INI file could change");
}

// Expected output is given as table indexes: three input bytes make four characters and a shorter
// tail one more character than it has bytes, as the a, ab and abc rows show; code 255 takes one
// byte, while ğ is taken as its two UTF-8 bytes and marked.
void TestSettings::encoding_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QList<int>>("indexes");
    QTest::newRow("empty password") << "" << QList<int>();
    QTest::newRow("one character: two table characters") << "a" << QList<int>{24, 16};
    QTest::newRow("two characters: three table characters") << "ab" << QList<int>{24, 22, 8};
    QTest::newRow("three characters: four table characters") << "abc" << QList<int>{24, 22, 9, 35};
    QTest::newRow("code 255") << "\u00FF" << QList<int>{63, 48};
    // UTF-8 C4 9F gives 49, 9, 60; the lowest padding bit set makes 60 into 61.
    QTest::newRow("ğ: UTF-8 bytes with a padding bit set") << "ğ" << QList<int>{49, 9, 61};
    // UTF-8 C4 9F 61 fills four characters exactly; a fifth marks it.
    QTest::newRow("ğa: UTF-8 bytes and one more character") << "ğa" << QList<int>{49, 9, 61, 33, 0};
    // Four UTF-8 bytes give four characters for the first three and two for the last, six in all.
    QTest::newRow("ış: four UTF-8 bytes") << "ış" << QList<int>{49, 11, 7, 5, 39, 49};
}

void TestSettings::encoding()
{
    QFETCH(QString, password);
    QFETCH(QList<int>, indexes);
    QCOMPARE(PasswordEncoding::encode(password), tableText(indexes));
    // Decoding the exact expected text must give the password back, so both directions are pinned.
    QCOMPARE(PasswordEncoding::decode(tableText(indexes)), password);
}

void TestSettings::roundTrip_data()
{
    QString everyCode;
    // Builds every code from 1 to 255 in order; code 0 is not included.
    for (char16_t code = 1; code < 256; ++code)
        everyCode += QChar(code);
    QTest::addColumn<QString>("password");
    QTest::newRow("ç ö ü") << "çöü";
    QTest::newRow("Ç Ö Ü and other Latin-1 letters") << "ÇÖÜ âîû ßÿ";
    QTest::newRow("every code from 1 to 255") << everyCode;
    // Latin-1 C4 B1 are also the UTF-8 bytes of ı; the password must not come back as "ı".
    QTest::newRow("Latin-1 text that looks like UTF-8 of ı") << QString::fromLatin1("\xC4\xB1");
    QTest::newRow("Latin-1 text that looks like UTF-8 of ğ and a letter")
        << QString::fromLatin1("\xC4\x9F"
                               "a");
    QTest::newRow("ğ ş ı İ Ğ Ş") << "ğşıİĞŞ";
    QTest::newRow("Turkish letters among Latin-1 ones") << "Şifre çöü 2024!";
    QTest::newRow("three UTF-8 bytes") << "€";
    // A character beyond the Basic Multilingual Plane is a surrogate pair in QString and must come
    // back whole.
    QTest::newRow("beyond the Basic Multilingual Plane") << "😀x";
    // A leading byte order mark is part of the password and must not be dropped.
    QTest::newRow("byte order mark first") << "\uFEFFğ";
}

void TestSettings::roundTrip()
{
    QFETCH(QString, password);
    QCOMPARE(PasswordEncoding::decode(PasswordEncoding::encode(password)), password);
}

// Decoding keeps what it decoded before the first character not in the table and drops the rest;
// rows place such a character at different points of an encoded password.
void TestSettings::decodeStopsOutsideTable_data()
{
    const QString abc = PasswordEncoding::encode("abc");
    const QString marked = PasswordEncoding::encode("ğa");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("outside character first") << "!" + abc << "";
    // Two table characters decode to one byte, so only a comes back.
    QTest::newRow("after two characters: one code") << abc.left(2) + "*" + abc.mid(2) << "a";
    QTest::newRow("blank after three characters: two codes")
        << abc.left(3) + " " + abc.mid(3) << "ab";
    // = is not in the table, so a trailing = just ends the text after abc.
    QTest::newRow("fill character at the end") << abc + "="
                                               << "abc";
    // Dotless ı is outside the table even though it looks like a letter, so decoding stops there.
    QTest::newRow("dotless ı is not the table's i") << abc.left(2) + "ı" + abc.mid(2) << "a";
    // Cut short, the text is no longer marked: its bytes come back as codes.
    QTest::newRow("a remembered Turkish password cut short") << marked.left(4) + "!"
                                                             << QString::fromLatin1("\xC4\x9F"
                                                                                    "a");
}

void TestSettings::decodeStopsOutsideTable()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QCOMPARE(PasswordEncoding::decode(stored), password);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
