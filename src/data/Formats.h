#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// The program's fixed formats, whatever the system locale: amounts "1.234,50" ("." between
// thousands, "," before two decimals, a leading "-" when negative), dates "05.03.2023",
// times "09:05:07" or "09:05".
class Formats
{
public:
    // Makes the fixed formats those of the whole process: the system locale (which Qt's own
    // dialogs and editors read) and the default locale (QLocale()) both give "." between
    // thousands, "," as the decimal separator, "dd.MM.yyyy", "HH:mm:ss" and "HH:mm", with Turkish
    // day and month names; everything else is the Turkish locale's. Call it once at start, before
    // other threads and before the windows that should show the formats; calling it again
    // changes nothing.
    static void installProgramFormats();

    static QString money(double value);
    static QString date(const QDate &date);
    static QString time(const QTime &time, bool withSeconds = true);
    // "Ocak" to "Aralık" for 1 to 12; empty otherwise.
    static QString monthName(int month);
    // Reads "05.03.2023" (also "5.3.2023"); nothing for anything else or an impossible date.
    static std::optional<QDate> parseDate(const QString &text);
    // Reads "1.234,50", "1234,5", "-12" or "1234.50" (a single "." followed by one or two
    // digits is taken as the decimal point); nothing for anything else.
    static std::optional<double> parseMoney(const QString &text);
};
