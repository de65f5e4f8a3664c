#include "ReportTestData.h"
#include "reports/engine/Export.h"
#include "reports/engine/Report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Reports;

// The report templates the program ships, as the build copies them into Rapor/ beside the
// executables: each one prepared on the data sets and variables its report gives it, with
// models holding exactly the columns of those data sets, so a template that reads a data set,
// field or variable its report does not give fails here.
class TestShippedTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void templatePrepares_data();
    void templatePrepares();
    void longListRepeatsHeadersAndSums();
    void matchesGolden_data();
    void matchesGolden();
};

namespace {

const QStringList cardFields{"ID",          "EK_KART_ID",         "KART_ACIKLAMA",    "KART_TURU",
                             "KART_NO",     "HESAP_KESIM_TARIHI", "SON_ODEME_TARIHI", "KART_LIMITI",
                             "KART_SAHIBI", "KART_ADI",           "BANKA_ADI",        "AKTIF"};
// select * from kredi_kart_harcama
const QStringList spendingFields{"ID",           "KART_ID",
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
const QStringList paymentFields{"ID",           "KART_ID",      "ASIL_KART_ID", "TARIH",
                                "HAREKET_TIPI", "ACIKLAMA",     "ODEME",        "KART_ADI",
                                "KART_NO",      "KART_SAHIBI",  "PERSONEL_ID",  "BANKA_ID",
                                "EKLEYEN",      "EKLEME_TARIH", "DUZENLEYEN",   "DUZENLEME_TARIH"};
// The main window's payment list: the bank and the staff member joined to the payments.
const QStringList paymentListFields =
    QStringList{"BANKA_ADI", "BANKA_SUBE", "HESAP_NO", "PERSONEL_ADI"} + paymentFields;
// The movement ledger, as the general movements report joins it to the main card.
const QStringList movementFields{"KART_SAHIBI", "KART_ADI",     "BANKA_ADI",    "KART_ACIKLAMA",
                                 "KART_NO",     "KART_TURU",    "ID",           "TARIH",
                                 "AY",          "YIL",          "HAREKET_TIPI", "ACIKLAMA",
                                 "KART_ID",     "ASIL_KART_ID", "NEVI",         "KALAN_BORC_TAKSIT",
                                 "HARCAMA_ID",  "ODEME_ID",     "HARCAMA",      "ODEME",
                                 "BANKA_ID",    "PERSONEL_ID"};

// One row in the order of `fields`; names not given stay empty, as NULL columns do.
QVariantList rowOf(const QStringList &fields, const QVariantMap &values)
{
    QVariantList row;
    for (const QString &name : fields)
        row << values.value(name);
    return row;
}

std::unique_ptr<QStandardItemModel> model(const QStringList &fields, const QList<QVariantMap> &rows)
{
    QList<QVariantList> ordered;
    for (const QVariantMap &values : rows)
        ordered << rowOf(fields, values);
    return makeModel(fields, ordered);
}

std::unique_ptr<QStandardItemModel> selectedCard()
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

QVariantMap spending(int id, const QDate &date, const QDate &valueDate, const QString &type,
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
    if (plan > 0) {
        row["KALAN_BORC_TAKSIT"] = instalment;
        row["TAKSIT_ID"] = plan;
        row["NEVI"] = "Elektronik";
    }
    return row;
}

QList<QVariantMap> spendings()
{
    return {spending(101, QDate(2023, 3, 5), QDate(2023, 3, 5), "ALIŞVERİŞ",
                     "Migros market alışverişi", 1234.5),
            spending(102, QDate(2023, 3, 8), QDate(2023, 3, 8), "TAKSİTLİ ALIŞVERİŞ",
                     "Dizüstü bilgisayar", 100.0, "(1.200,00) 100,00x12 - 1.taksit", 3),
            spending(103, QDate(2023, 3, 10), QDate(2023, 3, 10), "ALIŞVERİŞ İPTAL",
                     "İade: kırtasiye malzemesi", -45.25)};
}

QList<QVariantMap> payments(bool withBank)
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
void feedStatement(Report &report, std::vector<std::unique_ptr<QStandardItemModel>> &models)
{
    models.push_back(selectedCard());
    report.setDataSet("Fr_Kart", models.back().get());
    models.push_back(makeModel({"HARCAMATOPLAM", "ODEMETOPLAM"}, {{5000.0, 3765.5}}));
    report.setDataSet("Fr_Rapor", models.back().get());
    models.push_back(model(paymentFields, {payments(false).first()}));
    report.setDataSet("Fr_Rapor_Ust", models.back().get());
    QList<QVariantMap> inPeriod = spendings();
    inPeriod << spending(104, QDate(2023, 3, 12), QDate(2023, 3, 12), "NAKİT AVANS",
                         "ATM nakit avans", 1161.5);
    models.push_back(model(spendingFields, inPeriod));
    report.setDataSet("Fr_Rapor_Alt", models.back().get());
    models.push_back(makeModel({"HARCAMA", "ODEME"}, {{2450.75, 1000.0}}));
    report.setDataSet("Fr_Rapor_Ozet", models.back().get());
}

// The data sets and variables each report gives its template.
void feed(const QString &file, Report &report,
          std::vector<std::unique_ptr<QStandardItemModel>> &models)
{
    const auto add = [&](const char *name, std::unique_ptr<QStandardItemModel> data) {
        models.push_back(std::move(data));
        report.setDataSet(name, models.back().get());
    };
    const bool filtered =
        file == "Kart_Ekstre.fr3" || file == "Kart_Hareket.fr3" || file == "Kart_Toplam.fr3";
    report.setVariableResolver([filtered](const QString &name) -> std::optional<QVariant> {
        if (!filtered)
            return std::nullopt;
        const QVariantMap values{{"BASLANGIC_TARIHI", "01.03.2023"},
                                 {"BITIS_TARIHI", "31.03.2023"},
                                 {"HESAP_KESIM", "15.3.2023"},
                                 {"SON_ODEME", "25.3.2023"}};
        const auto found = values.constFind(name.toUpper());
        return found == values.constEnd() ? std::nullopt : std::optional<QVariant>(*found);
    });
    report.setClock(QDateTime(QDate(2023, 3, 5), QTime(9, 30)));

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
        for (int k = 1; k <= 3; ++k)
            rows << spending(110 + k, QDate(2023, 3, 8), QDate(2023, 3, 8).addMonths(k - 1),
                             "TAKSİTLİ ALIŞVERİŞ", "Dizüstü bilgisayar", 1234.5,
                             QString("(3.703,50) 1.234,50x3 - %1.taksit").arg(k), 3);
        for (int k = 1; k <= 2; ++k)
            rows << spending(120 + k, QDate(2023, 3, 5), QDate(2023, 3, 5).addMonths(k - 1),
                             "TAKSİTLİ ALIŞVERİŞ", "Koltuk takımı", 450.0,
                             QString("(900,00) 450,00x2 - %1.taksit").arg(k), 4);
        add("Fr_Rapor", selectedCard());
        add("Fr_Rapor_Alt", model(spendingFields, rows));
    } else if (file == "Taksit_Aylik_Rapor.fr3") {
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
        const QStringList fields{"KART_ACIKLAMA", "KART_LIMITI", "KART_SAHIBI", "KART_NO",
                                 "ASIL_KART_ID",  "HARCAMA",     "ODEME",       "DEVIR"};
        add("Fr_Rapor", makeModel(fields, {{"Altın Kart", 25000.0, "Ayşe Yılmaz",
                                            "4543 1234 5678 9012", 7, 1234.5, 1000.0, 500.0},
                                           {"Gümüş Kart", 10000.0, "Ali Kaya",
                                            "5421 0000 1111 2222", 9, 300.0, 0.0, -50.0}}));
    } else if (file == "Kart_Uyari.fr3") {
        // As the main window sends its statement table: row position, column caption, the
        // stored value as plain text; the two columns captioned "Hesap Kesim" share a key.
        report.setCrossTableFiller([](const QString &, CrossTable &table) {
            table.clear();
            const QList<QStringList> rows{
                {"Altın Kart", "4543 1234 5678 9012", "15.02.2023", "15.03.2023", "25.03.2023",
                 "Ayşe Yılmaz", "25000", "500", "1234,5", "1000", "10", "734,5"},
                {"Gümüş Kart", "5421 0000 1111 2222", "05.02.2023", "05.03.2023", "15.03.2023",
                 "Ali Kaya", "10000", "-50", "300", "0", "0", "250"}};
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
                                       "Kart Ekstre"};
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < captions.size(); ++c)
                    table.addValue(r, captions[c], rows[r][c]);
        });
    }
}

PreparedReport prepareShipped(const QString &file, Report &report,
                              std::vector<std::unique_ptr<QStandardItemModel>> &models)
{
    report.load(QCoreApplication::applicationDirPath() + "/Rapor/" + file);
    feed(file, report, models);
    return report.prepare();
}

QString allTexts(const PreparedReport &prepared)
{
    QStringList texts;
    for (const PreparedPage &page : prepared.pages)
        texts << pageTexts(page);
    return texts.join('\n');
}

} // namespace

void TestShippedTemplates::initTestCase()
{
    const QDir folder(QCoreApplication::applicationDirPath() + "/Rapor");
    QVERIFY2(folder.exists(), qPrintable(folder.path()));
}

void TestShippedTemplates::templatePrepares_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Harcama")
        << "Harcama.fr3"
        << QStringList{"HARCAMA LİSTESİ",  "Altın Kart", "4543 1234 5678 9012",
                       "25.000,00",        "1.234,50",   "-45,25",
                       "05.03.2023",       "14:30",      "(1.200,00) 100,00x12 - 1.taksit",
                       "Toplam (3 işlem)", "1.289,25"};
    QTest::newRow("Odeme") << "Odeme.fr3"
                           << QStringList{"ÖDEME LİSTESİ",    "Altın Kart",   "Yapı Bankası",
                                          "Kadıköy",          "Mehmet Demir", "1.000,00",
                                          "234,50",           "05.03.2023",   "20.03.2023",
                                          "Toplam (2 ödeme)", "1.234,50"};
    QTest::newRow("Kart_Ekstre") << "Kart_Ekstre.fr3"
                                 << QStringList{"KART HESAP EKSTRESİ",
                                                "Dönem: 01.03.2023 – 31.03.2023",
                                                "Altın Kart",
                                                "15.3.2023",
                                                "25.3.2023",
                                                "DÖNEM HARCAMALARI",
                                                "DÖNEM ÖDEMELERİ",
                                                "1.234,50",
                                                "2.450,75",
                                                "1.000,00",
                                                "EKSTRE TUTARI",
                                                "2.685,25",
                                                "05.03.2023"};
    QTest::newRow("Taksit_Genel_Rapor") << "Taksit_Genel_Rapor.fr3"
                                        << QStringList{"TAKSİT GENEL RAPORU",
                                                       "Altın Kart",
                                                       "Dizüstü bilgisayar",
                                                       "(3.703,50) 1.234,50x3 - 2.taksit",
                                                       "08.05.2023",
                                                       "Alışveriş toplamı (3 taksit)",
                                                       "3.703,50",
                                                       "Koltuk takımı",
                                                       "900,00",
                                                       "Genel toplam (5 taksit)",
                                                       "4.603,50"};
    QTest::newRow("Taksit_Aylik_Rapor") << "Taksit_Aylik_Rapor.fr3"
                                        << QStringList{"AYLIK ÖDENECEK TAKSİT LİSTESİ",
                                                       "Altın Kart",
                                                       "Mart",
                                                       "Nisan",
                                                       "Mart ayı toplamı (2 taksit)",
                                                       "1.684,50",
                                                       "05.03.2023",
                                                       "Genel toplam (3 taksit)",
                                                       "2.919,00"};
    QTest::newRow("Kart_Hareket") << "Kart_Hareket.fr3"
                                  << QStringList{"GENEL HAREKET RAPORU",
                                                 "Dönem: 01.03.2023 – 31.03.2023",
                                                 "Gümüş Kart",
                                                 "1.234,50",
                                                 "05.03.2023",
                                                 "Toplam (3 hareket)",
                                                 "1.534,50",
                                                 "534,50"};
    QTest::newRow("Kart_Toplam") << "Kart_Toplam.fr3"
                                 << QStringList{"GENEL TOPLAM RAPORU",
                                                "Dönem: 01.03.2023 – 31.03.2023",
                                                "Ali Kaya",
                                                "25.000,00",
                                                "1.234,50",
                                                "734,50",
                                                "-50,00",
                                                "Toplam (2 kart)",
                                                "984,50"};
    QTest::newRow("Kart_Uyari") << "Kart_Uyari.fr3"
                                << QStringList{"KART HESAP KESİM – SON ÖDEME LİSTESİ",
                                               "Kredi Kartı Açıklama",
                                               "Kart Ekstre",
                                               "Gümüş Kart",
                                               "1234,5",
                                               "05.03.2023"};
}

void TestShippedTemplates::templatePrepares()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);

    Report report;
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    PreparedReport prepared;
    try {
        prepared = prepareShipped(file, report, models);
    } catch (const ReportError &error) {
        QFAIL(qPrintable(QString::fromUtf8(error.what())));
    }
    QVERIFY(!prepared.pages.empty());

    const QString texts = allTexts(prepared);
    for (const QString &text : expected)
        QVERIFY2(texts.contains(text), qPrintable(text + " yok:\n" + texts));
    const int pages = int(prepared.pages.size());
    for (int p = 0; p < pages; ++p) {
        const QString pageNumber = QString("Sayfa %1 / %2").arg(p + 1).arg(pages);
        QVERIFY2(pageTexts(prepared.pages[size_t(p)]).contains(pageNumber), qPrintable(pageNumber));
        QVERIFY(pageTexts(prepared.pages[size_t(p)]).contains("Yazdırma tarihi: 05.03.2023"));
    }

    // Every export writes its files; the PDF, read back by an independent reader, holds the
    // report's texts.
    QTemporaryDir folder;
    for (const ExportFormat format : exportFormats()) {
        const QString target = folder.filePath("rapor." + QString::number(int(format)));
        QStringList written;
        try {
            written = exportReport(prepared, target, format);
        } catch (const ReportError &error) {
            QFAIL(qPrintable(QString::fromUtf8(error.what())));
        }
        QVERIFY(!written.isEmpty());
        for (const QString &file : written)
            QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));
        if (format != ExportFormat::Pdf)
            continue;
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", written.first(), "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString pdfText = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(pdfText.contains(expected.first()), qPrintable(pdfText.left(400)));
    }
}

void TestShippedTemplates::longListRepeatsHeadersAndSums()
{
    // 120 spendings of 100,00 + 12,50 × i: 101.250,00 in all, over several pages.
    QList<QVariantMap> rows;
    for (int i = 0; i < 120; ++i)
        rows << spending(1000 + i, QDate(2023, 1, 1).addDays(i), QDate(2023, 1, 1).addDays(i),
                         "ALIŞVERİŞ", QString("Alışveriş %1").arg(i + 1), 100.0 + 12.5 * i);
    auto card = selectedCard();
    auto list = model(spendingFields, rows);
    Report report;
    report.load(QCoreApplication::applicationDirPath() + "/Rapor/Harcama.fr3");
    report.setDataSet("Fr_Rapor", card.get());
    report.setDataSet("Fr_Rapor_Alt", list.get());
    const PreparedReport prepared = report.prepare();

    QVERIFY(prepared.pages.size() >= 3);
    const QStringList headers{"No",       "İşlem Tarihi",   "Valör", "Hareket Tipi",
                              "Açıklama", "Taksit Bilgisi", "Tutar"};
    int printedRows = 0;
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        const QStringList texts = pageTexts(prepared.pages[p]);
        for (const QString &header : headers)
            QVERIFY2(texts.contains(header),
                     qPrintable(QString("sayfa %1: %2").arg(p + 1).arg(header)));
        printedRows += int(texts.filter(QRegularExpression("^Alışveriş \\d+$")).size());
    }
    QCOMPARE(printedRows, 120);
    const QStringList last = pageTexts(prepared.pages.back());
    QVERIFY(last.contains("Toplam (120 işlem)"));
    QVERIFY(last.contains("101.250,00"));
    QVERIFY(last.contains("1.587,50")); // the last row
}

void TestShippedTemplates::matchesGolden_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file :
         {"Harcama.fr3", "Odeme.fr3", "Kart_Ekstre.fr3", "Taksit_Genel_Rapor.fr3",
          "Taksit_Aylik_Rapor.fr3", "Kart_Hareket.fr3", "Kart_Toplam.fr3", "Kart_Uyari.fr3"})
        QTest::newRow(file) << QString(file);
}

// Every text of the prepared pages with its page and position, against the listing kept beside
// the fixtures (PELVORA_UPDATE_GOLDEN=1 writes it anew after a deliberate change).
void TestShippedTemplates::matchesGolden()
{
    QFETCH(QString, file);
    Report report;
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    const PreparedReport prepared = prepareShipped(file, report, models);
    const QString listing = textListing(prepared);

    const QString expectedPath = fixturePath(file.chopped(4).toLower() + ".expected.txt");
    compareWithGolden(listing, expectedPath);
    if (QTest::currentTestFailed())
        return;
}

QTEST_MAIN(TestShippedTemplates)
#include "tst_shippedtemplates.moc"
