#pragma once

#include <QString>
#include <Qt>

class QPainter;

namespace Reports {

struct PreparedPage;

// Draws prepared pages: the one path behind the preview, printing and the page exports.
// The painter's coordinates must be 96-dpi pixels of the page (the caller scales).
namespace PagePainter {

// `found` marks the texts that hold it as the preview's search matches them
// (PageSearch::textMatches).
void paint(QPainter &painter, const PreparedPage &page, const QString &found = {},
           Qt::CaseSensitivity cs = Qt::CaseInsensitive);

} // namespace PagePainter
} // namespace Reports
