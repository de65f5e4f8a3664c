#pragma once

#include "calendar/StatementCalendar.h"

#include <QDate>
#include <optional>

class TFrm_DataModule;

// The statements of the selected card's lists that depend on a period: the spending list and
// the category distribution by value date (VALOR), the payment list by transaction date
// (TARIH), and the remaining instalments from a date on. Both ends of a period are included.
// Each query closes its dataset, replaces the statement, and opens it again; the card is the
// dataset's :ID from the card list. Dates are parameters of the statement, never part of its
// text.
class CardListQueries
{
public:
    using Period = StatementCalendar::Period;

    // Without a period, every row of the card.
    static void spendings(TFrm_DataModule &dm, const std::optional<Period> &period);
    // Per category NEVI the sum DAGILIM of the card's spendings; spendings without a category
    // are left out.
    static void distribution(TFrm_DataModule &dm, const std::optional<Period> &period);
    static void payments(TFrm_DataModule &dm, const std::optional<Period> &period);
    // Every spending of the card valued on or after `from`, in value-date order.
    static void remaining(TFrm_DataModule &dm, const QDate &from);
};
