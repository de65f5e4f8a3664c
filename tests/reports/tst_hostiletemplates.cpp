#include "reports/engine/Layout.h"
#include "reports/engine/Report.h"

#include <QFontMetricsF>
#include <QStandardItemModel>
#include <QTest>

using namespace Reports;

// Templates built to break the engine: each must end in a Turkish error that names what is
// wrong, or in a bounded result, never in a crash, a hang or all of the memory.
class TestHostileTemplates : public QObject
{
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void bounded_data();
    void bounded();
    void longWordWrapsGreedily_data();
    void longWordWrapsGreedily();
    void pageCountIsLimited();
};

// Attributes set on the page ("page"), the title band ("band") or its memo ("memo").
struct Attribute
{
    QString element;
    QString name;
    QString value;
};
Q_DECLARE_METATYPE(Attribute)

namespace {

// A title band "Baslik" with one memo "Metin" (700 px wide, no word wrap unless set) holding
// `text`; declared variables as "NAME=value" lines; a child band "Ek" whose own child is the
// title, printed only when the title names it. Fr_Rapor has one row: TUTAR 1234,5, TARIH
// 05.03.2023.
PreparedReport prepare(const QString &text, const QList<Attribute> &attributes = {},
                       const QStringList &variables = {})
{
    ReportTemplate reportTemplate = ReportTemplate::blank();
    TemplateNode &root = reportTemplate.root();
    for (const QString &variable : variables) {
        TemplateNode item;
        item.tag = "item";
        item.attributes = {{"Name", variable.section('=', 0, 0)},
                           {"Value", variable.section('=', 1)}};
        root.child("Variables")->children.push_back(item);
    }
    TemplateNode &page = root.children.back();
    TemplateNode band;
    band.tag = "TfrxReportTitle";
    band.attributes = {{"Name", "Baslik"}, {"Top", "10"}, {"Height", "20"}, {"Width", "718"}};
    TemplateNode memo;
    memo.tag = "TfrxMemoView";
    memo.attributes = {{"Name", "Metin"},
                       {"Width", "700"},
                       {"Height", "20"},
                       {"WordWrap", "False"},
                       {"Text", text}};
    TemplateNode child;
    child.tag = "TfrxChild";
    child.attributes = {
        {"Name", "Ek"}, {"Top", "100"}, {"Height", "20"}, {"Width", "718"}, {"Child", "Baslik"}};
    for (const Attribute &attribute : attributes) {
        TemplateNode &target = attribute.element == "page"   ? page
                               : attribute.element == "band" ? band
                                                             : memo;
        target.set(attribute.name, attribute.value);
    }
    band.children.push_back(memo);
    page.children.push_back(band);
    page.children.push_back(child);

    QStandardItemModel rows(1, 2);
    rows.setHorizontalHeaderLabels({"TUTAR", "TARIH"});
    rows.setData(rows.index(0, 0), 1234.5);
    rows.setData(rows.index(0, 1), QDate(2023, 3, 5));
    Report report;
    report.setTemplate(reportTemplate);
    report.setDataSet("Fr_Rapor", &rows);
    report.setClock(QDateTime(QDate(2023, 3, 5), QTime(9, 5, 7)));
    return report.prepare();
}

QString repeated(const QString &part, int times)
{
    return part.repeated(times);
}

// IIF(1, IIF(1, ... 1 ..., 0), 0) nested `levels` deep.
QString nestedIif(int levels)
{
    return repeated("IIF(1, ", levels) + "1" + repeated(", 0)", levels);
}

} // namespace

void TestHostileTemplates::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Attribute>>("attributes");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("message");

    const QList<Attribute> none;
    const QStringList noVariables;
    // Integer division of numbers beyond 64 bits used to end the process with SIGFPE.
    QTest::newRow("1e300 div -1") << "[1e300 div -1]" << none << noVariables
                                  << "Metin nesnesi: div için sayı tam sayı aralığının dışında";
    QTest::newRow("1e300 mod -1") << "[1e300 mod -1]" << none << noVariables
                                  << "Metin nesnesi: mod için sayı tam sayı aralığının dışında";
    QTest::newRow("divisor beyond 64 bits")
        << "[5 div 1e19]" << none << noVariables << "div için sayı tam sayı aralığının dışında";

    // Variables that need themselves used to overflow the stack.
    QTest::newRow("A=A") << "[A]" << none << QStringList{"A=A"}
                         << "\"A\" değişkeninin değeri kendisine dayanıyor: A → A";
    QTest::newRow("A=B, B=A") << "[A]" << none << QStringList{"A=B", "B=A"}
                              << "\"A\" değişkeninin değeri kendisine dayanıyor: A → B → A";
    QTest::newRow("A=[A]") << "[A]" << none << QStringList{"A=[A]"}
                           << "\"A\" değişkeninin değeri kendisine dayanıyor: A → A";
    QTest::newRow("A=<A>+1") << "[<A>]" << none << QStringList{"A=<A>+1"}
                             << "\"A\" değişkeninin değeri kendisine dayanıyor: A → A";
    QTest::newRow("cycle entered from outside")
        << "[<C>]" << none << QStringList{"C=<A> * 2", "A=<B>", "B=<A> + 1"}
        << "\"A\" değişkeninin değeri kendisine dayanıyor: A → B → A";

    // Deep nesting used to overflow the parser's stack; a long flat chain its evaluator's.
    const QString tooDeep = "İfade çok derin iç içe: en çok 256 düzey";
    QTest::newRow("10,000 parentheses")
        << "[" + repeated("(", 10000) + "1" + repeated(")", 10000) + "]" << none << noVariables
        << tooDeep;
    QTest::newRow("10,000 minus signs")
        << "[" + repeated("- ", 10000) + "1]" << none << noVariables << tooDeep;
    QTest::newRow("10,000 nots") << "[" + repeated("not ", 10000) + "True]" << none << noVariables
                                 << tooDeep;
    QTest::newRow("IIF nested 1,000 deep")
        << "[" + nestedIif(1000) + "]" << none << noVariables << tooDeep;
    // A variable's value is not limited in length: its 200,000 terms reach the parser.
    QTest::newRow("200,000-term sum")
        << "[<V>]" << none << QStringList{"V=1" + repeated("+1", 199999)} << tooDeep;
    QTest::newRow("nesting spread over variables")
        << "[<V>]" << none
        << QStringList{"V=" + repeated("- ", 200) + "<W>", "W=" + repeated("- ", 200) + "1"}
        << tooDeep;

    // Undefined behaviour the sanitizers reported without a crash.
    QTest::newRow("StrToInt('1e300')") << "[StrToInt('1e300')]" << none << noVariables
                                       << "Metin nesnesi: \"1e300\" tam sayı olarak çok büyük";
    QTest::newRow("date minus 1e18") << "[<Fr_Rapor.\"TARIH\"> - 1e18]" << none << noVariables
                                     << "Metin nesnesi: Tarihe eklenen gün sayısı çok büyük";
    QTest::newRow("date plus 1e18") << "[<Fr_Rapor.\"TARIH\"> + 1e18]" << none << noVariables
                                    << "Tarihe eklenen gün sayısı çok büyük";
    QTest::newRow("Font.Height 2147483648")
        << "x" << QList<Attribute>{{"memo", "Font.Height", "2147483648"}} << noVariables
        << "Metin nesnesi: Font.Height=\"2147483648\" geçersiz; -1000 ile 1000 piksel";
    QTest::newRow("band font too high")
        << "x" << QList<Attribute>{{"band", "Font.Height", "-5000"}} << noVariables
        << "Baslik bandı: Font.Height=\"-5000\" geçersiz";

    // Sizes that used to hang the preparation or overflow an int on export.
    QTest::newRow("LeftMargin 2147483648")
        << "x" << QList<Attribute>{{"page", "LeftMargin", "2147483648"}} << noVariables
        << "Page1 sayfası: LeftMargin=\"2147483648\" geçersiz; 0 ile 2000 mm";
    QTest::newRow("LeftMargin 1.79E308")
        << "x" << QList<Attribute>{{"page", "LeftMargin", "1.79E308"}} << noVariables
        << "Page1 sayfası: LeftMargin=\"1.79E308\" geçersiz";
    QTest::newRow("paper of 0 mm") << "x" << QList<Attribute>{{"page", "PaperHeight", "0"}}
                                   << noVariables << "Page1 sayfası: PaperHeight=\"0\" geçersiz";
    QTest::newRow("paper wider than 2 m")
        << "x" << QList<Attribute>{{"page", "PaperWidth", "1e6"}} << noVariables
        << "Page1 sayfası: PaperWidth=\"1e6\" geçersiz";
    QTest::newRow("object far outside")
        << "x" << QList<Attribute>{{"memo", "Width", "1e12"}} << noVariables
        << "Metin nesnesi: Width=\"1e12\" geçersiz; -100000 ile 100000 piksel";
    QTest::newRow("band of infinite height")
        << "x" << QList<Attribute>{{"band", "Height", "inf"}} << noVariables
        << "Baslik bandı: Height=\"inf\" geçersiz";

    // Texts too long to lay out in bounded time.
    QTest::newRow("10 MB Text attribute")
        << QString(10 * 1024 * 1024, 'x') << none << noVariables
        << "Metin nesnesi: metni 10485760 karakter; bir nesnenin metni en çok 100000 karakter";
    QTest::newRow("200,000-character date format")
        << "[<Fr_Rapor.\"TARIH\">]"
        << QList<Attribute>{{"memo", "DisplayFormat.Kind", "fkDateTime"},
                            {"memo", "DisplayFormat.FormatStr", repeated("dd.mm.yyyy ", 18182)}}
        << noVariables << "Metin nesnesi: hazırlanan metni 200002 karakter";

    // A chain of child bands that returns to its start would print without end.
    QTest::newRow("child bands in a cycle")
        << "x" << QList<Attribute>{{"band", "Child", "Ek"}} << noVariables
        << "Baslik bandı: alt bantları kendisine dönüyor (Baslik → Ek → Baslik)";
}

void TestHostileTemplates::refused()
{
    QFETCH(QString, text);
    QFETCH(QList<Attribute>, attributes);
    QFETCH(QStringList, variables);
    QFETCH(QString, message);
    try {
        prepare(text, attributes, variables);
        QFAIL("no error");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message().left(300)));
    }
}

void TestHostileTemplates::bounded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Attribute>>("attributes");
    QTest::addColumn<QString>("expected");

    const QList<Attribute> none;
    // The one 64-bit quotient that does not fit: given as a number, not a wrapped integer.
    QTest::newRow("-2^63 div -1") << "[-9223372036854775808 div -1]" << none
                                  << "9,22337203685478e+18";
    QTest::newRow("-2^63 mod -1") << "[-9223372036854775808 mod -1]" << none << "0";
    QTest::newRow("div -1 keeps an integer") << "[7 div -1] [7 mod -1]" << none << "-7 0";
    QTest::newRow("Copy from 1e300") << "[Copy('abcdef', 1e300, 2)]" << none << "";
    QTest::newRow("Copy from -1e300") << "[Copy('abcdef', -1e300, 2)]" << none << "ab";
    QTest::newRow("Copy 1e300 characters") << "[Copy('abcdef', 2, 1e300)]" << none << "bcdef";
    QTest::newRow("Copy with NaN")
        << "[Copy('abcdef', 1e300 * 1e300 - 1e300 * 1e300, 2)]" << none << "ab";
    QTest::newRow("StrToInt within range") << "[StrToInt('2147483647')]" << none << "2147483647";
    // Widths and precisions are cut to 1,000 characters.
    QTest::newRow("%999999999.2n")
        << "[Format('%999999999.2n', 1234.5)]" << none << QString("1.234,50").rightJustified(1000);
    QTest::newRow("display format %999999999.999999n")
        << "[Fr_Rapor.\"TUTAR\"]"
        << QList<Attribute>{{"memo", "DisplayFormat.Kind", "fkNumeric"},
                            {"memo", "DisplayFormat.FormatStr", "%999999999.999999n"}}
        // 20 decimals, the last ones the double's binary remainder, padded to 1,000.
        << QString("1.234,50000000001247281152").rightJustified(1000);
    QTest::newRow("a number of days far beyond any date is no date")
        << "[FormatDateTime('dd.mm.yyyy', 1e300)]" << none << "";
}

void TestHostileTemplates::bounded()
{
    QFETCH(QString, text);
    QFETCH(QList<Attribute>, attributes);
    QFETCH(QString, expected);
    const PreparedReport prepared = prepare(text, attributes);
    QVERIFY(!prepared.pages.empty() && !prepared.pages[0].items.empty());
    QCOMPARE(prepared.pages[0].items[0].text, expected);
}

void TestHostileTemplates::longWordWrapsGreedily_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("2,000 characters") << 2000;
    // Took 50 s when every break re-measured the rest of the word.
    QTest::newRow("100,000 characters") << 100000;
}

void TestHostileTemplates::longWordWrapsGreedily()
{
    QFETCH(int, length);
    QString word;
    for (int i = 0; i < length; ++i)
        word += QChar(u"iWmş1.A"[i % 7]);
    const PreparedReport prepared = prepare(word, {{"memo", "WordWrap", "True"}});
    const QStringList lines = prepared.pages.at(0).items.at(0).text.split('\n');
    QCOMPARE(lines.join(QString()), word);
    QVERIFY(lines.size() > 1);
    // Each line holds as many characters as fit the box (700 px less 2 px gaps), no fewer.
    const QFontMetricsF metrics(FontSpec().toFont());
    const double width = 700 - 2 * 2;
    qsizetype start = 0;
    for (qsizetype i = 0; i < lines.size() && i < 40; ++i) {
        const QString &line = lines.at(i);
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(QString::number(i)));
        if (i + 1 < lines.size())
            QVERIFY2(metrics.horizontalAdvance(word.mid(start, line.size() + 1)) > width,
                     qPrintable(QString::number(i)));
        start += line.size();
    }
}

void TestHostileTemplates::pageCountIsLimited()
{
    // 100,000 rows of a band taller than half a page would give 100,000 pages; the limit is
    // lowered to keep the test short, the check is the same.
    ReportTemplate reportTemplate = ReportTemplate::blank();
    TemplateNode band;
    band.tag = "TfrxMasterData";
    band.attributes = {{"Name", "Satirlar"},
                       {"Top", "10"},
                       {"Height", "600"},
                       {"Width", "718"},
                       {"RowCount", "100000"}};
    reportTemplate.root().children.back().children.push_back(band);
    Report report;
    report.setTemplate(reportTemplate);
    report.setPageLimit(5000);
    try {
        report.prepare();
        QFAIL("no error");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains("Rapor 5000 sayfayı aşıyor"),
                 qPrintable(error.message()));
    }
}

QTEST_MAIN(TestHostileTemplates)
#include "tst_hostiletemplates.moc"
