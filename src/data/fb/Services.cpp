/*
 * Runs backup, restore and database deletion through the client library's services manager. A
 * Manager attaches to the services manager named by the database's host prefix, or to the embedded
 * engine for a local path. It starts one action and then exchanges query buffers with the engine.
 * backup() writes the engine's output to a QIODevice until an answer has no data and no waiting
 * tag. restore() feeds the engine as many bytes as it asks for, while skipping its verbose lines.
 * dropDatabase() attaches and drops through the engine; for a local path it then deletes the file
 * itself if it is still there.
 */
#include "Services.h"

#include "FbApi.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QScopeGuard>
#include <ibase.h>

namespace fb::Services {

namespace {

// The longest text one item of a services query carries (its length has two bytes).
constexpr int chunk = 32000;

// "host:" or "host/port:" in front of a database path, as the client library reads it; a
// single letter before the colon would be a drive, not a host.
struct Location
{
    // Keeps the colon so that it can be put directly in front of "service_mgr".
    QString host; // with its port and the colon, or empty for the embedded engine
    QString path;
};

Location locate(const QString &database)
{
    // Two or more characters without "/", "\" or ":" before the first colon form the host. So
    // "srv:/db.fdb" gives host "srv:", and "C:/db.fdb" stays local.
    static const QRegularExpression serverPrefix(QStringLiteral("^([^/\\\\:]{2,}:)(.*)$"));
    const QRegularExpressionMatch match = serverPrefix.match(database);
    if (match.hasMatch())
        return {match.captured(1), match.captured(2)};
    return {QString(), database};
}

// Little-endian: bytes {0x10, 0x27} with length 2 give 0x2710 = 10000.
quint32 readInt(const unsigned char *p, int length)
{
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value |= quint32(p[i]) << (8 * i);
    return value;
}

// One attachment to a services manager, detached when it goes.
class Manager
{
public:
    // The name is the host prefix plus "service_mgr" (e.g. "srv/3050:service_mgr"), or plain
    // "service_mgr" for a local path. The guards dispose the block and release the dispatcher
    // whether or not the attach throws.
    Manager(const ConnectionParameters &database)
        : m_location(locate(database.database))
    {
        detail::Status status;
        Firebird::IXpbBuilder *spb =
            detail::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0);
        const auto cleanup = qScopeGuard([spb] { spb->dispose(); });
        spb->insertString(&status, isc_spb_user_name, database.user.toUtf8().constData());
        spb->insertString(&status, isc_spb_password, database.password.toUtf8().constData());
        Firebird::IProvider *provider = detail::master()->getDispatcher();
        const auto releaseProvider = qScopeGuard([provider] { provider->release(); });
        const QByteArray name = (m_location.host + QStringLiteral("service_mgr")).toUtf8();
        m_service = provider->attachServiceManager(
            &status, name.constData(), spb->getBufferLength(&status), spb->getBuffer(&status));
    }
    // Falls back to release() when detach fails, so the destructor never throws.
    ~Manager()
    {
        if (!m_service)
            return;
        try {
            detail::Status status;
            m_service->detach(&status);
        } catch (const Error &) {
            m_service->release();
        }
    }
    Manager(const Manager &) = delete;
    Manager &operator=(const Manager &) = delete;

    const QString &path() const { return m_location.path; }

    // Starts the action with the database, the file "stdout" or "stdin" and the options.
    void start(unsigned char action, const QString &file, quint32 options)
    {
        detail::Status status;
        Firebird::IXpbBuilder *spb =
            detail::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_START, nullptr, 0);
        const auto cleanup = qScopeGuard([spb] { spb->dispose(); });
        // The same tags serve backup and restore. Naming the backup file "stdout" or "stdin" makes
        // its data pass through query() instead of a file on the engine's side.
        spb->insertTag(&status, action);
        spb->insertString(&status, isc_spb_dbname, m_location.path.toUtf8().constData());
        spb->insertString(&status, isc_spb_bkp_file, file.toUtf8().constData());
        spb->insertInt(&status, isc_spb_options, int(options));
        m_service->start(&status, spb->getBufferLength(&status), spb->getBuffer(&status));
    }

    // One query: `send` items out, `receive` items asked for; the answer in `answer`.
    void query(const QByteArray &send, const QByteArray &receive, QByteArray &answer)
    {
        detail::Status status;
        // The answer is refilled to chunk + 1024 bytes on each call: room for one full data item
        // of up to 32000 bytes plus the other items around it.
        answer.fill('\0', chunk + 1024);
        m_service->query(&status, unsigned(send.size()),
                         reinterpret_cast<const unsigned char *>(send.constData()),
                         unsigned(receive.size()),
                         reinterpret_cast<const unsigned char *>(receive.constData()),
                         unsigned(answer.size()), reinterpret_cast<unsigned char *>(answer.data()));
    }

private:
    Location m_location;
    Firebird::IService *m_service = nullptr;
};

// A one-second wait per query, so that a slow engine is asked again rather than waited for.
QByteArray timeoutItem()
{
    // The tag, the value's length in two bytes, the value in four.
    QByteArray item(1, char(isc_info_svc_timeout));
    // Example: the item is the tag, then 4 and 0 (length 4, low byte first), then 1, 0, 0, 0 for
    // one second.
    item.append(char(4));
    item.append(char(0));
    const quint32 seconds = 1;
    for (int i = 0; i < 4; ++i)
        item.append(char((seconds >> (8 * i)) & 0xff));
    return item;
}

} // namespace

void backup(const ConnectionParameters &database, QIODevice &output, const Progress &progress)
{
    Manager manager(database);
    manager.start(isc_action_svc_backup, QStringLiteral("stdout"), 0);
    const QByteArray send = timeoutItem();
    // Asks for everything the engine has until end of output; each answer carries as much as fits
    // in the buffer.
    const QByteArray receive(1, char(isc_info_svc_to_eof));
    QByteArray answer;
    qint64 written = 0;
    for (;;) {
        manager.query(send, receive, answer);
        const auto *p = reinterpret_cast<const unsigned char *>(answer.constData());
        const auto *end = p + answer.size();
        qsizetype received = 0;
        bool waiting = false;
        // Parsing stops at isc_info_end or at the buffer's end. Each to_eof item is a two-byte
        // length and that many bytes, written straight to `output`.
        while (p < end && *p != isc_info_end) {
            const unsigned char item = *p++;
            if (item == isc_info_svc_to_eof) {
                const quint32 length = readInt(p, 2);
                p += 2;
                if (output.write(reinterpret_cast<const char *>(p), length) != qint64(length))
                    throw Error(
                        QStringLiteral("Yedek dosyası yazılamadı: %1").arg(output.errorString()));
                p += length;
                received += length;
            } else if (item == isc_info_truncated || item == isc_info_data_not_ready ||
                       item == isc_info_svc_timeout) {
                // Truncated, not-ready and timeout mean the engine has more to give or is still
                // working, so the loop asks again even if no bytes came.
                waiting = true;
            } else {
                // Any other tag has no known length, so parsing cannot go on.
                throw Error(QStringLiteral("Veri tabanı servisinden beklenmeyen yanıt (%1).")
                                .arg(int(item)));
            }
        }
        written += received;
        // The callback gets the running total of bytes written, not the size of this answer.
        if (progress)
            progress(written);
        // The backup ends only on an answer with no data and no waiting tag. An answer that is
        // only a timeout is asked again.
        if (received == 0 && !waiting)
            return;
    }
}

void restore(QIODevice &input, const ConnectionParameters &database, const Progress &progress)
{
    Manager manager(database);
    // isc_spb_res_create makes a new database at the path; its backup is read from "stdin", which
    // is the data this function sends with its queries.
    manager.start(isc_action_svc_restore, QStringLiteral("stdin"), isc_spb_res_create);
    QByteArray receive;
    // Each query asks for the engine's verbose lines and for how many bytes it wants next.
    receive.append(char(isc_info_svc_line));
    receive.append(char(isc_info_svc_stdin));
    QByteArray answer;
    qint64 sent = 0;
    // Zero at first, so the first query sends only the timeout; data goes only after the engine
    // has asked for it.
    quint32 wanted = 0;
    for (;;) {
        QByteArray send = timeoutItem();
        if (wanted > 0) {
            // What the engine asked for, as much as one item carries; nothing at the end of the
            // file, which tells the engine that the backup ends there.
            const QByteArray data = input.read(qMin<qint64>(wanted, chunk));
            // Data goes out as an isc_info_svc_line item with a two-byte little-endian length.
            // Example: 1000 bytes go as the tag, 0xE8, 0x03, then the data. A zero-length item
            // still goes out at end of input.
            send.append(char(isc_info_svc_line));
            send.append(char(data.size() & 0xff));
            send.append(char((data.size() >> 8) & 0xff));
            send.append(data);
            sent += data.size();
            if (progress)
                progress(sent);
        }
        manager.query(send, receive, answer);
        const auto *p = reinterpret_cast<const unsigned char *>(answer.constData());
        const auto *end = p + answer.size();
        // Reset before parsing, so data is sent next round only if this answer asks for it.
        wanted = 0;
        bool output = false;
        bool waiting = false;
        while (p < end && *p != isc_info_end) {
            const unsigned char item = *p++;
            if (item == isc_info_svc_line) {
                const quint32 length = readInt(p, 2);
                // The line's text is skipped; only whether it was non-empty matters.
                p += 2 + length;
                output = output || length > 0;
            } else if (item == isc_info_svc_stdin) {
                // Four bytes, the number of backup bytes the engine wants next.
                wanted = readInt(p, 4);
                p += 4;
            } else if (item == isc_info_truncated || item == isc_info_data_not_ready ||
                       item == isc_info_svc_timeout) {
                waiting = true;
            } else {
                throw Error(QStringLiteral("Veri tabanı servisinden beklenmeyen yanıt (%1).")
                                .arg(int(item)));
            }
        }
        // The restore ends when an answer neither asks for data, carries output nor reports
        // waiting.
        if (wanted == 0 && !output && !waiting)
            return;
    }
}

bool dropDatabase(const ConnectionParameters &database)
{
    // Tries the engine first: attach with the user and password, then drop. Every Error is caught,
    // so the function reports only through its result.
    bool dropped = false;
    try {
        detail::Status status;
        Firebird::IXpbBuilder *dpb =
            detail::util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        const auto cleanup = qScopeGuard([dpb] { dpb->dispose(); });
        dpb->insertString(&status, isc_dpb_user_name, database.user.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, database.password.toUtf8().constData());
        Firebird::IProvider *provider = detail::master()->getDispatcher();
        const auto releaseProvider = qScopeGuard([provider] { provider->release(); });
        const QByteArray path = database.database.toUtf8();
        Firebird::IAttachment *attachment = provider->attachDatabase(
            &status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        // If the drop fails, the attachment is detached, or released when that fails too, and
        // `dropped` stays false.
        try {
            attachment->dropDatabase(&status); // releases the attachment
            dropped = true;
        } catch (const Error &) {
            detail::Status detachStatus;
            try {
                attachment->detach(&detachStatus);
            } catch (const Error &) {
                attachment->release();
            }
        }
    } catch (const Error &) {
        // Never made, or made so far that the engine cannot open it: a local file is deleted.
    }
    // For a server only the engine's result counts. For a local path, success means the file no
    // longer exists, even when the engine could not open it.
    const Location location = locate(database.database);
    if (!location.host.isEmpty())
        return dropped;
    if (QFileInfo::exists(location.path))
        QFile::remove(location.path);
    return !QFileInfo::exists(location.path);
}

} // namespace fb::Services
