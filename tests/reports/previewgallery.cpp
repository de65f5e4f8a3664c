// The report preview on made-up data, for a look and a screenshot: the all-movements report of
// a long list while its pages still arrive, or the monthly instalment list with its outline.
//
//   pelvora-preview-gallery [--rapor hareket|taksit] [--satir N] [--bul METIN] [--kapat MS]
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

namespace {

// Rows computed from their number: a list of any length without the memory.
class MadeUpModel : public QAbstractTableModel
{
public:
    using Cell = std::function<QVariant(int row)>;
    // The model stores no rows, only a count and, for each column, a header name and a function
    // from row number to value. That is how a million-row list costs almost no memory.
    MadeUpModel(int rows, QList<std::pair<QString, Cell>> columns)
        : m_rows(rows)
        , m_columns(std::move(columns))
    {}
    // The count given at construction is returned for any parent index.
    int rowCount(const QModelIndex & = {}) const override { return m_rows; }
    int columnCount(const QModelIndex & = {}) const override { return int(m_columns.size()); }
    // Only horizontal display headers have text: the name of each column pair. Other orientations
    // and roles get an invalid QVariant.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole
                   ? QVariant(m_columns[section].first)
                   : QVariant();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Display and edit roles are both answered by calling the column's function with the row
        // number. The value is computed again on every request.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_columns[index.column()].second(index.row());
    }

private:
    int m_rows;
    QList<std::pair<QString, Cell>> m_columns;
};

// Rows pick from these lists with row % size, so the values repeat in a fixed cycle however many
// rows there are.
const QStringList cards = {"BONUS PLATİNUM", "MAXİMUM GOLD", "WORLD İŞ", "PARAF CLASSIC"};
const QStringList banks = {"Garanti BBVA", "İş Bankası", "Yapı Kredi", "Halkbank"};
const QStringList places = {"Migros - market alışverişi", "Shell akaryakıt",  "D&R kırtasiye",
                            "Türk Telekom fatura",        "Trendyol sipariş", "Eczane"};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Any value other than "taksit" falls through to the all-movements report.
    const QCommandLineOption report(QStringLiteral("rapor"), "hareket ya da taksit", "RAPOR",
                                    "hareket");
    const QCommandLineOption rows(QStringLiteral("satir"), "satır sayısı", "N", "1000000");
    const QCommandLineOption find(QStringLiteral("bul"), "aranacak metin", "METIN");
    const QCommandLineOption close(QStringLiteral("kapat"), "bu kadar milisaniye sonra kapanır",
                                   "MS");
    parser.addOptions({report, rows, find, close});
    parser.process(application);
    // A value that is not a number converts to 0, which gives an empty list.
    const int count = parser.value(rows).toInt();

    Reports::Report engine;
    std::unique_ptr<MadeUpModel> card;
    std::unique_ptr<MadeUpModel> list;
    if (parser.value(report) == QLatin1String("taksit")) {
        engine.load(
            QStringLiteral(PELVORA_SOURCE_DIR "/src/reports/templates/Taksit_Aylik_Rapor.fr3"));
        card = std::make_unique<MadeUpModel>(
            1, QList<std::pair<QString, MadeUpModel::Cell>>{
                   {"KART_ADI", [](int) { return QStringLiteral("BONUS PLATİNUM"); }},
                   {"KART_NO", [](int) { return QStringLiteral("5400 1234 5678 9012"); }},
                   {"KART_SAHIBI", [](int) { return QStringLiteral("AYŞE YILMAZ"); }},
                   {"KART_TURU", [](int) { return QStringLiteral("Asıl Kart"); }},
                   {"KART_ACIKLAMA", [](int) { return QStringLiteral("Ev giderleri"); }},
                   {"BANKA_ADI", [](int) { return QStringLiteral("Garanti BBVA"); }},
                   {"KART_LIMITI", [](int) { return 45000.0; }},
                   {"HESAP_KESIM_TARIHI", [](int) { return 15; }},
                   {"SON_ODEME_TARIHI", [](int) { return 25; }}});
        // Instalments month by month over one year from September, in date order.
        const auto month = [count](int row) {
            // Row numbers are spread evenly over twelve months. With 1000000 rows, row 500000
            // gives 500000 * 12 / 1000000 = 6 and so March 2026. The qint64 keeps row * 12 from
            // overflowing int for large row counts.
            return QDate(2025, 9, 1).addMonths(int(qint64(row) * 12 / count));
        };
        list = std::make_unique<MadeUpModel>(
            count, QList<std::pair<QString, MadeUpModel::Cell>>{
                       {"AY", [month](int row) { return month(row).month(); }},
                       {"VALOR", [month](int row) { return month(row).addDays(row % 28); }},
                       {"ACIKLAMA", [](int row) { return places[row % places.size()]; }},
                       {"KALAN_BORC_TAKSIT",
                        [](int row) { return QStringLiteral("%1 / 12").arg(1 + row % 12); }},
                       {"HARCAMA", [](int row) { return 150 + (row * 37 % 900) + 0.5; }}});
        // The card model has one row, and the instalment list is bound as the second data set.
        engine.setDataSet("Fr_Rapor", card.get());
        engine.setDataSet("Fr_Rapor_Alt", list.get());
    } else {
        engine.load(QStringLiteral(PELVORA_SOURCE_DIR "/src/reports/templates/Kart_Hareket.fr3"));
        // TARIH advances one day every 2740 rows. 1000000 rows therefore cover days 0 to 364,
        // which is 01.01.2024 to 30.12.2024, inside the period set below.
        list = std::make_unique<MadeUpModel>(
            count,
            QList<std::pair<QString, MadeUpModel::Cell>>{
                {"TARIH", [](int row) { return QDate(2024, 1, 1).addDays(row / 2740); }},
                {"KART_ADI", [](int row) { return cards[row % cards.size()]; }},
                {"KART_NO",
                 [](int row) { return QStringLiteral("5400 **** **** %1").arg(1000 + row % 4); }},
                {"BANKA_ADI", [](int row) { return banks[row % banks.size()]; }},
                {"HAREKET_TIPI",
                 [](int row) {
                     // Every fifth row (row % 5 == 4) is a payment of 1500 with no purchase
                     // amount. All other rows are purchases with no payment.
                     return row % 5 == 4 ? QStringLiteral("ÖDEME") : QStringLiteral("ALIŞVERİŞ");
                 }},
                {"ACIKLAMA", [](int row) { return places[row % places.size()]; }},
                {"HARCAMA", [](int row) { return row % 5 == 4 ? 0.0 : 20 + (row * 53 % 2400); }},
                {"ODEME", [](int row) { return row % 5 == 4 ? 1500.0 : 0.0; }}});
        engine.setDataSet("Fr_Rapor", list.get());
        engine.setVariable("Baslangic_Tarihi", "01.01.2024");
        engine.setVariable("Bitis_Tarihi", "31.12.2024");
    }

    // The models are declared before the preview, so they outlive it and stay valid through
    // application.exec().
    Reports::ReportPreview preview(engine);
    preview.showMaximized();
    if (parser.isSet(find))
        QTimer::singleShot(300, &preview, [&] { preview.find(parser.value(find)); });
    if (parser.isSet(close))
        QTimer::singleShot(parser.value(close).toInt(), &application, &QApplication::quit);
    return application.exec();
}
