/*
 * Runs the rapor command: it parses the arguments and checks them against what each report kind
 * takes, then opens the company and finds the card. It works out the period, builds the report job
 * through ReportMenu and writes it with the report engine, in the format taken from the output
 * file's extension. The period comes from --baslangic and --bitis when they are given. For a card
 * given without dates, it comes from StatementCalendar::listPeriod on the card's cut-off day and
 * today. Filter settings go to TFrm_DataModule_Rapor before the job is loaded, and
 * ReportMenu::close ends the job after writing.
 */
#include "CliReport.h"

#include "CliArguments.h"
#include "calendar/StatementCalendar.h"
#include "data/CardDays.h"
#include "data/Columns.h"
#include "data/ConnectionSettings.h"
#include "data/Formats.h"
#include "data/TFrm_DataModule.h"
#include "main/CardListQueries.h"
#include "reports/ReportMenu.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "reports/engine/Export.h"
#include "reports/engine/TemplateCommand.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <optional>

namespace {

const QString usage =
    QStringLiteral("Kullanım: pelvora-cli rapor KLASÖR --rapor RAPOR --cikti DOSYA [--firma KOD]\n"
                   "          [--kart KART_ID] [--baslangic GG.AA.YYYY] [--bitis GG.AA.YYYY]");

// The seven reports; Harcama and Odeme first run the card list queries and then take their jobs
// from ReportMenu, while the others take their parameters straight from the arguments.
enum class Kind
{
    Harcama,
    Odeme,
    KartEkstre,
    TaksitGenel,
    TaksitAylik,
    GenelHareket,
    GenelToplam,
};

struct KindName
{
    const char *name;
    Kind kind;
};
// Maps each --rapor value to its kind; this order is also the order of names in the help text and
// in the unknown-report message.
constexpr KindName kindNames[] = {
    {"harcama", Kind::Harcama},          {"odeme", Kind::Odeme},
    {"kart-ekstre", Kind::KartEkstre},   {"taksit-genel", Kind::TaksitGenel},
    {"taksit-aylik", Kind::TaksitAylik}, {"genel-hareket", Kind::GenelHareket},
    {"genel-toplam", Kind::GenelToplam},
};

// General reports need no card, and they need both dates.
bool isGeneral(Kind kind)
{
    return kind == Kind::GenelHareket || kind == Kind::GenelToplam;
}

// The checked arguments; card is unset without --kart, and from and to stay invalid QDates when
// their options are not given.
struct Arguments
{
    QString folder;
    QString company;
    Kind kind = Kind::Harcama;
    std::optional<qint64> card;
    QDate from;
    QDate to;
    QString output;
    Reports::ExportFormat format{};
    ConnectionSettings connection;
};

// Returns nothing after writing the reason and the usage to err, without touching exitCode, so the
// caller's 2 stands; only a full success sets it to 0.
std::optional<Arguments> parse(const QStringList &arguments, QTextStream &out, QTextStream &err,
                               int &exitCode)
{
    // Built once, for the help text of --rapor and for the message about an unknown report.
    QStringList names;
    for (const KindName &entry : kindNames)
        names.append(QString::fromLatin1(entry.name));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Rapor menüsünün bir raporunu, menüdeki sorgular ve şablonlarla bir "
                       "dosyaya yazar."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("klasör"), QStringLiteral("Veri klasörü."));
    const QCommandLineOption company(QStringLiteral("firma"),
                                     QStringLiteral("Firmanın kodu (varsayılan: ilk firma)."),
                                     QStringLiteral("KOD"));
    const QCommandLineOption report(
        QStringLiteral("rapor"), QStringLiteral("Rapor: %1.").arg(names.join(QStringLiteral(", "))),
        QStringLiteral("RAPOR"));
    const QCommandLineOption card(
        QStringLiteral("kart"),
        QStringLiteral("Raporun kartının numarası (ID); genel raporlar dışında gerekir."),
        QStringLiteral("KART_ID"));
    const QCommandLineOption start(
        QStringLiteral("baslangic"),
        QStringLiteral("Dönemin ilk günü; kartın raporlarında varsayılan, kart seçilince "
                       "listelerin aldığı dönemdir."),
        QStringLiteral("GG.AA.YYYY"));
    const QCommandLineOption end(QStringLiteral("bitis"), QStringLiteral("Dönemin son günü."),
                                 QStringLiteral("GG.AA.YYYY"));
    const QCommandLineOption output(
        QStringLiteral("cikti"),
        QStringLiteral("Yazılacak dosya; biçimi uzantısından anlaşılır: .pdf .html .xls .csv "
                       ".txt .png .jpg .bmp .tif .rtf .xml"),
        QStringLiteral("DOSYA"));
    parser.addOptions({company, report, card, start, end, output, CliArguments::connectionUser(),
                       CliArguments::connectionPassword(), CliArguments::connectionPasswordFile()});

    if (!CliArguments::read(parser, arguments, usage, out, err, exitCode))
        return std::nullopt;
    const auto refuse = [&](const QString &message) {
        err << message << '\n' << usage << '\n';
        return std::nullopt;
    };

    Arguments result;
    result.folder = parser.positionalArguments().constFirst();
    result.company = parser.value(company);
    // Both are checked before anything else, and the message names the option by its first name,
    // so a missing output gives "--cikti verilmelidir.".
    for (const QCommandLineOption *required : {&report, &output})
        if (!parser.isSet(*required))
            return refuse(QStringLiteral("--%1 verilmelidir.").arg(required->names().constFirst()));
    // Exact, case-sensitive match, so "Harcama" is refused as unknown.
    const auto named =
        std::find_if(std::begin(kindNames), std::end(kindNames), [&](const KindName &entry) {
            return parser.value(report) == QLatin1String(entry.name);
        });
    if (named == std::end(kindNames))
        return refuse(QStringLiteral("Bilinmeyen rapor: %1. Raporlar: %2.")
                          .arg(parser.value(report), names.join(QStringLiteral(", "))));
    result.kind = named->kind;
    // --kart is parsed whenever it is given, even for general reports; "12a" fails toLongLong and
    // is refused.
    if (parser.isSet(card)) {
        bool valid = false;
        result.card = parser.value(card).toLongLong(&valid);
        if (!valid)
            return refuse(
                QStringLiteral("--kart bir tam sayı olmalıdır: %1").arg(parser.value(card)));
    } else if (!isGeneral(result.kind)) {
        return refuse(QStringLiteral("--kart verilmelidir."));
    }
    // CliArguments::date writes its own message for a bad date, so only the usage is added here.
    for (const auto &[option, date] : {std::pair{&start, &result.from}, {&end, &result.to}}) {
        if (!parser.isSet(*option))
            continue;
        const std::optional<QDate> parsed = CliArguments::date(parser, *option, err);
        if (!parsed) {
            err << usage << '\n';
            return std::nullopt;
        }
        *date = *parsed;
    }
    // A date the report would not use is refused rather than ignored.
    if (result.kind == Kind::TaksitAylik && (result.from.isValid() || result.to.isValid()))
        return refuse(QStringLiteral("taksit-aylik raporu bu ayın ilk gününden başlar; "
                                     "--baslangic ve --bitis almaz."));
    // Only taksit-genel may take a start without an end, which is why the check below leaves it
    // out.
    if (result.kind == Kind::TaksitGenel && result.to.isValid())
        return refuse(QStringLiteral("taksit-genel raporu yalnız --baslangic alır."));
    if (isGeneral(result.kind) && (!result.from.isValid() || !result.to.isValid()))
        return refuse(QStringLiteral("Genel raporlar için --baslangic ve --bitis verilmelidir."));
    // For example, kart-ekstre with only --baslangic is refused, while kart-ekstre with neither
    // date falls back to the card's list period in run.
    if (result.from.isValid() != result.to.isValid() && result.kind != Kind::TaksitGenel)
        return refuse(QStringLiteral("--baslangic ve --bitis birlikte verilmelidir."));
    result.output = parser.value(output);
    const std::optional<Reports::ExportFormat> format = Reports::exportFormatForFile(result.output);
    if (!format)
        return refuse(QStringLiteral("Çıktı biçimi tanınmadı: %1").arg(result.output));
    result.format = *format;
    result.connection = CliArguments::connection(parser);
    exitCode = 0;
    return result;
}

// An unset date becomes a null variant, so the report sees no date rather than an invalid one.
QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

int CliReport::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Stays 2 when parse refuses, and becomes 0 after a full parse or whatever CliArguments::read
    // sets.
    int exitCode = 2;
    const std::optional<Arguments> parsed = parse(arguments, out, err, exitCode);
    if (!parsed)
        return exitCode;
    // Checked before the database is opened, so a missing GUI application costs no connection.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        err << QStringLiteral("Rapor hazırlamak için yazı tipleri gerekir: komut bir "
                              "QGuiApplication içinde çalışmalı.\n");
        return 1;
    }

    TFrm_DataModule dm;
    const DataFolder::Company company =
        CliArguments::openCompany(parsed->folder, parsed->company, parsed->connection, dm);
    dm.Tbl_Kredi_Karti.open();
    // A successful locate also makes the card the current row, which CardDays reads below; an
    // unknown card is a bad argument, so it gives 2.
    if (parsed->card && !dm.Tbl_Kredi_Karti.locate(Column::Id, *parsed->card)) {
        err << QStringLiteral("%1 firmasında %2 numaralı etkin bir kart yok.\n")
                   .arg(company.code)
                   .arg(*parsed->card);
        return 2;
    }
    // Read once, for both the list period and the monthly instalments.
    const QDate today = QDate::currentDate();
    // The period the lists take when the card is chosen in the main window, unless given.
    StatementCalendar::Period period{parsed->from, parsed->to};
    std::optional<StatementCalendar::Period> listPeriod;
    // Take taksit-genel with a card and only --baslangic: neither branch runs, listPeriod stays
    // empty, from is kept and to becomes null. A card without dates takes the list period, and if
    // listPeriod gives nothing, both dates stay null.
    if (parsed->card && !parsed->from.isValid()) {
        listPeriod = StatementCalendar::listPeriod(
            CardDays::of(dm.Tbl_Kredi_Karti, dm.Tbl_Kredi_Karti.currentRow()).cutOff, today);
        if (listPeriod)
            period = *listPeriod;
    } else if (parsed->from.isValid() && parsed->to.isValid()) {
        listPeriod = period;
    }

    TFrm_DataModule_Rapor reports;
    reports.setCardList(&dm.Tbl_Kredi_Karti);
    const QVariant card = parsed->card ? QVariant(*parsed->card) : QVariant();
    const QVariant from = dateOrNull(period.from);
    const QVariant to = dateOrNull(period.to);
    ReportJob job;
    switch (parsed->kind) {
    case Kind::Harcama:
        // The list queries are filtered by the period before the menu builds its job over them.
        CardListQueries::spendings(dm, listPeriod);
        job = ReportMenu::spendingList(dm);
        break;
    case Kind::Odeme:
        CardListQueries::payments(dm, listPeriod);
        job = ReportMenu::paymentList(dm);
        break;
    case Kind::KartEkstre:
        job = ReportMenu::cardStatement(dm, card, from, to);
        break;
    case Kind::TaksitGenel:
        job = ReportMenu::instalments(dm, card, from);
        break;
    case Kind::TaksitAylik:
        job = ReportMenu::monthlyInstalments(dm, card, today);
        break;
    case Kind::GenelHareket:
        job = ReportMenu::generalMovements(dm, from, to);
        break;
    case Kind::GenelToplam:
        job = ReportMenu::generalTotals(dm, from, to);
        break;
    }
    // The reports of the filter window answer its variables, with the period as their dates.
    if (parsed->kind == Kind::KartEkstre || isGeneral(parsed->kind)) {
        reports.setFilterActive(true);
        reports.setFilterDates(from.isNull() ? QString() : Formats::date(period.from),
                               to.isNull() ? QString() : Formats::date(period.to));
    }
    // Checked before loading, so a missing template ends with 1 and its path rather than a failure
    // inside the engine.
    const QString templateFile = TFrm_DataModule_Rapor::templatePath(job.templateFile);
    if (!QFileInfo::exists(templateFile)) {
        err << QStringLiteral("Raporun şablonu bulunamadı: %1\n").arg(templateFile);
        return 1;
    }
    reports.load(job);
    // The writer's result is the command's exit code.
    const int written =
        Reports::writeReport(reports.engine(), parsed->output, parsed->format, out, err);
    // The job is closed after writing, whether or not the write succeeded.
    ReportMenu::close(job);
    return written;
}
