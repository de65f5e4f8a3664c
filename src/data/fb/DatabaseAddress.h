#pragma once

#include <QString>

namespace fb {

// Where a database or a data folder is: a path on this computer for the embedded engine, or a
// server's path in Firebird's forms "host:path" and "host/port:path" (the host may be an
// IPv6 address in brackets). A single letter before the colon is a Windows drive, not a host.
// Every part of the program that tells the two apart reads the address here.
struct DatabaseAddress
{
    QString host; // empty for a local path
    QString port; // the port or service name after "/", or empty
    QString path; // the path on the computer that opens the file

    static DatabaseAddress parse(const QString &address);
    bool isLocal() const { return host.isEmpty(); }
    // "host:" or "host/port:" for a server, empty for a local path.
    QString serverPrefix() const;
};

} // namespace fb
