#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The program's small pictures, drawn in code so that they look the same on every desktop
// whatever its icon theme.
namespace Pictograms {

// A rounded tile of `colour` with a white sign on it: the toolbar's and the headers' pictures.
QIcon tile(const QColor &colour, const QString &sign);
// A person: the icon column of the users list.
QIcon user();
// A building: the icon column of the companies list.
QIcon company();

} // namespace Pictograms
