/*
 * Builds the registry and company databases from the schema at most once per run, in one shared
 * temporary folder, and gives each test its own copy of the file it asks for.
 */
#include "TestDatabases.h"

#include "data/ConnectionSettings.h"
#include "data/Schema.h"
#include "data/fb/Runtime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

QString builtOnce(Schema::Kind kind)
{
    static std::unique_ptr<QTemporaryDir> folder;
    static QString paths[2];
    // Slot 0 holds the registry file and slot 1 the company file; an empty path means that kind
    // has not been built yet.
    QString &path = paths[kind == Schema::Kind::Registry ? 0 : 1];
    if (path.isEmpty()) {
        if (!folder)
            folder = std::make_unique<QTemporaryDir>();
        path = folder->filePath(kind == Schema::Kind::Registry ? QStringLiteral("registry.fdb")
                                                               : QStringLiteral("company.fdb"));
        fb::Connection connection;
        Schema::createDatabase(connection, TestDatabases::parameters(path), kind);
    }
    return path;
}

fb::ConnectionParameters copyOf(Schema::Kind kind, const QString &path)
{
    // QFile::copy does not overwrite, so any earlier file at the path is removed first.
    QFile::remove(path);
    if (!QFile::copy(builtOnce(kind), path))
        qFatal("cannot copy the test database to %s", qPrintable(path));
    // Owner read and write are set on the copy so the test can open and change it.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return TestDatabases::parameters(path);
}

} // namespace

void TestDatabases::initialise()
{
    if (!fb::Runtime::configure())
        qFatal("the program's Firebird folder is missing: %s",
               qPrintable(fb::Runtime::defaultRootFolder()));
}

fb::ConnectionParameters TestDatabases::parameters(const QString &path)
{
    return ConnectionSettings::defaults().parametersFor(path);
}

fb::ConnectionParameters TestDatabases::createCompany(const QString &path)
{
    return copyOf(Schema::Kind::Company, path);
}

fb::ConnectionParameters TestDatabases::createRegistry(const QString &path)
{
    return copyOf(Schema::Kind::Registry, path);
}
