/*
 * Runs the ekstre and uyari commands. Both read the same checked options through parse, and only
 * ekstre adds --sadece-asil. Each opens the company by its code in a TFrm_DataModule, builds its
 * rows for the chosen day from StatementTable or OpeningWarnings, and closes the database before
 * printing. Rows are printed as aligned text, semicolon-separated CSV or indented JSON. Only the
 * text form adds the company and date lines, and for ekstre a footer with the row count and column
 * sums. An unknown company code or a database failure leaves the command as a thrown fb::Error.
 */
#include "CliStatements.h"

#include "CliArguments.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/Formats.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "main/OpeningWarnings.h"
#include "main/StatementTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Chosen by --bicim: metin, csv or json.
enum class Format
{
    Text,
    Csv,
    Json
};

const QString statementUsage = QStringLiteral(
    "Kullanım: pelvora-cli ekstre KLASÖR --firma KOD [--tarih GG.AA.YYYY] [--sadece-asil] "
    "[--bicim metin|csv|json]");
const QString warningsUsage = QStringLiteral(
    "Kullanım: pelvora-cli uyari KLASÖR --firma KOD [--tarih GG.AA.YYYY] [--bicim metin|csv|json]");

// The options both commands share, read and checked.
struct Arguments
{
    QString folder;
    QString company;
    // Today unless --tarih is given.
    QDate date;
    Format format = Format::Text;
    // Only ekstre can set this, since only it registers --sadece-asil.
    bool mainCardsOnly = false;
    ConnectionSettings connection;
};

// Parses the command's arguments; nothing, after a Turkish message and the usage line, when
// they are wrong or help was asked for (then `exitCode` is 0).
std::optional<Arguments> parse(const QStringList &arguments, bool withMode, const QString &usage,
                               const QString &description, QTextStream &out, QTextStream &err,
                               int &exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("klasör"), QStringLiteral("Veri klasörü."));
    const QCommandLineOption company(QStringLiteral("firma"), QStringLiteral("Firmanın kodu."),
                                     QStringLiteral("KOD"));
    const QCommandLineOption date(QStringLiteral("tarih"),
                                  QStringLiteral("Hesaplama günü (varsayılan: bugün)."),
                                  QStringLiteral("GG.AA.YYYY"));
    const QCommandLineOption mainOnly(
        QStringLiteral("sadece-asil"),
        QStringLiteral("Yalnızca asıl kartlar, ek kartlarının "
                       "hareketleriyle birlikte (\"Sadece Asıl Kart\")."));
    // Its default of "metin" means the option always has a value to match below.
    const QCommandLineOption format(
        QStringLiteral("bicim"),
        QStringLiteral("Çıktı biçimi: metin, csv veya json (varsayılan metin)."),
        QStringLiteral("BİÇİM"), QStringLiteral("metin"));
    const QCommandLineOption user = CliArguments::connectionUser();
    const QCommandLineOption password = CliArguments::connectionPassword();
    parser.addOptions(
        {company, date, format, user, password, CliArguments::connectionPasswordFile()});
    // withMode is true only for ekstre; for uyari the option is never registered.
    if (withMode)
        parser.addOption(mainOnly);

    if (!CliArguments::read(parser, arguments, usage, out, err, exitCode))
        return std::nullopt;
    const auto refuse = [&](const QString &message) {
        err << message << '\n' << usage << '\n';
        return std::nullopt;
    };
    // Whitespace-only codes are refused, but the code is kept untrimmed below, so it must match a
    // company code exactly, spaces included.
    if (parser.value(company).trimmed().isEmpty())
        return refuse(QStringLiteral("--firma ile firma kodu verilmelidir."));

    Arguments result;
    result.folder = parser.positionalArguments().constFirst();
    result.company = parser.value(company);
    result.mainCardsOnly = withMode && parser.isSet(mainOnly);
    result.date = QDate::currentDate();
    if (parser.isSet(date)) {
        // An unreadable day is refused with the text as typed, and the date stays today only when
        // --tarih is absent.
        const std::optional<QDate> parsed = Formats::parseDate(parser.value(date));
        if (!parsed)
            return refuse(QStringLiteral("Geçersiz tarih: %1 (GG.AA.YYYY olarak yazınız)")
                              .arg(parser.value(date)));
        result.date = *parsed;
    }
    // Only the exact lowercase names are accepted, so "CSV" is refused.
    const QString formatName = parser.value(format);
    if (formatName == QLatin1String("metin"))
        result.format = Format::Text;
    else if (formatName == QLatin1String("csv"))
        result.format = Format::Csv;
    else if (formatName == QLatin1String("json"))
        result.format = Format::Json;
    else
        return refuse(QStringLiteral("Geçersiz biçim: %1 (metin, csv veya json)").arg(formatName));

    result.connection = CliArguments::connection(parser);
    return result;
}

// Opens the company named by its code in the module.
DataFolder::Company openCompany(const Arguments &arguments, TFrm_DataModule &module)
{
    // Takes the first company whose code equals the given one exactly, and sets the connection
    // parameters for that company's database before opening it.
    const DataFolder folder(arguments.folder);
    for (const DataFolder::Company &company : folder.companies(arguments.connection)) {
        if (company.code == arguments.company) {
            module.Database.setParameters(
                arguments.connection.parametersFor(folder.companyDatabase(company.stem)));
            module.Database.open();
            return company;
        }
    }
    throw fb::Error(QStringLiteral("'%1' kodlu firma bulunamadı.").arg(arguments.company));
}

// The title is left out when empty; code 01 without a title gives "Firma: 01".
QString companyLine(const DataFolder::Company &company)
{
    return company.title.isEmpty()
               ? QStringLiteral("Firma: %1\n").arg(company.code)
               : QStringLiteral("Firma: %1 - %2\n").arg(company.code, company.title);
}

// A column of printed output: its caption and whether its values are right-aligned.
struct Column
{
    QString caption;
    bool right = false;
};

// Each column is as wide as its caption or its widest cell. Every row must have no more cells than
// there are columns, since widths are indexed by cell position. Rows added before the call, such
// as a footer, widen columns too.
void printAligned(QTextStream &out, const QList<Column> &columns, const QList<QStringList> &rows)
{
    QList<qsizetype> widths;
    for (const Column &column : columns)
        widths << column.caption.size();
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row.at(i).size());
    // Caption and rule lines are always left-justified; trimmed drops the padding after the last
    // cell. For widths 5 and 3, cells "ab" and a right-aligned "7" give "ab" followed by seven
    // spaces and "7".
    const auto line = [&](const QStringList &cells, bool header) {
        QStringList padded;
        for (qsizetype i = 0; i < cells.size(); ++i)
            padded << ((columns.at(i).right && !header) ? cells.at(i).rightJustified(widths[i])
                                                        : cells.at(i).leftJustified(widths[i]));
        out << padded.join(QStringLiteral("  ")).trimmed() << '\n';
    };
    QStringList captions;
    QStringList rule;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        captions << columns.at(i).caption;
        rule << QString(widths[i], QLatin1Char('-'));
    }
    line(captions, true);
    line(rule, true);
    for (const QStringList &row : rows)
        line(row, false);
}

// A cell is quoted only when it holds a semicolon, a quote or a newline, and inner quotes are
// doubled, so a"b is written as "a""b".
QString csvCell(const QString &text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The caption line comes first, then one line per row, all separated by semicolons.
void printCsv(QTextStream &out, const QStringList &captions, const QList<QStringList> &rows)
{
    const auto line = [&out](const QStringList &cells) {
        QStringList escaped;
        for (const QString &cell : cells)
            escaped << csvCell(cell);
        out << escaped.join(QLatin1Char(';')) << '\n';
    };
    line(captions);
    for (const QStringList &row : rows)
        line(row);
}

// A value for JSON: dates as "YYYY-MM-DD", numbers as numbers, empty texts and values null.
QJsonValue jsonValue(const QVariant &value)
{
    // Null is checked first, so a null of any type becomes JSON null.
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QString:
        return value.toString().isEmpty() ? QJsonValue(QJsonValue::Null)
                                          : QJsonValue(value.toString());
    case QMetaType::Double:
        // Amounts to the cent, so that 124573.54 is not written as 124573.54000000001.
        return std::round(value.toDouble() * 100) / 100;
    default:
        // Any other type is written as its toLongLong integer.
        return value.toLongLong();
    }
}

// The statement table's columns as the tab shows them, left to right.
struct ViewColumn
{
    const char *caption;
    // A StatementTable field index, used both for fieldValue and as the slot in the sums.
    int field;
};
// The order in which text and CSV print the columns. The two repeated captions title first the
// date fields and then the value fields. JSON ignores this list and writes every field under its
// fieldName.
constexpr ViewColumn statementColumns[] = {
    {"Kredi Kartı Açıklama", StatementTable::KART_ACIKLAMA},
    {"Kart No", StatementTable::KART_NO},
    {"Önceki Hesap Kesim", StatementTable::ONCEKI_HESAP_KESIM},
    {"Hesap Kesim", StatementTable::HESAP_KESIM},
    {"Son Ödeme", StatementTable::SON_ODEME},
    {"Kart Sahibi", StatementTable::KART_SAHIBI},
    {"Kart Limiti", StatementTable::KART_LIMITI},
    {"Önceki Bakiye", StatementTable::ONCEKI_BAKIYE},
    {"Harcama", StatementTable::HARCAMA},
    {"Ödeme", StatementTable::ODEME},
    {"Hesap Kesim", StatementTable::HESAP_KESIM_DEGER},
    {"Hesap Kesim Kalan Gün", StatementTable::HESAP_KESIM_GUN},
    {"Son Ödeme", StatementTable::SON_ODEME_DEGER},
    {"Son Ödeme Kalan Gün", StatementTable::SON_ODEME_GUN},
    {"Taksit", StatementTable::TAKSIT},
    {"Genel Bakiye", StatementTable::GENEL_BAKIYE},
    {"Kart Ekstre", StatementTable::BAKIYE},
    {"Açık Limit", StatementTable::ACIKLIMIT},
};

// Null shows as an empty cell; amounts go through Formats::money, dates through Formats::date, and
// anything else as its text.
QString displayText(const QVariant &value, bool amount)
{
    if (value.isNull())
        return {};
    if (amount)
        return Formats::money(value.toDouble());
    if (value.typeId() == QMetaType::QDate)
        return Formats::date(value.toDate());
    return value.toString();
}

} // namespace

int CliStatements::statementTable(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    int exitCode = 2;
    const std::optional<Arguments> parsed =
        parse(arguments, true, statementUsage,
              QStringLiteral("Firmanın kart hesap kesim ve son ödeme tablosunu (ekstre) yazdırır."),
              out, err, exitCode);
    if (!parsed)
        return exitCode;
    TFrm_DataModule module;
    const DataFolder::Company company = openCompany(*parsed, module);
    const StatementTable::Mode mode = parsed->mainCardsOnly
                                          ? StatementTable::Mode::MainOnly
                                          : StatementTable::Mode::MainAndSupplementary;
    QList<StatementTable::Row> table;
    // The table is built for the given day and mode, then sorted by cut-off. The database is
    // closed before output, since all rows are already in memory.
    StatementTable::build(module, mode, parsed->date, table);
    StatementTable::sortByCutOff(table);
    module.Database.close();

    if (parsed->format == Format::Json) {
        QJsonArray rows;
        for (const StatementTable::Row &row : table) {
            QJsonObject object;
            // Every field from 0 to FieldCount is written with its raw value, not the formatted
            // text of the other forms.
            for (int field = 0; field < StatementTable::FieldCount; ++field)
                object.insert(StatementTable::fieldName(field),
                              jsonValue(StatementTable::fieldValue(row, field)));
            rows.append(object);
        }
        out << QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented));
        return 0;
    }

    QList<Column> columns;
    QStringList captions;
    for (const ViewColumn &column : statementColumns) {
        // Amounts and the two value fields are right-aligned; only amounts get money formatting.
        const bool number = StatementTable::isAmount(column.field) ||
                            column.field == StatementTable::HESAP_KESIM_DEGER ||
                            column.field == StatementTable::SON_ODEME_DEGER;
        columns.append({QString::fromUtf8(column.caption), number});
        captions << QString::fromUtf8(column.caption);
    }
    QList<QStringList> rows;
    // Indexed by field. Every shown column is added up, with nulls and text counting as 0, but
    // only five of these sums reach the footer.
    double sums[StatementTable::FieldCount] = {};
    for (const StatementTable::Row &row : table) {
        QStringList cells;
        for (const ViewColumn &column : statementColumns) {
            const QVariant value = StatementTable::fieldValue(row, column.field);
            cells << displayText(value, StatementTable::isAmount(column.field));
            sums[column.field] += value.toDouble();
        }
        rows.append(cells);
    }
    // CSV returns before the footer is built, so it holds only the captions and data rows.
    if (parsed->format == Format::Csv) {
        printCsv(out, captions, rows);
        return 0;
    }

    out << companyLine(company);
    out << QStringLiteral("Tarih: %1   Kip: %2\n\n")
               .arg(Formats::date(parsed->date), parsed->mainCardsOnly
                                                     ? QStringLiteral("Sadece Asıl Kart")
                                                     : QStringLiteral("Asıl ve Ek Kart"));
    // The footer of the tab: the row count and the sums of the summed columns.
    QStringList footer;
    // One cell per shown column, so the footer lines up under printAligned's columns.
    for (const ViewColumn &column : statementColumns) {
        switch (column.field) {
        case StatementTable::KART_ACIKLAMA:
            footer << QStringLiteral("Kayıt : %1").arg(table.size());
            break;
        case StatementTable::HARCAMA:
        case StatementTable::ODEME:
        case StatementTable::GENEL_BAKIYE:
        case StatementTable::BAKIYE:
        case StatementTable::ACIKLIMIT:
            footer << Formats::money(sums[column.field]);
            break;
        default:
            footer << QString();
        }
    }
    // Appended as an ordinary row, so printAligned right-aligns its sums under the amount columns.
    rows.append(footer);
    printAligned(out, columns, rows);
    return 0;
}

int CliStatements::warnings(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    int exitCode = 2;
    const std::optional<Arguments> parsed = parse(
        arguments, false, warningsUsage,
        QStringLiteral("Son ödeme günü ve hesap kesim günü verilen gün olan kartları listeler."),
        out, err, exitCode);
    if (!parsed)
        return exitCode;
    TFrm_DataModule module;
    const DataFolder::Company company = openCompany(*parsed, module);
    // Built once; each output form then filters the same list per tab for the chosen day.
    const QList<OpeningWarnings::Row> list = OpeningWarnings::build(module, parsed->date);
    module.Database.close();

    // Due comes before cut-off in the CSV and text output.
    const QList<OpeningWarnings::Tab> tabs{OpeningWarnings::Tab::Due, OpeningWarnings::Tab::CutOff};
    // Must stay in the same order as captions, since both feed the same columns.
    const auto cells = [](const OpeningWarnings::Row &row) {
        return QStringList{row.description, row.cardNumber, row.cardName,
                           row.holder,      row.bankName,   row.cardType};
    };
    const QStringList captions{QStringLiteral("Açıklama"),  QStringLiteral("Kart No"),
                               QStringLiteral("Kart Adı"),  QStringLiteral("Kart Sahibi"),
                               QStringLiteral("Banka Adı"), QStringLiteral("Kart Türü")};

    if (parsed->format == Format::Json) {
        QJsonObject sections;
        // Each tab's rows go under its title. QJsonObject keeps keys sorted, so the JSON sections
        // appear in alphabetical order rather than the order of tabs.
        for (const OpeningWarnings::Tab tab : tabs) {
            QJsonArray rows;
            for (const OpeningWarnings::Row &row :
                 OpeningWarnings::filtered(list, tab, parsed->date)) {
                QJsonObject object;
                object.insert(QStringLiteral("KART_ACIKLAMA"), jsonValue(row.description));
                object.insert(QStringLiteral("KART_NO"), jsonValue(row.cardNumber));
                object.insert(QStringLiteral("KART_TURU"), jsonValue(row.cardType));
                object.insert(QStringLiteral("BANKA_ADI"), jsonValue(row.bankName));
                object.insert(QStringLiteral("KART_ADI"), jsonValue(row.cardName));
                object.insert(QStringLiteral("KART_SAHIBI"), jsonValue(row.holder));
                // A card without a limit, and invalid cut-off or due dates, are written as null;
                // the card id is always written as given.
                object.insert(QStringLiteral("KART_LIMITI"),
                              row.limit ? QJsonValue(*row.limit) : QJsonValue(QJsonValue::Null));
                object.insert(QStringLiteral("KART_ID"), row.cardId);
                object.insert(QStringLiteral("HESAP_KESIM"),
                              jsonValue(row.cutOff.isValid() ? QVariant(row.cutOff) : QVariant()));
                object.insert(QStringLiteral("SON_ODEME"),
                              jsonValue(row.due.isValid() ? QVariant(row.due) : QVariant()));
                rows.append(object);
            }
            sections.insert(OpeningWarnings::tabTitle(tab), rows);
        }
        out << QString::fromUtf8(QJsonDocument(sections).toJson(QJsonDocument::Indented));
        return 0;
    }

    // A single table whose first column names the tab each row came from.
    if (parsed->format == Format::Csv) {
        QList<QStringList> rows;
        for (const OpeningWarnings::Tab tab : tabs)
            for (const OpeningWarnings::Row &row :
                 OpeningWarnings::filtered(list, tab, parsed->date))
                rows.append(QStringList{OpeningWarnings::tabTitle(tab)} + cells(row));
        printCsv(out, QStringList{QStringLiteral("Liste")} + captions, rows);
        return 0;
    }

    out << companyLine(company);
    out << QStringLiteral("Tarih: %1\n").arg(Formats::date(parsed->date));
    QList<Column> columns;
    for (const QString &caption : captions)
        columns.append({caption, false});
    // Each tab gets a title line with its row count, and an empty tab prints "Kart yok." instead
    // of a table with only a header.
    for (const OpeningWarnings::Tab tab : tabs) {
        const QList<OpeningWarnings::Row> shown =
            OpeningWarnings::filtered(list, tab, parsed->date);
        out << '\n'
            << OpeningWarnings::tabTitle(tab) << QStringLiteral(" (%1)\n").arg(shown.size());
        if (shown.isEmpty()) {
            out << QStringLiteral("Kart yok.\n");
            continue;
        }
        QList<QStringList> rows;
        for (const OpeningWarnings::Row &row : shown)
            rows.append(cells(row));
        printAligned(out, columns, rows);
    }
    return 0;
}
