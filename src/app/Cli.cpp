/*
 * Serves as the command-line entry point. It picks a command from the second argument and runs it,
 * each command reading its own options. Local commands build a Common parser, which carries the
 * connection user and password options, and call parse, which either stops with an exit code or
 * lets the command go on. Exit codes are 0 for success or help, 2 for wrong arguments and 1 for a
 * ProgramError thrown while running. init checks the first company code, user name and password
 * against what the login window can match. It then takes the password from an option, a file, the
 * environment, a terminal prompt, or generates one.
 */
#include "Cli.h"

#include "CliArguments.h"
#include "CliBackup.h"
#include "CliImport.h"
#include "CliList.h"
#include "CliReport.h"
#include "CliStatements.h"
#include "data/Columns.h"
#include "data/CompanyQueries.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/DemoData.h"
#include "data/Formats.h"
#include "data/PasswordHash.h"
#include "data/fb/Connection.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"
#include "reports/engine/TemplateCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>
#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

const QString commandsHelp = QStringLiteral(
    "Komutlar:\n"
    "  init KLASÖR     Yeni bir veri klasörü oluşturur: FIRMA.FDB, Bos_Data/DATA.FDB,\n"
    "                  ilk firma ve tüm haklara sahip bir yönetici.\n"
    "  demo KLASÖR     Bir firmayı örnek verilerle doldurur; --hareket ile performans\n"
    "                  ölçümü için büyük veri üretir.\n"
    "  kartlar KLASÖR  Etkin kartların harcama, ödeme, bakiye ve açık limit toplamlarını\n"
    "                  listeler.\n"
    "  ekstre KLASÖR   Firmanın kart hesap kesim ve son ödeme tablosunu yazdırır.\n"
    "  uyari KLASÖR    Son ödeme ve hesap kesim günü gelen kartları listeler.\n"
    "  liste KLASÖR    Ana penceredeki bir listeyi Excel (.xls) ya da CSV dosyasına yazar\n"
    "                  (--liste LİSTE --cikti DOSYA).\n"
    "  aktar KLASÖR    Bir Excel (.xls, .xlsx) ya da CSV dosyasındaki satırları bir kartın\n"
    "                  harcamaları olarak aktarır (--kart KART_ID --dosya DOSYA\n"
    "                  --baslangic SATIR --bitis SATIR, kolonlar --tarih N --tutar N ...).\n"
    "  rapor KLASÖR    Rapor menüsünün bir raporunu PDF, HTML, XLS, CSV, metin ya da resim\n"
    "                  olarak yazar (--rapor RAPOR --cikti DOSYA [--kart KART_ID]\n"
    "                  [--baslangic GG.AA.YYYY] [--bitis GG.AA.YYYY]).\n"
    "  yedek KLASÖR    Bir firmanın yedeğini alır (--firma KOD --cikti DOSYA.fbk).\n"
    "  geri-yukle KLASÖR\n"
    "                  Bir yedeği yeni bir firma olarak geri yükler (--dosya DOSYA.fbk\n"
    "                  --firma YENI_KOD --unvan ÜNVAN).\n"
    "  sablon ŞABLON   Bir rapor şablonunu CSV verileriyle hazırlayıp PDF, HTML, XLS, CSV,\n"
    "                  metin ya da resim olarak yazar (--cikti DOSYA --veri AD=DOSYA.csv\n"
    "                  --degisken AD=DEĞER).\n"
    "\n"
    "\n"
    "Şifreler komut satırı yerine dosyadan (--baglanti-sifre-dosyasi, --sifre-dosyasi) ya da\n"
    "ortam değişkenlerinden (PELVORA_BAGLANTI_SIFRE, PELVORA_SIFRE) de verilebilir.\n"
    "Veri klasörü bir sunucuda olabilir: SUNUCU:/yol ya da SUNUCU/KAPI:/yol.\n"
    "\n"
    "Ayrıntılar için: pelvora-cli KOMUT --help\n");

const QString templateHelp = QStringLiteral(
    "Kullanım: pelvora-cli sablon ŞABLON.fr3 --cikti DOSYA [--veri AD=DOSYA.csv ...]\n"
    "                          [--degisken AD=DEĞER ...]\n"
    "\n"
    "Bir rapor şablonunu CSV verileriyle hazırlayıp bir dosyaya yazar.\n"
    "\n"
    "Seçenekler:\n"
    "  --cikti DOSYA          Yazılacak dosya; biçimi uzantısından anlaşılır: .pdf .html .xls\n"
    "                         .csv .txt .png .jpg .bmp .tif\n"
    "  --veri AD=DOSYA.csv    Şablonun AD adlı veri kümesi: ilk satır alan adları, alanlar\n"
    "                         arasında \";\", UTF-8 ya da Windows-1254; \"1.234,50\" sayı,\n"
    "                         \"05.03.2023\" tarih olarak okunur. Birden çok verilebilir.\n"
    "  --degisken AD=DEĞER    Şablonun AD adlı değişkeni. Birden çok verilebilir.\n"
    "  -h, --help             Bu yardımı gösterir.\n");

// Accepts the three help spellings. Both the template command and the top-level dispatch use it.
bool isHelpOption(const QString &word)
{
    return word == QLatin1String("--help") || word == QLatin1String("-h") ||
           word == QLatin1String("-?");
}

// The template command reads its own words; help is asked for wherever an option may stand,
// not as the value of --cikti, --veri or --degisken.
bool asksForHelp(const QStringList &words)
{
    // The loop skips the word after an option that takes a value. For "--cikti -h", i is 0 at
    // --cikti, the ++i moves it to 1, and the loop moves it to 2. The "-h" is read as the output
    // file name, and help is not printed.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (isHelpOption(word))
            return true;
        if (word == QLatin1String("--cikti") || word == QLatin1String("--veri") ||
            word == QLatin1String("--degisken"))
            ++i;
    }
    return false;
}

// Asks for a password on the terminal without echoing it.
QString askPassword(QTextStream &out, const QString &prompt)
{
    out << prompt << Qt::flush;
    // The saved attributes are restored right after reading, so the terminal echoes again even
    // when the password is empty.
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    QTextStream in(stdin);
    const QString line = in.readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // The Enter key was not echoed either, so the newline is written here to end the prompt line.
    out << '\n' << Qt::flush;
    return line;
}

// Column lengths of the registry, in characters.
constexpr qsizetype codeLength = 50;      // FIRMA_TANIM.FIRMA_KODU
// These limits are checked before DataFolder::create, so a value that would not fit its column is
// refused with exit code 2 instead of failing inside the database.
constexpr qsizetype titleLength = 250;    // FIRMA_TANIM.UNVANI
constexpr qsizetype userNameLength = 100; // KULLANICI.KULLANICI_ADI

std::optional<QString> lengthProblem(const QString &text, qsizetype maxLength)
{
    // Counts code points, not UTF-16 units. A character outside the Basic Multilingual Plane takes
    // two QChars but counts once against the limit.
    if (text.toUcs4().size() > maxLength)
        return QStringLiteral("en çok %1 karakter olabilir").arg(maxLength);
    return std::nullopt;
}

// Why a company code, user name or password given to init could never be typed into the login
// window as it would be stored, or nothing. The login compares the three exactly as typed and
// does nothing with an empty field.
std::optional<QString> typedFieldProblem(const QString &text)
{
    // A value of blanks only, such as "   ", counts as empty here.
    if (text.trimmed().isEmpty())
        return QStringLiteral("boş bırakılamaz: giriş penceresi boş alanla giriş yapmaz");
    // The Other_Control category covers tab, line feed and carriage return. A value read from a
    // file or pasted into a prompt may carry these.
    for (const QChar character : text)
        if (character.category() == QChar::Other_Control)
            return QStringLiteral("satır sonu ya da sekme gibi denetim karakterleri içeremez: "
                                  "bunlar giriş penceresinde yazılamaz");
    // A terminal or a script may hand over "İ" as "I" and a combining dot; the keyboard types
    // the single letter, which the exact comparison of the login does not match.
    if (text != text.normalized(QString::NormalizationForm_C))
        return QStringLiteral("ayrışık yazılmış harf içeriyor (örneğin I ile ayrı bir üst nokta): "
                              "giriş penceresinde klavyeyle yazılan harfle eşleşmez");
    return std::nullopt;
}

// As typedFieldProblem for a company code or user name, which also fits its column and has no
// blank at either end (a password may).
std::optional<QString> nameProblem(const QString &text, qsizetype maxLength)
{
    // The checks run in a fixed order: typing problems first, then blanks at either end, then
    // length. Only the first problem found is reported.
    if (const std::optional<QString> problem = typedFieldProblem(text))
        return problem;
    if (text != text.trimmed())
        return QStringLiteral("başında ya da sonunda boşluk olamaz: giriş penceresi yazılanı "
                              "harfi harfine karşılaştırır");
    return lengthProblem(text, maxLength);
}

// The options are members so that parser.isSet and value can be asked about them after parsing.
// Each command adds its own options to the same parser before calling parse.
struct Common
{
    QCommandLineParser parser;
    QCommandLineOption user{QStringList{QStringLiteral("baglanti-kullanici")},
                            QStringLiteral("Veri tabanı bağlantı kullanıcısı (varsayılan SYSDBA)."),
                            QStringLiteral("AD")};
    QCommandLineOption password{QStringList{QStringLiteral("baglanti-sifre")},
                                QStringLiteral("Veri tabanı bağlantı şifresi (varsayılan: "
                                               "Ayarlar/Db_Ayar.ini [BAGLANTI] SIFRE)."),
                                QStringLiteral("ŞİFRE")};
    // This and the password option give the connection password. Reading it, and the environment
    // fallback named in the help, is left to CliArguments::connection.
    QCommandLineOption passwordFile = CliArguments::connectionPasswordFile();

    Common(const QString &command, const QString &description)
    {
        parser.setApplicationDescription(description);
        parser.addHelpOption();
        parser.addPositionalArgument(QStringLiteral("komut"),
                                     QStringLiteral("Komut: %1").arg(command));
        parser.addPositionalArgument(QStringLiteral("klasör"), QStringLiteral("Veri klasörü."));
        parser.addOption(user);
        parser.addOption(password);
        parser.addOption(passwordFile);
    }

    ConnectionSettings connection() const { return CliArguments::connection(parser); }
};

// Parses the arguments of one command. Nothing when the command is to run; otherwise the exit
// code after what was printed: 0 for the help asked for, 2 with a message for wrong arguments.
std::optional<int> parse(Common &common, const QStringList &arguments, QTextStream &out,
                         QTextStream &err)
{
    if (!common.parser.parse(arguments)) {
        err << common.parser.errorText() << '\n';
        return 2;
    }
    if (common.parser.isSet(QStringLiteral("help"))) {
        out << common.parser.helpText();
        return 0;
    }
    // The command word itself is the first positional argument, so exactly two means command plus
    // folder. A missing folder and an extra word are both refused.
    if (common.parser.positionalArguments().size() != 2) {
        err << "Veri klasörü belirtilmedi.\n" << common.parser.helpText();
        return 2;
    }
    return std::nullopt;
}

// The company named by --firma, or the first company of the folder.
DataFolder::Company findCompany(const DataFolder &folder, const ConnectionSettings &connection,
                                const QString &code)
{
    // With an empty code the first company listed is returned. Otherwise the first whose code
    // matches exactly is returned. The code comes straight from --firma, so "" and a missing
    // option mean the same.
    const QList<DataFolder::Company> companies = folder.companies(connection);
    for (const DataFolder::Company &company : companies)
        if (code.isEmpty() || company.code == code)
            return company;
    throw fb::Error(code.isEmpty() ? QStringLiteral("Veri klasöründe hiç firma yok.")
                                   : QStringLiteral("'%1' kodlu firma bulunamadı.").arg(code));
}

int init(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Common common(QStringLiteral("init"),
                  QStringLiteral("Yeni bir veri klasörü oluşturur. Var olan bir veri klasörünün "
                                 "üzerine yazmaz."));
    const QCommandLineOption code(QStringLiteral("firma"), QStringLiteral("İlk firmanın kodu."),
                                  QStringLiteral("KOD"));
    const QCommandLineOption title(QStringLiteral("unvan"), QStringLiteral("İlk firmanın ünvanı."),
                                   QStringLiteral("ÜNVAN"));
    const QCommandLineOption userName(QStringLiteral("kullanici"),
                                      QStringLiteral("Yönetici kullanıcının adı."),
                                      QStringLiteral("AD"));
    const QCommandLineOption password(
        QStringLiteral("sifre"),
        QStringLiteral("Yöneticinin şifresi. Komut satırındaki şifreyi bilgisayarın öbür "
                       "kullanıcıları görebilir: --sifre-dosyasi ya da PELVORA_SIFRE ortam "
                       "değişkeni daha güvenlidir. Hiçbiri verilmezse terminalden sorulur; "
                       "terminal yoksa üretilip bir kez yazdırılır."),
        QStringLiteral("ŞİFRE"));
    const QCommandLineOption passwordFile(
        QStringLiteral("sifre-dosyasi"),
        QStringLiteral("Yöneticinin şifresini bu dosyanın ilk satırından okur."),
        QStringLiteral("DOSYA"));
    common.parser.addOptions({code, title, userName, password, passwordFile});
    if (const std::optional<int> exitCode = parse(common, arguments, out, err))
        return *exitCode;
    const QCommandLineParser &parser = common.parser;
    // Decided before secret() reads any value. An option given as an empty string still counts as
    // given, and is then refused by typedFieldProblem instead of leading to a prompt.
    const bool passwordGiven = parser.isSet(password) || parser.isSet(passwordFile) ||
                               qEnvironmentVariableIsSet("PELVORA_SIFRE");
    DataFolder::FirstCompany company{
        parser.value(code), parser.value(title), parser.value(userName),
        CliArguments::secret(parser, password.names().constFirst(),
                             passwordFile.names().constFirst(), "PELVORA_SIFRE")};
    // Prints the label and the problem, and reports whether there was one. The || chain below
    // stops at the first refusal, so one run reports at most one field.
    const auto refuse = [&err](const QString &label, const std::optional<QString> &problem) {
        if (problem)
            err << label << ' ' << *problem << ".\n";
        return problem.has_value();
    };
    // The title is only length-checked. The login window never types it, so blanks and other
    // characters are allowed in it.
    if (refuse(QStringLiteral("--firma"), nameProblem(company.code, codeLength)) ||
        refuse(QStringLiteral("--unvan"), lengthProblem(company.title, titleLength)) ||
        refuse(QStringLiteral("--kullanici"), nameProblem(company.userName, userNameLength)))
        return 2;

    bool generated = false;
    if (passwordGiven) {
        if (refuse(QStringLiteral("--sifre"), typedFieldProblem(company.password)))
            return 2;
    } else if (isatty(STDIN_FILENO)) {
        company.password = askPassword(out, QStringLiteral("Yönetici şifresi: "));
        if (refuse(QStringLiteral("Yönetici şifresi"), typedFieldProblem(company.password)))
            return 2;
        if (askPassword(out, QStringLiteral("Şifre (tekrar): ")) != company.password) {
            err << "Şifreler aynı değil.\n";
            return 2;
        }
    } else {
        // Kept in company.password, whose hashing is left to DataFolder::create. Here it is still
        // plain text, so it can be printed once below.
        company.password = PasswordHash::generate();
        generated = true;
    }
    const QString folder = parser.positionalArguments().at(1);
    DataFolder::create(folder, company, common.connection());
    // A local folder is printed as an absolute path. A server form such as SUNUCU:/yol is printed
    // as it was given.
    const bool local = DataFolder(folder).isLocal();
    out << QStringLiteral("Veri klasörü oluşturuldu: %1\n")
               .arg(local ? QDir(folder).absolutePath() : folder);
    out << QStringLiteral("Firma: %1  Yönetici: %2\n").arg(company.code, company.userName);
    // Printed only after DataFolder::create has returned, so a failed init never shows a password
    // that was not stored.
    if (generated)
        out << QStringLiteral("Üretilen şifre (bir kez gösterilir): %1\n").arg(company.password);
    return 0;
}

int demo(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Common common(QStringLiteral("demo"),
                  QStringLiteral("Boş bir firmayı gerçekçi örnek verilerle doldurur."));
    const QCommandLineOption code(
        QStringLiteral("firma"),
        QStringLiteral("Doldurulacak firmanın kodu (varsayılan: ilk firma)."),
        QStringLiteral("KOD"));
    const QCommandLineOption cards(
        QStringLiteral("kart"), QStringLiteral("Performans verisi: kart sayısı (varsayılan 50)."),
        QStringLiteral("N"));
    const QCommandLineOption movements(
        QStringLiteral("hareket"), QStringLiteral("Performans verisi: üretilecek hareket sayısı."),
        QStringLiteral("M"));
    const QCommandLineOption seed(
        QStringLiteral("tohum"),
        QStringLiteral("Rastgele sayı tohumu; aynı tohum aynı veriyi verir."), QStringLiteral("S"),
        QStringLiteral("1"));
    common.parser.addOptions({code, cards, movements, seed});
    if (const std::optional<int> exitCode = parse(common, arguments, out, err))
        return *exitCode;
    const QCommandLineParser &parser = common.parser;

    DemoData::Options options;
    bool ok = true;
    // Returns the fallback when the option is absent. A bad or negative value is reported and
    // clears ok, but parsing goes on, so every wrong option is reported in one run before exit
    // code 2.
    const auto number = [&](const QCommandLineOption &option, qint64 fallback) {
        if (!parser.isSet(option))
            return fallback;
        bool valid = false;
        const qint64 value = parser.value(option).toLongLong(&valid);
        if (!valid || value < 0) {
            err << QStringLiteral("--%1 için geçersiz sayı: %2\n")
                       .arg(option.names().constFirst(), parser.value(option));
            ok = false;
        }
        return value;
    };
    options.cards = int(number(cards, 0));
    options.movements = number(movements, 0);
    // The --tohum option already defaults to "1", so the fallback 1 and the option's default
    // agree.
    options.seed = quint32(number(seed, 1));
    if (!ok)
        return 2;

    const ConnectionSettings connection = common.connection();
    const DataFolder folder(parser.positionalArguments().at(1));
    const DataFolder::Company company = findCompany(folder, connection, parser.value(code));

    fb::Connection database;
    database.open(connection.parametersFor(folder.companyDatabase(company.stem)));
    // The timer covers only DemoData::fill, not the connection or the company lookup.
    QElapsedTimer timer;
    timer.start();
    const DemoData::Summary summary =
        DemoData::fill(database, options, [&out](qint64 done, qint64 total) {
            // A total of zero means no movement data was asked for, so no progress lines are
            // printed.
            if (total > 0)
                out << QStringLiteral("  %1 / %2 hareket\n").arg(done).arg(total) << Qt::flush;
        });
    database.close();
    // Elapsed milliseconds are divided by 1000 and written with the Turkish decimal comma to one
    // place. For example, 12345 ms is printed as "12,3".
    out << QStringLiteral("%1 firmasına %2 kart, %3 harcama ve %4 ödeme eklendi (%5 sn).\n")
               .arg(company.code)
               .arg(summary.cards)
               .arg(summary.spendings)
               .arg(summary.payments)
               .arg(QLocale(QLocale::Turkish).toString(timer.elapsed() / 1000.0, 'f', 1));
    return 0;
}

int cardTotals(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Common common(QStringLiteral("kartlar"),
                  QStringLiteral("Etkin kartların tüm hareketlerinden toplamlarını listeler."));
    const QCommandLineOption code(QStringLiteral("firma"),
                                  QStringLiteral("Firmanın kodu (varsayılan: ilk firma)."),
                                  QStringLiteral("KOD"));
    common.parser.addOption(code);
    if (const std::optional<int> exitCode = parse(common, arguments, out, err))
        return *exitCode;
    const ConnectionSettings connection = common.connection();
    const DataFolder folder(common.parser.positionalArguments().at(1));
    const DataFolder::Company company = findCompany(folder, connection, common.parser.value(code));

    fb::Connection database;
    database.open(connection.parametersFor(folder.companyDatabase(company.stem)));
    // The ordering is appended to the shared query, so the listing comes out sorted by card
    // description.
    fb::Statement totals(database, CompanyQueries::cardTotals() +
                                       QStringLiteral("\norder by k.kart_aciklama"));
    totals.execute();

    out << QStringLiteral("Firma: %1 - %2\n\n").arg(company.code, company.title);
    const QString header = QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n");
    // A negative width left-aligns the text in that many characters and a positive one
    // right-aligns it. This keeps the text columns flush left and the money columns flush right.
    out << header.arg(QStringLiteral("Kredi Kartı Açıklama"), -28)
               .arg(QStringLiteral("Kart No"), -20)
               .arg(QStringLiteral("Kart Limiti"), 14)
               .arg(QStringLiteral("Harcama"), 14)
               .arg(QStringLiteral("Ödeme"), 14)
               .arg(QStringLiteral("Bakiye"), 14)
               .arg(QStringLiteral("Açık Limit"), 14);
    // The sums are in the order harcama, ödeme, bakiye, açık limit, the same as figures below. The
    // card limit is not summed, so its total cell stays blank.
    double sums[4] = {};
    int rows = 0;
    while (totals.next()) {
        ++rows;
        const double figures[4] = {
            totals.value(Column::Harcama).toDouble(), totals.value(Column::Odeme).toDouble(),
            totals.value(Column::Bakiye).toDouble(), totals.value(Column::AcikLimit).toDouble()};
        for (int i = 0; i < 4; ++i)
            sums[i] += figures[i];
        // The description is cut to 28 characters so a long one cannot push the columns out of
        // line. The card number is not cut and may overflow its 20.
        out << header.arg(totals.value(Column::KartAciklama).toString().left(28), -28)
                   .arg(totals.value(Column::KartNo).toString(), -20)
                   .arg(Formats::money(totals.value(Column::KartLimiti).toDouble()), 14)
                   .arg(Formats::money(figures[0]), 14)
                   .arg(Formats::money(figures[1]), 14)
                   .arg(Formats::money(figures[2]), 14)
                   .arg(Formats::money(figures[3]), 14);
    }
    // The row count goes into the label. With three cards it reads "Toplam (3 kart)", and with no
    // cards the four sums print as zero.
    out << header.arg(QStringLiteral("Toplam (%1 kart)").arg(rows), -28)
               .arg(QString(), -20)
               .arg(QString(), 14)
               .arg(Formats::money(sums[0]), 14)
               .arg(Formats::money(sums[1]), 14)
               .arg(Formats::money(sums[2]), 14)
               .arg(Formats::money(sums[3]), 14);
    return 0;
}

} // namespace

int Cli::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Argument 0 is the program name. A missing command gives an empty string, which matches no
    // branch and ends in the usage error below.
    const QString command = arguments.value(1);
    try {
        if (command == QLatin1String("init"))
            return init(arguments, out, err);
        if (command == QLatin1String("demo"))
            return demo(arguments, out, err);
        if (command == QLatin1String("kartlar"))
            return cardTotals(arguments, out, err);
        if (command == QLatin1String("ekstre"))
            return CliStatements::statementTable(arguments, out, err);
        if (command == QLatin1String("uyari"))
            return CliStatements::warnings(arguments, out, err);
        if (command == QLatin1String("liste"))
            return CliList::run(arguments, out, err);
        if (command == QLatin1String("aktar"))
            return CliImport::run(arguments, out, err);
        if (command == QLatin1String("rapor"))
            return CliReport::run(arguments, out, err);
        if (command == QLatin1String("yedek"))
            return CliBackup::backup(arguments, out, err);
        if (command == QLatin1String("geri-yukle"))
            return CliBackup::restore(arguments, out, err);
        // The template command gets only the words after "sablon" and does its own parsing. Help
        // is looked for first, so "sablon --help" needs no template file.
        if (command == QLatin1String("sablon")) {
            if (asksForHelp(arguments.mid(2))) {
                out << templateHelp;
                return 0;
            }
            return Reports::runTemplateCommand(arguments.mid(2), out, err);
        }
    } catch (const ProgramError &error) {
        err << error.displayText() << '\n';
        if (!error.detail().isEmpty())
            err << error.detail() << '\n';
        return 1;
    }
    const QString usage = QStringLiteral("Kullanım: pelvora-cli KOMUT KLASÖR [seçenekler]\n\n");
    // A help option in the command position prints the full command list and exits 0. Help for one
    // command is reached as "KOMUT --help" through that command's own parser.
    if (isHelpOption(command)) {
        out << usage << commandsHelp;
        return 0;
    }
    // No command, or one this program does not know: a usage error.
    if (!command.isEmpty())
        err << QStringLiteral("Bilinmeyen komut: %1\n\n").arg(command);
    err << usage << commandsHelp;
    return 2;
}
