#include "Cli.h"

#include "CliStatements.h"
#include "DemoData.h"
#include "data/CompanyQueries.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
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
    "  sablon ŞABLON   Bir rapor şablonunu CSV verileriyle hazırlayıp PDF, HTML, XLS, CSV,\n"
    "                  metin ya da resim olarak yazar (--cikti DOSYA --veri AD=DOSYA.csv\n"
    "                  --degisken AD=DEĞER).\n"
    "\n"
    "Ayrıntılar için: pelvora-cli KOMUT --help\n");

// Asks for a password on the terminal without echoing it.
QString askPassword(QTextStream &out, const QString &prompt)
{
    out << prompt << Qt::flush;
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    QTextStream in(stdin);
    const QString line = in.readLine();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    out << '\n' << Qt::flush;
    return line;
}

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

    Common(const QString &command, const QString &description)
    {
        parser.setApplicationDescription(description);
        parser.addHelpOption();
        parser.addPositionalArgument(QStringLiteral("komut"),
                                     QStringLiteral("Komut: %1").arg(command));
        parser.addPositionalArgument(QStringLiteral("klasör"), QStringLiteral("Veri klasörü."));
        parser.addOption(user);
        parser.addOption(password);
    }

    ConnectionSettings connection() const
    {
        ConnectionSettings settings = ConnectionSettings::read(
            QCoreApplication::applicationDirPath() + QStringLiteral("/Ayarlar/Db_Ayar.ini"));
        if (parser.isSet(user))
            settings.user = parser.value(user);
        if (parser.isSet(password))
            settings.password = parser.value(password);
        return settings;
    }
};

// Parses the arguments of one command; false with a message when they are wrong.
bool parse(Common &common, const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (!common.parser.parse(arguments)) {
        err << common.parser.errorText() << '\n';
        return false;
    }
    if (common.parser.isSet(QStringLiteral("help"))) {
        out << common.parser.helpText();
        return false;
    }
    if (common.parser.positionalArguments().size() != 2) {
        err << "Veri klasörü belirtilmedi.\n" << common.parser.helpText();
        return false;
    }
    return true;
}

// The company named by --firma, or the first company of the folder.
DataFolder::Company findCompany(const DataFolder &folder, const ConnectionSettings &connection,
                                const QString &code)
{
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
    const QCommandLineOption password(QStringLiteral("sifre"),
                                      QStringLiteral("Yöneticinin şifresi. Verilmezse terminalden "
                                                     "sorulur; terminal yoksa üretilip bir kez "
                                                     "yazdırılır."),
                                      QStringLiteral("ŞİFRE"));
    common.parser.addOptions({code, title, userName, password});
    if (!parse(common, arguments, out, err))
        return 2;
    const QCommandLineParser &parser = common.parser;
    for (const QCommandLineOption &required : {code, userName}) {
        if (parser.value(required).trimmed().isEmpty()) {
            err << QStringLiteral("--%1 boş bırakılamaz.\n").arg(required.names().constFirst());
            return 2;
        }
    }

    DataFolder::FirstCompany company{parser.value(code), parser.value(title),
                                     parser.value(userName), parser.value(password)};
    bool generated = false;
    if (!parser.isSet(password)) {
        if (isatty(STDIN_FILENO)) {
            company.password = askPassword(out, QStringLiteral("Yönetici şifresi: "));
            if (askPassword(out, QStringLiteral("Şifre (tekrar): ")) != company.password) {
                err << "Şifreler aynı değil.\n";
                return 2;
            }
        } else {
            company.password = PasswordHash::generate();
            generated = true;
        }
    }
    const QString folder = parser.positionalArguments().at(1);
    DataFolder::create(folder, company, common.connection());
    out << QStringLiteral("Veri klasörü oluşturuldu: %1\n").arg(QDir(folder).absolutePath());
    out << QStringLiteral("Firma: %1  Yönetici: %2\n").arg(company.code, company.userName);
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
    if (!parse(common, arguments, out, err))
        return 2;
    const QCommandLineParser &parser = common.parser;

    DemoData::Options options;
    bool ok = true;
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
    options.seed = quint32(number(seed, 1));
    if (!ok)
        return 2;

    const ConnectionSettings connection = common.connection();
    const DataFolder folder(parser.positionalArguments().at(1));
    const DataFolder::Company company = findCompany(folder, connection, parser.value(code));

    fb::Connection database;
    database.open(connection.parametersFor(folder.companyDatabase(company.stem)));
    QElapsedTimer timer;
    timer.start();
    const DemoData::Summary summary =
        DemoData::fill(database, options, [&out](qint64 done, qint64 total) {
            if (total > 0)
                out << QStringLiteral("  %1 / %2 hareket\n").arg(done).arg(total) << Qt::flush;
        });
    database.close();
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
    if (!parse(common, arguments, out, err))
        return 2;
    const ConnectionSettings connection = common.connection();
    const DataFolder folder(common.parser.positionalArguments().at(1));
    const DataFolder::Company company = findCompany(folder, connection, common.parser.value(code));

    fb::Connection database;
    database.open(connection.parametersFor(folder.companyDatabase(company.stem)));
    fb::Statement totals(database, CompanyQueries::cardTotals() +
                                       QStringLiteral("\norder by k.kart_aciklama"));
    totals.execute();

    out << QStringLiteral("Firma: %1 - %2\n\n").arg(company.code, company.title);
    const QString header = QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n");
    out << header.arg(QStringLiteral("Kredi Kartı Açıklama"), -28)
               .arg(QStringLiteral("Kart No"), -20)
               .arg(QStringLiteral("Kart Limiti"), 14)
               .arg(QStringLiteral("Harcama"), 14)
               .arg(QStringLiteral("Ödeme"), 14)
               .arg(QStringLiteral("Bakiye"), 14)
               .arg(QStringLiteral("Açık Limit"), 14);
    double sums[4] = {};
    int rows = 0;
    while (totals.next()) {
        ++rows;
        const double figures[4] = {totals.value(QStringLiteral("HARCAMA")).toDouble(),
                                   totals.value(QStringLiteral("ODEME")).toDouble(),
                                   totals.value(QStringLiteral("BAKIYE")).toDouble(),
                                   totals.value(QStringLiteral("ACIKLIMIT")).toDouble()};
        for (int i = 0; i < 4; ++i)
            sums[i] += figures[i];
        out << header.arg(totals.value(QStringLiteral("KART_ACIKLAMA")).toString().left(28), -28)
                   .arg(totals.value(QStringLiteral("KART_NO")).toString(), -20)
                   .arg(Formats::money(totals.value(QStringLiteral("KART_LIMITI")).toDouble()), 14)
                   .arg(Formats::money(figures[0]), 14)
                   .arg(Formats::money(figures[1]), 14)
                   .arg(Formats::money(figures[2]), 14)
                   .arg(Formats::money(figures[3]), 14);
    }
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
        if (command == QLatin1String("sablon"))
            return Reports::runTemplateCommand(arguments.mid(2), out, err);
    } catch (const fb::Error &error) {
        err << error.displayText() << '\n';
        return 1;
    }
    const bool askedForHelp =
        command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h");
    if (!askedForHelp)
        err << QStringLiteral("Bilinmeyen komut: %1\n\n").arg(command);
    (askedForHelp ? out : err) << "Kullanım: pelvora-cli KOMUT KLASÖR [seçenekler]\n\n"
                               << commandsHelp;
    return askedForHelp ? 0 : 2;
}
