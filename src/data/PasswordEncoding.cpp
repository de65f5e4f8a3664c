#include "PasswordEncoding.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>

namespace {

// The 6-bit indexes of the bytes, in order; the last index holds the remaining bits followed by
// zero bits.
QString encodeBytes(const QByteArray &bytes)
{
    const QString &table = PasswordEncoding::table();
    QString result;
    result.reserve((bytes.size() * 8 + 5) / 6 + 1);
    unsigned accumulator = 0;
    int bits = 0;
    for (const char byte : bytes) {
        accumulator = accumulator * 256 + static_cast<unsigned char>(byte);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            result.append(table.at(accumulator >> bits));
            accumulator &= (1u << bits) - 1;
        }
    }
    if (bits > 0)
        result.append(table.at(accumulator << (6 - bits)));
    return result;
}

// The bits of the unused tail of the last character: what encodeBytes always leaves zero.
unsigned paddingMask(qsizetype length)
{
    switch (length % 4) {
    case 2:
        return 0xF;
    case 3:
        return 0x3;
    default:
        return 0;
    }
}

} // namespace

const QString &PasswordEncoding::table()
{
    static const QString characters =
        QStringLiteral("havi5PT9OVAeKoQ1JsgIHpdqlFG0YNUbDCmZzWwykEn_8MR7j-2tfrx6cuB3LS4X");
    return characters;
}

QString PasswordEncoding::encode(const QString &password)
{
    const bool latin1 = std::all_of(password.cbegin(), password.cend(),
                                    [](QChar character) { return character.unicode() < 256; });
    if (latin1)
        return encodeBytes(password.toLatin1());

    // The UTF-8 bytes, then marked: a set padding bit, or one more character so that the length
    // leaves a remainder of 1 when divided by 4. encodeBytes never produces either form, so no
    // password of codes below 256 is read back as UTF-8.
    QString stored = encodeBytes(password.toUtf8());
    if (paddingMask(stored.size()) != 0) {
        const qsizetype last = stored.size() - 1;
        stored[last] = table().at(table().indexOf(stored.at(last)) | 1);
    } else {
        stored.append(table().at(0));
    }
    return stored;
}

QString PasswordEncoding::decode(const QString &stored)
{
    QByteArray bytes;
    bytes.reserve(stored.size() * 6 / 8);
    unsigned accumulator = 0;
    int bits = 0;
    int lastIndex = 0;
    bool complete = true;
    for (const QChar character : stored) {
        const qsizetype index = table().indexOf(character);
        if (index < 0) {
            complete = false;
            break;
        }
        lastIndex = int(index);
        accumulator = accumulator * 64 + unsigned(index);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((accumulator >> bits) & 0xFF));
            accumulator &= (1u << bits) - 1;
        }
    }

    const bool marked = stored.size() % 4 == 1 || (lastIndex & paddingMask(stored.size())) != 0;
    if (complete && marked) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf8(bytes);
        const bool above255 = std::any_of(
            text.cbegin(), text.cend(), [](QChar character) { return character.unicode() > 255; });
        if (!utf8.hasError() && above255)
            return text;
    }
    return QString::fromLatin1(bytes);
}
