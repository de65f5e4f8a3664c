/*
 * Supplies each shipped report template with test data shaped like the program's own: the field
 * lists follow the query columns, the helpers build rows by field name, and feed picks the data
 * sets, variables and fixed clock for one template file. Rows are written as name-to-value maps,
 * put into field order by rowOf and turned into item models by makeModel. Each model is pushed
 * into a vector the caller owns, and the report only receives raw pointers to it, so the vector
 * must outlive preparation. prepareShipped loads the template from the Rapor folder beside the
 * executable, feeds it and prepares it.
 */
#pragma once

#include "ReportTestData.h"
#include "reports/engine/Report.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <functional>
#include <memory>
#include <vector>

// The data each shipped report gives its template: the data sets with exactly the columns the
// program's queries and lists have, a few rows of them, and the filter window's variables.
namespace ShippedTemplateData {

using namespace Reports;

// Columns of a card row in the order the card query gives them; selectedCard fills one row.
inline const QStringList cardFields{
    "ID",          "EK_KART_ID",         "KART_ACIKLAMA",    "KART_TURU",
    "KART_NO",     "HESAP_KESIM_TARIHI", "SON_ODEME_TARIHI", "KART_LIMITI",
    "KART_SAHIBI", "KART_ADI",           "BANKA_ADI",        "AKTIF"};
// select * from kredi_kart_harcama
inline const QStringList spendingFields{"ID",           "KART_ID",
                                        "ASIL_KART_ID", "TARIH",
                                        "SAAT",         "VALOR",
                                        "HAREKET_TIPI", "ACIKLAMA",
                                        "HARCAMA",      "NEVI",
                                        "IS_YERI_NO",   "TERMINAL_NO",
                                        "ONAY_NO",      "KALAN_BORC_TAKSIT",
                                        "TAKSIT_ID",    "PERSONEL_ID",
                                        "EKLEYEN",      "EKLEME_TARIH",
                                        "DUZENLEYEN",   "DUZENLEME_TARIH"};
// select * from kredi_kart_odeme
inline const QStringList paymentFields{
    "ID",      "KART_ID",      "ASIL_KART_ID", "TARIH",          "HAREKET_TIPI", "ACIKLAMA",
    "ODEME",   "KART_ADI",     "KART_NO",      "KART_SAHIBI",    "PERSONEL_ID",  "BANKA_ID",
    "EKLEYEN", "EKLEME_TARIH", "DUZENLEYEN",   "DUZENLEME_TARIH"};
// The main window's payment list: the bank and the staff member joined to the payments.
inline const QStringList paymentListFields =
    QStringList{"BANKA_ADI", "BANKA_SUBE", "HESAP_NO", "PERSONEL_ADI"} + paymentFields;
// The movement ledger, as the general movements report joins it to the main card.
inline const QStringList movementFields{
    "KART_SAHIBI", "KART_ADI",     "BANKA_ADI",    "KART_ACIKLAMA",
    "KART_NO",     "KART_TURU",    "ID",           "TARIH",
    "AY",          "YIL",          "HAREKET_TIPI", "ACIKLAMA",
    "KART_ID",     "ASIL_KART_ID", "NEVI",         "KALAN_BORC_TAKSIT",
    "HARCAMA_ID",  "ODEME_ID",     "HARCAMA",      "ODEME",
    "BANKA_ID",    "PERSONEL_ID"};

// One row in the order of `fields`; names not given stay empty, as NULL columns do.
inline QVariantList rowOf(const QStringList &fields, const QVariantMap &values)
{
    // A name missing from values gives an invalid QVariant, so fields {ID, SAAT} with values {ID:
    // 7} give {7, invalid}; names absent from fields are dropped.
    QVariantList row;
    for (const QString &name : fields)
        row << values.value(name);
    return row;
}

// Puts every map into field order first, so the model has exactly one column per field.
inline std::unique_ptr<QStandardItemModel> model(const QStringList &fields,
                                                 const QList<QVariantMap> &rows)
{
    QList<QVariantList> ordered;
    for (const QVariantMap &values : rows)
        ordered << rowOf(fields, values);
    return makeModel(fields, ordered);
}

// One card whose ID 7 matches the KART_ID and ASIL_KART_ID of the spending and payment rows.
inline std::unique_ptr<QStandardItemModel> selectedCard()
{
    return model(cardFields, {{{"ID", 7},
                               {"KART_ACIKLAMA", "Şirket giderleri"},
                               {"KART_TURU", "Visa"},
                               {"KART_NO", "4543 1234 5678 9012"},
                               {"HESAP_KESIM_TARIHI", 15},
                               {"SON_ODEME_TARIHI", 25},
                               {"KART_LIMITI", 25000.0},
                               {"KART_SAHIBI", "Ayşe Yılmaz"},
                               {"KART_ADI", "Altın Kart"},
                               {"BANKA_ADI", "Ak Bank"},
                               {"AKTIF", 1}}});
}

// Builds a spending on card 7 with a fixed time and category; the instalment text only takes
// effect when plan is above zero.
inline QVariantMap spending(int id, const QDate &date, const QDate &valueDate, const QString &type,
                            const QString &text, double amount, const QString &instalment = {},
                            int plan = 0)
{
    QVariantMap row{{"ID", id},
                    {"KART_ID", 7},
                    {"ASIL_KART_ID", 7},
                    {"TARIH", date},
                    {"SAAT", QTime(14, 30)},
                    {"VALOR", valueDate},
                    {"HAREKET_TIPI", type},
                    {"ACIKLAMA", text},
                    {"HARCAMA", amount},
                    {"NEVI", "Gıda"},
                    {"EKLEYEN", "ayse"}};
    // A positive plan marks an instalment purchase: it sets the instalment text and plan ID and
    // replaces the category. With plan 0 both columns stay empty.
    if (plan > 0) {
        row["KALAN_BORC_TAKSIT"] = instalment;
        row["TAKSIT_ID"] = plan;
        row["NEVI"] = "Elektronik";
    }
    return row;
}

// A plain purchase, the first instalment of plan 3, and a negative amount for a cancelled
// purchase.
inline QList<QVariantMap> spendings()
{
    return {spending(101, QDate(2023, 3, 5), QDate(2023, 3, 5), "ALIŞVERİŞ",
                     "Migros market alışverişi", 1234.5),
            spending(102, QDate(2023, 3, 8), QDate(2023, 3, 8), "TAKSİTLİ ALIŞVERİŞ",
                     "Dizüstü bilgisayar", 100.0, "(1.200,00) 100,00x12 - 1.taksit", 3),
            spending(103, QDate(2023, 3, 10), QDate(2023, 3, 10), "ALIŞVERİŞ İPTAL",
                     "İade: kırtasiye malzemesi", -45.25)};
}

// The first payment always carries BANKA_ID 2, and the second has no bank at all.
inline QList<QVariantMap> payments(bool withBank)
{
    QVariantMap eft{{"ID", 201},
                    {"KART_ID", 7},
                    {"ASIL_KART_ID", 7},
                    {"TARIH", QDate(2023, 3, 5)},
                    {"HAREKET_TIPI", "EFT"},
                    {"ACIKLAMA", "Şubat ekstresi ödemesi"},
                    {"ODEME", 1000.0},
                    {"BANKA_ID", 2}};
    QVariantMap cash{{"ID", 202},
                     {"KART_ID", 7},
                     {"ASIL_KART_ID", 7},
                     {"TARIH", QDate(2023, 3, 20)},
                     {"HAREKET_TIPI", "NAKİT ÖDEME"},
                     {"ACIKLAMA", "Gişeden ödeme"},
                     {"ODEME", 234.5}};
    // Fills the joined bank and staff columns that only paymentListFields has; model drops them
    // for paymentFields.
    if (withBank) {
        eft.insert({{"BANKA_ADI", "Yapı Bankası"},
                    {"BANKA_SUBE", "Kadıköy"},
                    {"HESAP_NO", "TR12 0006 7010"},
                    {"PERSONEL_ADI", "Mehmet Demir"}});
    }
    return {eft, cash};
}

// The statement's data: 5.000,00 spent and 3.765,50 paid before the period, so 1.234,50 is
// carried in; 2.450,75 spent and 1.000,00 paid within it, so the statement is 2.685,25.
inline void feedStatement(Report &report, std::vector<std::unique_ptr<QStandardItemModel>> &models)
{
    // Each model is appended before its pointer is handed over, so every data set points into
    // models.
    models.push_back(selectedCard());
    report.setDataSet("Fr_Kart", models.back().get());
    // The totals from before the period, whose difference gives the carried-in amount.
    models.push_back(makeModel({"HARCAMATOPLAM", "ODEMETOPLAM"}, {{5000.0, 3765.5}}));
    report.setDataSet("Fr_Rapor", models.back().get());
    // The header data set gets only the first payment, without the bank columns.
    models.push_back(model(paymentFields, {payments(false).first()}));
    report.setDataSet("Fr_Rapor_Ust", models.back().get());
    QList<QVariantMap> inPeriod = spendings();
    // This spending brings the period's total to 2.450,75: 1234,5 + 100 − 45,25 + 1161,5.
    inPeriod << spending(104, QDate(2023, 3, 12), QDate(2023, 3, 12), "NAKİT AVANS",
                         "ATM nakit avans", 1161.5);
    models.push_back(model(spendingFields, inPeriod));
    report.setDataSet("Fr_Rapor_Alt", models.back().get());
    // The period's summary, matching the spending rows above and the one payment.
    models.push_back(makeModel({"HARCAMA", "ODEME"}, {{2450.75, 1000.0}}));
    report.setDataSet("Fr_Rapor_Ozet", models.back().get());
}

// The statement table as the main window sends it to the cross table: row position, column
// caption in the grid's declaration order without the two day-text columns, the stored value
// as plain text. Two columns are captioned "Hesap Kesim" (the date, then the day count) and two
// "Son Ödeme". The second card is listed as in "Sadece Asıl Kart", without day counts.
inline std::function<void(const QString &, CrossTable &)> statementTableFiller()
{
    // Clears first so that a repeated fill does not add to old values; the name argument is
    // ignored.
    return [](const QString &, CrossTable &table) {
        table.clear();
        const QStringList captions{"Kredi Kartı Açıklama",
                                   "Kart No",
                                   "Önceki Hesap Kesim",
                                   "Hesap Kesim",
                                   "Son Ödeme",
                                   "Kart Sahibi",
                                   "Kart Limiti",
                                   "Önceki Bakiye",
                                   "Harcama",
                                   "Ödeme",
                                   "Hesap Kesim",
                                   "Son Ödeme",
                                   "Taksit",
                                   "Genel Bakiye",
                                   "Kart Ekstre",
                                   "Açık Limit"};
        // Each row holds one text per caption, sixteen here, since the loop below indexes every
        // row by caption position. The second card has empty texts under the second Hesap Kesim
        // and Son Ödeme.
        const QList<QStringList> rows{
            {"Altın Kart", "4543 1234 5678 9012", "15.02.2023", "15.03.2023", "25.03.2023",
             "Ayşe Yılmaz", "25000", "500", "1234,5", "1000", "10", "20", "300", "2734,5", "734,5",
             "22265,5"},
            {"Gümüş Kart", "5421 0000 1111 2222", "05.02.2023", "05.03.2023", "15.03.2023",
             "Ali Kaya", "10000", "-50", "300", "0", "", "", "0", "250", "250", "9750"}};
        // Adds the cells row by row, in caption order.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < captions.size(); ++c)
                table.addValue(r, captions[c], rows[r][c]);
    };
}

// The data sets and variables each report gives its template.
inline void feed(const QString &file, Report &report,
                 std::vector<std::unique_ptr<QStandardItemModel>> &models)
{
    // Keeps ownership in models and gives the report a pointer to the model just appended.
    const auto add = [&](const char *name, std::unique_ptr<QStandardItemModel> data) {
        models.push_back(std::move(data));
        report.setDataSet(name, models.back().get());
    };
    // Only these three templates get the filter window's variables; every other template gets
    // nullopt for each name.
    const bool filtered =
        file == "Kart_Ekstre.fr3" || file == "Kart_Hareket.fr3" || file == "Kart_Toplam.fr3";
    // Returns nullopt for unknown names, and names are upper-cased before the lookup, so
    // "hesap_kesim" finds HESAP_KESIM.
    report.setVariableResolver([filtered](const QString &name) -> std::optional<QVariant> {
        if (!filtered)
            return std::nullopt;
        const QVariantMap values{{"BASLANGIC_TARIHI", "01.03.2023"},
                                 {"BITIS_TARIHI", "31.03.2023"},
                                 {"HESAP_KESIM", "15.03.2023"},
                                 {"SON_ODEME", "25.03.2023"}};
        const auto found = values.constFind(name.toUpper());
        return found == values.constEnd() ? std::nullopt : std::optional<QVariant>(*found);
    });
    // A fixed clock keeps printed dates and times identical on every run, so listings can match
    // their golden files.
    report.setClock(QDateTime(QDate(2023, 3, 5), QTime(9, 30)));

    // Files not named in this chain get only the variable resolver and the clock.
    if (file == "Harcama.fr3") {
        add("Fr_Rapor", selectedCard());
        add("Fr_Rapor_Alt", model(spendingFields, spendings()));
    } else if (file == "Odeme.fr3") {
        add("Fr_Rapor", selectedCard());
        add("Fr_Rapor_Alt", model(paymentListFields, payments(true)));
    } else if (file == "Kart_Ekstre.fr3") {
        feedStatement(report, models);
    } else if (file == "Taksit_Genel_Rapor.fr3") {
        QList<QVariantMap> rows;
        // Three instalments of plan 3 with VALOR a month apart: k = 1 gives the purchase date, and
        // k = 2 and 3 add one and two months.
        for (int k = 1; k <= 3; ++k)
            rows << spending(110 + k, QDate(2023, 3, 8), QDate(2023, 3, 8).addMonths(k - 1),
                             "TAKSİTLİ ALIŞVERİŞ", "Dizüstü bilgisayar", 1234.5,
                             QString("(3.703,50) 1.234,50x3 - %1.taksit").arg(k), 3);
        // Two instalments of plan 4, built the same way.
        for (int k = 1; k <= 2; ++k)
            rows << spending(120 + k, QDate(2023, 3, 5), QDate(2023, 3, 5).addMonths(k - 1),
                             "TAKSİTLİ ALIŞVERİŞ", "Koltuk takımı", 450.0,
                             QString("(900,00) 450,00x2 - %1.taksit").arg(k), 4);
        add("Fr_Rapor", selectedCard());
        add("Fr_Rapor_Alt", model(spendingFields, rows));
    } else if (file == "Taksit_Aylik_Rapor.fr3") {
        // A narrower data set with only the monthly report's own columns, where AY is the month of
        // the instalment.
        const QStringList fields{"AY", "ID", "ACIKLAMA", "KALAN_BORC_TAKSIT", "HARCAMA", "VALOR"};
        add("Fr_Rapor", selectedCard());
        add("Fr_Rapor_Alt",
            makeModel(fields, {{3, 111, "Dizüstü bilgisayar", "(3.703,50) 1.234,50x3 - 1.taksit",
                                1234.5, QDate(2023, 3, 5)},
                               {3, 121, "Koltuk takımı", "(900,00) 450,00x2 - 1.taksit", 450.0,
                                QDate(2023, 3, 5)},
                               {4, 112, "Dizüstü bilgisayar", "(3.703,50) 1.234,50x3 - 2.taksit",
                                1234.5, QDate(2023, 4, 5)}}));
    } else if (file == "Kart_Hareket.fr3") {
        // Each movement is either a spending or a payment, with the other amount set to zero.
        const auto movement = [](int id, const QDate &date, const QString &card,
                                 const QString &type, const QString &text, double spent,
                                 double paid) {
            return QVariantMap{{"KART_SAHIBI", "Ayşe Yılmaz"},
                               {"KART_ADI", card},
                               {"BANKA_ADI", "Ak Bank"},
                               {"KART_ACIKLAMA", "Şirket"},
                               {"KART_NO", "4543 1234 5678 9012"},
                               {"KART_TURU", "Visa"},
                               {"ID", id},
                               {"TARIH", date},
                               {"AY", date.month()},
                               {"YIL", date.year()},
                               {"HAREKET_TIPI", type},
                               {"ACIKLAMA", text},
                               {"KART_ID", 7},
                               {"ASIL_KART_ID", 7},
                               {"HARCAMA", spent},
                               {"ODEME", paid}};
        };
        add("Fr_Rapor",
            model(movementFields,
                  {movement(1, QDate(2023, 3, 5), "Altın Kart", "ALIŞVERİŞ", "Migros", 1234.5, 0),
                   movement(2, QDate(2023, 3, 6), "Altın Kart", "EFT", "Ödeme", 0, 1000.0),
                   movement(3, QDate(2023, 3, 9), "Gümüş Kart", "NAKİT AVANS", "ATM", 300.0, 0)}));
    } else if (file == "Kart_Toplam.fr3") {
        // DEVIR is the carried-over balance per card; it is negative for the second card.
        const QStringList fields{"KART_ACIKLAMA", "KART_LIMITI", "KART_SAHIBI", "KART_NO",
                                 "ASIL_KART_ID",  "HARCAMA",     "ODEME",       "DEVIR"};
        add("Fr_Rapor", makeModel(fields, {{"Altın Kart", 25000.0, "Ayşe Yılmaz",
                                            "4543 1234 5678 9012", 7, 1234.5, 1000.0, 500.0},
                                           {"Gümüş Kart", 10000.0, "Ali Kaya",
                                            "5421 0000 1111 2222", 9, 300.0, 0.0, -50.0}}));
    } else if (file == "Kart_Uyari.fr3") {
        // A cross-table report: no data sets are given, and the filler supplies every cell.
        report.setCrossTableFiller(statementTableFiller());
    }
}

inline PreparedReport prepareShipped(const QString &file, Report &report,
                                     std::vector<std::unique_ptr<QStandardItemModel>> &models)
{
    // The path is built from the executable's folder, so the templates are looked for in Rapor
    // beside it.
    report.load(QCoreApplication::applicationDirPath() + "/Rapor/" + file);
    feed(file, report, models);
    // Prepares only after feed, so the data sets, variables and clock are all in place.
    return report.prepare();
}

} // namespace ShippedTemplateData
