/*
 * Runs the "sablon" command in process through runTemplateCommand and captures its standard output
 * and error streams in strings. The success tests read the written CSV back as windows-1254 and
 * look for whole CRLF-ended lines. The failure rows check the exit code and a substring of the
 * error text: 2 for a bad command line, 1 for failures after the arguments are accepted.
 */
#include "ReportTestData.h"
#include "reports/engine/Template.h"
#include "reports/engine/TemplateCommand.h"
#include "support/TestFolder.h"

#include <QFile>
#include <QTest>
#include <QTextStream>

// The "sablon" command: a template, CSV data and variables to an output file.
class TestTemplateCommand : public QObject
{
    Q_OBJECT

private slots:
    void writesCsvFromCsvData();
    void readsWindows1254Data();
    void failures_data();
    void failures();
};

namespace {

// The command's exit code and everything it wrote to its two streams.
struct Result
{
    int code = 0;
    QString out;
    QString err;
};

// QTextStream buffers writes, so both streams are flushed before the strings are returned.
Result run(const QStringList &arguments)
{
    Result result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.code = Reports::runTemplateCommand(arguments, out, err);
    out.flush();
    err.flush();
    return result;
}

// Returns an empty string when the file cannot be opened, so a missing output fails the contains()
// checks.
QString readWindows1254(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Reports::decodeWindows1254(file.readAll());
}

} // namespace

void TestTemplateCommand::writesCsvFromCsvData()
{
    TestFolder folder;
    const QString output = folder.file("cikti.csv");
    // --veri binds a data set name to a CSV file, and --degisken sets a report variable.
    const Result result =
        run({"sablon", fixturePath("liste.fr3"), "--cikti", output, "--veri",
             "Fr_Rapor=" + fixturePath("harcamalar.csv"), "--degisken", "Baslik=Mart Harcamaları"});
    QVERIFY2(result.code == 0, qPrintable(result.err));
    QVERIFY(result.out.contains("1 sayfa yazıldı"));
    const QString csv = readWindows1254(output);
    QVERIFY2(csv.contains("Mart Harcamaları\r\n"),
             qPrintable(csv)); // the program's value beats the template's
    // Fields are separated by ';', amounts use the 1.234,50 format, and a field containing ';' is
    // quoted.
    QVERIFY(csv.contains("1;05.03.2024;Market alışverişi;1.234,50\r\n"));
    QVERIFY(csv.contains("2;06.03.2024;\"Kırtasiye; defter\";12,00\r\n"));
    QVERIFY(csv.contains("3;07.03.2024;İade;-80,25\r\n"));
    // 1.234,50 + 12,00 - 80,25 = 1.166,25.
    QVERIFY(csv.contains("Genel Toplam;1.166,25\r\n"));
}

void TestTemplateCommand::readsWindows1254Data()
{
    TestFolder folder;
    QFile data(folder.file("ansi.csv"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write(Reports::encodeWindows1254("TARIH;ACIKLAMA;TUTAR\n01.02.2024;Şişe ığdır;3\n"));
    data.close();
    const QString output = folder.file("cikti.csv");
    // The "sablon" word is left out and the data set name is written in lower case, and the
    // command still accepts both.
    const Result result =
        run({fixturePath("liste.fr3"), "--cikti", output, "--veri", "fr_rapor=" + data.fileName()});
    QVERIFY2(result.code == 0, qPrintable(result.err));
    // A whole-number amount of 3 is written as 3,00.
    QVERIFY(readWindows1254(output).contains("1;01.02.2024;Şişe ığdır;3,00\r\n"));
}

void TestTemplateCommand::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString list = fixturePath("liste.fr3");
    const QString data = "Fr_Rapor=" + fixturePath("harcamalar.csv");
    // Code 2 means the command line itself was refused, before any template was read.
    QTest::newRow("nothing given") << QStringList{} << 2 << "Kullanım: pelvora-cli sablon";
    QTest::newRow("no output") << QStringList{list} << 2 << "Kullanım";
    QTest::newRow("unknown output format")
        << QStringList{list, "--cikti", "a.docx"} << 2 << "Çıktı biçimi tanınmadı: a.docx";
    QTest::newRow("unknown option")
        << QStringList{list, "--cikis", "a.pdf"} << 2 << "Bilinmeyen ya da eksik seçenek: --cikis";
    QTest::newRow("data without a name")
        << QStringList{list, "--cikti", "a.pdf", "--veri", "dosya.csv"} << 2
        << "--veri AD=DEĞER biçiminde olmalı";
    QTest::newRow("missing template") << QStringList{"/yok/sablon.fr3", "--cikti", "a.pdf"} << 2
                                      << "Şablon dosyası bulunamadı: /yok/sablon.fr3";
    QTest::newRow("missing data file")
        << QStringList{list, "--cikti", "a.pdf", "--veri", "Fr_Rapor=/yok/veri.csv"} << 2
        << "Veri dosyası açılamadı: /yok/veri.csv";
    // Code 1 means the arguments were accepted but reading the template, finding a data set or
    // writing the output failed.
    QTest::newRow("broken template") << QStringList{fixturePath("bozuk.fr3"), "--cikti", "a.pdf"}
                                     << 1 << "Şablon okunamadı (satır 5";
    QTest::newRow("data set not given")
        << QStringList{list, "--cikti", "a.pdf"} << 1 << "Bilinmeyen veri kümesi: \"Fr_Rapor\"";
    QTest::newRow("unwritable output")
        << QStringList{list, "--cikti", "/yok/klasor/a.pdf", "--veri", data} << 1
        << "Dosya yazılamadı: /yok/klasor/a.pdf";
}

void TestTemplateCommand::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Result result = run(arguments);
    QCOMPARE(result.code, code);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
}

QTEST_MAIN(TestTemplateCommand)
#include "tst_templatecommand.moc"
