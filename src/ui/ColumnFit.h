#pragma once

#include <vector>

class QTableView;

// Column widths that follow the content: each column as wide as its caption and its widest
// value, and the width the view has left over given to one column or shared out. A long list
// is measured on rows spread evenly over it, so a million rows cost what a thousand do.
namespace ColumnFit {

// Rows measured per column at most.
constexpr int sampleRows = 1000;

// The width `column` of `view` needs to show its caption (and `besideCaption` pixels more in
// its header, for an arrow drawn there) and its widest value whole, as the view's header and
// delegate lay them out (margins, icon, check box included). A column the view hides needs
// nothing.
int contentWidth(const QTableView &view, int column, int besideCaption = 0);

// Widths for columns needing `content` pixels in a view `available` pixels wide: what is left
// over goes to the column `spare` (an index into `content`) or, when it is -1, is shared out
// equally among the columns marked in `sharing` (all when none is marked). Columns needing
// nothing stay at nothing. Without room to spare, every column keeps its content width.
std::vector<int> share(const std::vector<int> &content, int available, int spare,
                       const std::vector<bool> &sharing = {});

// Keeps the columns of a plain table view fitted to their content after every reset or change
// of its model and every change of its width; the width left over goes to `spareColumn`, or
// is shared among all columns when it is -1. No column is wider than the view. Call after the
// model is set.
void install(QTableView *view, int spareColumn = -1);

} // namespace ColumnFit
