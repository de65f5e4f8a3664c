/*
 * Matches search text against the texts of prepared items and walks the pages for the next or
 * previous match. find asks the page source for one page at a time and scans that page's items in
 * order, wrapping from the last page to the first or back, so each page is visited once and the
 * starting page twice.
 */
#include "PageSearch.h"

#include "PreparedReport.h"
#include "data/TurkishText.h"

namespace Reports::PageSearch {

bool textMatches(const QString &text, const QString &needle, Qt::CaseSensitivity cs)
{
    // An empty needle never matches, so an empty search marks nothing.
    if (needle.isEmpty())
        return false;
    if (cs == Qt::CaseSensitive)
        return text.contains(needle, Qt::CaseSensitive);
    // Without regard to case the needle is folded before TurkishText looks for it in the text.
    return TurkishText::contains(text, TurkishText::folded(needle));
}

bool matches(const PreparedPage &page, int item, const QString &text, Qt::CaseSensitivity cs)
{
    const PreparedItem &candidate = page.items[size_t(item)];
    return candidate.kind == PreparedItem::Text && textMatches(candidate.text, text, cs);
}

SearchHit find(const PageSource &pages, const QString &text, Qt::CaseSensitivity cs, SearchHit from,
               bool forward, const std::function<bool(int)> &keepGoing)
{
    const int count = pages.pageCount();
    if (count == 0 || text.isEmpty())
        return {};
    // A hit past the last page is treated like an invalid one.
    if (!from.isValid() || from.page >= count)
        from = {forward ? 0 : count - 1, -1};
    // The starting page is searched twice: after the hit first, before it last (wrapping).
    for (int visit = 0; visit <= count; ++visit) {
        if (keepGoing && !keepGoing(visit))
            return {};
        const int step = forward ? visit : -visit;
        // The second modulo keeps backward steps in range: with 5 pages, starting at page 1 and
        // going backward at visit 3, (1 - 3) % 5 is -2, plus 5 gives 3.
        const int page = ((from.page + step) % count + count) % count;
        const PreparedPage prepared = pages.page(page);
        const int items = int(prepared.items.size());
        int first = 0;
        int last = items - 1;
        // On the first visit only the items after the starting item (forward) or before it
        // (backward) are searched.
        if (visit == 0 && from.item >= 0) {
            if (forward)
                first = from.item + 1;
            else
                last = from.item - 1;
        } else if (visit == count) {
            if (from.item < 0)
                break;
            if (forward)
                last = from.item;
            else
                first = from.item;
        }
        if (forward) {
            for (int item = first; item <= last; ++item)
                if (matches(prepared, item, text, cs))
                    return {page, item};
        } else {
            for (int item = last; item >= first; --item)
                if (matches(prepared, item, text, cs))
                    return {page, item};
        }
    }
    return {};
}

} // namespace Reports::PageSearch
