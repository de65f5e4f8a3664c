#include "ReportTestData.h"
#include "reports/engine/FontTable.h"
#include "reports/engine/Layout.h"
#include "reports/engine/PagePainter.h"
#include "reports/engine/Report.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QtEndian>

using namespace Reports;

// The font table: every name a template may give lays out with the file the table names, on
// any machine, whatever else fontconfig would pick; characters that file lacks come from
// DejaVu Sans; missing files leave a working engine and one warning.
class TestReportFonts : public QObject
{
    Q_OBJECT

private slots:
    void laysOutWithTheTableFile_data();
    void laysOutWithTheTableFile();
    void missingCharactersComeFromDejaVuSans_data();
    void missingCharactersComeFromDejaVuSans();
    void registeredFileWinsOverAnInstalledOne();
    void missingFilesStillPrintAndWarnOnce();
};

namespace {

// Set in the environment of a copy of this test that runs one probe in a fresh process, where
// Qt has not yet read the system's fonts: "register:FOLDER" or "engine:FOLDER".
constexpr char probeVariable[] = "PELVORA_FONT_PROBE";

QString systemFile(const QString &relative)
{
    return FontTable::systemFolder() + '/' + relative;
}

// The file itself, read apart from Qt's font database, at the pixel size reports use.
QRawFont fileFont(const QString &path)
{
    return QRawFont(path, 13, QFont::PreferNoHinting);
}

qreal advanceIn(const QRawFont &font, QChar character)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(character));
    return glyphs.size() == 1 && glyphs[0] != 0 ? font.advancesForGlyphIndexes(glyphs)[0].x() : -1;
}

// A copy of a TrueType file with every advance width half as wide again: the same family,
// foundry and style, but a font no one can take for the original.
QByteArray widened(QByteArray font)
{
    const auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    qsizetype hhea = 0;
    qsizetype hmtx = 0;
    for (int table = 0; table < u16(4); ++table) {
        const qsizetype record = 12 + 16 * table;
        if (font.mid(record, 4) == "hhea")
            hhea = u32(record + 8);
        else if (font.mid(record, 4) == "hmtx")
            hmtx = u32(record + 8);
    }
    if (!hhea || !hmtx)
        return {};
    for (int glyph = 0; glyph < u16(hhea + 34); ++glyph) {
        const qsizetype at = hmtx + 4 * glyph;
        qToBigEndian<quint16>(quint16(std::min(0xFFFF, u16(at) * 3 / 2)), font.data() + at);
    }
    return font;
}

struct ProbeResult
{
    int exitCode = -1;
    QString output;
    QString errors;
};

ProbeResult runProbe(const QString &probe)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(probeVariable, probe);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {});
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError())};
}

// register: the table's files from FOLDER, then the advance of "W" in Liberation Sans.
// engine: the engine's own first registration from FOLDER, twice, then a report prepared and
// painted; prints the texts of page 1.
int probeMain(const QString &probe)
{
    const QString folder = probe.mid(probe.indexOf(':') + 1);
    if (probe.startsWith("register:")) {
        FontTable::registerFiles(folder);
        QFont font("Liberation Sans");
        font.setPixelSize(13);
        font.setHintingPreference(QFont::PreferNoHinting);
        QTextStream(stdout) << QString::number(QFontMetricsF(font).horizontalAdvance('W'), 'g', 17);
        return 0;
    }
    FontTable::ensureRegistered(folder);
    FontTable::ensureRegistered(folder);
    auto model = makeModel({"TARIH", "ACIKLAMA", "TUTAR"}, {{QDate(2024, 1, 9), "Market ₺ ✓", 58.5},
                                                            {QDate(2024, 1, 10), "Yol", 7.0}});
    Report report;
    report.load(fixturePath("liste.fr3"));
    report.setDataSet("Fr_Rapor", model.get());
    const PreparedReport prepared = report.prepare();
    QImage image(prepared.pages.at(0).sizePixels().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PagePainter::paint(painter, prepared.pages.at(0));
    QTextStream(stdout) << pageTexts(prepared.pages.at(0)).join('|');
    return 0;
}

} // namespace

void TestReportFonts::laysOutWithTheTableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("file");

    const int bold = 1;
    const int italic = 2;
    const QString sans = "Liberation Sans";
    const QString serif = "Liberation Serif";
    const QString mono = "Liberation Mono";
    const QString dejaVu = "DejaVu Sans";
    const auto row = [](const char *name, const char *templateName, int style,
                        const QString &family, const char *file) {
        QTest::newRow(name) << QString(templateName) << style << family << systemFile(file);
    };
    row("Arial", "Arial", 0, sans, "liberation2/LiberationSans-Regular.ttf");
    row("ARIAL in capitals, bold", "ARIAL", bold, sans, "liberation2/LiberationSans-Bold.ttf");
    row("Helvetica italic", "Helvetica", italic, sans, "liberation2/LiberationSans-Italic.ttf");
    row("Sans Serif bold italic", "Sans Serif", bold | italic, sans,
        "liberation2/LiberationSans-BoldItalic.ttf");
    row("sans-serif", "sans-serif", 0, sans, "liberation2/LiberationSans-Regular.ttf");
    row("Sans", "Sans", 0, sans, "liberation2/LiberationSans-Regular.ttf");
    row("Arimo", "Arimo", 0, sans, "liberation2/LiberationSans-Regular.ttf");
    row("Liberation Sans", "Liberation Sans", 0, sans, "liberation2/LiberationSans-Regular.ttf");
    row("Times New Roman", "Times New Roman", 0, serif, "liberation2/LiberationSerif-Regular.ttf");
    row("times bold", "times", bold, serif, "liberation2/LiberationSerif-Bold.ttf");
    row("Serif italic", "Serif", italic, serif, "liberation2/LiberationSerif-Italic.ttf");
    row("Tinos bold italic", "Tinos", bold | italic, serif,
        "liberation2/LiberationSerif-BoldItalic.ttf");
    row("Liberation Serif", "Liberation Serif", 0, serif,
        "liberation2/LiberationSerif-Regular.ttf");
    row("Courier New", "Courier New", 0, mono, "liberation2/LiberationMono-Regular.ttf");
    row("Courier bold", "Courier", bold, mono, "liberation2/LiberationMono-Bold.ttf");
    row("Monospace italic", "Monospace", italic, mono, "liberation2/LiberationMono-Italic.ttf");
    row("Cousine bold italic", "Cousine", bold | italic, mono,
        "liberation2/LiberationMono-BoldItalic.ttf");
    row("Liberation Mono", "Liberation Mono", 0, mono, "liberation2/LiberationMono-Regular.ttf");
    row("Tahoma", "Tahoma", 0, dejaVu, "dejavu/DejaVuSans.ttf");
    row("Verdana bold", "Verdana", bold, dejaVu, "dejavu/DejaVuSans-Bold.ttf");
    row("MS Sans Serif italic", "MS Sans Serif", italic, dejaVu, "dejavu/DejaVuSans-Oblique.ttf");
    row("microsoft sans serif bold italic", "microsoft sans serif", bold | italic, dejaVu,
        "dejavu/DejaVuSans-BoldOblique.ttf");
    row("DejaVu Sans", "DejaVu Sans", 0, dejaVu, "dejavu/DejaVuSans.ttf");
    row("blanks around the name", "  Times New Roman ", 0, serif,
        "liberation2/LiberationSerif-Regular.ttf");
    row("unknown name: the fallback", "Comic Sans MS", 0, sans,
        "liberation2/LiberationSans-Regular.ttf");
    row("no name: the fallback", "", bold, sans, "liberation2/LiberationSans-Bold.ttf");
}

void TestReportFonts::laysOutWithTheTableFile()
{
    QFETCH(QString, name);
    QFETCH(int, style);
    QFETCH(QString, family);
    QFETCH(QString, file);

    QCOMPARE(FontTable::resolve(name), family);
    const QFont font = FontSpec{.family = name, .pixelHeight = 13, .style = style}.toFont();
    QCOMPARE(QFontInfo(font).family(), family);

    // The engine Qt lays out with reads that very file: its header, which holds the file's
    // revision, checksum and dates, is the file's, and so is the advance of every character.
    const QRawFont expected = fileFont(file);
    QVERIFY2(expected.isValid(), qPrintable(file + " is missing; scripts/setup.sh installs it"));
    QCOMPARE(QRawFont::fromFont(font).fontTable("head"), expected.fontTable("head"));
    const QFontMetricsF metrics(font);
    for (const QChar character : QString("Kart Uyarı 09.01.2024 ĞÜŞİÖÇ ğüşıöç Wm"))
        QCOMPARE(metrics.horizontalAdvance(character), advanceIn(expected, character));
}

void TestReportFonts::missingCharactersComeFromDejaVuSans_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");

    // Liberation has neither the Turkish lira sign nor the check mark; DejaVu Sans has both,
    // and fontconfig alone would take DejaVu Serif or DejaVu Sans Mono for the serif and mono
    // families.
    const QString sans = systemFile("liberation2/LiberationSans-Regular.ttf");
    const QString serif = systemFile("liberation2/LiberationSerif-Regular.ttf");
    const QString mono = systemFile("liberation2/LiberationMono-Regular.ttf");
    QTest::newRow("lira sign in Arial") << "Arial"
                                        << "Toplam 58,50 ₺" << sans;
    QTest::newRow("lira sign in Times New Roman") << "Times New Roman"
                                                  << "Toplam 58,50 ₺" << serif;
    QTest::newRow("lira sign in Courier New") << "Courier New"
                                              << "Toplam 58,50 ₺" << mono;
    QTest::newRow("check mark in Times New Roman") << "Times New Roman"
                                                   << "Ödendi ✓" << serif;
}

void TestReportFonts::missingCharactersComeFromDejaVuSans()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, file);

    const QFont font = FontSpec{.family = name, .pixelHeight = 13}.toFont();
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QByteArray primary = fileFont(file).fontTable("head");
    const QByteArray dejaVu = fileFont(systemFile("dejavu/DejaVuSans.ttf")).fontTable("head");
    QStringList heads;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QByteArray head = run.rawFont().fontTable("head");
        heads << (head == primary ? "primary" : head == dejaVu ? "DejaVu Sans" : "another font");
    }
    heads.sort();
    QCOMPARE(heads, QStringList({"DejaVu Sans", "primary"}));
}

void TestReportFonts::registeredFileWinsOverAnInstalledOne()
{
    // A Liberation Sans of its own beside the installed one, registered in a fresh process
    // before Qt has read the system's fonts: Qt would let the installed file take its place
    // unless the registration reads them first.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath("liberation2"));
    const QString installed = systemFile("liberation2/LiberationSans-Regular.ttf");
    QFile source(installed);
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(installed));
    const QString own = folder.filePath("liberation2/LiberationSans-Regular.ttf");
    QFile copy(own);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(widened(source.readAll()));
    copy.close();
    const qreal ownAdvance = advanceIn(fileFont(own), 'W');
    QVERIFY(ownAdvance > advanceIn(fileFont(installed), 'W'));

    const ProbeResult result = runProbe("register:" + folder.path());
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QCOMPARE(result.output.toDouble(), ownAdvance);
}

void TestReportFonts::missingFilesStillPrintAndWarnOnce()
{
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const ProbeResult result = runProbe("engine:" + empty.path());
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QVERIFY2(result.output.contains("|Market ₺ ✓|"), qPrintable(result.output));
    QCOMPARE(result.errors.count("Rapor yazı tiplerinin dosyaları bulunamadı"), 1);
    QVERIFY(result.errors.contains(empty.path() + "/liberation2/LiberationSans-Regular.ttf"));
    QVERIFY(result.errors.contains(empty.path() + "/dejavu/DejaVuSans-BoldOblique.ttf"));
}

int main(int argc, char **argv)
{
    if (const QString probe = qEnvironmentVariable(probeVariable); !probe.isEmpty()) {
        QGuiApplication app(argc, argv);
        return probeMain(probe);
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestReportFonts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportfonts.moc"
