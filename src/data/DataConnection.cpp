/*
 * Keeps one fb::Connection and the datasets registered on it in step: closing and the ends of the
 * shared transaction are passed on to every attached dataset, and a generation counter tells
 * datasets when their prepared statements belong to an earlier opening. Datasets register
 * themselves through attach and detach, and an opening failure can be kept so that later uses
 * throw it instead of a bare not-open error.
 */
#include "DataConnection.h"

#include "Dataset.h"
#include "fb/Error.h"

#include <algorithm>

DataConnection::DataConnection(const QString &alias, const QString &description)
    : m_alias(alias)
    , m_description(description)
{}

DataConnection::~DataConnection()
{
    // Each still-attached dataset is told to forget this connection before the connection is
    // destroyed.
    for (Dataset *dataset : m_datasets)
        dataset->forgetDatabase();
}

void DataConnection::setParameters(const fb::ConnectionParameters &parameters)
{
    m_parameters = parameters;
    // Otherwise a failure kept for the old parameters would be thrown again for the new ones.
    m_openingFailure.reset();
}

void DataConnection::open()
{
    if (m_connection.isOpen())
        return;
    m_connection.open(m_parameters);
    m_openingFailure.reset();
    // Only a real opening advances the generation, because an open() on an already open connection
    // returns before it.
    ++m_generation;
}

void DataConnection::close()
{
    if (!m_connection.isOpen())
        return;
    for (Dataset *dataset : m_datasets)
        dataset->close();
    m_connection.close();
}

void DataConnection::forceClose()
{
    for (Dataset *dataset : m_datasets)
        dataset->close();
    m_connection.forceClose();
    ++m_generation; // the statements are gone: prepare them again on the next opening
}

bool DataConnection::isOpen() const
{
    return m_connection.isOpen();
}

fb::Connection &DataConnection::connection()
{
    if (!m_connection.isOpen()) {
        if (m_openingFailure)
            throw *m_openingFailure;
        if (m_parameters.database.isEmpty())
            throw fb::Error(
                QStringLiteral("Veri tabanı bağlantısı açık değil: %1.").arg(m_description));
        throw fb::Error(QStringLiteral("Veri tabanı bağlantısı açık değil: %1 (%2).")
                            .arg(m_description, m_parameters.database));
    }
    return m_connection;
}

void DataConnection::commitRetaining()
{
    connection().commitRetaining();
    // After a commit no dataset holds posted rows that a rollback could undo, so a later rollback
    // need not read them again.
    for (Dataset *dataset : m_datasets)
        dataset->m_posted = false;
}

void DataConnection::rollbackRetaining()
{
    connection().rollbackRetaining();
    for (Dataset *dataset : m_datasets) {
        // Only open datasets that posted since the last commit or rollback are read again; the
        // flag is cleared on every dataset.
        if (dataset->m_posted && dataset->isOpen())
            dataset->refresh();
        dataset->m_posted = false;
    }
}

void DataConnection::attach(Dataset *dataset)
{
    m_datasets.push_back(dataset);
}

void DataConnection::detach(Dataset *dataset)
{
    // Erase-remove drops every entry of this dataset, so a dataset attached twice is fully
    // detached.
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), dataset), m_datasets.end());
}
