#pragma once

#include "fb/Connection.h"

#include <QString>
#include <vector>

class Dataset;

// The connection of a data module with its one transaction, shared by every dataset on it.
// Saving commits and cancelling rolls back, both keeping the transaction usable; after a
// rollback every open dataset that had posted rows is read again, so it shows the database's
// state.
class DataConnection
{
public:
    // `alias` names the connection in messages; stored connection aliases do not exist here.
    explicit DataConnection(const QString &alias);
    ~DataConnection();
    DataConnection(const DataConnection &) = delete;
    DataConnection &operator=(const DataConnection &) = delete;

    const QString &alias() const { return m_alias; }
    void setParameters(const fb::ConnectionParameters &parameters);
    const fb::ConnectionParameters &parameters() const { return m_parameters; }

    void open();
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
    fb::ConnectionParameters m_parameters;
    fb::Connection m_connection;
    std::vector<Dataset *> m_datasets; // Not owned.
    int m_generation = 0;
};
