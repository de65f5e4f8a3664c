#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace Reports {

struct ExpressionNode;
struct AggregateCall;

// What an expression reads while it is evaluated; the preparation answers for the current
// rows, variables and aggregates.
class EvaluationContext
{
public:
    virtual ~EvaluationContext() = default;
    virtual QVariant field(const QString &dataSet, const QString &field) = 0;
    // Variables and system values (Page#, Date, ...); names as written in the template.
    virtual QVariant variable(const QString &name) = 0;
    virtual QVariant aggregate(const AggregateCall &call) = 0;
};

// A parsed expression of a template: fields, variables, literals, operators and functions.
// Operators bind as in most languages (or < and < not < comparisons < + - < * / div mod), so
// both "(<A> > 1) and (<B> < 2)" and "<A> > 1 and <B> < 2" read as meant.
class Expression
{
public:
    // Throws ReportError naming the expression when it cannot be read.
    static Expression parse(const QString &text);

    QVariant evaluate(EvaluationContext &context) const;
    const QString &text() const { return m_text; }
    // The aggregate calls inside, in the order they appear.
    std::vector<std::shared_ptr<AggregateCall>> aggregates() const;

private:
    QString m_text;
    std::shared_ptr<ExpressionNode> m_root;
};

// SUM(expr, Band, Flags), MIN, MAX, AVG, COUNT(Band, Flags) inside an expression.
struct AggregateCall
{
    enum Function
    {
        Sum,
        Count,
        Min,
        Max,
        Avg
    };
    enum Flags
    {
        CountInvisible = 1,
        RunningTotal = 2
    };

    Function function = Sum;
    std::shared_ptr<ExpressionNode> argument; // none for COUNT
    QString band;                             // empty: the data band of the printing band
    int flags = 0;

    QVariant evaluateArgument(EvaluationContext &context) const;
};

// The position of the "]" that closes the "[" at `open` in a memo text, passing over quoted
// text and nested brackets; -1 when the bracket is never closed.
qsizetype closingBracket(const QString &text, qsizetype open);

// A memo text: literal parts and [expression] parts.
class TextTemplate
{
public:
    struct Part
    {
        QString literal;
        std::shared_ptr<Expression> expression; // set for a [...] part
    };

    static TextTemplate parse(const QString &text);
    const std::vector<Part> &parts() const { return m_parts; }
    // The one expression when the text is exactly "[expr]": its value keeps its type.
    const Expression *singleExpression() const;
    bool usesName(const QString &name) const;

private:
    std::vector<Part> m_parts;
    QString m_text;
};

} // namespace Reports
