#pragma once

#include <QString>
#include <functional>

namespace Reports {

class PageSource;
struct PreparedPage;

// A text found in prepared pages: the page and the item on it.
struct SearchHit
{
    int page = -1; // 0-based
    int item = -1; // index in the page's items
    bool isValid() const { return page >= 0; }
    bool operator==(const SearchHit &) const = default;
};

// Finds `text` in the texts of prepared pages, item by item, the preview's "Bul".
namespace PageSearch {

// Whether `text` holds `needle`. Without regard to case it matches as the grid filter does,
// knowing the Turkish letters: "istanbul" finds "İSTANBUL", "şifa" finds "ŞİFA" and "ısı"
// finds "ISI" (TurkishText); with regard to case, exactly.
bool textMatches(const QString &text, const QString &needle, Qt::CaseSensitivity cs);

// Whether a text item of the page holds `text`.
bool matches(const PreparedPage &page, int item, const QString &text, Qt::CaseSensitivity cs);

// The next match after `from` (forward) or before it (backward), wrapping around the pages;
// from an invalid hit the search starts at the first page (forward) or the last. An invalid hit
// when nothing matches, or when `keepGoing` (called with the pages searched so far) says stop.
SearchHit find(const PageSource &pages, const QString &text, Qt::CaseSensitivity cs, SearchHit from,
               bool forward, const std::function<bool(int)> &keepGoing = {});

} // namespace PageSearch
} // namespace Reports
