#pragma once

#include <optional>

class Dataset;

// A card's two stored statement days: the day of the month its statement is cut
// (HESAP_KESIM_TARIHI) and the day its payment falls due (SON_ODEME_TARIHI), each an INTEGER
// column and nothing where it is NULL. The one reader of those columns: the date lines, the
// statement table, the opening warnings and the report variables all take them from here.
struct CardDays
{
    std::optional<int> cutOff;
    std::optional<int> due;

    // The days of a row of any dataset that reads the card's columns; nothing for a row that
    // does not exist.
    static CardDays of(const Dataset &cards, int row);
};
