/*
 * Tests reading, writing and interpreting report templates. Fixture files and small hand-built XML
 * documents go through ReportTemplate::fromData, and the tests check the resulting node tree. A
 * round trip goes from bytes to tree to bytes and back, and must keep every node and attribute and
 * write the same bytes each time. The data-driven rows cover odd encodings and number formats, and
 * broken files with the error line each must report. Other tests check what readLayout builds from
 * a tree, the colour and picture decoders, and the blank template.
 */
#include "reports/engine/Layout.h"
#include "reports/engine/Template.h"
#include "support/TestFolder.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace Reports;

// Reading and writing templates: nothing lost on the way, odd files read, broken ones named.
class TestTemplate : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEverything_data();
    void roundTripKeepsEverything();
    void oddFiles_data();
    void oddFiles();
    void brokenFiles_data();
    void brokenFiles();
    void layoutReadsBandsAndObjects();
    void colours_data();
    void colours();
    void picturesDecode();
    void blankHasDesignerDefaults();
};

namespace {

// A missing fixture calls qFatal, which ends the whole test run, not only the current test.
QByteArray readFixture(const QString &name)
{
    QFile file(PELVORA_FIXTURES "/reports/" + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing: %s", qPrintable(name));
    return file.readAll();
}

// Compares recursively: tag, attribute set, child count, then each child pair in order. path
// collects the parent tags for the failure message. A failed QCOMPARE returns only from that
// nested call, but the test is already marked failed.
void compareNodes(const TemplateNode &a, const TemplateNode &b, const QString &path)
{
    QCOMPARE(a.tag, b.tag);
    QVERIFY2(a.attributes == b.attributes, qPrintable(path + "/" + a.tag));
    QCOMPARE(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i)
        compareNodes(a.children[i], b.children[i], path + "/" + a.tag);
}

// Builds a minimal template around body: declaration, a root with Version="6.0" and one page named
// Page1. rootAttributes is appended right after the version attribute, so it must begin with a
// space.
QByteArray wrap(const QByteArray &body, const QByteArray &rootAttributes = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport "
           "Version=\"6.0\"" +
           rootAttributes + ">\n<TfrxReportPage Name=\"Page1\">\n" + body +
           "\n</TfrxReportPage>\n</TfrxReport>\n";
}

// Walks root → first page → first band → first object with front(), so every level must have at
// least one child.
const TemplateNode &firstObject(const ReportTemplate &reportTemplate)
{
    return reportTemplate.root().children.front().children.front().children.front();
}

} // namespace

void TestTemplate::roundTripKeepsEverything_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("list with footer, title and page bands") << "liste.fr3";
    QTest::newRow("groups, master and detail, shapes, bar code") << "gruplu.fr3";
    QTest::newRow("version 4 file with unknown elements") << "eski_surum.fr3";
}

// Reads, writes, reads again and compares the two trees. It then saves the first tree to a file
// and compares again, so writing a file keeps everything as well.
void TestTemplate::roundTripKeepsEverything()
{
    QFETCH(QString, fixture);
    const ReportTemplate first = ReportTemplate::fromData(readFixture(fixture));
    const QByteArray written = first.toData();
    const ReportTemplate second = ReportTemplate::fromData(written);
    compareNodes(first.root(), second.root(), {});
    // Writing is stable: the second write gives the same bytes.
    QCOMPARE(second.toData(), written);

    TestFolder folder;
    first.save(folder.file("kopya.fr3"));
    compareNodes(ReportTemplate::fromFile(folder.file("kopya.fr3")).root(), first.root(), {});
}

void TestTemplate::oddFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("expected");
    // An opened band with an unfinished memo element; each row adds its attributes and closes
    // both.
    const QByteArray memo = "<TfrxReportTitle Name=\"B\" Height=\"20\"><TfrxMemoView Name=\"M\" ";
    // Numeric attributes turn a decimal comma into a point, while Text keeps its comma, as the
    // next row shows.
    QTest::newRow("comma decimals become points")
        << wrap(memo + "Left=\"18,89765\" Text=\"1,5\"/></TfrxReportTitle>") << "Left"
        << "18.89765";
    QTest::newRow("commas in text stay")
        << wrap(memo + "Left=\"1\" Text=\"1,5\"/></TfrxReportTitle>") << "Text"
        << "1,5";
    // -2,685E-5 is -0.00002685, which is written with six decimals as -0.000027.
    QTest::newRow("exponent with a comma")
        << wrap(memo + "Top=\"-2,685E-5\"/></TfrxReportTitle>") << "Top"
        << "-0.000027";
    // A file declared UTF-8 that holds bytes invalid in UTF-8 still reads, giving the Turkish text
    // shown. Valid UTF-8 in the next row passes through unchanged.
    QTest::newRow("ANSI bytes in a UTF-8 file")
        << wrap(memo + "Text=\"A\xe7\xfdklama \xdd\xfe\xf0\"/></TfrxReportTitle>") << "Text"
        << "Açıklama İşğ";
    QTest::newRow("valid UTF-8 untouched")
        << wrap(memo + "Text=\"Açıklama İşğ\"/></TfrxReportTitle>") << "Text"
        << "Açıklama İşğ";
    // Anything after the closing root element is ignored instead of failing the read.
    QTest::newRow("text after the root is ignored")
        << wrap(memo + "Text=\"x\"/></TfrxReportTitle>") + "\x1a\x00garbage <not xml"
        << "Text"
        << "x";
    // Character references become their characters: CR LF, angle brackets and double quotes.
    QTest::newRow("line breaks as entities")
        << wrap(memo + "Text=\"a&#13;&#10;b &#60;c&#62; &#34;d&#34;\"/></TfrxReportTitle>")
        << "Text"
        << "a\r\nb <c> \"d\"";
    // The declared windows-1254 encoding is honoured. The elements carry no Name attributes, and
    // firstObject still finds the memo.
    QTest::newRow("declared windows-1254")
        << QByteArray(
               "<?xml version=\"1.0\" "
               "encoding=\"windows-1254\"?><TfrxReport><TfrxReportPage><TfrxReportTitle>"
               "<TfrxMemoView "
               "Text=\"\xc7\xfdk\xfd\xfe\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>")
        << "Text"
        << "Çıkış";
    // A UTF-8 byte order mark before the declaration is skipped.
    QTest::newRow("byte order mark")
        << "\xEF\xBB\xBF" + wrap(memo + "Text=\"bom\"/></TfrxReportTitle>") << "Text"
        << "bom";
}

void TestTemplate::oddFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, attribute);
    QFETCH(QString, expected);
    const ReportTemplate reportTemplate = ReportTemplate::fromData(data);
    QCOMPARE(firstObject(reportTemplate).value(attribute), expected);
}

void TestTemplate::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << QByteArray("  \n") << 0 << "Şablon dosyası boş";
    QTest::newRow("unclosed element")
        << QByteArray("<?xml version=\"1.0\"?>\n<TfrxReport>\n<TfrxReportPage>\n</TfrxReport>") << 4
        << "XML yapısı bozuk";
    QTest::newRow("cut short")
        << QByteArray("<?xml version=\"1.0\"?>\n<TfrxReport>\n<TfrxReportPage Name=\"P\">\n") << 4
        << "beklenmedik yerde bitiyor";
    QTest::newRow("broken attribute")
        << QByteArray("<TfrxReport>\n\n<TfrxReportPage Name=\"P>\n</TfrxReport>") << 4
        << "Şablon okunamadı (satır";
    // A root of <inherited> is refused, and the message quotes its ParentReport attribute.
    QTest::newRow("inheritance is not ours")
        << QByteArray(
               "<?xml version=\"1.0\"?>\n<inherited ParentReport=\"Base.fr3\">\n</inherited>")
        << 2 << "ParentReport=\"Base.fr3\"";
    QTest::newRow("another kind of XML")
        << QByteArray("<?xml version=\"1.0\"?>\n<html></html>") << 2 << "kök öğe <html>";
}

void TestTemplate::brokenFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(int, line);
    QFETCH(QString, message);
    // fromData must throw ReportError. A return is a failure, and the message must contain the
    // expected part and, for a line above 0, "satır N" with the same line.
    try {
        ReportTemplate::fromData(data);
        QFAIL("read without an error");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QCOMPARE(error.line(), line);
        if (line > 0)
            QVERIFY2(error.message().contains(QString("satır %1").arg(line)),
                     qPrintable(error.message()));
    }
}

void TestTemplate::layoutReadsBandsAndObjects()
{
    const std::vector<PageSpec> pages =
        readLayout(ReportTemplate::fromData(readFixture("liste.fr3")));
    QCOMPARE(pages.size(), size_t(1));
    const PageSpec &page = pages[0];
    QCOMPARE(page.paperWidth, 210.0);
    QCOMPARE(page.leftMargin, 10.0);
    // Bands come sorted by Top whatever their order in the file (the footer is written first).
    QStringList names;
    for (const BandSpec &band : page.bands)
        names << band.name;
    QCOMPARE(names, QStringList({"ReportTitle1", "PageHeader1", "ColumnHeader1", "MasterData1",
                                 "Footer1", "PageFooter1"}));
    // Index 2 is the column header once bands are sorted by Top. Its height keeps the file's
    // unrounded value.
    const BandSpec &header = page.bands[2];
    QCOMPARE(header.fill, QColor(0xF0, 0xF0, 0xF0));
    QCOMPARE(header.height, 22.67718);
    const ObjectSpec &caption = header.objects[3];
    QCOMPARE(caption.font.style, 1);
    // The caption's alignment must come out as right and top together.
    QCOMPARE(caption.alignment, Qt::AlignRight | Qt::AlignTop);
    const ObjectSpec &line = header.objects[4];
    QCOMPARE(line.kind, ObjectSpec::Line);
    QCOMPARE(line.frame.width, 2.0);
    const ObjectSpec &amount = page.bands[3].objects[3];
    QCOMPARE(amount.displayFormat.kind, DisplayFormat::Numeric);
    QCOMPARE(amount.displayFormat.format, QString("#,##0.00"));
    QCOMPARE(page.bands[1].objects[0].font.color, QColor(0x80, 0x80, 0x80));

    // A version 4 file: Color instead of Fill.BackColor, system colours, ANSI bytes.
    const ReportTemplate old = ReportTemplate::fromData(readFixture("eski_surum.fr3"));
    QCOMPARE(old.root().value("ReportOptions.Name"), QString("Eski Şablon"));
    const std::vector<PageSpec> oldPages = readLayout(old);
    QVERIFY(oldPages[0].landscape);
    QCOMPARE(oldPages[0].paperWidth, 297.0);
    const BandSpec &band = oldPages[0].bands[0];
    QCOMPARE(band.fill, QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(band.objects.size(), size_t(1)); // the OLE object is kept in the file, not drawn
    QCOMPARE(band.objects[0].fill, QColor(255, 255, 0));
    QCOMPARE(band.objects[0].font.color, QColor(0, 0, 0));
    // Object positions keep the file's unrounded values.
    QCOMPARE(band.objects[0].rect.left(), 3.77953);
}

// The value is read as 0x00BBGGRR. 255 is 0x0000FF, so RR = FF (red); 16711680 is 0xFF0000, so BB
// = FF (blue); 16777215 is 0xFFFFFF (white).
void TestTemplate::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("255 is red (0x00BBGGRR)") << "255" << QColor(255, 0, 0);
    QTest::newRow("16711680 is blue") << "16711680" << QColor(0, 0, 255);
    QTest::newRow("white") << "16777215" << QColor(255, 255, 255);
    // This value must give an invalid QColor, not black.
    QTest::newRow("no colour") << "536870911" << QColor();
    // Negative values are system colours, and the test expects fixed RGB values for them.
    QTest::newRow("system window text") << "-16777208" << QColor(0, 0, 0);
    QTest::newRow("system button face") << "-16777201" << QColor(0xF0, 0xF0, 0xF0);
}

void TestTemplate::colours()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QCOMPARE(templateColor(text), colour);
}

void TestTemplate::picturesDecode()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Encodes a 4×3 red RGB32 image and checks its hex form and the size and colour after
    // decoding.
    const QString data = encodePictureData(image);
    QVERIFY(data.startsWith("0A54504E474F626A656374")); // length 10, "TPNGObject"
    const QImage decoded = decodePictureData(data);
    QCOMPARE(decoded.size(), QSize(4, 3));
    QCOMPARE(decoded.pixelColor(1, 1), QColor(Qt::red));
    // A TBitmap carries a 4-byte size before its BMP file.
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    // The length byte 7 counts the seven letters of "TBitmap". The four size bytes are left zero,
    // and the decoded size must still come from the BMP that follows.
    QByteArray prop = QByteArray(1, 7) + "TBitmap";
    prop += QByteArray(4, '\0') + bmp;
    QCOMPARE(decodePictureData(QString::fromLatin1(prop.toHex())).size(), QSize(4, 3));
}

void TestTemplate::blankHasDesignerDefaults()
{
    // The blank template gives one A4 page, 210 × 297 mm, with a 10 mm top margin.
    const std::vector<PageSpec> pages = readLayout(ReportTemplate::blank());
    QCOMPARE(pages.size(), size_t(1));
    QCOMPARE(pages[0].paperWidth, 210.0);
    QCOMPARE(pages[0].paperHeight, 297.0);
    QCOMPARE(pages[0].topMargin, 10.0);
    // The page is the root's last child and carries the Arial font with height -13.
    const TemplateNode &page = ReportTemplate::blank().root().children.back();
    QCOMPARE(page.value("Font.Name"), QString("Arial"));
    QCOMPARE(page.value("Font.Height"), QString("-13"));
}

QTEST_MAIN(TestTemplate)
#include "tst_template.moc"
