#pragma once

#include <QString>

class QPainter;

namespace Reports {

struct PreparedPage;

// Draws prepared pages: the one path behind the preview, printing and the page exports.
// The painter's coordinates must be 96-dpi pixels of the page (the caller scales).
namespace PagePainter {

// `found` marks texts that contain it (the preview's search), case-insensitively.
void paint(QPainter &painter, const PreparedPage &page, const QString &found = {});

} // namespace PagePainter
} // namespace Reports
