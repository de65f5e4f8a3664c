/*
 * Parses report expressions into trees of ExpressionNode, evaluates them against an
 * EvaluationContext, and splits template texts into literal runs and bracketed expressions.
 * Expression::parse first tries a pattern for a bare data set field, then hands the text to a
 * recursive-descent Parser whose levels run from or/xor through and, not, comparison, additive,
 * multiplicative and unary down to primary operands. Nesting is bounded three ways, all by
 * Limits::expressionDepth: a DepthGuard on the Parser's own counter during parsing, finished() on
 * the recorded depth of each built node, and a DepthGuard on a thread-local counter during
 * evaluation. Evaluation dispatches on node kind; fields, variables and aggregates come from the
 * context, while built-in functions and operators are computed here, and every failure is thrown
 * as ReportError. TextTemplate::parse uses closingBracket to cut a text at matched square
 * brackets, skipping quoted runs.
 */
#include "Expression.h"

#include "Formatting.h"
#include "Limits.h"
#include "Template.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

namespace Reports {

// One node of a parsed expression. The kind decides which fields matter: literal for Literal,
// first and second for Field, first alone for Name, first with arguments for Call, Unary (one
// argument) and Binary (two), and aggregate for Aggregate.
struct ExpressionNode
{
    enum Kind
    {
        Literal,
        Field,
        Name,
        Call,
        Aggregate,
        Unary,
        Binary
    };
    Kind kind = Literal;
    QVariant literal;
    QString first;  // data set, name, function or operator
    QString second; // field
    std::vector<std::shared_ptr<ExpressionNode>> arguments;
    // The same AggregateCall object is also handed out by Expression::aggregates(), so the tree
    // and that caller share it.
    std::shared_ptr<AggregateCall> aggregate;
    int depth = 1; // levels of nodes below and including this one
};

namespace {

using Node = std::shared_ptr<ExpressionNode>;

// An expression's text as an error message quotes it: long texts are cut.
QString quoted(const QString &text)
{
    // Example: a 200-character text is shown as its first 80 characters followed by an ellipsis.
    constexpr qsizetype shown = 80;
    return text.size() <= shown ? text : text.left(shown) + QStringLiteral("…");
}

// Shared by DepthGuard and finished() so that both depth checks report the same message naming
// Limits::expressionDepth.
[[noreturn]] void tooDeep()
{
    throw ReportError(QStringLiteral("İfade çok derin iç içe: en çok %1 düzey olabilir.")
                          .arg(Limits::expressionDepth));
}

// Counts one level of a recursion (parsing or evaluating) for as long as it lives.
class DepthGuard
{
public:
    explicit DepthGuard(int &depth)
        : m_depth(depth)
    {
        // The counter is raised first and put back before throwing, because a constructor that
        // throws never runs its destructor; without the decrement the counter would stay one level
        // too high for every later parse or evaluation using it.
        if (++m_depth > Limits::expressionDepth) {
            --m_depth;
            tooDeep();
        }
    }
    ~DepthGuard() { --m_depth; }
    // Copying is refused so that no second object can decrement the same counter again.
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

// Recursive-descent parser over one expression text. m_position only moves forward; each parse
// function consumes the longest piece of its own precedence level and returns, leaving later
// blanks to be skipped by atWord, atSymbol or skipBlanks.
class Parser
{
public:
    explicit Parser(const QString &text)
        : m_text(text)
    {}

    // Anything other than blanks left after the top-level expression is an error quoting up to 10
    // characters of it; for 'a b' the name a is read, and the failure reports character 3 with
    // "b".
    Node parseAll()
    {
        Node node = parseOr();
        skipBlanks();
        if (m_position < m_text.size())
            fail(QStringLiteral("fazladan \"%1\"").arg(m_text.mid(m_position, 10)));
        return node;
    }

private:
    // Positions in the message are one-based: m_position 0 is reported as character 1.
    [[noreturn]] void fail(const QString &problem) const
    {
        throw ReportError(QStringLiteral("İfade okunamadı: %1 (%2. karakterde %3)")
                              .arg(quoted(m_text))
                              .arg(m_position + 1)
                              .arg(problem));
    }

    void skipBlanks()
    {
        while (m_position < m_text.size() && m_text.at(m_position).isSpace())
            ++m_position;
    }

    // A keyword matches case-insensitively only when it is not the start of a longer identifier:
    // at 'order', atWord("or") fails because 'd' follows, so names that begin with a keyword still
    // parse as names. On a miss only the leading blanks have been consumed.
    bool atWord(const char *word)
    {
        skipBlanks();
        const QLatin1String latin(word);
        if (m_text.mid(m_position, latin.size()).compare(latin, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype end = m_position + latin.size();
        if (end < m_text.size() &&
            (m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_')))
            return false;
        m_position = end;
        return true;
    }

    // Matches exactly, with no check of what follows, so callers must try longer symbols before
    // their one-character prefixes.
    bool atSymbol(const char *symbol)
    {
        skipBlanks();
        const QLatin1String latin(symbol);
        if (!QStringView(m_text).mid(m_position).startsWith(latin))
            return false;
        m_position += latin.size();
        return true;
    }

    // Sets the node's depth from its arguments; a tree deeper than the limit is refused here,
    // so that evaluating and freeing it never recurses deeper either.
    static Node finished(Node node)
    {
        // Example: a Binary node whose left argument has depth 3 and right argument depth 1 gets
        // depth 4; an aggregate's value argument counts like any other argument.
        int below = 0;
        for (const Node &argument : node->arguments)
            below = std::max(below, argument->depth);
        if (node->aggregate && node->aggregate->argument)
            below = std::max(below, node->aggregate->argument->depth);
        node->depth = below + 1;
        if (node->depth > Limits::expressionDepth)
            tooDeep();
        return node;
    }

    // Called in a loop, this builds left-associative chains: 'a - b - c' becomes (a - b) - c,
    // because each new node takes the tree built so far as its left argument.
    static Node binary(const QString &op, Node left, Node right)
    {
        auto node = std::make_shared<ExpressionNode>();
        node->kind = ExpressionNode::Binary;
        node->first = op;
        node->arguments = {std::move(left), std::move(right)};
        return finished(std::move(node));
    }

    // Lowest precedence: or and xor share one level and group from the left. Parentheses, brackets
    // and function arguments all reenter here, so each of them counts one level of parse recursion
    // through this guard.
    Node parseOr()
    {
        const DepthGuard guard(m_depth);
        Node left = parseAnd();
        for (;;) {
            if (atWord("or"))
                left = binary(QStringLiteral("or"), left, parseAnd());
            else if (atWord("xor"))
                left = binary(QStringLiteral("xor"), left, parseAnd());
            else
                return left;
        }
    }

    // and binds tighter than or: 'a or b and c' parses as a or (b and c).
    Node parseAnd()
    {
        Node left = parseNot();
        while (atWord("and"))
            left = binary(QStringLiteral("and"), left, parseNot());
        return left;
    }

    // not is a prefix over a whole comparison: 'not a = b' is not (a = b), and 'not not a' nests
    // two Unary nodes, each counting a level.
    Node parseNot()
    {
        if (atWord("not")) {
            const DepthGuard guard(m_depth);
            auto node = std::make_shared<ExpressionNode>();
            node->kind = ExpressionNode::Unary;
            node->first = QStringLiteral("not");
            node->arguments = {parseNot()};
            return finished(std::move(node));
        }
        return parseComparison();
    }

    // At most one comparison operator is taken per level, so comparisons do not chain: after 'a <
    // b' this returns without looking for another operator.
    Node parseComparison()
    {
        Node left = parseAdditive();
        // Two-character operators come first, since atSymbol("<") would otherwise take the first
        // character of "<=" and leave "=" behind.
        static const char *const operators[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char *op : operators) {
            if (atSymbol(op))
                return binary(QString::fromLatin1(op), left, parseAdditive());
        }
        return left;
    }

    // + and - group from the left over multiplicative terms; what they mean for texts and dates is
    // chosen at evaluation time in evaluateBinary.
    Node parseAdditive()
    {
        Node left = parseMultiplicative();
        for (;;) {
            if (atSymbol("+"))
                left = binary(QStringLiteral("+"), left, parseMultiplicative());
            else if (atSymbol("-"))
                left = binary(QStringLiteral("-"), left, parseMultiplicative());
            else
                return left;
        }
    }

    // div and mod are words, so they must stand apart from neighbouring letters: 'a div b' is a
    // division, while 'adivb' reads as one name.
    Node parseMultiplicative()
    {
        Node left = parseUnary();
        for (;;) {
            if (atSymbol("*"))
                left = binary(QStringLiteral("*"), left, parseUnary());
            else if (atSymbol("/"))
                left = binary(QStringLiteral("/"), left, parseUnary());
            else if (atWord("div"))
                left = binary(QStringLiteral("div"), left, parseUnary());
            else if (atWord("mod"))
                left = binary(QStringLiteral("mod"), left, parseUnary());
            else
                return left;
        }
    }

    // Unary minus nests by recursion, so '--a' is -(-a). Unary plus builds no node and just parses
    // its operand, but it still counts a level, so a long run of plus signs reaches the depth
    // limit instead of exhausting the stack.
    Node parseUnary()
    {
        if (atSymbol("-")) {
            const DepthGuard guard(m_depth);
            auto node = std::make_shared<ExpressionNode>();
            node->kind = ExpressionNode::Unary;
            node->first = QStringLiteral("-");
            node->arguments = {parseUnary()};
            return finished(std::move(node));
        }
        if (atSymbol("+")) {
            const DepthGuard guard(m_depth);
            return parseUnary();
        }
        return parsePrimary();
    }

    // Literal nodes keep the default kind and depth 1 and skip finished(), since they have no
    // children.
    Node literal(const QVariant &value)
    {
        auto node = std::make_shared<ExpressionNode>();
        node->literal = value;
        return node;
    }

    // Chooses the operand form by its first character: parentheses and square brackets both group,
    // a single quote starts a text, # starts character codes, a digit starts a number, < starts an
    // angle reference, and a letter or underscore starts a name, call or field.
    Node parsePrimary()
    {
        skipBlanks();
        if (m_position >= m_text.size())
            fail(QStringLiteral("ifade eksik"));
        const QChar c = m_text.at(m_position);
        if (c == QLatin1Char('(')) {
            ++m_position;
            Node inner = parseOr();
            if (!atSymbol(")"))
                fail(QStringLiteral("\")\" eksik"));
            return inner;
        }
        if (c == QLatin1Char('[')) {
            ++m_position;
            Node inner = parseOr();
            if (!atSymbol("]"))
                fail(QStringLiteral("\"]\" eksik"));
            return inner;
        }
        if (c == QLatin1Char('\''))
            return literal(readQuoted(QLatin1Char('\'')));
        if (c == QLatin1Char('#')) {
            // Character codes as in Pascal: #13#10.
            QString text;
            // Each # followed by digits adds one character with that code, so '#13#10' gives two
            // characters with codes 13 and 10.
            while (m_position < m_text.size() && m_text.at(m_position) == QLatin1Char('#')) {
                ++m_position;
                const qsizetype start = m_position;
                while (m_position < m_text.size() && m_text.at(m_position).isDigit())
                    ++m_position;
                text += QChar(m_text.mid(start, m_position - start).toInt());
            }
            return literal(text);
        }
        if (c.isDigit())
            return literal(readNumber());
        if (c == QLatin1Char('<'))
            return readAngleReference();
        if (c.isLetter() || c == QLatin1Char('_'))
            return readNameOrCall();
        fail(QStringLiteral("beklenmeyen \"%1\"").arg(c));
    }

    // The opening quote is skipped first, and a doubled quote inside yields one quote: 'it''s'
    // reads as it's. Running off the end of the text fails.
    QString readQuoted(QChar quote)
    {
        QString text;
        ++m_position;
        for (;;) {
            if (m_position >= m_text.size())
                fail(QStringLiteral("kapanmamış tırnak"));
            const QChar c = m_text.at(m_position++);
            if (c == quote) {
                if (m_position < m_text.size() && m_text.at(m_position) == quote) {
                    text += quote;
                    ++m_position;
                    continue;
                }
                return text;
            }
            text += c;
        }
    }

    // Reads digits, then an optional fraction that needs a digit after the dot, then an optional
    // exponent that needs a digit after the e and its sign. Examples: '12' gives int 12, while
    // '12.5' and '1e3' give doubles; in '12.x' the dot is left for the caller, and in '2e' the e
    // is left unread.
    QVariant readNumber()
    {
        const qsizetype start = m_position;
        while (m_position < m_text.size() && m_text.at(m_position).isDigit())
            ++m_position;
        bool real = false;
        if (m_position + 1 < m_text.size() && m_text.at(m_position) == QLatin1Char('.') &&
            m_text.at(m_position + 1).isDigit()) {
            real = true;
            ++m_position;
            while (m_position < m_text.size() && m_text.at(m_position).isDigit())
                ++m_position;
        }
        if (m_position < m_text.size() && m_text.at(m_position).toLower() == QLatin1Char('e')) {
            qsizetype end = m_position + 1;
            if (end < m_text.size() &&
                (m_text.at(end) == QLatin1Char('-') || m_text.at(end) == QLatin1Char('+')))
                ++end;
            if (end < m_text.size() && m_text.at(end).isDigit()) {
                real = true;
                m_position = end;
                while (m_position < m_text.size() && m_text.at(m_position).isDigit())
                    ++m_position;
            }
        }
        const QString digits = m_text.mid(start, m_position - start);
        if (!real) {
            bool ok = false;
            const qlonglong whole = digits.toLongLong(&ok);
            // A whole number beyond int's maximum, or one too long for qlonglong, falls through to
            // a double rather than failing: '3000000000' becomes a double.
            if (ok && whole <= std::numeric_limits<int>::max())
                return int(whole);
        }
        return digits.toDouble();
    }

    // Takes the text up to the next '>' and hands it to reference(). A '<' reaches here only where
    // an operand is expected, because comparison operators are read only after an operand, so here
    // it always starts a reference rather than meaning less-than.
    Node readAngleReference()
    {
        const qsizetype close = m_text.indexOf(QLatin1Char('>'), m_position + 1);
        if (close < 0)
            fail(QStringLiteral("\">\" eksik"));
        const QString inside = m_text.mid(m_position + 1, close - m_position - 1);
        m_position = close + 1;
        return reference(inside);
    }

    // Splits at the first '."': '<Orders."TOTAL">' gives a Field with data set Orders and field
    // TOTAL, the closing quote chopped off. Any other shape, including one with '."' at position
    // 0, becomes a Name holding the trimmed text.
    static Node reference(const QString &inside)
    {
        auto node = std::make_shared<ExpressionNode>();
        const qsizetype dot = inside.indexOf(QLatin1String(".\""));
        if (dot > 0 && inside.trimmed().endsWith(QLatin1Char('"'))) {
            node->kind = ExpressionNode::Field;
            node->first = inside.left(dot).trimmed();
            QString field = inside.mid(dot + 2).trimmed();
            field.chop(1);
            node->second = field;
        } else {
            node->kind = ExpressionNode::Name;
            node->first = inside.trimmed();
        }
        return node;
    }

    // Letters, digits and underscores, optionally ended by a single '#'.
    QString readIdentifier()
    {
        const qsizetype start = m_position;
        while (m_position < m_text.size() && (m_text.at(m_position).isLetterOrNumber() ||
                                              m_text.at(m_position) == QLatin1Char('_')))
            ++m_position;
        if (m_position < m_text.size() && m_text.at(m_position) == QLatin1Char('#'))
            ++m_position;
        return m_text.mid(start, m_position - start);
    }

    Node readNameOrCall()
    {
        const QString name = readIdentifier();
        // Data set and field without brackets: Fr_Rapor."ALAN"
        if (QStringView(m_text).mid(m_position).startsWith(QLatin1String(".\""))) {
            // Skips only the dot; readQuoted then consumes the opening double quote and reads up
            // to the matching one.
            ++m_position;
            auto node = std::make_shared<ExpressionNode>();
            node->kind = ExpressionNode::Field;
            node->first = name;
            node->second = readQuoted(QLatin1Char('"'));
            return node;
        }
        const QString lower = name.toLower();
        // Blanks between a name and '(' are allowed, so 'round (x)' is still a call.
        skipBlanks();
        const bool call = m_position < m_text.size() && m_text.at(m_position) == QLatin1Char('(');
        if (!call) {
            // true and false are literals only when no '(' follows. A bare count is refused, since
            // a COUNT aggregate needs its parentheses.
            if (lower == QLatin1String("true"))
                return literal(true);
            if (lower == QLatin1String("false"))
                return literal(false);
            if (lower == QLatin1String("count"))
                fail(QStringLiteral("COUNT için bant adı eksik"));
            auto node = std::make_shared<ExpressionNode>();
            node->kind = ExpressionNode::Name;
            node->first = name;
            return node;
        }
        ++m_position;
        static const QStringList aggregateNames = {QStringLiteral("sum"), QStringLiteral("count"),
                                                   QStringLiteral("min"), QStringLiteral("max"),
                                                   QStringLiteral("avg")};
        if (aggregateNames.contains(lower))
            return readAggregate(lower);
        // Function names are stored in lower case, so callFunction compares them against
        // lower-case literals. An empty '()' gives a call with no arguments.
        auto node = std::make_shared<ExpressionNode>();
        node->kind = ExpressionNode::Call;
        node->first = lower;
        if (!atSymbol(")")) {
            do {
                node->arguments.push_back(parseOr());
            } while (atSymbol(","));
            if (!atSymbol(")"))
                fail(QStringLiteral("\")\" eksik"));
        }
        return finished(std::move(node));
    }

    // Reads SUM, MIN, MAX and AVG as (value[, band[, flags]]) and COUNT as (band[, flags]) with no
    // value expression, so for COUNT the band part is entered without a comma. Example:
    // 'SUM(<Price>, Band1, 2)' gives argument Price, band Band1 and flags 2. A band is taken only
    // if it starts with a letter or underscore, and the flags are read with readNumber.
    Node readAggregate(const QString &function)
    {
        auto call = std::make_shared<AggregateCall>();
        call->function = function == QLatin1String("sum")     ? AggregateCall::Sum
                         : function == QLatin1String("count") ? AggregateCall::Count
                         : function == QLatin1String("min")   ? AggregateCall::Min
                         : function == QLatin1String("max")   ? AggregateCall::Max
                                                              : AggregateCall::Avg;
        if (call->function != AggregateCall::Count)
            call->argument = parseOr();
        bool first = call->function == AggregateCall::Count;
        if (first || atSymbol(",")) {
            skipBlanks();
            if (m_position < m_text.size() &&
                (m_text.at(m_position).isLetter() || m_text.at(m_position) == QLatin1Char('_')))
                call->band = readIdentifier();
            if (atSymbol(",")) {
                skipBlanks();
                call->flags = readNumber().toInt();
            }
        }
        if (!atSymbol(")"))
            fail(QStringLiteral("\")\" eksik"));
        auto node = std::make_shared<ExpressionNode>();
        node->kind = ExpressionNode::Aggregate;
        node->aggregate = call;
        return finished(std::move(node));
    }

    // Refers to the caller's string, so the text must outlive the parser.
    const QString &m_text;
    qsizetype m_position = 0;
    int m_depth = 0; // recursion of the parse functions
};

// Nesting of evaluations on this thread, variables evaluated inside expressions included.
thread_local int evaluationDepth = 0;

// A count or a position from a number: NaN is 0, anything beyond a text's reach is cut to it.
qsizetype toLength(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamping to int's range before the cast keeps huge or infinite values from overflowing the
    // conversion, and trunc drops the fraction toward zero: 3.9 gives 3, -2.5 gives -2, and 1e20
    // gives int's maximum.
    constexpr double reach = double(std::numeric_limits<int>::max());
    return qsizetype(std::clamp(std::trunc(value), -reach, reach));
}

// Whole part of an operand of div or mod; it must fit a 64-bit integer.
qint64 wholeOperand(double value, const QString &op)
{
    // Example: 7.9 div 2.5 works on 7 and 2.
    const double whole = std::trunc(value);
    // 2^63 is exactly representable; every double below it and at least -2^63 converts.
    constexpr double limit = 9223372036854775808.0;
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (!(whole >= -limit && whole < limit))
        throw ReportError(QStringLiteral("%1 için sayı tam sayı aralığının dışında: %2")
                              .arg(op, Formatting::plainText(value)));
    return qint64(whole);
}

// A date moved by a number of days.
QDateTime shiftedDate(const QVariant &date, double days)
{
    // The negated test refuses a NaN day count as well as one beyond Limits::dateShiftDays.
    if (!(std::abs(days) <= Limits::dateShiftDays))
        throw ReportError(QStringLiteral("Tarihe eklenen gün sayısı çok büyük: %1")
                              .arg(Formatting::plainText(days)));
    // Days become rounded seconds: 1.5 adds 129600 seconds, a day and a half.
    return Formatting::toDateTime(date).addSecs(qint64(std::llround(days * 86400)));
}

// Walks the tree in preorder and also descends into each aggregate's own argument, so an aggregate
// nested inside another is listed after the outer one.
void collectAggregates(const Node &node, std::vector<std::shared_ptr<AggregateCall>> &out)
{
    if (!node)
        return;
    if (node->aggregate) {
        out.push_back(node->aggregate);
        collectAggregates(node->aggregate->argument, out);
    }
    for (const Node &argument : node->arguments)
        collectAggregates(argument, out);
}

// A value is true only when it is a real bool that is true, a text equal to True in any letter
// case, or a number that converts to nonzero; the text '1' and the text 'yes' are both false.
bool truthOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
    return Formatting::toNumber(value) != 0;
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

// A date on either side makes both compare as date-times. Otherwise values compare as numbers only
// when at least one is a number under Formatting::isNumber and both convert; failing that, their
// plain texts compare, where '10' sorts before '9'.
int compareValues(const QVariant &left, const QVariant &right)
{
    if (Formatting::isDate(left) || Formatting::isDate(right)) {
        const QDateTime a = Formatting::toDateTime(left);
        const QDateTime b = Formatting::toDateTime(right);
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    bool leftNumber = false;
    bool rightNumber = false;
    const double a = Formatting::toNumber(left, &leftNumber);
    const double b = Formatting::toNumber(right, &rightNumber);
    if ((Formatting::isNumber(left) || Formatting::isNumber(right)) && leftNumber && rightNumber)
        return a < b ? -1 : (a > b ? 1 : 0);
    return QString::compare(Formatting::plainText(left), Formatting::plainText(right));
}

// Wraps a double, so round, trunc, frac and abs results stay doubles rather than becoming ints.
QVariant numberResult(double value)
{
    return value;
}

// Declared ahead because callFunction and evaluateBinary recurse into it.
QVariant evaluateNode(const ExpressionNode &node, EvaluationContext &context);

// The date a function works on; an empty value (a field with no date) is none. Anything else
// that is not a date stops the preparation.
std::optional<QDateTime> dateArgument(const QString &function, const QVariant &value)
{
    // An invalid, null or blank-text value counts as no date: an empty field makes DayOf return 0
    // and IncMonth return an empty value.
    if (!value.isValid() || value.isNull() ||
        (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return std::nullopt;
    const QDateTime date = Formatting::toDateTime(value);
    if (!date.isValid())
        throw ReportError(QStringLiteral("%1 işlevine verilen \"%2\" bir tarih değil.")
                              .arg(function.toUpper(), quoted(Formatting::plainText(value))));
    return date;
}

// A whole number of months or years to move a date by, within the engine's date limit.
int dateStep(const QString &function, double value, double daysPerStep)
{
    // The limit is checked on the span of days the step could cover, with months counted as 31
    // days and years as 366, so 1000 months passes only if 31000 days is within
    // Limits::dateShiftDays. NaN fails this test too, and the fraction is dropped after the check.
    if (!(std::abs(value) * daysPerStep <= Limits::dateShiftDays))
        throw ReportError(QStringLiteral("%1 işlevinde tarihe eklenen değer çok büyük: %2")
                              .arg(function.toUpper(), Formatting::plainText(value)));
    return int(std::trunc(value));
}

// The date functions templates call: EncodeDate, DayOf, IncMonth, StartOfTheMonth... Date and
// Now read the report's clock through the context. None when `name` is none of them.
std::optional<QVariant> callDateFunction(const QString &name, const std::vector<QVariant> &values,
                                         EvaluationContext &context)
{
    const auto need = [&](size_t count) {
        if (values.size() != count)
            throw ReportError(
                QStringLiteral("%1 işlevi %2 değer ister.").arg(name.toUpper()).arg(count));
    };
    // These take no values and are looked up in the context as variables of the same lower-case
    // name.
    if (name == QLatin1String("date") || name == QLatin1String("now") ||
        name == QLatin1String("time")) {
        need(0);
        return context.variable(name);
    }
    if (name == QLatin1String("encodedate")) {
        need(3);
        double parts[3];
        for (size_t i = 0; i < 3; ++i)
            parts[i] = std::trunc(Formatting::toNumber(values[i]));
        // Each part is truncated and range-checked before QDate is built, so no out-of-range value
        // is cast to int. A date such as 31.2 passes the range test but QDate rejects it, and both
        // cases end in the same error, which lists day, month and year.
        const bool inRange = parts[0] >= 1 && parts[0] <= 9999 && parts[1] >= 1 && parts[1] <= 12 &&
                             parts[2] >= 1 && parts[2] <= 31;
        const QDate date = inRange ? QDate(int(parts[0]), int(parts[1]), int(parts[2])) : QDate();
        if (!date.isValid())
            throw ReportError(QStringLiteral("ENCODEDATE: %1.%2.%3 geçerli bir tarih değil "
                                             "(yıl 1–9999, ay 1–12, gün ayın günleri).")
                                  .arg(Formatting::plainText(parts[2]),
                                       Formatting::plainText(parts[1]),
                                       Formatting::plainText(parts[0])));
        return date;
    }
    // Parts of a date; 0 for an empty value.
    static const QStringList parts = {
        QStringLiteral("dayof"),     QStringLiteral("monthof"),      QStringLiteral("yearof"),
        QStringLiteral("dayofweek"), QStringLiteral("dayoftheweek"), QStringLiteral("daysinmonth")};
    if (parts.contains(name)) {
        need(1);
        const std::optional<QDateTime> value = dateArgument(name, values[0]);
        if (!value)
            return 0;
        const QDate date = value->date();
        if (name == QLatin1String("dayof"))
            return date.day();
        if (name == QLatin1String("monthof"))
            return date.month();
        if (name == QLatin1String("yearof"))
            return date.year();
        if (name == QLatin1String("dayofweek")) // Sunday 1 … Saturday 7
            return date.dayOfWeek() % 7 + 1;
        if (name == QLatin1String("dayoftheweek")) // Monday 1 … Sunday 7
            return date.dayOfWeek();
        return date.daysInMonth();
    }
    // Dates moved or rounded; empty for an empty value.
    static const QStringList moves = {
        QStringLiteral("incday"),          QStringLiteral("incweek"),
        QStringLiteral("incmonth"),        QStringLiteral("incyear"),
        QStringLiteral("startofthemonth"), QStringLiteral("endofthemonth"),
        QStringLiteral("startoftheyear"),  QStringLiteral("endoftheyear")};
    if (moves.contains(name)) {
        // The Inc functions take one or two values and the rest exactly one; a wrong count fails
        // through need(), which asks for two values in the case of the Inc functions.
        const bool step = name.startsWith(QLatin1String("inc"));
        // The step is optional, as in the usual library: IncMonth(d) moves by one month.
        if (!(values.size() == 1 || (step && values.size() == 2)))
            need(step ? 2 : 1);
        const std::optional<QDateTime> value = dateArgument(name, values[0]);
        if (!value)
            return QVariant();
        const double by = values.size() == 2 ? Formatting::toNumber(values[1]) : 1;
        const QDate date = value->date();
        QDate result;
        // IncDay keeps the time and goes through shiftedDate with its day limit; the other moves
        // work on the date part alone.
        if (name == QLatin1String("incday"))
            return shiftedDate(*value, std::trunc(by));
        // Weeks are checked as 7 days each, and the number of days is multiplied in 64 bits.
        if (name == QLatin1String("incweek"))
            result = date.addDays(qint64(dateStep(name, by, 7)) * 7);
        else if (name == QLatin1String("incmonth"))
            result = date.addMonths(dateStep(name, by, 31));
        else if (name == QLatin1String("incyear"))
            result = date.addYears(dateStep(name, by, 366));
        else if (name == QLatin1String("startofthemonth"))
            result = QDate(date.year(), date.month(), 1);
        else if (name == QLatin1String("endofthemonth"))
            result = QDate(date.year(), date.month(), date.daysInMonth());
        else if (name == QLatin1String("startoftheyear"))
            result = QDate(date.year(), 1, 1);
        else
            result = QDate(date.year(), 12, 31);
        // Only the Inc functions keep a time of day that is not midnight; the start and end
        // functions, and Inc results of values at midnight, return a plain date.
        if (step && value->time() != QTime(0, 0))
            return QDateTime(result, value->time());
        return result;
    }
    if (name == QLatin1String("daysbetween")) {
        need(2);
        const std::optional<QDateTime> from = dateArgument(name, values[0]);
        const std::optional<QDateTime> to = dateArgument(name, values[1]);
        if (!from || !to)
            return 0;
        // Whole days apart, whichever comes first; counted on the clock's face, so that a
        // change to summer time in between takes no hour off.
        const auto utc = [](const QDateTime &local) {
            return QDateTime(local.date(), local.time(), Qt::UTC);
        };
        // Example: from 1 March 10:00 to 3 March 09:00 is 47 hours, which gives 1 because the
        // division truncates.
        return qlonglong(std::abs(utc(*from).msecsTo(utc(*to))) / 86'400'000);
    }
    return std::nullopt;
}

// Evaluates every argument before dispatching, except for IIF. The function is chosen by the
// lower-case name the parser stored; a name found neither here nor among the date functions ends
// in an error that gives the name in upper case.
QVariant callFunction(const ExpressionNode &node, EvaluationContext &context)
{
    const QString &name = node.first;
    std::vector<QVariant> values;
    // IIF evaluates only the branch it takes.
    if (name == QLatin1String("iif")) {
        if (node.arguments.size() != 3)
            throw ReportError(QStringLiteral("IIF üç değer ister."));
        return truthOf(evaluateNode(*node.arguments[0], context))
                   ? evaluateNode(*node.arguments[1], context)
                   : evaluateNode(*node.arguments[2], context);
    }
    for (const Node &argument : node.arguments)
        values.push_back(evaluateNode(*argument, context));
    const auto need = [&](size_t count) {
        if (values.size() != count)
            throw ReportError(
                QStringLiteral("%1 işlevi %2 değer ister.").arg(name.toUpper()).arg(count));
    };
    const auto text = [&](size_t index) { return Formatting::plainText(values[index]); };
    const auto number = [&](size_t index) { return Formatting::toNumber(values[index]); };

    if (name == QLatin1String("formatfloat")) {
        need(2);
        return Formatting::formatFloat(text(0), number(1));
    }
    if (name == QLatin1String("formatdatetime")) {
        need(2);
        return Formatting::formatDateTime(text(0), Formatting::toDateTime(values[1]));
    }
    if (name == QLatin1String("format")) {
        if (values.size() < 2)
            throw ReportError(QStringLiteral("FORMAT işlevi en az iki değer ister."));
        return Formatting::formatPascalNumber(text(0), values[1]);
    }
    if (name == QLatin1String("copy")) {
        need(3);
        // Positions are one-based: Copy('Report', 2, 3) gives 'epo'. A start of 0 or less is
        // treated as 1, and a length of 0 or less gives an empty text.
        const qsizetype length = toLength(number(2));
        return length <= 0 ? QString()
                           : text(0).mid(std::max<qsizetype>(0, toLength(number(1)) - 1), length);
    }
    if (name == QLatin1String("round")) {
        need(1);
        // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return numberResult(std::round(number(0)));
    }
    if (name == QLatin1String("trunc") || name == QLatin1String("int")) {
        need(1);
        return numberResult(std::trunc(number(0)));
    }
    if (name == QLatin1String("frac")) {
        need(1);
        return numberResult(number(0) - std::trunc(number(0)));
    }
    if (name == QLatin1String("abs")) {
        need(1);
        return numberResult(std::abs(number(0)));
    }
    if (name == QLatin1String("inttostr")) {
        need(1);
        // Rounded to the nearest whole number before conversion, so 2.5 gives '3'.
        return QString::number(std::llround(number(0)));
    }
    if (name == QLatin1String("floattostr")) {
        need(1);
        return Formatting::plainText(number(0));
    }
    // A value that does not convert fails instead of giving 0. StrToInt also refuses magnitudes
    // beyond int, and NaN through the negated test, then truncates toward zero, so a value
    // converting to 7.9 gives 7.
    if (name == QLatin1String("strtofloat") || name == QLatin1String("strtoint")) {
        need(1);
        bool ok = false;
        const double value = Formatting::toNumber(values[0], &ok);
        if (!ok)
            throw ReportError(QStringLiteral("\"%1\" bir sayı değil.").arg(quoted(text(0))));
        if (name == QLatin1String("strtofloat"))
            return value;
        if (!(std::abs(value) <= double(std::numeric_limits<int>::max())))
            throw ReportError(
                QStringLiteral("\"%1\" tam sayı olarak çok büyük.").arg(quoted(text(0))));
        return int(value);
    }
    if (name == QLatin1String("datetostr")) {
        need(1);
        return Formatting::formatDateTime(QStringLiteral("dd.mm.yyyy"),
                                          Formatting::toDateTime(values[0]));
    }
    if (name == QLatin1String("trim")) {
        need(1);
        return text(0).trimmed();
    }
    if (name == QLatin1String("uppercase")) {
        need(1);
        // The Turkish locale's casing rules apply to the dotted and dotless i, unlike a plain
        // QString::toUpper.
        return QLocale(QLocale::Turkish).toUpper(text(0));
    }
    if (name == QLatin1String("lowercase")) {
        need(1);
        return QLocale(QLocale::Turkish).toLower(text(0));
    }
    if (name == QLatin1String("length")) {
        need(1);
        // Counts UTF-16 code units, as QString::size does.
        return int(text(0).size());
    }
    if (name == QLatin1String("pos")) {
        need(2);
        // Pos(sub, text) is one-based and gives 0 when sub is not found, since indexOf returns -1
        // then: Pos('b', 'abc') is 2.
        return int(text(1).indexOf(text(0)) + 1);
    }
    if (const std::optional<QVariant> result = callDateFunction(name, values, context))
        return *result;
    throw ReportError(QStringLiteral("Bilinmeyen işlev: %1").arg(name.toUpper()));
}

// and and or evaluate the right side only when the left side does not decide the result; every
// other operator evaluates both sides, the left one first.
QVariant evaluateBinary(const ExpressionNode &node, EvaluationContext &context)
{
    const QString &op = node.first;
    if (op == QLatin1String("and"))
        return truthOf(evaluateNode(*node.arguments[0], context)) &&
               truthOf(evaluateNode(*node.arguments[1], context));
    if (op == QLatin1String("or"))
        return truthOf(evaluateNode(*node.arguments[0], context)) ||
               truthOf(evaluateNode(*node.arguments[1], context));
    const QVariant left = evaluateNode(*node.arguments[0], context);
    const QVariant right = evaluateNode(*node.arguments[1], context);
    if (op == QLatin1String("xor"))
        return truthOf(left) != truthOf(right);
    if (op == QLatin1String("="))
        return compareValues(left, right) == 0;
    if (op == QLatin1String("<>"))
        return compareValues(left, right) != 0;
    if (op == QLatin1String("<"))
        return compareValues(left, right) < 0;
    if (op == QLatin1String(">"))
        return compareValues(left, right) > 0;
    if (op == QLatin1String("<="))
        return compareValues(left, right) <= 0;
    if (op == QLatin1String(">="))
        return compareValues(left, right) >= 0;
    // + joins texts when either side is text, so 1 + '2' gives '12'; it moves a date forward by
    // days when the left side is a date; otherwise it adds numbers.
    if (op == QLatin1String("+")) {
        if (isText(left) || isText(right))
            return Formatting::plainText(left) + Formatting::plainText(right);
        if (Formatting::isDate(left))
            return shiftedDate(left, Formatting::toNumber(right));
        return Formatting::toNumber(left) + Formatting::toNumber(right);
    }
    if (op == QLatin1String("-")) {
        // Date minus date gives days as a double: from 12:00 one day to 18:00 the next is 108000
        // seconds, which gives 1.25. Date minus a number moves the date back by that many days.
        if (Formatting::isDate(left) && Formatting::isDate(right))
            return double(Formatting::toDateTime(right).secsTo(Formatting::toDateTime(left))) /
                   86400.0;
        if (Formatting::isDate(left))
            return shiftedDate(left, -Formatting::toNumber(right));
        return Formatting::toNumber(left) - Formatting::toNumber(right);
    }
    // The remaining operators, *, /, div and mod, work on numbers only.
    const double a = Formatting::toNumber(left);
    const double b = Formatting::toNumber(right);
    if (op == QLatin1String("*"))
        return a * b;
    if (op == QLatin1String("/")) {
        // Dividing by zero throws rather than giving an infinity, and the message quotes the left
        // operand.
        if (b == 0)
            throw ReportError(QStringLiteral("Sıfıra bölme: %1").arg(Formatting::plainText(left)));
        return a / b;
    }
    // div and mod work on the truncated 64-bit whole parts: 7.9 div 2.5 is 7 div 2, which is 3,
    // and 7.9 mod 2.5 is 1. The remainder takes the sign of the left side, so -7 mod 2 is -1.
    const qint64 whole = wholeOperand(a, op);
    const qint64 divisor = wholeOperand(b, op);
    if (divisor == 0)
        throw ReportError(QStringLiteral("Sıfıra bölme: %1").arg(Formatting::plainText(left)));
    // The one quotient that leaves the 64-bit range: -2^63 div -1.
    if (divisor == -1 && whole == std::numeric_limits<qint64>::min())
        return op == QLatin1String("div") ? QVariant(-double(whole)) : QVariant(qlonglong(0));
    if (op == QLatin1String("div"))
        return QVariant(qlonglong(whole / divisor));
    return QVariant(qlonglong(whole % divisor));
}

// Each call holds one level of the thread-local counter while it runs, including calls that come
// back in through the context, and throws past Limits::expressionDepth.
QVariant evaluateNode(const ExpressionNode &node, EvaluationContext &context)
{
    const DepthGuard guard(evaluationDepth);
    switch (node.kind) {
    case ExpressionNode::Literal:
        return node.literal;
    case ExpressionNode::Field:
        return context.field(node.first, node.second);
    case ExpressionNode::Name:
        return context.variable(node.first);
    case ExpressionNode::Aggregate:
        return context.aggregate(*node.aggregate);
    case ExpressionNode::Call:
        return callFunction(node, context);
    case ExpressionNode::Unary: {
        const QVariant value = evaluateNode(*node.arguments[0], context);
        if (node.first == QLatin1String("not"))
            return !truthOf(value);
        // Any other unary node is minus, and its operand is first converted to a number.
        return -Formatting::toNumber(value);
    }
    case ExpressionNode::Binary:
        return evaluateBinary(node, context);
    }
    return {};
}

} // namespace

// The whole-text pattern is tried first so that a data set name containing blanks, which the
// Parser's identifiers cannot hold, still reads as a field; it may be wrapped in optional angle
// brackets.
Expression Expression::parse(const QString &text)
{
    Expression expression;
    expression.m_text = text;
    // A whole text of the form  Data Set."FIELD"  (data set names may hold blanks).
    static const QRegularExpression bareField(
        QStringLiteral("^\\s*<?\\s*([^\"<>\\[\\]'()+*/=]+?)\\.\"([^\"]*)\"\\s*>?\\s*$"));
    // Example: 'Sales Orders."TOTAL"' gives data set 'Sales Orders' and field TOTAL; group 1 is
    // trimmed, but the field keeps its blanks.
    const QRegularExpressionMatch match = bareField.match(text);
    if (match.hasMatch()) {
        auto node = std::make_shared<ExpressionNode>();
        node->kind = ExpressionNode::Field;
        node->first = match.captured(1).trimmed();
        node->second = match.captured(2);
        expression.m_root = node;
        return expression;
    }
    // The parser refers to the text parameter, which stays alive for this call; any parse error
    // propagates to the caller as ReportError.
    Parser parser(text);
    expression.m_root = parser.parseAll();
    return expression;
}

QVariant Expression::evaluate(EvaluationContext &context) const
{
    // With no root, the result is an invalid QVariant.
    return m_root ? evaluateNode(*m_root, context) : QVariant();
}

std::vector<std::shared_ptr<AggregateCall>> Expression::aggregates() const
{
    // Aggregates come out in preorder, outer ones before those nested in their arguments.
    std::vector<std::shared_ptr<AggregateCall>> result;
    collectAggregates(m_root, result);
    return result;
}

QVariant AggregateCall::evaluateArgument(EvaluationContext &context) const
{
    // An aggregate with no value argument, which COUNT always is, evaluates to 1 on each call.
    return argument ? evaluateNode(*argument, context) : QVariant(1);
}

// Scans from the opening '[', counting nesting and skipping anything inside single or double
// quotes, and returns the index of the ']' that brings the depth back to zero, or -1 when none
// does. Example: in 'a[b[c]d]e' with open at 1, the result is 7.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    int depth = 0;
    QChar quote;
    for (qsizetype at = open; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']') && --depth == 0)
            return at;
    }
    return -1;
}

// Splits a text into literal runs and bracketed expressions: 'Page [Page#] of [TotalPages#]' gives
// the literal 'Page ', an expression Page#, the literal ' of ' and an expression TotalPages#. An
// expression part has an empty literal, and a parse error inside the brackets propagates out of
// this call.
TextTemplate TextTemplate::parse(const QString &text)
{
    TextTemplate result;
    result.m_text = text;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype end = closingBracket(text, i);
        if (end < 0) {
            // An unclosed bracket is printed as it stands.
            literal += text.mid(i);
            break;
        }
        // The pending literal is stored before the expression, so the parts keep the order of the
        // text.
        if (!literal.isEmpty()) {
            result.m_parts.push_back({literal, nullptr});
            literal.clear();
        }
        const QString inner = text.mid(i + 1, end - i - 1);
        result.m_parts.push_back(
            {QString(), std::make_shared<Expression>(Expression::parse(inner))});
        i = end + 1;
    }
    if (!literal.isEmpty())
        result.m_parts.push_back({literal, nullptr});
    return result;
}

// Non-null only when the whole text is one bracketed expression with nothing around it: '[Price]'
// qualifies, while ' [Price]' does not.
const Expression *TextTemplate::singleExpression() const
{
    if (m_parts.size() == 1 && m_parts.front().expression)
        return m_parts.front().expression.get();
    return nullptr;
}

// Searches the raw text case-insensitively, so an occurrence anywhere counts, including inside
// literal text or a longer name: 'Page' matches '[TotalPages#]'.
bool TextTemplate::usesName(const QString &name) const
{
    return m_text.contains(name, Qt::CaseInsensitive);
}

} // namespace Reports
