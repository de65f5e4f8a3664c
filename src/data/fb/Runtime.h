#pragma once

#include <QString>

namespace fb {

// Process-wide set-up of the Firebird client library.
class Runtime
{
public:
    // Points the client library at the program's own Firebird root folder (bin/firebird next to
    // the executable, with firebird.conf, firebird.msg, plugins.conf and intl/). Its
    // firebird.conf runs the embedded engine as SuperClassic, so several processes can open one
    // database file at once. Must run before the first Firebird call; returns false when the
    // folder is missing.
    static bool configure(const QString &rootFolder = {});
    // The folder configure() uses by default.
    static QString defaultRootFolder();
    // Closes every attachment and stops the engine's threads; call once at program end.
    static void shutdown();
    // Blocks SIGINT and SIGTERM in the calling thread and every thread it starts later, so
    // the client library, which takes both over at its first attachment, never sees them.
    // Call first thing in main(). Returns a descriptor that becomes readable when one of them
    // arrives (a signalfd), for an event loop to watch, or -1 on failure.
    static int blockTerminationSignals();
};

} // namespace fb
