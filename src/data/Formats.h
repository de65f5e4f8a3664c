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
    static QString money(double value);
    static QString date(const QDate &date);
    static QString time(const QTime &time, bool withSeconds = true);
    // Reads "05.03.2023" (also "5.3.2023"); nothing for anything else or an impossible date.
    static std::optional<QDate> parseDate(const QString &text);
    // Reads "1.234,50", "1234,5", "-12" or "1234.50" (a single "." followed by one or two
    // digits is taken as the decimal point); nothing for anything else.
    static std::optional<double> parseMoney(const QString &text);
};
