/*
 * Implements the import command. A local parse() turns the command line into an Arguments value.
 * run() then opens the company, checks the card and the start row, and hands the file to
 * SpendingImport::run through a Ledger. The column options are generated from a table, and the
 * i-th option writes the i-th column index of the import settings. Argument errors print the usage
 * and return 2, while failures inside opening or importing propagate to the caller.
 */
#include "CliImport.h"

#include "CliArguments.h"
#include "data/Columns.h"
#include "data/ConnectionSettings.h"
#include "data/TFrm_DataModule.h"
#include "ledger/Ledger.h"
#include "ledger/SpendingImport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <array>
#include <optional>

namespace {

// Printed after every refusal, below the reason.
const QString usage = QStringLiteral(
    "Kullanım: pelvora-cli aktar KLASÖR --kart KART_ID --dosya DOSYA --baslangic SATIR\n"
    "          --bitis SATIR [--firma KOD] [--tarih N] [--saat N] [--valor N] [--tutar N]\n"
    "          [--aciklama N] [--is-yeri N] [--terminal N] [--onay N]");

// The column options in the order of SpendingImport::fields().
const std::array<std::pair<const char *, const char *>, SpendingImport::fieldCount> columnOptions{{
    {"tarih", "İşlem tarihinin kolonu"},
    {"saat", "İşlem saatinin kolonu"},
    {"valor", "Valörün kolonu"},
    {"tutar", "İşlem tutarının kolonu"},
    {"aciklama", "Açıklamanın kolonu"},
    {"is-yeri", "İş yeri numarasının kolonu"},
    {"terminal", "Terminal numarasının kolonu"},
    {"onay", "Onay numarasının kolonu"},
}};

// Everything run() needs; a value exists only when parse() accepted the whole command line.
struct Arguments
{
    QString folder;
    QString company;
    // The card's ID as typed; its existence is checked in run(), since that needs the database.
    int card = 0;
    QString file;
    // Carries the start and end rows and the column indexes; a column whose option is not given
    // keeps the default of SpendingImport::Settings.
    SpendingImport::Settings settings;
    ConnectionSettings connection;
};

std::optional<Arguments> parse(const QStringList &arguments, QTextStream &out, QTextStream &err,
                               int &exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Bir Excel (.xls, .xlsx) ya da CSV dosyasının ilk sayfasındaki satırları "
                       "bir kartın harcamaları olarak aktarır; satırların hepsi birlikte "
                       "kaydedilir ya da hiçbiri kaydedilmez."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("klasör"), QStringLiteral("Veri klasörü."));
    const QCommandLineOption company(QStringLiteral("firma"),
                                     QStringLiteral("Firmanın kodu (varsayılan: ilk firma)."),
                                     QStringLiteral("KOD"));
    const QCommandLineOption card(QStringLiteral("kart"),
                                  QStringLiteral("Harcamaların kartının numarası (ID)."),
                                  QStringLiteral("KART_ID"));
    const QCommandLineOption file(QStringLiteral("dosya"),
                                  QStringLiteral("Aktarılacak .xls, .xlsx ya da .csv dosyası."),
                                  QStringLiteral("DOSYA"));
    const QCommandLineOption start(QStringLiteral("baslangic"),
                                   QStringLiteral("Aktarılacak ilk satır (1'den sayılır)."),
                                   QStringLiteral("SATIR"));
    const QCommandLineOption end(QStringLiteral("bitis"),
                                 QStringLiteral("Aktarılacak son satır (dahil)."),
                                 QStringLiteral("SATIR"));
    // Options are made in table order, so columns[i] pairs with settings.columns[i] in the loop
    // further down.
    std::vector<QCommandLineOption> columns;
    for (const auto &[name, description] : columnOptions)
        columns.emplace_back(QString::fromLatin1(name),
                             QString::fromUtf8(description) +
                                 QStringLiteral(" (A = 1; varsayılan -1: aktarılmaz)."),
                             QStringLiteral("N"));
    parser.addOptions({company, card, file, start, end, CliArguments::connectionUser(),
                       CliArguments::connectionPassword(), CliArguments::connectionPasswordFile()});
    for (const QCommandLineOption &option : columns)
        parser.addOption(option);

    // On help or a refused command line, read() has already printed and set exitCode to 0 or 2.
    if (!CliArguments::read(parser, arguments, usage, out, err, exitCode))
        return std::nullopt;
    // An empty message: the reason was printed already.
    const auto refuse = [&](const QString &message) {
        if (!message.isEmpty())
            err << message << '\n';
        err << usage << '\n';
        return std::nullopt;
    };
    // toInt() fails on empty or non-numeric text such as "12a". The reason is printed here and
    // false returned, which is why callers then pass an empty message to refuse().
    const auto whole = [&](const QCommandLineOption &option, int &value) {
        bool valid = false;
        value = parser.value(option).toInt(&valid);
        if (!valid)
            err << QStringLiteral("--%1 bir tam sayı olmalıdır: %2\n")
                       .arg(option.names().constFirst(), parser.value(option));
        return valid;
    };

    Arguments result;
    result.folder = parser.positionalArguments().constFirst();
    result.company = parser.value(company);
    // Checked in this order, and only the first absent option is named.
    for (const QCommandLineOption *required : {&card, &file, &start, &end})
        if (!parser.isSet(*required))
            return refuse(QStringLiteral("--%1 verilmelidir.").arg(required->names().constFirst()));
    // The || stops at the first bad number, so at most one of these reasons is printed.
    if (!whole(card, result.card) || !whole(start, result.settings.startRow) ||
        !whole(end, result.settings.endRow))
        return refuse({});
    result.file = parser.value(file);
    // Only column options that were given are parsed; the others keep their defaults.
    for (size_t i = 0; i < columns.size(); ++i)
        if (parser.isSet(columns[i]) && !whole(columns[i], result.settings.columns[i]))
            return refuse({});

    result.connection = CliArguments::connection(parser);
    // Set only here, so every early return above leaves the 2 that read() stored.
    exitCode = 0;
    return result;
}

} // namespace

int CliImport::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Stays 2 unless parse() changes it, to 0 for help or for success.
    int exitCode = 2;
    const std::optional<Arguments> parsed = parse(arguments, out, err, exitCode);
    if (!parsed)
        return exitCode;

    // A local data module; openCompany() opens its database, and all work below goes through it.
    TFrm_DataModule dm;
    const DataFolder::Company company =
        CliArguments::openCompany(parsed->folder, parsed->company, parsed->connection, dm);
    dm.Tbl_Kredi_Karti.open();
    // locate() looks for the card by its ID in the card table; a card that is not found is treated
    // as a wrong argument and exits 2, before any file is read.
    if (!dm.Tbl_Kredi_Karti.locate(Column::Id, parsed->card)) {
        err << QStringLiteral("%1 firmasında %2 numaralı etkin bir kart yok.\n")
                   .arg(company.code)
                   .arg(parsed->card);
        return 2;
    }
    // The start row is checked after the company is open and before the file is read; a refusal
    // here exits 1 with nothing stored.
    if (const std::optional<QString> refusal =
            SpendingImport::startRowRefusal(parsed->settings.startRow)) {
        err << *refusal << '\n';
        return 1;
    }
    // The Ledger works over the same data module that was opened above; run() returns the number
    // of stored rows, which is printed below.
    Ledger ledger(dm, QString());
    const qsizetype stored = SpendingImport::run(ledger, parsed->file, parsed->settings);
    out << QStringLiteral("%1 harcama aktarıldı.\n").arg(stored);
    return 0;
}
