/*
 * Finds the settings folder and reads and writes its two INI files: Db_Ayar.ini for the data
 * folder and connection, Acilis.ini for the remembered login and startup switches. IniFile keeps a
 * file as its lines with their own endings, byte order mark and newline style. Changing one value
 * and saving rewrites only that line and keeps every other key, comment and blank. Section, key
 * and file names match without regard to case. Each write reads the whole file through
 * startupFileForWriting, then saves it in one step with owner-only permissions.
 */
#include "Settings.h"

#include "ConnectionSettings.h"
#include "PasswordEncoding.h"
#include "fb/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

const QString databaseFileName = QStringLiteral("Db_Ayar.ini");
const QString startupFileName = QStringLiteral("Acilis.ini");

const QString dataFolderSection = QStringLiteral("DB_YOL");
const QString dataFolderKey = QStringLiteral("Veri Tabani Yol");
const QString loginSection = QStringLiteral("ACILIS");
const QString rememberKey = QStringLiteral("ANIMSA");
const QString companyKey = QStringLiteral("FIRMA");
const QString userKey = QStringLiteral("KULLANICI");
const QString passwordKey = QStringLiteral("SIFRE");
const QString warningsSection = QStringLiteral("VADE_LISTE");
const QString warningsKey = QStringLiteral("DURUM");

const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");

// Noted on read, so save writes it back only when the file had it.
const QByteArray byteOrderMark("\xEF\xBB\xBF");

// Acilis.ini holds the remembered password.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Used for section, key and file names alike: "[acilis]" finds the ACILIS section.
bool sameName(const QString &left, const QString &right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

// Windows-1254 (Turkish): Latin-1 but for 0x80-0x9F and six letters. Codes the code page leaves
// undefined keep their value, as Windows does.
QString fromWindows1254(const QByteArray &bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        char16_t character = code;
        // A byte from 0x80 to 0x9F indexes the table at code minus 0x80 (0x85 reads high[5]);
        // every byte not listed becomes the character of the same code.
        if (code >= 0x80 && code < 0xA0)
            character = high[code - 0x80];
        else if (code == 0xD0)
            character = u'Ğ';
        else if (code == 0xDD)
            character = u'İ';
        else if (code == 0xDE)
            character = u'Ş';
        else if (code == 0xF0)
            character = u'ğ';
        else if (code == 0xFD)
            character = u'ı';
        else if (code == 0xFE)
            character = u'ş';
        text.append(QChar(character));
    }
    return text;
}

// UTF-8, or Windows-1254 for a file edited by hand with an older editor.
QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(bytes);
    // A stateless decoder reports any bad sequence through hasError, so one invalid byte sends the
    // whole file to Windows-1254.
    return utf8.hasError() ? fromWindows1254(bytes) : text;
}

bool isBlankOrComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
           trimmed.startsWith(QLatin1Char('#'));
}

// The name of a "[NAME]" line.
std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    // Text after "]" is ignored: "[ACILIS] ; note" names ACILIS, and "[]" gives an empty name.
    return trimmed.mid(1, close - 1).trimmed();
}

struct KeyLine
{
    QString key;
    qsizetype valueStart = 0; // after "=" and the blanks that follow it
};

std::optional<KeyLine> keyLine(const QString &line)
{
    if (isBlankOrComment(line) || line.trimmed().startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    // The key ends at the first "=", so a value may hold "=": "A=b=c" gives key "A" and value
    // "b=c".
    KeyLine result{line.left(equals).trimmed(), equals + 1};
    if (result.key.isEmpty())
        return std::nullopt;
    // setValue keeps everything up to valueStart, so "SIFRE = " stays as written when the value
    // changes.
    while (result.valueStart < line.size() && (line.at(result.valueStart) == QLatin1Char(' ') ||
                                               line.at(result.valueStart) == QLatin1Char('\t')))
        ++result.valueStart;
    return result;
}

bool isEscaped(QChar character)
{
    return character == QLatin1Char('"') || character == QLatin1Char('\\');
}

// A value in double quotes loses them, and \" and \\ inside stand for " and \ (run.sh writes
// such values); anything else is taken as written.
QString unquoted(const QString &value)
{
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')))
        return value;
    QString result;
    for (qsizetype i = 1; i < value.size(); ++i) {
        const QChar character = value.at(i);
        if (character == QLatin1Char('"'))
            return i == value.size() - 1 ? result : value;
        // A backslash escapes only a quote or another backslash; a backslash followed by n keeps
        // both characters.
        if (character == QLatin1Char('\\') && i + 1 < value.size() && isEscaped(value.at(i + 1)))
            result.append(value.at(++i));
        else
            result.append(character);
    }
    return value;
}

// Quotes a value that reading would otherwise change: blanks at either end, a leading quote.
QString quotedIfNeeded(const QString &value)
{
    // value() trims before it unquotes, so quotes keep a value's blanks. A value with a leading
    // blank, " x", is written in quotes and read back as " x".
    if (value.isEmpty() ||
        !(value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('"')))
        return value;
    QString result = QStringLiteral("\"");
    for (const QChar character : value) {
        if (isEscaped(character))
            result.append(QLatin1Char('\\'));
        result.append(character);
    }
    return result + QLatin1Char('"');
}

} // namespace

// A relative folder is resolved against the working directory at construction.
Settings::Settings(const QString &folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
{}

// The one rule of where the settings live. A copy run where it was built keeps them in Ayarlar
// beside the executable. An installed copy (cmake --install leaves the marker file beside the
// executable) may not write there: its user's own Ayarlar is in the user's configuration folder
// (~/.config/pelvora/Ayarlar), which gets a copy of each file of the installed Ayarlar it lacks
// when first used, so the installed defaults are where the user edits them.
QString Settings::defaultFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + QStringLiteral("/Ayarlar");
    if (!QFileInfo::exists(programFolder + QLatin1Char('/') + QLatin1String(installedMarker)))
        return beside;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/pelvora/Ayarlar");
    // A file already in the user folder is never replaced, so the user's edits survive later
    // starts.
    if (QDir().mkpath(own)) {
        const QStringList defaults = QDir(beside).entryList(QDir::Files);
        for (const QString &name : defaults)
            if (!QFileInfo::exists(own + QLatin1Char('/') + name))
                QFile::copy(beside + QLatin1Char('/') + name, own + QLatin1Char('/') + name);
    }
    return own;
}

QString Settings::file(const QString &name) const
{
    const QString exact = m_folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return exact;
    // When the exact name is missing, the first file in name order that matches ignoring case is
    // used, such as "acilis.ini". With no match the exact path is returned, and saving creates it.
    const QStringList entries = QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries)
        if (sameName(entry, name))
            return m_folder + QLatin1Char('/') + entry;
    return exact;
}

QString Settings::databaseFile() const
{
    return file(databaseFileName);
}

QString Settings::startupFile() const
{
    return file(startupFileName);
}

QString Settings::dataFolder() const
{
    // A missing file or key gives an empty string.
    return IniFile(databaseFile()).value(dataFolderSection, dataFolderKey).value_or(QString());
}

ConnectionSettings Settings::connection() const
{
    return ConnectionSettings::read(databaseFile());
}

Settings::RememberedLogin Settings::readRememberedLogin() const
{
    const IniFile ini(startupFile());
    const auto text = [&ini](const QString &key) {
        return ini.value(loginSection, key).value_or(QString());
    };
    // Remember is on only for exactly "True"; a missing password key decodes to an empty string.
    return {text(rememberKey) == trueText, text(companyKey), text(userKey),
            PasswordEncoding::decode(text(passwordKey))};
}

void Settings::writeRememberedLogin(const RememberedLogin &login) const
{
    IniFile ini = startupFileForWriting();
    const bool remember = login.remember;
    ini.setValue(loginSection, rememberKey, remember ? trueText : falseText);
    // With remember off, the company, user and password keys stay in the file but are emptied, so
    // no earlier password is left behind.
    ini.setValue(loginSection, companyKey, remember ? login.company : QString());
    ini.setValue(loginSection, userKey, remember ? login.user : QString());
    ini.setValue(loginSection, passwordKey,
                 remember ? PasswordEncoding::encode(login.password) : QString());
    ini.save(ownerOnly);
}

std::optional<bool> Settings::readStartupWarnings() const
{
    return readStartupSwitch(warningsSection, warningsKey);
}

void Settings::writeStartupWarnings(bool showAtStart) const
{
    writeStartupSwitch(warningsSection, warningsKey, showAtStart);
}

std::optional<bool> Settings::readStartupSwitch(const QString &section, const QString &key) const
{
    const std::optional<QString> text = IniFile(startupFile()).value(section, key);
    if (!text)
        return std::nullopt;
    // Any text but "True" reads as false; only a missing key gives nullopt, so callers can tell
    // "unset" from "off".
    return *text == trueText;
}

void Settings::writeStartupSwitch(const QString &section, const QString &key, bool on) const
{
    IniFile ini = startupFileForWriting();
    ini.setValue(section, key, on ? trueText : falseText);
    ini.save(ownerOnly);
}

std::optional<QString> Settings::readStartupValue(const QString &section, const QString &key) const
{
    return IniFile(startupFile()).value(section, key);
}

void Settings::writeStartupValue(const QString &section, const QString &key,
                                 const QString &value) const
{
    IniFile ini = startupFileForWriting();
    ini.setValue(section, key, value);
    ini.save(ownerOnly);
}

Settings::IniFile Settings::startupFileForWriting() const
{
    IniFile ini(startupFile());
    // Writing without having read the file would drop the keys the program does not write.
    if (!ini.readError().isEmpty())
        throw fb::Error(
            QStringLiteral("Ayar dosyası okunamadı: %1 (%2)").arg(ini.path(), ini.readError()));
    return ini;
}

Settings::IniFile::IniFile(const QString &path)
    : m_path(path)
{
    // A missing file is no error: the object starts with no lines and no read error, and save
    // creates the file.
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_readError = file.errorString();
        return;
    }
    QByteArray bytes = file.readAll();
    // A failure while reading leaves no lines and records the error, so startupFileForWriting
    // refuses to save over a partly read file.
    if (file.error() != QFileDevice::NoError) {
        m_readError = file.errorString();
        return;
    }
    if (bytes.startsWith(byteOrderMark)) {
        m_byteOrderMark = true;
        bytes.remove(0, byteOrderMark.size());
    }

    const QString text = decodeText(bytes);
    qsizetype start = 0;
    // Splits on "\n" and keeps each line's ending, "\r\n" when a carriage return comes before it.
    // A last line with no newline gets an empty ending, and text that ends in a newline adds no
    // empty last line.
    while (start < text.size()) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), start);
        if (newline < 0) {
            m_lines.append({text.mid(start), QString()});
            break;
        }
        const bool crlf = newline > start && text.at(newline - 1) == QLatin1Char('\r');
        const qsizetype end = crlf ? newline - 1 : newline;
        m_lines.append(
            {text.mid(start, end - start), crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")});
        start = newline + 1;
    }
    // The first ending found sets the newline of added lines, so a CRLF file stays CRLF.
    for (const Line &line : std::as_const(m_lines))
        if (!line.ending.isEmpty()) {
            m_newline = line.ending;
            break;
        }
}

qsizetype Settings::IniFile::findKey(const QString &section, const QString &key) const
{
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &text = m_lines.at(i).text;
        // inSection switches at every header, so a key is found in any section of that name; the
        // first matching line wins.
        if (const std::optional<QString> name = sectionName(text)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        const std::optional<KeyLine> line = keyLine(text);
        if (line && sameName(line->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> Settings::IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype index = findKey(section, key);
    if (index < 0)
        return std::nullopt;
    const QString &text = m_lines.at(index).text;
    // keyLine matched this line in findKey, so it cannot be empty here.
    return unquoted(text.mid(keyLine(text)->valueStart).trimmed());
}

void Settings::IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        throw fb::Error(QStringLiteral("%1 ayarı satır sonu içeremez.").arg(key));
    const QString written = quotedIfNeeded(value);

    const qsizetype found = findKey(section, key);
    if (found >= 0) {
        Line &line = m_lines[found];
        // Only the text after valueStart is replaced: the key's spelling and spacing stay, and any
        // text after the old value goes with it.
        line.text = line.text.left(keyLine(line.text)->valueStart) + written;
        return;
    }

    // After the last key of the first section of that name, before the blank lines and
    // comments that lead to the next section.
    qsizetype after = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &text = m_lines.at(i).text;
        if (const std::optional<QString> name = sectionName(text)) {
            // Stops at the next header once inside, so the insertion point is always in the first
            // section of that name.
            if (inSection)
                break;
            inSection = sameName(*name, section);
            if (inSection)
                after = i;
        } else if (inSection && !isBlankOrComment(text)) {
            after = i;
        }
    }

    const Line added{key + QLatin1Char('=') + written, m_newline};
    if (after >= 0) {
        // A last line without an ending gets one, or the new key would run onto it.
        if (m_lines.at(after).ending.isEmpty())
            m_lines[after].ending = m_newline;
        m_lines.insert(after + 1, added);
        return;
    }
    // No such section: one is appended at the end, after a blank line unless the file already ends
    // in one, giving for example "[VADE_LISTE]" and then "DURUM=True".
    if (!m_lines.isEmpty()) {
        if (m_lines.last().ending.isEmpty())
            m_lines.last().ending = m_newline;
        if (!m_lines.last().text.trimmed().isEmpty())
            m_lines.append({QString(), m_newline});
    }
    m_lines.append({QLatin1Char('[') + section + QLatin1Char(']'), m_newline});
    m_lines.append(added);
}

void Settings::IniFile::save(std::optional<QFileDevice::Permissions> permissions) const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + line.ending;
    // The whole file is written as UTF-8 even if it was read as Windows-1254; the byte order mark
    // is added only if the file had one.
    const QByteArray bytes = (m_byteOrderMark ? byteOrderMark : QByteArray()) + text.toUtf8();

    const auto failure = [this] {
        return fb::Error(QStringLiteral("Unable to write to %1").arg(m_path));
    };
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure();
    // Set before anything is written, so the secret is never readable by others.
    if (permissions && !file.setPermissions(*permissions))
        throw failure();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failure();
}
