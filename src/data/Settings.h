#pragma once

#include <QFileDevice>
#include <QList>
#include <QString>
#include <optional>

struct ConnectionSettings;

// The two settings files in the folder Ayarlar next to the program: Db_Ayar.ini (data folder,
// connection user) and Acilis.ini (remembered login, start-up warning switch). docs/settings.md
// lists every key.
class Settings
{
public:
    // `folder` is the Ayarlar folder; the default is defaultFolder().
    explicit Settings(const QString &folder = defaultFolder());
    // Ayarlar beside the executable; for an installed copy (the file installedMarker beside the
    // executable) the user's own ~/.config/pelvora/Ayarlar, given the installed files it lacks.
    static QString defaultFolder();
    static constexpr const char *installedMarker = "pelvora.kurulum";

    const QString &folder() const { return m_folder; }
    // Full names of the files. An existing file whose name differs only in letter case
    // ("acilis.ini") is the same file; when none exists, the name as spelled here.
    QString databaseFile() const;
    QString startupFile() const;

    // Key "Veri Tabani Yol" of section DB_YOL, exactly as written; empty when missing.
    QString dataFolder() const;
    // Section BAGLANTI of Db_Ayar.ini.
    ConnectionSettings connection() const;

    struct RememberedLogin
    {
        bool remember = false;
        QString company;
        QString user;
        QString password; // as typed, not encoded
    };
    // Section ACILIS. `remember` only for ANIMSA=True; the other values are returned whatever
    // ANIMSA says.
    RememberedLogin readRememberedLogin() const;
    // Writes all four keys; with `remember` false, ANIMSA=False and empty values. Throws
    // fb::Error("Unable to write to <file>") when the file cannot be written.
    void writeRememberedLogin(const RememberedLogin &login) const;

    // Key DURUM of section VADE_LISTE: nothing when missing, true only for "True".
    std::optional<bool> readStartupWarnings() const;
    // Writes "True" or "False"; throws like writeRememberedLogin.
    void writeStartupWarnings(bool showAtStart) const;

    // Any "True"/"False" switch of Acilis.ini (the start-up warnings, the charts shown): nothing
    // when the key is missing, true only for "True". Writing throws like writeRememberedLogin.
    std::optional<bool> readStartupSwitch(const QString &section, const QString &key) const;
    void writeStartupSwitch(const QString &section, const QString &key, bool on) const;
    // Any other value of Acilis.ini the program keeps between runs (the width of the main
    // window's card panel, the folder of the last backup): nothing when the key is missing.
    // Writing throws like writeRememberedLogin.
    std::optional<QString> readStartupValue(const QString &section, const QString &key) const;
    void writeStartupValue(const QString &section, const QString &key, const QString &value) const;

    // Clears the database layer's stored connection aliases: nothing to do here. Our database
    // layer keeps no per-user store of connection parameters, and every connection is opened
    // with an explicit path (from the data folder) and the user and password of
    // ConnectionSettings, so nothing stored can override them.
    static void clearStoredAliases() {}

    // An INI file edited key by key: lines the program does not write keep their bytes, order
    // and comments. Section and key names match without regard to letter case.
    class IniFile
    {
    public:
        // Reads the file: UTF-8, or Windows-1254 when it is not valid UTF-8. A missing file
        // reads as empty; an unreadable one too, with readError() set.
        explicit IniFile(const QString &path);

        const QString &path() const { return m_path; }
        const QString &readError() const { return m_readError; }

        std::optional<QString> value(const QString &section, const QString &key) const;
        // Replaces the value in place, or adds the key at the end of its section, or adds the
        // section at the end of the file. A value with a line break throws fb::Error.
        void setValue(const QString &section, const QString &key, const QString &value);
        // Writes the whole file atomically in UTF-8 with the given permissions (or the existing
        // file's). Throws fb::Error("Unable to write to <path>").
        void save(std::optional<QFileDevice::Permissions> permissions = std::nullopt) const;

    private:
        struct Line
        {
            QString text;   // without its line ending
            QString ending; // "\n", "\r\n", or empty for a last line without one
        };
        // The line of the key in the named section, or -1; sections may repeat.
        qsizetype findKey(const QString &section, const QString &key) const;

        QString m_path;
        QString m_readError;
        QList<Line> m_lines;
        QString m_newline = QStringLiteral("\n");
        bool m_byteOrderMark = false;
    };

private:
    // A file of the folder, with its spelling on disk.
    QString file(const QString &name) const;
    IniFile startupFileForWriting() const;

    QString m_folder;
};
