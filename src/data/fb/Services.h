#pragma once

#include "Connection.h"

#include <QtGlobal>
#include <functional>

class QIODevice;

namespace fb {

// Backup and restore through the engine's services manager, the same work the command-line
// backup tool does. The backup is streamed through the client library: the engine writes it to
// the service's standard output and we read it back, and a restore reads the backup from the
// service's standard input as we send it. So the backup file is always on this machine, whether
// the database is local (embedded engine, its own services manager) or on a server
// ("host:/path", the server's services manager).
namespace Services {

// Called with the bytes moved so far.
using Progress = std::function<void(qint64 bytes)>;

// Writes a backup of `database` to `output` (open for writing).
void backup(const ConnectionParameters &database, QIODevice &output, const Progress &progress);

// Restores the backup read from `input` (open for reading) as the new database `database`. The
// engine refuses when the file already exists. Throws fb::Error with the engine's text when the
// backup cannot be read; the database may then be left half made, see dropDatabase().
void restore(QIODevice &input, const ConnectionParameters &database, const Progress &progress);

// Removes a database: attaches and drops it. For a file the engine may not open any more, a
// local one is deleted as a file. Returns false when it is still there.
bool dropDatabase(const ConnectionParameters &database);

} // namespace Services
} // namespace fb
