#pragma once

#include "data/ProgramError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Reports {

// The one error type of the report engine: a broken template, an unknown field or variable,
// an unwritable file. The message is Turkish and meant for the user; line and column are set
// (1-based) when the error points into a template file.
class ReportError : public ProgramError
{
public:
    explicit ReportError(const QString &message, int line = 0, int column = 0);
    const QString &message() const { return text(); }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    int m_line = 0;
    int m_column = 0;
};

// One XML element of a template, kept whole: every attribute in its order and every child,
// known or not, so that a template read and written again loses nothing.
struct TemplateNode
{
    QString tag;
    QList<std::pair<QString, QString>> attributes;
    std::vector<TemplateNode> children;

    bool has(const QString &name) const;
    QString value(const QString &name, const QString &fallback = {}) const;
    double number(const QString &name, double fallback = 0) const;
    int integer(const QString &name, int fallback = 0) const;
    bool boolean(const QString &name, bool fallback = false) const;
    void set(const QString &name, const QString &value);
    void remove(const QString &name);
    const TemplateNode *child(const QString &childTag) const;
    TemplateNode *child(const QString &childTag);
};

// A report template (.fr3): the element tree of the file. Reading repairs what real files get
// wrong (ANSI bytes in a file declared UTF-8, text after the root, comma decimals); writing
// produces UTF-8 with numbers in point notation.
class ReportTemplate
{
public:
    // Throws ReportError with line and column for a file that cannot be read.
    static ReportTemplate fromData(const QByteArray &data);
    static ReportTemplate fromFile(const QString &fileName);
    // A new, empty report with the designer's defaults: A4 portrait, 10 mm margins, Arial 13 px.
    static ReportTemplate blank();

    QByteArray toData() const;
    // Written atomically; throws ReportError when the file cannot be written.
    void save(const QString &fileName) const;

    TemplateNode &root() { return m_root; }
    const TemplateNode &root() const { return m_root; }
    bool isEmpty() const { return m_root.tag.isEmpty(); }

    // Names declared in <Variables> with their value expressions (category headings skipped).
    QList<std::pair<QString, QString>> variables() const;

private:
    // `inheritance`: a derived template (root <inherited>, or ParentReport on the root) is read
    // as it stands; fromFile lays it over its parent.
    static ReportTemplate read(const QByteArray &data, bool inheritance);
    // `chain`: the files the derivation passed through, to refuse a chain that loops.
    static ReportTemplate readFile(const QString &fileName, QStringList &chain);

    TemplateNode m_root;
};

// Parses a number written with a point or a comma and an optional exponent ("-2,685E-5").
double parseTemplateNumber(const QString &text, bool *ok = nullptr);
// Writes a number the way templates store it: point decimals, no needless digits.
QString formatTemplateNumber(double value);

// Decodes Windows-1254 bytes; used for files that are not UTF-8 and for CSV input.
QString decodeWindows1254(const QByteArray &bytes);
// Encodes to Windows-1254; characters it cannot hold become "?".
QByteArray encodeWindows1254(const QString &text);

} // namespace Reports
