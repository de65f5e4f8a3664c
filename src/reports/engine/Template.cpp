/*
 * Reads report template files into a tree of TemplateNode elements and writes that tree back as
 * UTF-8 XML. read() first turns the bytes into UTF-8: it drops a byte order mark, rewrites the XML
 * declaration and reads ANSI bytes as Windows-1254. It then builds the tree with a stack of open
 * elements and turns comma decimals in numeric attributes into points. readFile() follows
 * ParentReport from a derived template to a parent file in the same folder, reads that parent
 * recursively and lays the derived tree over it with overlay(). Writing goes through writeNode(),
 * which escapes attribute values so that a saved template reads back to the same attributes.
 */
#include "Template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Reports {

ReportError::ReportError(const QString &message, int line, int column)
    : ProgramError(message)
    , m_line(line)
    , m_column(column)
{}

// ---------------------------------------------------------------------------------------------
// TemplateNode

bool TemplateNode::has(const QString &name) const
{
    // The first attribute with the name counts: has, value and set look only at that one, while
    // remove drops every attribute of the name.
    for (const auto &attribute : attributes)
        if (attribute.first == name)
            return true;
    return false;
}

QString TemplateNode::value(const QString &name, const QString &fallback) const
{
    for (const auto &attribute : attributes)
        if (attribute.first == name)
            return attribute.second;
    return fallback;
}

double TemplateNode::number(const QString &name, double fallback) const
{
    // An absent attribute and one that does not parse both give the fallback; for example
    // "1.234,5" becomes "1.234.5" in parseTemplateNumber, fails to parse, and so also gives the
    // fallback.
    if (!has(name))
        return fallback;
    bool ok = false;
    const double result = parseTemplateNumber(value(name), &ok);
    return ok ? result : fallback;
}

int TemplateNode::integer(const QString &name, int fallback) const
{
    // Values beyond an int (or not finite) are cut to its range rather than wrapped.
    const double value = std::round(number(name, fallback));
    // A NaN result gives the fallback instead of being clamped.
    if (std::isnan(value))
        return fallback;
    return int(std::clamp(value, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

bool TemplateNode::boolean(const QString &name, bool fallback) const
{
    if (!has(name))
        return fallback;
    // Only "True", in any letter case, is true; "1", "yes" or an empty value give false, and the
    // fallback is used only when the attribute is absent.
    return value(name).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

void TemplateNode::set(const QString &name, const QString &newValue)
{
    for (auto &attribute : attributes) {
        if (attribute.first == name) {
            attribute.second = newValue;
            return;
        }
    }
    // A new name is appended, so attributes keep the order in which they were first set when the
    // template is written.
    attributes.append({name, newValue});
}

void TemplateNode::remove(const QString &name)
{
    attributes.removeIf([&](const auto &attribute) { return attribute.first == name; });
}

const TemplateNode *TemplateNode::child(const QString &childTag) const
{
    // The first child with the tag is returned; the pointer points into the children vector, so it
    // is only good until that vector changes.
    for (const TemplateNode &node : children)
        if (node.tag == childTag)
            return &node;
    return nullptr;
}

TemplateNode *TemplateNode::child(const QString &childTag)
{
    for (TemplateNode &node : children)
        if (node.tag == childTag)
            return &node;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Numbers and code pages

double parseTemplateNumber(const QString &text, bool *ok)
{
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool parsed = false;
    const double result = normal.toDouble(&parsed);
    if (ok)
        *ok = parsed;
    return parsed ? result : 0.0;
}

QString formatTemplateNumber(double value)
{
    // Values within 1e-9 of a whole number are written without decimals, so 10.0000000001 gives
    // "10". Other values are written with six decimals and then lose their trailing zeros: 2.5
    // gives "2.500000" and then "2.5", and 0.0000001 ends as "0".
    if (std::abs(value - std::round(value)) < 1e-9)
        return QString::number(qint64(std::llround(value)));
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

namespace {

// Windows-1254 bytes 0x80..0x9F; 0xA0..0xFF is Latin-1 but for six Turkish letters.
const char16_t cp1254High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
};

char16_t cp1254Char(unsigned char byte)
{
    // Bytes below 0x80 are ASCII. Bytes 0x80..0x9F are read from the table by their offset, so
    // 0x85 reads index 5. The switch handles the six bytes of 0xA0..0xFF that differ from Latin-1,
    // and every other byte keeps its own value as the code point.
    if (byte < 0x80)
        return byte;
    if (byte < 0xA0)
        return cp1254High[byte - 0x80];
    switch (byte) {
    case 0xD0:
        return 0x011E;
    case 0xDD:
        return 0x0130;
    case 0xDE:
        return 0x015E;
    case 0xF0:
        return 0x011F;
    case 0xFD:
        return 0x0131;
    case 0xFE:
        return 0x015F;
    default:
        return byte;
    }
}

// Length of a valid UTF-8 sequence starting at `position`, or 0 when the bytes there are not
// UTF-8 (a stray ANSI byte).
int utf8SequenceLength(const QByteArray &data, qsizetype position)
{
    // The lead bytes 0x80..0xC1 and 0xF5..0xFF never start a sequence, so they give 0.
    const auto lead = static_cast<unsigned char>(data.at(position));
    int length = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    // A sequence cut off by the end of the data does not count as UTF-8, and each byte after the
    // lead must have the form 10xxxxxx. For example, 0xC3 followed by 'a' gives 0, so the 0xC3 is
    // read as an ANSI byte.
    if (position + length > data.size())
        return 0;
    for (int i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(data.at(position + i)) & 0xC0) != 0x80)
            return 0;
    return length;
}

// Turns a file that claims UTF-8 but holds ANSI bytes here and there into clean UTF-8: valid
// sequences stay, every other byte is read as Windows-1254.
QByteArray repairUtf8(const QByteArray &data)
{
    QByteArray result;
    // A little extra room is reserved because each repaired byte grows into two or three UTF-8
    // bytes.
    result.reserve(data.size() + 64);
    qsizetype position = 0;
    while (position < data.size()) {
        const int length = utf8SequenceLength(data, position);
        if (length > 0) {
            result.append(data.constData() + position, length);
            position += length;
        } else {
            // A stray byte is replaced by the UTF-8 form of its Windows-1254 character, so the XML
            // reader always gets valid UTF-8.
            result.append(
                QString(QChar(cp1254Char(static_cast<unsigned char>(data.at(position))))).toUtf8());
            ++position;
        }
    }
    return result;
}

// Attributes that hold numbers; their comma decimals are turned into points when read.
bool isNumericAttribute(const QString &name)
{
    // Besides the names listed, any name ending in Margin or .Width (such as LeftMargin or
    // Frame.Width) counts as numeric.
    static const QSet<QString> names = {
        QStringLiteral("Left"),         QStringLiteral("Top"),
        QStringLiteral("Width"),        QStringLiteral("Height"),
        QStringLiteral("PaperWidth"),   QStringLiteral("PaperHeight"),
        QStringLiteral("Font.Height"),  QStringLiteral("GapX"),
        QStringLiteral("GapY"),         QStringLiteral("Curve"),
        QStringLiteral("Zoom"),         QStringLiteral("Rotation"),
        QStringLiteral("ColumnWidth"),  QStringLiteral("ColumnGap"),
        QStringLiteral("LineSpacing"),  QStringLiteral("CharSpacing"),
        QStringLiteral("ParagraphGap"),
    };
    return names.contains(name) || name.endsWith(QLatin1String("Margin")) ||
           name.endsWith(QLatin1String(".Width"));
}

QString normaliseNumber(const QString &name, const QString &value)
{
    // A value is changed only when the whole of it is a single comma number: "12,5" becomes
    // "12.5", while "1,2,3" or a comma inside an expression is left as written.
    if (!isNumericAttribute(name) || !value.contains(QLatin1Char(',')))
        return value;
    static const QRegularExpression commaNumber(
        QStringLiteral("^\\s*-?\\d+,\\d*([eE][-+]?\\d+)?\\s*$"));
    if (!commaNumber.match(value).hasMatch())
        return value;
    // The value is rewritten through formatTemplateNumber, so it keeps at most six decimals; for
    // example "1,5E-3" becomes "0.0015".
    return formatTemplateNumber(parseTemplateNumber(value));
}

QString readerProblem(const QXmlStreamReader &reader)
{
    // Turns the reader's kinds of error into the Turkish phrases that end read's "cannot be read"
    // message; other kinds use Qt's own error text.
    switch (reader.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("dosya beklenmedik yerde bitiyor");
    case QXmlStreamReader::NotWellFormedError:
        return QStringLiteral("XML yapısı bozuk (%1)").arg(reader.errorString());
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("beklenmeyen öğe (%1)").arg(reader.errorString());
    default:
        return reader.errorString();
    }
}

QString escapeXml(const QString &text)
{
    QString result;
    result.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            result += QLatin1String("&amp;");
            break;
        case '<':
            result += QLatin1String("&lt;");
            break;
        case '>':
            result += QLatin1String("&gt;");
            break;
        case '"':
            result += QLatin1String("&quot;");
            break;
        // Carriage returns, line breaks and tabs are written as character references because an
        // XML reader turns literal ones in attribute values into spaces, which would change the
        // value on the next read.
        case '\r':
            result += QLatin1String("&#13;");
            break;
        case '\n':
            result += QLatin1String("&#10;");
            break;
        case '\t':
            result += QLatin1String("&#9;");
            break;
        default:
            result += c;
        }
    }
    return result;
}

void writeNode(const TemplateNode &node, QString &out, int depth)
{
    // Each level is indented by two spaces. An element without children is written self-closing;
    // otherwise its children follow one level deeper before the closing tag. Only tags, attributes
    // and children are written, since TemplateNode holds no element text.
    out += QString(depth * 2, QLatin1Char(' '));
    out += QLatin1Char('<') + node.tag;
    for (const auto &[name, value] : node.attributes)
        out += QLatin1Char(' ') + name + QLatin1String("=\"") + escapeXml(value) + QLatin1Char('"');
    if (node.children.empty()) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1String(">\n");
    for (const TemplateNode &child : node.children)
        writeNode(child, out, depth + 1);
    out += QString(depth * 2, QLatin1Char(' ')) + QLatin1String("</") + node.tag +
           QLatin1String(">\n");
}

} // namespace

QString decodeWindows1254(const QByteArray &bytes)
{
    QString result;
    result.reserve(bytes.size());
    // Each byte becomes one character, so the result has as many characters as the input has
    // bytes.
    for (const char byte : bytes)
        result += QChar(cp1254Char(static_cast<unsigned char>(byte)));
    return result;
}

QByteArray encodeWindows1254(const QString &text)
{
    QByteArray result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x80) {
            result += char(code);
            continue;
        }
        // For a character outside ASCII, the 128 high bytes are searched for one that decodes to
        // it; the first match wins, and if none matches the byte is '?'.
        char found = '?';
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            if (cp1254Char(static_cast<unsigned char>(byte)) == code) {
                found = char(byte);
                break;
            }
        }
        result += found;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// ReportTemplate

ReportTemplate ReportTemplate::fromData(const QByteArray &rawData)
{
    return read(rawData, false);
}

ReportTemplate ReportTemplate::read(const QByteArray &rawData, bool inheritance)
{
    // Data that is empty or only whitespace is refused before any XML is parsed.
    if (rawData.trimmed().isEmpty())
        throw ReportError(QStringLiteral("Şablon dosyası boş."));

    QByteArray data = rawData;
    // A UTF-8 byte order mark is dropped so that the declaration check below can see "<?xml" at
    // the very start.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Whatever the declaration says, the reader gets clean UTF-8.
    static const QRegularExpression declaredEncoding(QStringLiteral("encoding=\"([^\"]*)\""));
    // When the data starts with a declaration, its encoding is noted and the declaration is
    // replaced by one that says utf-8, keeping everything after the "?>". Without a declaration
    // the encoding stays empty and the bytes are treated as UTF-8.
    const qsizetype declarationEnd = data.startsWith("<?xml") ? data.indexOf("?>") : -1;
    QString encoding;
    if (declarationEnd > 0) {
        const QString declaration = QString::fromLatin1(data.left(declarationEnd));
        const QRegularExpressionMatch match = declaredEncoding.match(declaration);
        if (match.hasMatch())
            encoding = match.captured(1).toLower();
        data = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + data.mid(declarationEnd + 2);
    }
    // All four ANSI names, windows-1252 and iso-8859-1 included, are decoded as Windows-1254. Any
    // other encoding, or none at all, goes through repairUtf8, which keeps valid UTF-8 and reads
    // each stray byte as Windows-1254.
    const bool ansi =
        encoding == QLatin1String("windows-1254") || encoding == QLatin1String("iso-8859-9") ||
        encoding == QLatin1String("windows-1252") || encoding == QLatin1String("iso-8859-1");
    data = ansi ? decodeWindows1254(data).toUtf8() : repairUtf8(data);

    QXmlStreamReader reader(data);
    ReportTemplate result;
    // The stack holds the open elements from the root down. Its pointers stay valid because a
    // parent's children vector only grows after the previous child has been closed and popped, and
    // an open element's ancestors never move.
    std::vector<TemplateNode *> stack;
    bool rootDone = false;
    while (!rootDone && !reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            TemplateNode node;
            node.tag = reader.name().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                const QString name = attribute.qualifiedName().toString();
                // Attribute names keep any prefix because qualifiedName is used, and each value
                // passes through normaliseNumber, so comma decimals are fixed once, while reading.
                node.attributes.append({name, normaliseNumber(name, attribute.value().toString())});
            }
            // The first element is the root. <inherited> is accepted only when read is called with
            // inheritance, and any root other than that or <TfrxReport> is refused; both errors
            // give the reader's position at that element.
            if (stack.empty()) {
                const int line = int(reader.lineNumber());
                const int column = int(reader.columnNumber());
                if (node.tag == QLatin1String("inherited") && !inheritance)
                    throw ReportError(
                        QStringLiteral("Şablon okunamadı (satır %1, sütun %2): başka bir şablondan "
                                       "türetilmiş şablonlar (ParentReport=\"%3\") desteklenmiyor.")
                            .arg(line)
                            .arg(column)
                            .arg(node.value(QStringLiteral("ParentReport"))),
                        line, column);
                if (node.tag != QLatin1String("TfrxReport") &&
                    node.tag != QLatin1String("inherited"))
                    throw ReportError(
                        QStringLiteral("Şablon okunamadı (satır %1, sütun %2): bu dosya bir rapor "
                                       "şablonu değil, kök öğe <%3>.")
                            .arg(line)
                            .arg(column)
                            .arg(node.tag),
                        line, column);
                result.m_root = std::move(node);
                stack.push_back(&result.m_root);
            } else {
                // The child is moved into its parent, and its new place at the back of the
                // parent's children is pushed as the open element.
                stack.back()->children.push_back(std::move(node));
                stack.push_back(&stack.back()->children.back());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            stack.pop_back();
            // Anything after the root's end (some files carry trailing text) is not read.
            if (stack.empty())
                rootDone = true;
        }
    }
    // Reaching the end without closing the root means either a parser error, described by
    // readerProblem, or data that holds no element at all.
    if (!rootDone) {
        const int line = int(reader.lineNumber());
        const int column = int(reader.columnNumber());
        const QString problem = reader.hasError()
                                    ? readerProblem(reader)
                                    : QStringLiteral("kök öğe <TfrxReport> bulunamadı");
        throw ReportError(QStringLiteral("Şablon okunamadı (satır %1, sütun %2): %3.")
                              .arg(line)
                              .arg(column)
                              .arg(problem),
                          line, column);
    }
    return result;
}

namespace {

// Whether two elements are the same element of a parent template and of a template derived
// from it: the same name, or for unnamed elements (Datasets, Variables) the same tag.
bool sameElement(const TemplateNode &a, const TemplateNode &b)
{
    // When either element has a Name, only the names decide, ignoring case, so a named element
    // never matches an unnamed one. Unnamed elements match by tag only when at least one of them
    // has children, so two empty unnamed leaves are never matched this way.
    const QString nameA = a.value(QStringLiteral("Name"));
    const QString nameB = b.value(QStringLiteral("Name"));
    if (!nameA.isEmpty() || !nameB.isEmpty())
        return nameA.compare(nameB, Qt::CaseInsensitive) == 0;
    return a.tag == b.tag && (!a.children.empty() || !b.children.empty());
}

// The derived element laid over its parent's: its attributes replace the parent's, its
// children replace the parent's children of the same name and the others are added.
void overlay(TemplateNode &base, const TemplateNode &derived)
{
    // Attributes are set one at a time: one the derived element repeats replaces the parent's
    // value in place, and a new one is appended. ParentReport is never copied, and the base keeps
    // its own tag, so a root read as <inherited> ends up as the parent's <TfrxReport>.
    for (const auto &[name, value] : derived.attributes)
        if (name != QLatin1String("ParentReport"))
            base.set(name, value);
    for (const TemplateNode &child : derived.children) {
        const auto same =
            std::find_if(base.children.begin(), base.children.end(),
                         [&](const TemplateNode &node) { return sameElement(node, child); });
        // A matching child is merged recursively, using the first match in the base.
        if (same != base.children.end()) {
            overlay(*same, child);
        } else if (std::none_of(
                       base.children.begin(), base.children.end(), [&](const TemplateNode &node) {
                           // A child with no match is added unless the base already has a
                           // childless element with the same tag and the same attributes in the
                           // same order, so a leaf repeated from the parent is not doubled.
                           return node.tag == child.tag && node.attributes == child.attributes &&
                                  node.children.empty() && child.children.empty();
                       })) {
            base.children.push_back(child);
        }
    }
}

} // namespace

ReportTemplate ReportTemplate::fromFile(const QString &fileName)
{
    // Starts with an empty chain, which the recursion in readFile fills.
    QStringList chain;
    return readFile(fileName, chain);
}

ReportTemplate ReportTemplate::readFile(const QString &fileName, QStringList &chain)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Şablon dosyası açılamadı: %1 (%2)").arg(fileName, file.errorString()));
    ReportTemplate derived;
    try {
        // Errors from read are thrown again with the file name in front and the same line and
        // column, so an error in a parent names the parent file.
        derived = read(file.readAll(), true);
    } catch (const ReportError &error) {
        throw ReportError(QStringLiteral("%1: %2").arg(fileName, error.message()), error.line(),
                          error.column());
    }
    const QString parentName = derived.m_root.value(QStringLiteral("ParentReport")).trimmed();
    // Without ParentReport the file must itself be a full <TfrxReport>; an <inherited> root that
    // names no parent is refused.
    if (parentName.isEmpty()) {
        if (derived.m_root.tag != QLatin1String("TfrxReport"))
            throw ReportError(QStringLiteral("%1: türetilmiş şablon ParentReport ile hangi "
                                             "şablondan türetildiğini söylemiyor.")
                                  .arg(fileName));
        return derived;
    }
    // The parent lies beside the template, whatever folder the name was written with.
    const QFileInfo info(fileName);
    // The derived file's absolute path joins the chain before its parent is read, so a parent that
    // leads back to any file already on the way is caught. For example, if A names B and B names
    // A, the error is thrown when B's parent A is found in the chain [A, B].
    chain << info.absoluteFilePath();
    // Only the last part of ParentReport, after any / or \, is used; for example "sub\Ana.fr3"
    // looks for Ana.fr3 in the derived file's own folder.
    const QString parentFile =
        info.dir().filePath(parentName.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1));
    if (!QFileInfo::exists(parentFile))
        throw ReportError(QStringLiteral("%1: bu şablonun türetildiği \"%2\" şablonu yanında "
                                         "bulunamadı (%3).")
                              .arg(fileName, parentName, parentFile));
    if (chain.contains(QFileInfo(parentFile).absoluteFilePath())) {
        QStringList names;
        for (const QString &member : chain)
            names << QFileInfo(member).fileName();
        names << QFileInfo(parentFile).fileName();
        throw ReportError(QStringLiteral("%1: şablonların türetme zinciri kendisine dönüyor (%2).")
                              .arg(fileName, names.join(QStringLiteral(" → "))));
    }
    // The parent is read with the same chain, so it may itself be derived, and the derived tree is
    // laid over the fully resolved parent.
    ReportTemplate result = readFile(parentFile, chain);
    overlay(result.m_root, derived.m_root);
    return result;
}

ReportTemplate ReportTemplate::blank()
{
    // The root gets three children in this order: an empty Datasets, an empty Variables and one
    // page with the defaults.
    ReportTemplate result;
    TemplateNode &root = result.m_root;
    root.tag = QStringLiteral("TfrxReport");
    root.attributes = {{QStringLiteral("Version"), QStringLiteral("6.0")},
                       {QStringLiteral("ReportOptions.Name"), QString()},
                       {QStringLiteral("EngineOptions.DoublePass"), QStringLiteral("False")}};
    TemplateNode datasets;
    datasets.tag = QStringLiteral("Datasets");
    TemplateNode variables;
    variables.tag = QStringLiteral("Variables");
    TemplateNode page;
    page.tag = QStringLiteral("TfrxReportPage");
    page.attributes = {{QStringLiteral("Name"), QStringLiteral("Page1")},
                       {QStringLiteral("PaperWidth"), QStringLiteral("210")},
                       {QStringLiteral("PaperHeight"), QStringLiteral("297")},
                       {QStringLiteral("PaperSize"), QStringLiteral("9")},
                       {QStringLiteral("LeftMargin"), QStringLiteral("10")},
                       {QStringLiteral("RightMargin"), QStringLiteral("10")},
                       {QStringLiteral("TopMargin"), QStringLiteral("10")},
                       {QStringLiteral("BottomMargin"), QStringLiteral("10")},
                       {QStringLiteral("Font.Name"), QStringLiteral("Arial")},
                       {QStringLiteral("Font.Height"), QStringLiteral("-13")}};
    root.children = {datasets, variables, page};
    return result;
}

QByteArray ReportTemplate::toData() const
{
    // The declaration says utf-8 to match the toUtf8 call below, and writeNode appends the whole
    // tree starting at depth 0.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n");
    writeNode(m_root, out, 0);
    return out.toUtf8();
}

void ReportTemplate::save(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves any existing file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(
            QStringLiteral("Şablon kaydedilemedi: %1 (%2)").arg(fileName, file.errorString()));
    file.write(toData());
    if (!file.commit())
        throw ReportError(
            QStringLiteral("Şablon kaydedilemedi: %1 (%2)").arg(fileName, file.errorString()));
}

QList<std::pair<QString, QString>> ReportTemplate::variables() const
{
    QList<std::pair<QString, QString>> result;
    // A template without <Variables> has no variables. Items with an empty name, or a name
    // starting with a space, are skipped, and each remaining item gives its Name and its Value,
    // which is empty when absent.
    const TemplateNode *list = m_root.child(QStringLiteral("Variables"));
    if (!list)
        return result;
    for (const TemplateNode &item : list->children) {
        const QString name = item.value(QStringLiteral("Name"));
        if (name.isEmpty() || name.startsWith(QLatin1Char(' ')))
            continue;
        result.append({name, item.value(QStringLiteral("Value"))});
    }
    return result;
}

} // namespace Reports
