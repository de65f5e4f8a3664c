#pragma once

#include <array>
#include <vector>

class QAbstractScrollArea;
class QScrollBar;

// What the banded widgets (the grid and the editable tree) share about their three views: one
// vertical bar moving all three, one horizontal bar moving the middle one, and the order in
// which Enter and Tab walk the editable cells.
namespace BandLinks {

// `vertical` moves the three views and follows any of them (a wheel or a key in one band);
// `horizontal` moves the middle view, shown only while its columns are wider than it.
void linkScrollBars(const std::array<QAbstractScrollArea *, 3> &views, QScrollBar *vertical,
                    QScrollBar *horizontal);

struct Step
{
    int column = -1; // -1 when no column takes input
    int rows = 0;    // -1, 0 or +1: the row before, the same row, the row after
};

// The next editable cell after `column` in `order` (the editable columns, left band to right
// band): the last cell of a row goes on to the first of the next, and backwards the first to
// the last of the row before. A column outside the order goes to the first one.
Step nextCell(const std::vector<int> &order, int column, bool backward);

} // namespace BandLinks
