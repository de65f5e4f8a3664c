#pragma once

#include "data/fb/Connection.h"

#include <QString>

// Databases for tests, built from the schema scripts with the embedded engine.
class TestDatabases
{
public:
    // Points the client library at the program's own Firebird folder; call in initTestCase().
    static void initialise();
    static fb::ConnectionParameters parameters(const QString &path);
    // A new company database at `path`: a copy of one built from the script once per run.
    static fb::ConnectionParameters createCompany(const QString &path);
    static fb::ConnectionParameters createRegistry(const QString &path);
};
