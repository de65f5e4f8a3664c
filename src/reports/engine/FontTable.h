#pragma once

#include <QString>
#include <QStringList>

namespace Reports {

// The one table that turns a template's Font.Name into the font a report is laid out with,
// and the registration of that font's files, so that a report lays out the same on every
// machine whatever fonts and fontconfig preferences the machine has.
namespace FontTable {

// The family a template's font name resolves to. Names match without regard to case and to
// blanks around them; a name the table does not know gets the fallback, Liberation Sans.
QString resolve(const QString &templateFamily);

// The families a report font asks for: the resolved family, then DejaVu Sans for characters
// the first one lacks. Registers the files on the first call (see ensureRegistered).
QStringList families(const QString &templateFamily);

// Where Debian installs the files: liberation2/ and dejavu/ under it.
QString systemFolder();

// Registers the files under `folder` on the first call in the process and does nothing on
// later calls. Missing files are told once on stderr; Qt then chooses for those families.
void ensureRegistered(const QString &folder = systemFolder());

// Registers the table's files under `folder` (regular, bold, italic and bold italic of each
// family) with Qt's font database and returns the paths of those it could not register.
QStringList registerFiles(const QString &folder);

} // namespace FontTable
} // namespace Reports
