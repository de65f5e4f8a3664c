#pragma once

#include "YearMonth.h"

#include <QDate>
#include <QString>
#include <optional>

// Statement dates of a card, derived from its cut-off day and due day (days of the month as
// stored on the card) and from today's date, which the caller passes in. No state, no clock,
// no database.
//
// A day that is empty, 0 or negative cannot be placed in a month: every operation that needs
// such a day gives no result (an empty optional), and the card's date texts stay empty. A day
// past the end of a month stands for that month's last day.
class StatementCalendar
{
public:
    enum class DateKind
    {
        CutOff,
        Due
    };
    // Colour of a days-left text: red when the date is today, blue when it is ahead, none when
    // there is no count to show.
    enum class CountColour
    {
        None,
        Blue,
        Red
    };

    struct Occurrence
    {
        QDate date;
        int daysLeft = 0; // from today to date; 0 exactly when date is today
    };

    struct OpenStatement
    {
        YearMonth month; // the statement's month
        QDate cutOff;
        QDate previousCutOff; // the statement period runs from here to cutOff
        // Empty between a past cut-off and its still-open due date; not the same as 0.
        std::optional<int> daysLeft;
    };

    struct Period
    {
        QDate from;
        QDate to;
    };

    struct DateTexts
    {
        QString dateLine;  // "Hesap Kesim Günü: 05.03.2023"
        QString countText; // "2 Gün Kaldı." or "Hesap Kesim Bugün."; empty without a count
        CountColour colour = CountColour::None;
    };

    struct CardDateTexts
    {
        DateTexts cutOff;
        DateTexts due;
    };

    // Whether a stored day can be placed in a month: present and 1 or more.
    static bool isUsableDay(std::optional<int> day) { return day && *day >= 1; }

    // The day placed on today or on the first later date; nothing for an unusable day.
    static std::optional<Occurrence> nextOccurrence(std::optional<int> day, const QDate &today);

    // The statement still open today: the one whose due date has not passed, or the one now
    // accumulating. Nothing when either day is unusable.
    static std::optional<OpenStatement>
    openStatement(std::optional<int> cutOffDay, std::optional<int> dueDay, const QDate &today);

    // "12 Gün Kaldı." for a count above 0, the kind's today text for 0, empty for no count.
    static QString daysLeftText(DateKind kind, std::optional<int> daysLeft);

    // Default period of the spending and payment lists: from the cut-off before the next one
    // to the next one. Nothing for an unusable cut-off day.
    static std::optional<Period> listPeriod(std::optional<int> cutOffDay, const QDate &today);

    // The texts of the selected card's date panel.
    static CardDateTexts cardDateTexts(std::optional<int> cutOffDay, std::optional<int> dueDay,
                                       const QDate &today);

    // The reports' next-occurrence text of a day, "15.01.2025": see the .cpp for how it
    // differs from nextOccurrence.
    static QString reportNextOccurrenceText(std::optional<int> day, const QDate &today);
};
