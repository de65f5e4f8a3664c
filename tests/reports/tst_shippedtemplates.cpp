/*
 * Checks the report templates the build copies into Rapor beside the test executable. Most tests
 * prepare a template through prepareShipped, which takes the Report and a vector of models from
 * the test. The tests then read the prepared pages through pageTexts or textListing. One test
 * prepares each template, looks for its texts, page numbers and print date, and sends it through
 * every export format, reading the PDF back with pdftotext. Other tests replace the spending list
 * with a long one to force page breaks, match Kart_Uyari's table cells to their column captions by
 * position, and compare each template's full listing with a stored golden file.
 */
#include "ReportTestData.h"
#include "ShippedTemplateData.h"
#include "reports/engine/Export.h"
#include "reports/engine/Layout.h"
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
    void statementTableFitsOnePageWithEachValueInItsColumn_data();
    void statementTableFitsOnePageWithEachValueInItsColumn();
    void matchesGolden_data();
    void matchesGolden();
};

using namespace ShippedTemplateData;

namespace {

// Joins every page's texts with newlines. contains() then tests a substring of the whole report,
// so a text may match across two adjacent items, as "Kart\nEkstre" can.
QString allTexts(const PreparedReport &prepared)
{
    QStringList texts;
    for (const PreparedPage &page : prepared.pages)
        texts << pageTexts(page);
    return texts.join('\n');
}

} // namespace

// Stops the run at once, naming the folder, when the build has not copied the templates beside the
// executables.
void TestShippedTemplates::initTestCase()
{
    const QDir folder(QCoreApplication::applicationDirPath() + "/Rapor");
    QVERIFY2(folder.exists(), qPrintable(folder.path()));
}

// The expected texts use the output formats: amounts as 1.234,56, dates as dd.MM.yyyy, and
// installment texts in the "(total) amount x count - n.taksit" form. Any of them may sit anywhere
// in the report.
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
                                                "15.03.2023",
                                                "25.03.2023",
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
                                                       "Mart 2023",
                                                       "Nisan 2023",
                                                       "Mart 2023 toplamı (2 taksit)",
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
                                               "Kart\nEkstre",
                                               "Gümüş Kart",
                                               "1.234,50",
                                               "05.03.2023"};
}

void TestShippedTemplates::templatePrepares()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);

    Report report;
    // Declared here beside report, so the models prepareShipped works with live in the same scope
    // as the report that reads them.
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    PreparedReport prepared;
    // A ReportError becomes a QFAIL carrying the engine's message, so the failing row shows the
    // reason instead of an uncaught exception.
    try {
        prepared = prepareShipped(file, report, models);
    } catch (const ReportError &error) {
        QFAIL(qPrintable(QString::fromUtf8(error.what())));
    }
    QVERIFY(!prepared.pages.empty());

    const QString texts = allTexts(prepared);
    // On a miss, the message prints the missing text followed by the whole report's text.
    for (const QString &text : expected)
        QVERIFY2(texts.contains(text), qPrintable(text + " yok:\n" + texts));
    // Each page must carry its own number and the total, e.g. "Sayfa 2 / 3" on the second of three
    // pages, and the fixed print date.
    const int pages = int(prepared.pages.size());
    for (int p = 0; p < pages; ++p) {
        const QString pageNumber = QString("Sayfa %1 / %2").arg(p + 1).arg(pages);
        QVERIFY2(pageTexts(prepared.pages[size_t(p)]).contains(pageNumber), qPrintable(pageNumber));
        QVERIFY(pageTexts(prepared.pages[size_t(p)]).contains("Yazdırma tarihi: 05.03.2023"));
    }

    // Every export writes its files; the PDF, read back by an independent reader, holds the
    // report's texts.
    QTemporaryDir folder;
    // Each format writes to "rapor." plus the enum's number, so formats cannot overwrite one
    // another. exportReport returns every file it wrote, which may be more than one.
    for (const ExportFormat format : exportFormats()) {
        const QString target = folder.filePath("rapor." + QString::number(int(format)));
        QStringList written;
        try {
            written = exportReport(prepared, target, format);
        } catch (const ReportError &error) {
            QFAIL(qPrintable(QString::fromUtf8(error.what())));
        }
        // At least one file must be written, and none of them may be empty.
        QVERIFY(!written.isEmpty());
        for (const QString &file : written)
            QVERIFY2(QFileInfo(file).size() > 0, qPrintable(file));
        // Only the PDF is read back; the other formats are checked for non-empty files only.
        if (format != ExportFormat::Pdf)
            continue;
        // Needs the pdftotext tool on PATH: "-layout" keeps columns and "-" sends the text to
        // stdout. If the tool cannot start, waitForFinished returns false and the row fails.
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", written.first(), "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString pdfText = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // Only the first expected text, the report title, is looked for in the PDF. On failure the
        // message shows its first 400 characters.
        QVERIFY2(pdfText.contains(expected.first()), qPrintable(pdfText.left(400)));
    }
}

// Checks the sums: 120 × 100,00 + 12,50 × (0 + … + 119) = 12.000,00 + 12,50 × 7.140 = 101.250,00.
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
    // Loads the template directly instead of through prepareShipped, so the long list can stand in
    // for the usual spending data. The unique_ptrs keep ownership and the report gets raw
    // pointers.
    report.load(QCoreApplication::applicationDirPath() + "/Rapor/Harcama.fr3");
    report.setDataSet("Fr_Rapor", card.get());
    report.setDataSet("Fr_Rapor_Alt", list.get());
    const PreparedReport prepared = report.prepare();

    // 120 rows must spill onto at least three pages.
    QVERIFY(prepared.pages.size() >= 3);
    const QStringList headers{"No",       "İşlem Tarihi",   "Valör", "Hareket Tipi",
                              "Açıklama", "Taksit Bilgisi", "Tutar"};
    int printedRows = 0;
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        const QStringList texts = pageTexts(prepared.pages[p]);
        // Every page, not only the first, must repeat each column caption.
        for (const QString &header : headers)
            QVERIFY2(texts.contains(header),
                     qPrintable(QString("sayfa %1: %2").arg(p + 1).arg(header)));
        // The regex matches only whole "Alışveriş N" texts, so the count of 120 shows that no row
        // was lost or printed twice across page breaks.
        printedRows += int(texts.filter(QRegularExpression("^Alışveriş \\d+$")).size());
    }
    QCOMPARE(printedRows, 120);
    // The count and the sum appear only on the last page, after the final row.
    const QStringList last = pageTexts(prepared.pages.back());
    QVERIFY(last.contains("Toplam (120 işlem)"));
    QVERIFY(last.contains("101.250,00"));
    // i = 119 gives 100,00 + 12,50 × 119 = 1.587,50.
    QVERIFY(last.contains("1.587,50")); // the last row
}

// Two columns share the caption "Kalan\nGün": occurrence 1 is the cut-off day count and occurrence
// 2 the due day count. The cells are the two cards' values in row order, and the second card has
// no day counts.
void TestShippedTemplates::statementTableFitsOnePageWithEachValueInItsColumn_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("occurrence");    // of the title, from 1
    QTest::addColumn<QStringList>("cells"); // the column's texts, row by row
    QTest::newRow("cut-off date, not its day count")
        << "Hesap\nKesim" << 1 << QStringList{"15.03.2023", "05.03.2023"};
    QTest::newRow("cut-off day count, empty for a main-card-only row")
        << "Kalan\nGün" << 1 << QStringList{"10", ""};
    QTest::newRow("due date, not its day count")
        << "Son\nÖdeme" << 1 << QStringList{"25.03.2023", "15.03.2023"};
    QTest::newRow("due day count") << "Kalan\nGün" << 2 << QStringList{"20", ""};
    QTest::newRow("amounts in the money format")
        << "Kart\nLimiti" << 1 << QStringList{"25.000,00", "10.000,00"};
    QTest::newRow("negative and zero amounts")
        << "Önceki\nBakiye" << 1 << QStringList{"500,00", "-50,00"};
    QTest::newRow("statement amount, on the first page")
        << "Kart\nEkstre" << 1 << QStringList{"734,50", "250,00"};
    QTest::newRow("open limit, on the first page")
        << "Açık\nLimit" << 1 << QStringList{"22.265,50", "9.750,00"};
}

// The statement table's print: every column on one landscape page, the dates and the day
// counts that share a caption each in a column of its own, the amounts as 1.234,56.
void TestShippedTemplates::statementTableFitsOnePageWithEachValueInItsColumn()
{
    QFETCH(QString, title);
    QFETCH(int, occurrence);
    QFETCH(QStringList, cells);
    Report report;
    std::vector<std::unique_ptr<QStandardItemModel>> models;
    // The whole table must fit on one page.
    const PreparedReport prepared = prepareShipped("Kart_Uyari.fr3", report, models);
    QCOMPARE(prepared.pages.size(), size_t(1));
    const PreparedPage &page = prepared.pages.front();
    const PreparedItem *header = nullptr;
    int seen = 0;
    // Finds the occurrence-th text equal to the title, in page item order. ++seen runs only for
    // texts that match.
    for (const PreparedItem &item : page.items)
        if (item.kind == PreparedItem::Text && item.text == title && ++seen == occurrence) {
            header = &item;
            break;
        }
    QVERIFY2(header, qPrintable(title));
    QStringList column;
    // A cell belongs to the column when its left edge is within 0.01 of the caption's left, it
    // lies below the caption and it has a frame. The frame test leaves out unframed texts that
    // share the same left edge.
    for (const PreparedItem &item : page.items)
        if (item.kind == PreparedItem::Text && &item != header &&
            qAbs(item.rect.left() - header->rect.left()) < 0.01 &&
            item.rect.top() > header->rect.top() && item.frame.edges != 0)
            column << item.text;
    QCOMPARE(column, cells);
    // Nothing prints beyond the right margin.
    const double right = page.sizePixels().width() - 10 * PageSpec::pixelsPerMillimetre;
    for (const PreparedItem &item : page.items)
        if (item.kind == PreparedItem::Text)
            QVERIFY2(item.rect.right() <= right + 0.01, qPrintable(item.text));
}

void TestShippedTemplates::matchesGolden_data()
{
    QTest::addColumn<QString>("file");
    // The same eight templates as templatePrepares, each compared in full.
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

    // "Kart_Uyari.fr3" becomes "kart_uyari.expected.txt": chopped(4) drops ".fr3" and the rest is
    // lower-cased.
    const QString expectedPath = fixturePath(file.chopped(4).toLower() + ".expected.txt");
    compareWithGolden(listing, expectedPath);
    if (QTest::currentTestFailed())
        return;
}

QTEST_MAIN(TestShippedTemplates)
#include "tst_shippedtemplates.moc"
