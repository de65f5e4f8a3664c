#pragma once

#include "fb/Connection.h"
#include "fb/Error.h"

#include <QString>
#include <optional>
#include <vector>

class Dataset;

// The connection of a data module with its one transaction, shared by every dataset on it.
// Saving commits and cancelling rolls back, both keeping the transaction usable; after a
// rollback every open dataset that had posted rows is read again, so it shows the database's
// state.
class DataConnection
{
public:
    // `alias` is the connection's internal name, never shown to the user (stored connection
    // aliases do not exist here); `description` says in Turkish what it connects to ("firma
    // veri tabanı"), for the messages the user reads.
    DataConnection(const QString &alias, const QString &description);
    ~DataConnection();
    DataConnection(const DataConnection &) = delete;
    DataConnection &operator=(const DataConnection &) = delete;

    const QString &alias() const { return m_alias; }
    const QString &description() const { return m_description; }
    // Also forgets an opening failure kept for the previous parameters.
    void setParameters(const fb::ConnectionParameters &parameters);
    const fb::ConnectionParameters &parameters() const { return m_parameters; }

    void open();
    // Keeps the error that stopped the last opening, as explained to the user: until the
    // connection opens, every use throws it again instead of a bare "not open", so that a later
    // action tells what to mend, as the failed opening did.
    void keepOpeningFailure(const fb::Error &error) { m_openingFailure = error; }
    // Closes every dataset, commits pending work and detaches; when the commit fails the
    // connection stays open and usable.
    void close();
    // Closes whatever happens, rolling back what is pending (the last resort of a failed close).
    void forceClose();
    bool isOpen() const;
    // Counts the openings, so that datasets know when to prepare their statements again.
    int generation() const { return m_generation; }

    fb::Connection &connection();
    void commitRetaining();
    void rollbackRetaining();

private:
    friend class Dataset;
    void attach(Dataset *dataset);
    void detach(Dataset *dataset);

    QString m_alias;
    QString m_description;
    fb::ConnectionParameters m_parameters;
    std::optional<fb::Error> m_openingFailure;
    fb::Connection m_connection;
    std::vector<Dataset *> m_datasets; // Not owned.
    int m_generation = 0;
};
