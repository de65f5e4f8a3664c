/*
 * Turns a small HTML-like markup into runs of styled text and lays those runs out in lines.
 * parse() walks the text once, decoding entities and keeping a stack of states opened by b, i, u,
 * s, sub, sup and font; neighbouring text of one style joins into a single run, br becomes a
 * newline, and any other tag is dropped but listed in unknownTags. build() splits the runs into
 * words, blanks and line breaks, fills lines up to the width when wrapping, and places each line's
 * pieces on a shared baseline, shifted by the alignment. The layout's width is that of its widest
 * line, and its height is the stacked height of its lines.
 */
#include "RichText.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace Reports {

namespace {

// Pixel heights of the HTML font sizes 1 to 7 (7.5, 10, 12, 13.5, 18, 24 and 36 points).
constexpr int fontSizes[7] = {10, 13, 16, 18, 24, 32, 48};

// Gives the text of amp, lt, gt, quot, nbsp or a decimal or "#x" hex code; an unknown name, a zero
// code, a code above U+10FFFF or an unprintable one gives an empty string, which parse() reads as
// no entity.
QString decodeEntity(const QString &entity)
{
    if (entity == QLatin1String("amp"))
        return QStringLiteral("&");
    if (entity == QLatin1String("lt"))
        return QStringLiteral("<");
    if (entity == QLatin1String("gt"))
        return QStringLiteral(">");
    if (entity == QLatin1String("quot"))
        return QStringLiteral("\"");
    if (entity == QLatin1String("nbsp"))
        return QString(QChar(0xA0));
    if (entity.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? entity.mid(2).toUInt(&ok, 16)
                              : entity.mid(1).toUInt(&ok);
        if (ok && code > 0 && code <= 0x10FFFF && QChar::isPrint(char32_t(code)))
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
    }
    return {};
}

// The attributes of a tag: name="value", name='value' or name=value.
QString attribute(const QString &tag, const QString &name)
{
    // Only the search for the name uses the lowercased copy; the value is cut from the original
    // tag, so face="Arial" keeps its case.
    const QString lower = tag.toLower();
    qsizetype at = 0;
    while ((at = lower.indexOf(name, at)) >= 0) {
        // A match counts only after a blank, so "color" inside "bgcolor" and the tag name at the
        // start are skipped.
        const bool startsWord = at > 0 && lower.at(at - 1).isSpace();
        qsizetype position = at + name.size();
        while (position < tag.size() && tag.at(position).isSpace())
            ++position;
        if (!startsWord || position >= tag.size() || tag.at(position) != QLatin1Char('=')) {
            at += name.size();
            continue;
        }
        ++position;
        while (position < tag.size() && tag.at(position).isSpace())
            ++position;
        if (position < tag.size() &&
            (tag.at(position) == QLatin1Char('"') || tag.at(position) == QLatin1Char('\''))) {
            const QChar quote = tag.at(position);
            const qsizetype end = tag.indexOf(quote, position + 1);
            // An unclosed quote takes the rest of the tag as the value.
            return tag.mid(position + 1, end < 0 ? -1 : end - position - 1);
        }
        // An unquoted value ends at the next blank.
        qsizetype end = position;
        while (end < tag.size() && !tag.at(end).isSpace())
            ++end;
        return tag.mid(position, end - position);
    }
    return {};
}

} // namespace

RichText RichText::parse(const QString &text, const FontSpec &base)
{
    struct State
    {
        QString tag; // the tag that opened it
        FontSpec font;
        double rise = 0;
    };
    // The bottom state holds the base font and is never removed, because a closing tag only looks
    // at levels above 0.
    std::vector<State> stack{{QString(), base, 0}};
    RichText result;
    const auto append = [&](const QString &part) {
        if (part.isEmpty())
            return;
        const State &state = stack.back();
        // Text with equal rise, family, height, style and colour continues the last run, so
        // "<b>a</b><b>b</b>" gives one bold run "ab".
        if (!result.runs.empty()) {
            Run &last = result.runs.back();
            if (last.rise == state.rise && last.font.family == state.font.family &&
                last.font.pixelHeight == state.font.pixelHeight &&
                last.font.style == state.font.style && last.font.color == state.font.color) {
                last.text += part;
                return;
            }
        }
        result.runs.push_back({part, state.font, state.rise});
    };

    // Where the next ">" is from each position, found in one pass so that a text full of "<"
    // is read in linear time.
    std::vector<qsizetype> nextClose(size_t(text.size()) + 1, -1);
    // The table is filled from the end: each entry is the nearest ">" at or after its position, or
    // -1; the extra last entry stays -1.
    for (qsizetype k = text.size(); k-- > 0;)
        nextClose[size_t(k)] = text.at(k) == QLatin1Char('>') ? k : nextClose[size_t(k) + 1];

    qsizetype i = 0;
    QString literal;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            // Entities are short: the ";" is looked for in the next few characters only.
            const qsizetype end = QStringView(text).mid(i, 12).indexOf(QLatin1Char(';')) + i;
            const QString decoded =
                end > i && end - i <= 10 ? decodeEntity(text.mid(i + 1, end - i - 1)) : QString();
            if (!decoded.isEmpty()) {
                literal += decoded;
                i = end + 1;
                continue;
            }
        }
        const qsizetype close = c == QLatin1Char('<') ? nextClose[size_t(i)] : -1;
        // "<" starts a tag only when a ">" follows and the next character is a letter, or "/" and
        // then a letter; "a < b" and "<>" stay text.
        const bool isTag =
            close > i + 1 &&
            (text.at(i + 1).isLetter() ||
             (text.at(i + 1) == QLatin1Char('/') && close > i + 2 && text.at(i + 2).isLetter()));
        if (!isTag) {
            literal += c;
            ++i;
            continue;
        }
        append(literal);
        literal.clear();
        // The pending text was flushed just before, in the state that held before this tag.
        const QString inside = text.mid(i + 1, close - i - 1).trimmed();
        i = close + 1;
        const bool closing = inside.startsWith(QLatin1Char('/'));
        // The name is the first space-separated word, lowercased; a trailing "/" as in "<br/>" is
        // dropped.
        QString name = (closing ? inside.mid(1) : inside).section(QLatin1Char(' '), 0, 0).toLower();
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        static const QStringList known = {QStringLiteral("b"),    QStringLiteral("i"),
                                          QStringLiteral("u"),    QStringLiteral("s"),
                                          QStringLiteral("sub"),  QStringLiteral("sup"),
                                          QStringLiteral("font"), QStringLiteral("br")};
        // Each unknown tag is dropped from the text and listed once as "<name>": "<p>" and "</p>"
        // both list "<p>".
        if (!known.contains(name)) {
            const QString shown = QStringLiteral("<%1>").arg(name);
            if (!result.unknownTags.contains(shown))
                result.unknownTags << shown;
            continue;
        }
        // A br opens no state, and since it is checked before `closing`, "</br>" also gives a
        // newline.
        if (name == QLatin1String("br")) {
            literal += QLatin1Char('\n');
            continue;
        }
        // A closing tag with nothing of its name open is ignored; closing an outer tag also closes
        // what opened inside it, so in "<b><i>x</b>y" the y is plain.
        if (closing) {
            // Closes the nearest open tag of that name with everything opened inside it.
            for (size_t level = stack.size(); level-- > 1;) {
                if (stack[level].tag == name) {
                    stack.resize(level);
                    break;
                }
            }
            continue;
        }
        // The new state starts from the current one, so styles nest: an i inside a b gives style
        // 3.
        State state = stack.back();
        state.tag = name;
        if (name == QLatin1String("b"))
            state.font.style |= 1;
        else if (name == QLatin1String("i"))
            state.font.style |= 2;
        else if (name == QLatin1String("u"))
            state.font.style |= 4;
        else if (name == QLatin1String("s"))
            state.font.style |= 8;
        else if (name == QLatin1String("sub") || name == QLatin1String("sup")) {
            const int parent = state.font.pixelHeight;
            // With a 16-pixel parent, sub moves the text down by 4 and sup moves it up by 6.4 (a
            // negative rise), and the height becomes lround(10.67) = 11. Rises add up when sub and
            // sup nest.
            state.rise += name == QLatin1String("sub") ? parent * 0.25 : -parent * 0.4;
            state.font.pixelHeight = std::max(1, int(std::lround(parent * 2.0 / 3.0)));
        } else {
            // An invalid or missing colour keeps the inherited one; face keeps only the first
            // family of a comma-separated list.
            const QColor color = QColor::fromString(attribute(inside, QStringLiteral("color")));
            if (color.isValid())
                state.font.color = color;
            const QString face = attribute(inside, QStringLiteral("face"));
            if (!face.trimmed().isEmpty())
                state.font.family = face.section(QLatin1Char(','), 0, 0).trimmed();
            const QString size = attribute(inside, QStringLiteral("size")).trimmed();
            bool ok = false;
            // A signed size is relative to 3: "+1" gives 4 (18 px) and "-1" gives 2 (13 px). Sizes
            // outside 1 to 7 are clamped, so size="9" gives 48 px.
            int number = size.toInt(&ok);
            if (ok) {
                if (size.startsWith(QLatin1Char('+')) || size.startsWith(QLatin1Char('-')))
                    number += 3;
                state.font.pixelHeight = fontSizes[std::clamp(number, 1, 7) - 1];
            }
        }
        stack.push_back(state);
    }
    append(literal);
    return result;
}

QString RichText::plainText() const
{
    QString result;
    for (const Run &run : runs)
        result += run.text;
    return result;
}

RichLayout RichLayout::build(const RichText &text, double width, bool wordWrap,
                             Qt::Alignment alignment)
{
    // A word or a run of blanks of one run: lines break only between them.
    struct Token
    {
        QString text;
        size_t run = 0;
        bool blank = false;
        bool lineBreak = false;
        double advance = 0;
    };
    // One metrics object per run, indexed like the runs, measures both the tokens and the pieces.
    std::vector<QFontMetricsF> metrics;
    for (const RichText::Run &run : text.runs)
        metrics.emplace_back(run.font.toFont());

    std::vector<Token> tokens;
    for (size_t r = 0; r < text.runs.size(); ++r) {
        const QString &runText = text.runs[r].text;
        qsizetype i = 0;
        while (i < runText.size()) {
            Token token;
            token.run = r;
            // "\r\n", "\r" and "\n" each give a single line-break token.
            if (runText.at(i) == QLatin1Char('\n') || runText.at(i) == QLatin1Char('\r')) {
                if (runText.at(i) == QLatin1Char('\r') && i + 1 < runText.size() &&
                    runText.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                ++i;
                token.lineBreak = true;
                tokens.push_back(token);
                continue;
            }
            // A token is the longest stretch of spaces only or of non-spaces only; a tab counts as
            // a non-blank.
            token.blank = runText.at(i) == QLatin1Char(' ');
            qsizetype end = i;
            while (end < runText.size() && runText.at(end) != QLatin1Char('\n') &&
                   runText.at(end) != QLatin1Char('\r') &&
                   (runText.at(end) == QLatin1Char(' ')) == token.blank)
                ++end;
            token.text = runText.mid(i, end - i);
            token.advance = metrics[r].horizontalAdvance(token.text);
            tokens.push_back(token);
            i = end;
        }
    }

    // Lines as lists of tokens.
    std::vector<std::vector<const Token *>> lines(1);
    double used = 0;
    const bool wrap = wordWrap && width > 0;
    for (const Token &token : tokens) {
        if (token.lineBreak) {
            lines.emplace_back();
            used = 0;
            continue;
        }
        // A word that would pass the width starts a new line unless the line is still empty, so a
        // single word wider than the width overflows instead of breaking; the trailing blanks of
        // the line it leaves are removed.
        if (wrap && !token.blank && used > 0 && used + token.advance > width) {
            while (!lines.back().empty() && lines.back().back()->blank)
                lines.back().pop_back();
            lines.emplace_back();
            used = 0;
        }
        // The first token of the text is exempt, so leading blanks stay; while wrapping, blanks
        // that begin a line after an explicit break are dropped too.
        if (token.blank && lines.back().empty() && wrap && !tokens.empty() &&
            &token != &tokens.front())
            continue; // blanks that a wrap moved to the start of a line
        lines.back().push_back(&token);
        used += token.advance;
    }

    RichLayout layout;
    const QFontMetricsF baseMetrics(
        (text.runs.empty() ? FontSpec() : text.runs.front().font).toFont());
    double y = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        auto &line = lines[l];
        // Trailing blanks are removed before measuring, so they count neither in the width nor in
        // the alignment.
        while (!line.empty() && line.back()->blank)
            line.pop_back();
        // Pieces: neighbouring tokens of one run joined.
        std::vector<Piece> pieces;
        std::vector<size_t> runs;
        for (const Token *token : line) {
            // Neighbouring tokens of one run become one piece, measured as a whole.
            if (!runs.empty() && runs.back() == token->run) {
                pieces.back().text += token->text;
                continue;
            }
            pieces.push_back({token->text, text.runs[token->run].font, QRectF()});
            runs.push_back(token->run);
        }
        double ascent = 0;
        double descent = 0;
        double spacing = 0;
        double x = 0;
        for (size_t p = 0; p < pieces.size(); ++p) {
            const QFontMetricsF &m = metrics[runs[p]];
            const double rise = text.runs[runs[p]].rise;
            // The rise moves a run's extent: a sup with rise -6.4 and ascent 9 needs 15.4 above
            // the baseline.
            ascent = std::max(ascent, m.ascent() - rise);
            descent = std::max(descent, m.descent() + rise);
            spacing = std::max(spacing, m.lineSpacing());
            const double advance = m.horizontalAdvance(pieces[p].text);
            pieces[p].rect = QRectF(x, 0, advance, m.height());
            x += advance;
        }
        // An empty line, such as one between two br tags, still takes the height of the first
        // run's font.
        if (pieces.empty()) {
            ascent = baseMetrics.ascent();
            descent = baseMetrics.descent();
            spacing = baseMetrics.lineSpacing();
        }
        double shift = 0;
        // The alignment shifts a line only when a width is given: a 150-wide line in a width of
        // 200 moves 25 when centred and 50 when aligned right.
        if (wrap || width > 0) {
            if (alignment & Qt::AlignHCenter)
                shift = (width - x) / 2;
            else if (alignment & Qt::AlignRight)
                shift = width - x;
        }
        for (size_t p = 0; p < pieces.size(); ++p) {
            const QFontMetricsF &m = metrics[runs[p]];
            // Each piece is placed so that its baseline lies at y + ascent and then moves down by
            // its rise.
            pieces[p].rect.translate(shift, y + ascent - m.ascent() + text.runs[runs[p]].rise);
            layout.pieces.push_back(std::move(pieces[p]));
        }
        layout.width = std::max(layout.width, x);
        // As plain text: the last line takes its height, the others their line spacing.
        const double lineHeight = ascent + descent;
        // The height ends at the last line's ascent and descent; each line moves the next one down
        // by the larger of its line spacing and its ascent plus descent.
        layout.height = y + lineHeight;
        y += std::max(spacing, lineHeight);
    }
    return layout;
}

} // namespace Reports
