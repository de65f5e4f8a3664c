/*
 * Holds one Firebird attachment and a single transaction that starts on first use, and works with
 * the statements that register themselves on the connection. attach() closes any earlier
 * attachment before opening or creating a database. transaction() starts the transaction with
 * parameters built once per process. endTransaction() either retains the transaction while a
 * cursor is open, or closes every statement and ends it. close() commits before freeing statement
 * handles and detaching. forceClose() rolls back and falls back to release() when the engine
 * reports failure. The destructor chooses between the two by comparing uncaught exceptions with
 * the count taken at construction.
 */
#include "Connection.h"

#include "DatabaseAddress.h"
#include "FbApi.h"
#include "SqlText.h"
#include "Statement.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <exception>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace fb {

using detail::Status;

struct Connection::Private
{
    // The address as given to open() or create(); it is still set after close(), so the
    // destructor's warning can name it.
    QString database;
    // Null whenever the connection is closed; isOpen() and every close path test it first.
    Firebird::IAttachment *attachment = nullptr;
    // Null until transaction() is first called, and again after each full commit or rollback; a
    // retaining end keeps it set.
    Firebird::ITransaction *transaction = nullptr;
    // Live statements; closing the connection frees their handles before it detaches.
    std::vector<Statement *> statements;
    // The generator reads prepared so far, by statement text: a list that begins many rows
    // (an import) draws a key per row and should not prepare a statement for each.
    std::map<QString, std::unique_ptr<Statement>> generators;
    // Exceptions in flight when the connection was made: more at its end means it is being
    // destroyed by an unwinding failure.
    int exceptionsAtStart = std::uncaught_exceptions();
};

namespace {

// Only the destructor logs, when its own close() fails.
Q_LOGGING_CATEGORY(lcConnection, "pelvora.fb")

std::vector<unsigned char> transactionParameters()
{
    // Runs once per process, since transaction() keeps the result in a function-local static. The
    // tags give a writable transaction that fails at once on a lock conflict instead of waiting,
    // and reads the latest committed version of each row.
    Status status;
    Firebird::IXpbBuilder *tpb =
        detail::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&status, isc_tpb_write);
    tpb->insertTag(&status, isc_tpb_nowait);
    tpb->insertTag(&status, isc_tpb_read_committed);
    tpb->insertTag(&status, isc_tpb_rec_version);
    // The buffer belongs to the builder, so it is copied into the vector before dispose() frees
    // it.
    const unsigned char *buffer = tpb->getBuffer(&status);
    std::vector<unsigned char> result(buffer, buffer + tpb->getBufferLength(&status));
    tpb->dispose();
    return result;
}

// The engine creates a database file with fixed permissions; a local file gets what the user's
// umask gives any new file (read from /proc, as umask() cannot be read without changing it).
void followUmask(const QString &database)
{
    // A server address is skipped, because its path names a file on the server, which chmod here
    // cannot reach.
    const DatabaseAddress address = DatabaseAddress::parse(database);
    if (!address.isLocal())
        return;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    // Only the first "Umask:" line counts: the function returns after it whether or not it parsed.
    // An unreadable file or a missing line leaves the engine's permissions.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (!line.startsWith("Umask:"))
            continue;
        bool ok = false;
        // The line reads like "Umask:\t0022"; mid(6) drops the label and base 8 parses the digits,
        // so 0022 gives 0666 & ~0022 = 0644.
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        if (ok)
            ::chmod(QFile::encodeName(address.path).constData(), mode_t(0666 & ~mask));
        return;
    }
}

} // namespace

Connection::Connection()
    : d(std::make_unique<Private>())
{}

Connection::~Connection()
{
    // Work pending when a failure unwinds past the connection belongs to that failure: rolled
    // back, never committed half-done.
    if (std::uncaught_exceptions() > d->exceptionsAtStart)
        forceClose();
    // After forceClose() the attachment is null and close() returns at once. Otherwise close()
    // commits, and a failed commit falls back to forceClose(), so the destructor never throws.
    try {
        close();
    } catch (const Error &error) {
        // A destructor cannot report; the caller that cares closes explicitly first.
        qCWarning(lcConnection) << "closing" << d->database << "failed:" << error.text();
        forceClose();
    }
    // The owned generator statements are destroyed here, while the connection still exists, before
    // each statement still in the list is given forgetConnection().
    d->generators.clear();
    for (Statement *statement : d->statements)
        statement->forgetConnection();
}

void Connection::open(const ConnectionParameters &parameters)
{
    attach(parameters, false);
}

void Connection::create(const ConnectionParameters &parameters)
{
    attach(parameters, true);
}

void Connection::attach(const ConnectionParameters &parameters, bool createDatabase)
{
    // Any earlier attachment is closed first, committing its work. If that fails, it is forced
    // closed and the error rethrown, so no new attachment is made while the old one is unfinished.
    try {
        close();
    } catch (const Error &) {
        forceClose();
        throw;
    }
    Status status;
    Firebird::IXpbBuilder *dpb =
        detail::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    // The scope guards dispose the parameter block and release the dispatcher on every exit,
    // including when createDatabase or attachDatabase throws through the Status.
    const auto cleanup = qScopeGuard([dpb] { dpb->dispose(); });
    dpb->insertString(&status, isc_dpb_user_name, parameters.user.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_password, parameters.password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    // Dialect 3 and the UTF8 client character set apply to every attachment; the database
    // character set and the 16384-byte page size apply only to a new file.
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    if (createDatabase) {
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&status, isc_dpb_page_size, 16384);
    }

    Firebird::IProvider *provider = detail::master()->getDispatcher();
    const auto releaseProvider = qScopeGuard([provider] { provider->release(); });
    const QByteArray path = parameters.database.toUtf8();
    if (createDatabase)
        d->attachment = provider->createDatabase(
            &status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    else
        d->attachment = provider->attachDatabase(
            &status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
    // Reached only after the attach succeeded, because a failure throws from the Status above; the
    // umask step runs only for a created file.
    d->database = parameters.database;
    if (createDatabase)
        followUmask(parameters.database);
}

void Connection::drop()
{
    if (!d->attachment)
        return;
    // Handles are released and the transaction rolled back rather than committed, since the file
    // is deleted anyway. If dropDatabase throws, the attachment stays set.
    for (Statement *statement : d->statements)
        statement->releaseHandles();
    Status status;
    if (d->transaction) {
        d->transaction->rollback(&status);
        d->transaction = nullptr;
    }
    d->attachment->dropDatabase(&status);
    d->attachment = nullptr;
    d->generators.clear();
}

void Connection::close()
{
    if (!d->attachment)
        return;
    // Commit before anything is freed: when the commit fails the connection stays usable.
    if (d->transaction)
        endTransaction(true, false);
    // Only after the commit succeeds are the statements' handles released and the attachment
    // detached. A detach that throws leaves the attachment set; the destructor and attach() meet
    // that with forceClose().
    for (Statement *statement : d->statements)
        statement->releaseHandles();
    Status status;
    d->attachment->detach(&status);
    d->attachment = nullptr;
    d->generators.clear();
}

void Connection::forceClose()
{
    if (!d->attachment)
        return;
    for (Statement *statement : d->statements)
        statement->releaseHandles();
    // Each engine call that fails falls back to release() of the interface, so both pointers end
    // up null whatever the engine reports.
    if (d->transaction) {
        Status status;
        try {
            d->transaction->rollback(&status);
        } catch (const Error &) {
            d->transaction->release();
        }
        d->transaction = nullptr;
    }
    Status status;
    try {
        d->attachment->detach(&status);
    } catch (const Error &) {
        d->attachment->release();
    }
    d->attachment = nullptr;
    d->generators.clear();
}

bool Connection::isOpen() const
{
    return d->attachment != nullptr;
}

const QString &Connection::database() const
{
    return d->database;
}

bool Connection::inTransaction() const
{
    return d->transaction != nullptr;
}

Firebird::IAttachment *Connection::attachment() const
{
    // Every statement call on a closed connection fails here with one error rather than using a
    // null interface.
    if (!d->attachment)
        throw Error(QStringLiteral("Veri tabanı bağlantısı açık değil."));
    return d->attachment;
}

Firebird::ITransaction *Connection::transaction()
{
    if (!d->transaction) {
        // A function-local static: the parameter block is built at the first transaction start in
        // the process and shared by every connection.
        static const std::vector<unsigned char> tpb = transactionParameters();
        Status status;
        d->transaction = attachment()->startTransaction(&status, unsigned(tpb.size()), tpb.data());
    }
    return d->transaction;
}

void Connection::commitRetaining()
{
    endTransaction(true, true);
}

void Connection::rollbackRetaining()
{
    endTransaction(false, true);
}

void Connection::endTransaction(bool commit, bool keepOpen)
{
    if (!d->transaction)
        return;
    // A retaining end is used only when keepOpen is set and some statement still has an open
    // cursor, so that the cursor survives. close() and executeScript() pass keepOpen false and
    // always take the full path below.
    const bool cursorOpen = std::any_of(d->statements.begin(), d->statements.end(),
                                        [](const Statement *s) { return s->hasOpenCursor(); });
    Status status;
    if (keepOpen && cursorOpen) {
        if (commit)
            d->transaction->commitRetaining(&status);
        else
            d->transaction->rollbackRetaining(&status);
        return;
    }
    // Each statement is closed before the transaction ends. The next transaction() call then
    // starts a fresh transaction with the same parameters.
    for (Statement *statement : d->statements)
        statement->close();
    if (commit)
        d->transaction->commit(&status);
    else
        d->transaction->rollback(&status);
    // commit() and rollback() release the interface only when they succeed.
    d->transaction = nullptr;
}

void Connection::registerStatement(Statement *statement)
{
    d->statements.push_back(statement);
}

void Connection::unregisterStatement(Statement *statement)
{
    auto &list = d->statements;
    // Removes every occurrence of the pointer; one not in the list leaves it unchanged.
    list.erase(std::remove(list.begin(), list.end(), statement), list.end());
}

qint64 Connection::execute(const QString &sql, const QVariantMap &parameters)
{
    // A new Statement is prepared for each call. Each map key goes to setParameter() under its
    // name, in the map's key order.
    Statement statement(*this, sql);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        statement.setParameter(it.key(), it.value());
    statement.execute();
    return statement.affectedRows();
}

QVariant Connection::selectValue(const QString &sql, const QVariantMap &parameters)
{
    Statement statement(*this, sql);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        statement.setParameter(it.key(), it.value());
    statement.execute();
    // A statement with no result columns and an empty result both give a null QVariant; only the
    // first column of the first row is read.
    if (statement.columnCount() == 0 || !statement.next())
        return {};
    return statement.value(0);
}

qint64 Connection::generatorValue(const QString &generator, int increment)
{
    // The name cannot be a parameter; only plain identifiers are accepted.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    // A letter, then up to 62 letters, digits, "_" or "$" (63 characters in all). Anything else is
    // refused before the name is spliced into the SQL text.
    if (!identifier.match(generator).hasMatch())
        throw Error(QStringLiteral("Geçersiz üreteç adı: %1").arg(generator));
    const QString sql =
        QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(increment);
    // operator[] inserts an empty entry for a new text, which is filled once. The key holds the
    // increment, so GEN_ID(X, 1) and GEN_ID(X, 10) are two cached statements.
    std::unique_ptr<Statement> &statement = d->generators[sql];
    if (!statement)
        statement = std::make_unique<Statement>(*this, sql);
    statement->execute();
    if (!statement->next())
        throw Error(QStringLiteral("Üreteç değeri okunamadı: %1").arg(generator));
    const qint64 value = statement->value(0).toLongLong();
    // The cursor is closed after its one row, so the cached statement can run again and does not
    // count as an open cursor in endTransaction().
    statement->close();
    return value;
}

void Connection::executeScript(const QString &script)
{
    for (const QString &sql : SqlText::scriptStatements(script)) {
        // A COMMIT statement in the script only ends the current transaction; it is never sent to
        // the engine.
        if (SqlText::isCommit(sql)) {
            endTransaction(true, false);
            continue;
        }
        try {
            Status status;
            // Runs the text directly on the attachment with dialect 3 and no input or output
            // messages, inside the transaction that transaction() starts if needed.
            attachment()->execute(&status, transaction(), 0, sql.toUtf8().constData(), 3, nullptr,
                                  nullptr, nullptr, nullptr);
            endTransaction(true, false);
        } catch (const Error &error) {
            // The failed statement's work is rolled back and the remaining statements do not run.
            // The rethrown error adds the first three lines of the SQL and keeps the SQL code and
            // only the first ISC code.
            endTransaction(false, false);
            throw Error(error.text() + QStringLiteral("\n") + sql.section(QLatin1Char('\n'), 0, 2),
                        error.sqlCode(), error.gdsCode());
        }
    }
}

} // namespace fb
