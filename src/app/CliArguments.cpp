#include "CliArguments.h"

#include "data/ConnectionSettings.h"
#include "data/Settings.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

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

ConnectionSettings CliArguments::connection(const QCommandLineParser &parser)
{
    ConnectionSettings settings = Settings().connection();
    const QString user = connectionUser().names().constFirst();
    const QString password = connectionPassword().names().constFirst();
    if (parser.isSet(user))
        settings.user = parser.value(user);
    if (parser.isSet(password))
        settings.password = parser.value(password);
    return settings;
}

QString CliArguments::parse(QCommandLineParser &parser, const QStringList &arguments,
                            QTextStream &out, bool &help)
{
    help = false;
    // The command's name stands where a parser expects the program.
    if (!parser.parse(arguments.mid(1))) {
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
    if (parser.positionalArguments().size() != 1)
        return QStringLiteral("Veri klasörü belirtilmedi.");
    return {};
}

DataFolder::Company CliArguments::openCompany(const QString &folder, const QString &company,
                                              const ConnectionSettings &connection,
                                              TFrm_DataModule &module)
{
    const DataFolder data(folder);
    for (const DataFolder::Company &candidate : data.companies(connection)) {
        if (company.isEmpty() || candidate.code == company) {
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
