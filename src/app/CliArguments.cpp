/*
 * Implements the helpers that the data commands share. The three connection options are built anew
 * on each call, so a command can add them to its parser and later look them up by their first
 * name. A command calls read() to parse the words after its own name. It then calls connection()
 * to lay a user and password from options, a password file or the environment over the stored
 * settings. Last, openCompany() points the data module at one company's database and opens it.
 * Problems the user can mend come back as Turkish text or an exit code, while an unreadable
 * password file or a missing company is thrown as fb::Error.
 */
#include "CliArguments.h"

#include "data/ConnectionSettings.h"
#include "data/Formats.h"
#include "data/Settings.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Each call returns a new option object; callers identify it by names().constFirst(), so changing
// the first name here changes the key that connection() queries the parser with.
QCommandLineOption CliArguments::connectionUser()
{
    return {QStringLiteral("baglanti-kullanici"),
            QStringLiteral("Veri tabanı bağlantı kullanıcısı."), QStringLiteral("AD")};
}

QCommandLineOption CliArguments::connectionPassword()
{
    return {QStringLiteral("baglanti-sifre"), QStringLiteral("Veri tabanı bağlantı şifresi."),
            QStringLiteral("ŞİFRE")};
}

QCommandLineOption CliArguments::connectionPasswordFile()
{
    return {QStringLiteral("baglanti-sifre-dosyasi"),
            QStringLiteral("Veri tabanı bağlantı şifresini bu dosyanın ilk satırından okur "
                           "(komut satırındaki şifreyi bilgisayarın öbür kullanıcıları görebilir). "
                           "Ortam değişkeni PELVORA_BAGLANTI_SIFRE de kullanılabilir."),
            QStringLiteral("DOSYA")};
}

// The order of the tests sets the precedence: a value given for `option` wins over the file, and
// the file wins over the environment variable. For example, with both the password option and a
// password file given, the option's value is returned and the file is never opened.
QString CliArguments::secret(const QCommandLineParser &parser, const QString &option,
                             const QString &fileOption, const char *environment)
{
    if (parser.isSet(option))
        return parser.value(option);
    if (parser.isSet(fileOption)) {
        const QString path = parser.value(fileOption);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw fb::Error(QStringLiteral("Şifre dosyası okunamadı (--%1 %2): %3; dosyanın yolunu "
                                           "ve izinlerini denetleyin.")
                                .arg(fileOption, path, file.errorString()));
        // Only the first line counts. readLine() keeps the line ending, so the loop chops trailing
        // '\n' and '\r' one at a time, turning "abc\r\n" into "abc". An empty file gives an empty
        // password.
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        return line;
    }
    if (qEnvironmentVariableIsSet(environment))
        return qEnvironmentVariable(environment);
    return {};
}

ConnectionSettings CliArguments::connection(const QCommandLineParser &parser)
{
    // Starts from the stored settings, so any field that no option overrides keeps its stored
    // value.
    ConnectionSettings settings = Settings().connection();
    const QString user = connectionUser().names().constFirst();
    const QString password = connectionPassword().names().constFirst();
    if (parser.isSet(user))
        settings.user = parser.value(user);
    const QString file = connectionPasswordFile().names().constFirst();
    // The password is replaced only when one of its three sources is present. With none of them,
    // the stored password stays instead of being cleared to the empty text that secret() would
    // return.
    if (parser.isSet(password) || parser.isSet(file) ||
        qEnvironmentVariableIsSet("PELVORA_BAGLANTI_SIFRE"))
        settings.password = secret(parser, password, file, "PELVORA_BAGLANTI_SIFRE");
    return settings;
}

bool CliArguments::read(QCommandLineParser &parser, const QStringList &arguments,
                        const QString &usage, QTextStream &out, QTextStream &err, int &exitCode)
{
    bool help = false;
    const QString problem = parse(parser, arguments, out, help);
    // 0 for help, else 2; the caller uses this code only when false is returned, and a command
    // that goes on sets its own code later.
    exitCode = help ? 0 : 2;
    if (!problem.isEmpty())
        err << problem << '\n' << usage << '\n';
    return !help && problem.isEmpty();
}

std::optional<QDate> CliArguments::date(const QCommandLineParser &parser,
                                        const QCommandLineOption &option, QTextStream &err)
{
    const std::optional<QDate> parsed = Formats::parseDate(parser.value(option));
    if (!parsed)
        err << QStringLiteral("Geçersiz tarih: %1 (GG.AA.YYYY olarak yazınız)\n")
                   .arg(parser.value(option));
    return parsed;
}

QString CliArguments::parse(QCommandLineParser &parser, const QStringList &arguments,
                            QTextStream &out, bool &help)
{
    help = false;
    // The command's name stands where a parser expects the program.
    if (!parser.parse(arguments.mid(1))) {
        // parse() fails both for an unknown option and for an option missing its value, and only
        // the first case fills unknownOptionNames(); that is how the two messages are told apart.
        // Several unknown names are joined as "--a, --b".
        const QStringList unknown = parser.unknownOptionNames();
        return unknown.isEmpty()
                   ? QStringLiteral("Seçenekler okunamadı: bir seçeneğin değeri eksik.")
                   : QStringLiteral("Bilinmeyen seçenek: --%1")
                         .arg(unknown.join(QStringLiteral(", --")));
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        help = true;
        return {};
    }
    // Exactly one positional argument, the data folder, is accepted; zero or two give the same
    // refusal.
    if (parser.positionalArguments().size() != 1)
        return QStringLiteral("Veri klasörü belirtilmedi.");
    return {};
}

DataFolder::Company CliArguments::openCompany(const QString &folder, const QString &company,
                                              const ConnectionSettings &connection,
                                              TFrm_DataModule &module)
{
    const DataFolder data(folder);
    // Companies are tried in the order the folder lists them, so an empty code opens the first
    // listed company.
    for (const DataFolder::Company &candidate : data.companies(connection)) {
        if (company.isEmpty() || candidate.code == company) {
            // The parameters are set before open(), so the module's database is pointed at the
            // chosen company's file before it connects.
            module.Database.setParameters(
                connection.parametersFor(data.companyDatabase(candidate.stem)));
            module.Database.open();
            return candidate;
        }
    }
    throw fb::Error(company.isEmpty()
                        ? QStringLiteral("Veri klasöründe hiç firma yok.")
                        : QStringLiteral("'%1' kodlu firma bulunamadı.").arg(company));
}
