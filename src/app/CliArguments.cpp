#include "CliArguments.h"

#include <QCommandLineParser>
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
