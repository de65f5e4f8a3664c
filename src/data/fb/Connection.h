#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace fb {

class Statement;

struct ConnectionParameters
{
    // A file path opens the embedded engine; "host:path" or "host/port:path" goes to a server.
    QString database;
    QString user;
    QString password;
};

// One attachment to a Firebird database with its one transaction (write, nowait,
// read_committed, rec_version), shared by every statement on the connection. The transaction
// starts when first needed. Closing the connection commits pending work; a connection destroyed
// while an exception unwinds the stack rolls it back, so that a failed write keeps nothing.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const ConnectionParameters &parameters);
    // Creates a new UTF8 database of SQL dialect 3 and stays attached to it. A local file gets the
    // permissions the user's umask gives a new file, not the engine's fixed ones.
    void create(const ConnectionParameters &parameters);
    // Commits pending work and detaches; statements of the connection become unusable.
    void close();
    // Deletes the database the connection is attached to and detaches (undoing a creation).
    void drop();
    // Rolls back and detaches whatever happens, for when close() failed (a lost server).
    void forceClose();
    bool isOpen() const;
    const QString &database() const;

    bool inTransaction() const;
    // Both keep the connection's transaction usable: where no cursor is open the work is ended
    // and a fresh transaction with the same parameters starts when next needed, so that old
    // record versions are not pinned for the life of the connection.
    void commitRetaining();
    void rollbackRetaining();

    // Runs one statement with :NAME parameters; returns the number of rows it changed.
    qint64 execute(const QString &sql, const QVariantMap &parameters = {});
    // Runs a statement and returns the first column of its first row, or a null QVariant.
    QVariant selectValue(const QString &sql, const QVariantMap &parameters = {});
    // Draws the next value of a generator (one call, the given increment).
    qint64 generatorValue(const QString &generator, int increment = 1);
    // Runs a DDL script (statements separated by ";" or the terminator of SET TERM), committing
    // after each statement so that later statements see the objects of earlier ones.
    void executeScript(const QString &script);

    // For the statements of this connection.
    Firebird::IAttachment *attachment() const;
    Firebird::ITransaction *transaction();

private:
    friend class Statement;
    struct Private;
    std::unique_ptr<Private> d;

    void attach(const ConnectionParameters &parameters, bool createDatabase);
    void endTransaction(bool commit, bool keepOpen);
    void registerStatement(Statement *statement);
    void unregisterStatement(Statement *statement);
};

} // namespace fb
