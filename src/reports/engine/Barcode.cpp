/*
 * Turns bar code data into a string of modules, "1" for a black module and "0" for a white one.
 * encodeBarcode picks the symbology from the lower-cased type name. EAN-13 goes to ean13, which
 * checks the digits, adds or recomputes the check digit and assembles the guards and digit
 * patterns. The four Code 128 types go to code128Values, and each resulting symbol value is
 * expanded through code128Patterns into alternating bar and space runs. Any failure gives an empty
 * pattern.
 */
#include "Barcode.h"

namespace Reports {

namespace {

// Widths of bar, space, bar, ... for each Code 128 value; 106 is the stop pattern.
const char *const code128Patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122",  "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122",  "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123",  "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",  "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311",  "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411",  "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412",  "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211",  "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113",  "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// Start symbols for code sets A, B and C; the start value also opens the weighted check sum.
constexpr int startA = 103;
constexpr int startB = 104;
constexpr int startC = 105;
constexpr int stop = 106;

// Counts consecutive ASCII digits beginning at `from`. isDigit alone would also accept other
// Unicode digits, which cannot be encoded. Example: "AB1234x" from 2 gives 4.
int digitRun(const QString &data, qsizetype from)
{
    int count = 0;
    while (from + count < data.size() && data.at(from + count).isDigit() &&
           data.at(from + count).unicode() < 128)
        ++count;
    return count;
}

bool fitsA(char16_t c)
{
    // Set A covers codes 0 to 95, control characters included; set B covers 32 to 127.
    return c < 96;
}
bool fitsB(char16_t c)
{
    return c >= 32 && c < 128;
}

int valueA(char16_t c)
{
    // Controls 0 to 31 map to values 64 to 95, and 32 to 95 map to 0 to 63. For example, 'A' (65)
    // gives 33 and carriage return (13) gives 77.
    return c < 32 ? c + 64 : c - 32;
}
int valueB(char16_t c)
{
    return c - 32;
}

const char *const eanL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
const char *const eanG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                              "0111001", "0000101", "0010001", "0001001", "0010111"};
const char *const eanR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                              "1001110", "1010000", "1000100", "1001000", "1110100"};
const char *const eanParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

BarcodePattern ean13(const QString &data, bool calcCheckSum)
{
    QString digits = data.trimmed();
    for (const QChar c : digits)
        if (!c.isDigit() || c.unicode() >= 128)
            return {};
    // With calcCheckSum a 13th digit is dropped and recomputed. Without it, 13 digits are kept as
    // given. Any length other than 12 or 13, empty input included, gives no pattern.
    if (digits.size() == 13 && calcCheckSum)
        digits.chop(1);
    if (digits.size() == 12) {
        // Weights alternate 1 and 3 from the left. Example: "123456789012" sums to
        // 1+6+3+12+5+18+7+24+9+0+1+6 = 92, so the check digit is (10 - 2) % 10 = 8 and the text
        // becomes "1234567890128".
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += (digits.at(i).unicode() - '0') * (i % 2 == 0 ? 1 : 3);
        digits += QChar(u'0' + (10 - sum % 10) % 10);
    }
    if (digits.size() != 13)
        return {};
    const auto digit = [&](int i) { return digits.at(i).unicode() - '0'; };
    // The first digit has no bars of its own. Through eanParity, it selects whether eanL or eanG
    // encodes each of the six left digits. The right digits all use eanR, giving 3 + 42 + 5 + 42 +
    // 3 = 95 modules.
    QString modules = QStringLiteral("101");
    const char *parity = eanParity[digit(0)];
    for (int i = 1; i <= 6; ++i)
        modules += QLatin1String(parity[i - 1] == 'L' ? eanL[digit(i)] : eanG[digit(i)]);
    modules += QLatin1String("01010");
    for (int i = 7; i <= 12; ++i)
        modules += QLatin1String(eanR[digit(i)]);
    modules += QLatin1String("101");
    return {modules, digits};
}

} // namespace

QVector<int> code128Values(const QString &data, char mode)
{
    QVector<int> values;
    if (data.isEmpty())
        return values;
    // In the explicit modes the set never changes; only mode 0 switches. Explicit C needs an even
    // number of ASCII digits, so every value is a digit pair.
    char set = mode;
    if (set == 'C') {
        if (data.size() % 2 != 0 || digitRun(data, 0) != data.size())
            return {};
    } else if (set == 0) {
        // Automatic start: C for an even run of at least four leading digits, or for input of
        // exactly two digits. Otherwise the start is B when the first character fits B, else A.
        const int run = digitRun(data, 0);
        if (run >= 4 && run % 2 == 0)
            set = 'C';
        else if (run == data.size() && run == 2)
            set = 'C';
        else
            set = fitsB(data.at(0).unicode()) ? 'B' : 'A';
    }
    values << (set == 'A' ? startA : set == 'B' ? startB : startC);

    qsizetype i = 0;
    while (i < data.size()) {
        const char16_t c = data.at(i).unicode();
        // Example "12345": the odd run of five starts in B. The loop encodes "1" in B, switches to
        // C with 99, then encodes 23 and 45 as pairs.
        if (mode == 0) {
            // Four or more digits (or the last two) are worth code set C.
            const int run = digitRun(data, i);
            if (set != 'C' && (run >= 4 || (run >= 2 && i + run == data.size() && run % 2 == 0))) {
                const int usable = run - run % 2;
                if (usable >= 4 || i + run == data.size()) {
                    if (run % 2 != 0) {
                        // Encode the odd digit in the current set first.
                        values << (set == 'A' ? valueA(c) : valueB(c));
                        ++i;
                    }
                    values << 99;
                    set = 'C';
                    continue;
                }
            }
            // With fewer than two digits left in C, the code switches to B with 100 or to A with
            // 101, depending on the next character. The continue examines the same character again
            // in the new set.
            if (set == 'C' && run < 2) {
                const char next = fitsB(c) ? 'B' : 'A';
                values << (next == 'B' ? 100 : 101);
                set = next;
                continue;
            }
            // A character outside the current set switches between A and B for it and for the
            // characters after it. A character that fits neither set, such as non-ASCII text,
            // fails the whole encoding.
            if (set == 'B' && !fitsB(c)) {
                if (!fitsA(c))
                    return {};
                values << 101;
                set = 'A';
            } else if (set == 'A' && !fitsA(c)) {
                if (!fitsB(c))
                    return {};
                values << 100;
                set = 'B';
            }
        }
        if (set == 'C') {
            // An unpaired digit cannot be encoded in C. In mode 0 it does not occur here, because
            // C is left when fewer than two digits remain.
            if (i + 1 >= data.size())
                return {};
            values << (c - '0') * 10 + (data.at(i + 1).unicode() - '0');
            i += 2;
            continue;
        }
        if (set == 'A') {
            if (!fitsA(c))
                return {};
            values << valueA(c);
        } else {
            if (!fitsB(c))
                return {};
            values << valueB(c);
        }
        ++i;
    }
    // Check value: the start value plus each later value times its position, modulo 103. Example
    // "12" in mode 0: values 105 and 12 give 105 + 1 × 12 = 117, so the check is 14, followed by
    // the stop value 106.
    int check = values.at(0);
    for (qsizetype position = 1; position < values.size(); ++position)
        check += int(position) * values.at(position);
    values << check % 103 << stop;
    return values;
}

BarcodePattern encodeBarcode(const QString &barType, const QString &data, bool calcCheckSum)
{
    const QString type = barType.toLower();
    if (type == QLatin1String("bccodeean13"))
        return ean13(data, calcCheckSum);
    char mode = -1;
    if (type == QLatin1String("bccode128"))
        mode = 0;
    else if (type == QLatin1String("bccode128a"))
        mode = 'A';
    else if (type == QLatin1String("bccode128b"))
        mode = 'B';
    else if (type == QLatin1String("bccode128c"))
        mode = 'C';
    if (mode < 0)
        return {};
    const QVector<int> values = code128Values(data, mode);
    if (values.isEmpty())
        return {};
    QString modules;
    for (const int value : values) {
        // Each digit of a pattern is a width in modules, starting with a bar; the stop pattern is
        // expanded the same way.
        const char *pattern = code128Patterns[value];
        bool bar = true;
        for (const char *width = pattern; *width; ++width) {
            modules += QString(*width - '0', bar ? QLatin1Char('1') : QLatin1Char('0'));
            bar = !bar;
        }
    }
    // For Code 128 the readable text is the data unchanged.
    return {modules, data};
}

} // namespace Reports
