#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// A display pattern of the grids and editors, read once and applied to many values, with the
// program's fixed separators ("." between thousands, "," before decimals) whatever the system
// locale. Number patterns: up to three sections "positive;negative;zero"; in a section "0" is a
// required digit, "#" an optional one, "," anywhere turns thousands grouping on, "." starts the
// decimals, anything else (and text in quotes) is copied as it stands: ",0.00", "#,##0.00",
// ",0.00 ;-,0.00 ", "Kayıt : ,0". A negative value formatted by the first section gets a
// leading "-"; the negative section shows the value without its sign. Date and time patterns
// use d, m, y, h (or H), n and s: "dd.mm.yyyy", "HH:mm", "HH:mm:ss"; "m" after an hour is
// minutes. Without a pattern, numbers show with "," decimals and no grouping.
class DisplayFormat
{
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString &pattern);

    const QString &pattern() const { return m_pattern; }
    bool isEmpty() const { return m_pattern.isEmpty(); }
    bool isDateTime() const { return !m_qtDateTime.isEmpty(); }

    // Empty for a null value; numbers, dates, times and timestamps by the pattern.
    QString format(const QVariant &value) const;
    QString format(double value) const;

    // The same pattern in the number-format language of spreadsheets, for a file that should
    // show a value as the grid does: ",0.00" gives "#,##0.00", "Kayıt : ,0" gives
    // "\"Kayıt : \"#,##0", "dd.mm.yyyy" stays and "HH:nn" gives "hh:mm". Empty without a pattern.
    QString spreadsheetFormat() const;

private:
    struct Section
    {
        QString prefix;
        QString suffix;
        int integerDigits = 1; // "0" before the decimal point: digits always shown
        int decimals = 0;      // "0" and "#" after the decimal point
        int requiredDecimals = 0;
        bool grouping = false;
        bool hasNumber = false;
    };
    static Section parseSection(const QString &text);
    static QString formatNumber(const Section &section, double absolute);
    static QString plainNumber(double value);
    static QString spreadsheetSection(const Section &section);

    QString m_pattern;
    std::vector<Section> m_sections;
    QString m_qtDateTime; // the pattern in Qt's own letters, for dates and times
};
