/*
 * Implements the backup and restore commands on top of CompanyBackup. Each command declares its
 * own options and then calls the local parse(). That function adds help, the folder argument and
 * the connection options, and checks that the options passed as required carry values. Only then
 * are the connection settings built and the work handed to CompanyBackup. Errors from the work
 * itself are not caught here; they leave as exceptions to the caller. On success, one Turkish line
 * reports the result on `out`.
 */
#include "CliBackup.h"

#include "CliArguments.h"
#include "data/CompanyBackup.h"
#include "data/ConnectionSettings.h"
#include "data/fb/Error.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QTextStream>

namespace {

// Reads the command line into `parser`; the exit code when the command is not to run.
std::optional<int> parse(QCommandLineParser &parser, const QStringList &arguments,
                         const QList<const QCommandLineOption *> &required, const QString &usage,
                         QTextStream &out, QTextStream &err)
{
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("klasör"), QStringLiteral("Veri klasörü."));
    parser.addOptions({CliArguments::connectionUser(), CliArguments::connectionPassword()});
    bool help = false;
    QString problem = CliArguments::parse(parser, arguments, out, help);
    // Help returns before the required options are checked, so --help works without them.
    if (help)
        return 0;
    // Only the first missing option is reported, because once `problem` is set the test no longer
    // changes it. An option given with an empty value counts as missing, since only its value is
    // tested.
    for (const QCommandLineOption *option : required)
        if (problem.isEmpty() && parser.value(*option).isEmpty())
            problem = QStringLiteral("--%1 verilmelidir.").arg(option->names().constFirst());
    if (problem.isEmpty())
        return std::nullopt;
    err << problem << '\n' << usage << '\n';
    return 2;
}

QString megabytes(qint64 bytes)
{
    // Binary megabytes with one decimal: 1572864 bytes give "1.5 MB".
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

} // namespace

int CliBackup::backup(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Bir firmanın veri tabanının yedeğini alır. Dosya yalnızca yedek tamamlanınca yazılır."));
    const QCommandLineOption company(QStringLiteral("firma"),
                                     QStringLiteral("Yedeklenecek firmanın kodu."),
                                     QStringLiteral("KOD"));
    const QCommandLineOption output(QStringLiteral("cikti"),
                                    QStringLiteral("Yazılacak yedek dosyası (.fbk)."),
                                    QStringLiteral("DOSYA.fbk"));
    parser.addOptions({company, output});
    // A value in the optional means the command ends here with that exit code: 0 after help, 2
    // after a refusal.
    if (const std::optional<int> exitCode =
            parse(parser, arguments, {&company, &output},
                  QStringLiteral("Kullanım: pelvora-cli yedek KLASÖR --firma KOD --cikti "
                                 "DOSYA.fbk"),
                  out, err))
        return *exitCode;

    const ConnectionSettings connection = CliArguments::connection(parser);
    const DataFolder folder(parser.positionalArguments().constFirst());
    const QString code = parser.value(company);
    // The company must match --firma exactly among those the folder lists. Unlike the commands
    // that use openCompany(), there is no fallback to the first company.
    const QList<DataFolder::Company> companies = folder.companies(connection);
    const auto found = std::find_if(companies.begin(), companies.end(),
                                    [&code](const auto &each) { return each.code == code; });
    if (found == companies.end())
        throw fb::Error(QStringLiteral("'%1' kodlu firma bulunamadı.").arg(code));
    const QString file = parser.value(output);
    // The backup is written to the --cikti path, and the size in the message is read back from
    // that file afterwards.
    CompanyBackup(folder, connection).backup(*found, file);
    out << QStringLiteral("%1 firmasının yedeği alındı: %2 (%3)\n")
               .arg(code, QDir(file).absolutePath(), megabytes(QFileInfo(file).size()));
    return 0;
}

int CliBackup::restore(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Bir yedeği yeni bir firma olarak geri yükler; var olan bir veri tabanının üzerine "
        "yazmaz. Başarısız olursa ne firma kaydı ne de veri tabanı dosyası kalır."));
    const QCommandLineOption file(QStringLiteral("dosya"),
                                  QStringLiteral("Geri yüklenecek yedek dosyası (.fbk)."),
                                  QStringLiteral("DOSYA.fbk"));
    const QCommandLineOption company(QStringLiteral("firma"),
                                     QStringLiteral("Yeni firmanın kodu (kullanılmamış olmalı)."),
                                     QStringLiteral("YENI_KOD"));
    const QCommandLineOption title(QStringLiteral("unvan"), QStringLiteral("Yeni firmanın ünvanı."),
                                   QStringLiteral("ÜNVAN"));
    parser.addOptions({file, company, title});
    if (const std::optional<int> exitCode =
            parse(parser, arguments, {&file, &company},
                  QStringLiteral("Kullanım: pelvora-cli geri-yukle KLASÖR --dosya DOSYA.fbk "
                                 "--firma YENI_KOD --unvan ÜNVAN"),
                  out, err))
        return *exitCode;

    const ConnectionSettings connection = CliArguments::connection(parser);
    const DataFolder folder(parser.positionalArguments().constFirst());
    // --unvan is not among the required options, so an absent title reaches the restore as empty
    // text.
    const DataFolder::Company restored =
        CompanyBackup(folder, connection)
            .restore(parser.value(file), parser.value(company), parser.value(title),
                     QDateTime::currentDateTime());
    // The reported database path is derived from the restored company's stem through the folder,
    // the same way openCompany() finds a company's file.
    out << QStringLiteral("%1 firması geri yüklendi; veri tabanı: %2\n")
               .arg(restored.code, folder.companyDatabase(restored.stem));
    return 0;
}
