/*
 * Implements the list command, which writes one of the main window's lists to an .xls or .csv
 * file. parse() checks the command line against the chosen list's kind: which lists need a card,
 * which take a period, and which take a start day or a year. run() opens the company and, for card
 * lists, checks that the card exists. It then lets openList() load the rows, wraps the returned
 * data source in a GridModel with the list's columns, and hands that to GridExport::write.
 * Argument errors exit with 2, and errors while opening or writing propagate to the caller.
 */
#include "CliList.h"

#include "CliArguments.h"
#include "data/Columns.h"
#include "data/CompanyQueries.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/DataSource.h"
#include "data/Formats.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "main/CardListQueries.h"
#include "main/ListDefinitions.h"
#include "main/StatementTable.h"
#include "reports/GridExport.h"
#include "ui/GridModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

namespace {

const QString usage = QStringLiteral(
    "Kullanım: pelvora-cli liste KLASÖR --liste LİSTE --cikti DOSYA.xls|DOSYA.csv [--firma KOD]\n"
    "          [--kart NO] [--baslangic GG.AA.YYYY --bitis GG.AA.YYYY] [--yil YYYY]\n"
    "          [--tarih GG.AA.YYYY]");

// The lists of the selected card, which need --kart.
bool isCardList(ListKind kind)
{
    // parse() requires a positive --kart for these kinds and refuses it for all others; run() also
    // looks the card up for them.
    return kind == ListKind::Harcama || kind == ListKind::Odeme || kind == ListKind::KartHareket ||
           kind == ListKind::KalanTaksit;
}

// The lists filtered by a period (--baslangic and --bitis together).
bool isPeriodList(ListKind kind)
{
    // Only spendings and payments take a period; kalan-taksit takes --baslangic alone as its start
    // day and refuses --bitis.
    return kind == ListKind::Harcama || kind == ListKind::Odeme;
}

struct Arguments
{
    QString folder;
    QString company;
    // Points into ListDefinitions; parse() leaves it non-null whenever it returns a value.
    const ListDefinition *list = nullptr;
    QString output;
    int card = 0;
    // Empty when no period was given; it is passed as is to CardListQueries.
    std::optional<StatementCalendar::Period> period;
    QDate from; // kalan-taksit: spendings valued on or after it
    // Filled for every list, from --yil or from the calculation day's year; only the taksit list
    // uses it.
    int year = 0;
    // The calculation day: --tarih when given, else the current date.
    QDate today;
    ConnectionSettings connection;
};

// Parses the command's arguments; nothing, after a Turkish message and the usage, when they are
// wrong or help was asked for (then `exitCode` is 0).
std::optional<Arguments> parse(const QStringList &arguments, QTextStream &out, QTextStream &err,
                               int &exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Ana penceredeki listelerden birini, penceredeki sütunları, biçimleri ve "
                       "alt toplamlarıyla bir Excel (.xls) ya da CSV dosyasına yazar."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("klasör"), QStringLiteral("Veri klasörü."));
    const QCommandLineOption company(QStringLiteral("firma"),
                                     QStringLiteral("Firmanın kodu (varsayılan: ilk firma)."),
                                     QStringLiteral("KOD"));
    // The help text and the refusals below list the list names known to ListDefinitions.
    const QCommandLineOption list(QStringLiteral("liste"),
                                  QStringLiteral("Liste: %1.").arg(ListDefinitions::names()),
                                  QStringLiteral("LİSTE"));
    const QCommandLineOption output(
        QStringLiteral("cikti"),
        QStringLiteral("Yazılacak dosya; .xls Excel çalışma kitabı, .csv metin tablosu."),
        QStringLiteral("DOSYA"));
    const QCommandLineOption card(QStringLiteral("kart"),
                                  QStringLiteral("Kartın numarası (ID); harcama, odeme, "
                                                 "kart-hareket ve kalan-taksit için gerekir."),
                                  QStringLiteral("NO"));
    const QCommandLineOption from(
        QStringLiteral("baslangic"),
        QStringLiteral("Dönemin ilk günü (harcama, odeme); kalan-taksit için taksitlerin "
                       "başladığı gün (varsayılan: --tarih)."),
        QStringLiteral("GG.AA.YYYY"));
    const QCommandLineOption to(QStringLiteral("bitis"),
                                QStringLiteral("Dönemin son günü (harcama, odeme)."),
                                QStringLiteral("GG.AA.YYYY"));
    const QCommandLineOption year(QStringLiteral("yil"),
                                  QStringLiteral("Taksit raporunun yılı (varsayılan: bu yıl)."),
                                  QStringLiteral("YYYY"));
    const QCommandLineOption date(QStringLiteral("tarih"),
                                  QStringLiteral("Hesaplama günü (varsayılan: bugün)."),
                                  QStringLiteral("GG.AA.YYYY"));
    const QCommandLineOption user = CliArguments::connectionUser();
    const QCommandLineOption password = CliArguments::connectionPassword();
    parser.addOptions({company, list, output, card, from, to, year, date, user, password,
                       CliArguments::connectionPasswordFile()});

    if (!CliArguments::read(parser, arguments, usage, out, err, exitCode))
        return std::nullopt;
    // An empty message: the reason was printed already.
    const auto refuse = [&](const QString &message) {
        if (!message.isEmpty())
            err << message << '\n';
        err << usage << '\n';
        return std::nullopt;
    };
    const auto dateOf = [&](const QCommandLineOption &option) {
        return CliArguments::date(parser, option, err);
    };

    Arguments result;
    result.folder = parser.positionalArguments().constFirst();
    result.company = parser.value(company);
    if (!parser.isSet(list))
        return refuse(
            QStringLiteral("--liste ile liste verilmelidir: %1.").arg(ListDefinitions::names()));
    // byName() gives null for a name it does not know, which is refused next.
    result.list = ListDefinitions::byName(parser.value(list));
    if (!result.list)
        return refuse(QStringLiteral("Bilinmeyen liste: %1 (%2)")
                          .arg(parser.value(list), ListDefinitions::names()));
    const ListKind kind = result.list->kind;
    result.output = parser.value(output);
    // The suffix is compared in lower case, so "RAPOR.XLS" is accepted; an empty --cikti or any
    // other suffix is refused.
    const QString suffix = QFileInfo(result.output).suffix().toLower();
    if (result.output.isEmpty() ||
        (suffix != QLatin1String("xls") && suffix != QLatin1String("csv")))
        return refuse(QStringLiteral("--cikti ile .xls ya da .csv uzantılı bir dosya "
                                     "verilmelidir."));

    // Resolved before the list-specific checks, because kalan-taksit's default start day and the
    // default year both come from it.
    result.today = QDate::currentDate();
    if (parser.isSet(date)) {
        const std::optional<QDate> parsed = dateOf(date);
        if (!parsed)
            return refuse({});
        result.today = *parsed;
    }
    if (isCardList(kind)) {
        bool valid = false;
        // An absent --kart gives empty text and valid == false; "-3" parses but is refused by the
        // <= 0 test.
        result.card = parser.value(card).toInt(&valid);
        if (!valid || result.card <= 0)
            return refuse(QStringLiteral("%1 listesi için --kart ile kartın numarası verilmelidir.")
                              .arg(result.list->name));
    } else if (parser.isSet(card)) {
        return refuse(QStringLiteral("--kart yalnızca harcama, odeme, kart-hareket ve "
                                     "kalan-taksit listelerinde kullanılır."));
    }
    if (isPeriodList(kind)) {
        // Comparing the two isSet() results refuses a command that gives only one of them.
        if (parser.isSet(from) != parser.isSet(to))
            return refuse(QStringLiteral("--baslangic ile --bitis birlikte verilmelidir."));
        if (parser.isSet(from)) {
            const std::optional<QDate> first = dateOf(from);
            // The end date is parsed only when the start date parsed, so at most one invalid-date
            // message is printed.
            const std::optional<QDate> last = first ? dateOf(to) : std::nullopt;
            if (!first || !last)
                return refuse({});
            // Equal days are allowed, so a one-day period passes.
            if (*first > *last)
                return refuse(QStringLiteral("Başlangıç tarihi bitiş tarihinden sonra olamaz."));
            result.period = StatementCalendar::Period{*first, *last};
        }
    } else if (kind == ListKind::KalanTaksit) {
        if (parser.isSet(to))
            return refuse(QStringLiteral("kalan-taksit listesi --bitis almaz."));
        // Without --baslangic, the remaining installments start from the calculation day.
        result.from = result.today;
        if (parser.isSet(from)) {
            const std::optional<QDate> first = dateOf(from);
            if (!first)
                return refuse({});
            result.from = *first;
        }
    } else if (parser.isSet(from) || parser.isSet(to)) {
        return refuse(QStringLiteral("--baslangic ve --bitis yalnızca harcama, odeme ve "
                                     "kalan-taksit listelerinde kullanılır."));
    }
    // The default is the year of the calculation day, so --tarih also moves the taksit report's
    // year.
    result.year = result.today.year();
    if (parser.isSet(year)) {
        if (kind != ListKind::Taksit)
            return refuse(QStringLiteral("--yil yalnızca taksit listesinde kullanılır."));
        bool valid = false;
        result.year = parser.value(year).toInt(&valid);
        // Years outside 1900 to 9999 are refused, for example --yil 20 or --yil 12345.
        if (!valid || result.year < 1900 || result.year > 9999)
            return refuse(QStringLiteral("Geçersiz yıl: %1").arg(parser.value(year)));
    }

    // Read last, after all list checks pass.
    result.connection = CliArguments::connection(parser);
    exitCode = 0;
    return result;
}

// Reads the list's rows as its tab does; the statement table goes into `statements`.
DataSource &openList(TFrm_DataModule &dm, const Arguments &arguments, Dataset &statements,
                     DataSource &statementSource)
{
    // Each case prepares one of the module's datasets and returns the data source over it. run()
    // keeps the returned reference in the GridModel, so it must be a module member or one of
    // run()'s own objects.
    switch (arguments.list->kind) {
    case ListKind::Harcama:
        CardListQueries::spendings(dm, arguments.period);
        return dm.Ds_Kart_Harcama;
    case ListKind::Odeme:
        CardListQueries::payments(dm, arguments.period);
        return dm.Ds_Kart_Odeme;
    case ListKind::KartHareket:
        // Closed before opening, so the rows are read again even if the table was already open.
        dm.Tbl_Kart_Hareket.close();
        dm.Tbl_Kart_Hareket.open();
        return dm.Ds_Kart_Hareket;
    case ListKind::KalanTaksit:
        CardListQueries::remaining(dm, arguments.from);
        return dm.Ds_Kalan_Taksit;
    case ListKind::HesapKesim: {
        // The statement rows are built in memory, sorted by cut-off, and loaded into the caller's
        // `statements` dataset, whose source is returned.
        QList<StatementTable::Row> rows;
        StatementTable::build(dm, StatementTable::Mode::MainAndSupplementary, arguments.today,
                              rows);
        StatementTable::sortByCutOff(rows);
        StatementTable::load(statements, rows);
        return statementSource;
    }
    case ListKind::KartToplam:
        dm.Tbl_Kart_Hesap.close();
        // Closed first; the select is replaced with the card totals query and then reopened.
        dm.Tbl_Kart_Hesap.setSelectSql({CompanyQueries::cardTotals()});
        dm.Tbl_Kart_Hesap.open();
        return dm.Ds_Kart_Hesap;
    case ListKind::Hareketler:
        dm.Tbl_Kart_Hareketleri.open();
        return dm.Ds_Kart_Hareketleri;
    case ListKind::Harcamalar:
        dm.Tbl_Harcamalar.open();
        return dm.Ds_Harcamalar;
    case ListKind::Taksit:
        dm.Tbl_Rapor.close();
        // The monthly installment report comes from a stored procedure, called with the chosen
        // year as p1.
        dm.Tbl_Rapor.setSelectSql({QStringLiteral("select * from SP_TAKSIT_AYLIK(:p1)")});
        dm.Tbl_Rapor.setParameter(QStringLiteral("p1"), arguments.year);
        dm.Tbl_Rapor.open();
        return dm.Ds_Rapor;
    }
    // Reached only for a kind outside the enumerators; the statement source then shows a dataset
    // that was never loaded.
    return statementSource;
}

} // namespace

int CliList::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // Stays 2 unless parse() sets 0 for help or success.
    int exitCode = 2;
    const std::optional<Arguments> parsed = parse(arguments, out, err, exitCode);
    if (!parsed)
        return exitCode;

    TFrm_DataModule dm;
    const DataFolder::Company company =
        CliArguments::openCompany(parsed->folder, parsed->company, parsed->connection, dm);
    // Checked here rather than in parse() because it needs the open database; a missing card exits
    // 2 before anything is written.
    if (isCardList(parsed->list->kind)) {
        dm.Tbl_Kredi_Karti.open();
        if (!dm.Tbl_Kredi_Karti.locate(Column::Id, parsed->card)) {
            err << QStringLiteral("%1 firmasında %2 numaralı etkin bir kart yok.\n")
                       .arg(company.code)
                       .arg(parsed->card);
            return 2;
        }
    }
    // Made for every list but filled only for hesap-kesim; it lives in run() so that the source
    // returned by openList() outlives the export.
    Dataset statements(dm.Database, QStringLiteral("Tbl_Uyari"));
    DataSource statementSource(statements);
    // openList() picks the rows, and the list's column definitions decide which fields and formats
    // the model shows.
    GridModel model(openList(dm, *parsed, statements, statementSource), parsed->list->columns);
    // The model is what gets exported, so the file holds the list's own columns and formats rather
    // than every dataset field.
    GridExport::write(model, parsed->output);
    // The row count comes from the same model that was written.
    out << QStringLiteral("%1: %2 satır yazıldı: %3\n")
               .arg(parsed->list->caption)
               .arg(model.rowCount())
               .arg(QFileInfo(parsed->output).absoluteFilePath());
    return 0;
}
