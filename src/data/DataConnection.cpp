#include "DataConnection.h"

#include "Dataset.h"
#include "fb/Error.h"

#include <algorithm>

DataConnection::DataConnection(const QString &alias)
    : m_alias(alias)
{}

DataConnection::~DataConnection()
{
    for (Dataset *dataset : m_datasets)
        dataset->forgetDatabase();
}

void DataConnection::setParameters(const fb::ConnectionParameters &parameters)
{
    m_parameters = parameters;
}

void DataConnection::open()
{
    if (m_connection.isOpen())
        return;
    m_connection.open(m_parameters);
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
    if (!m_connection.isOpen())
        throw fb::Error(QStringLiteral("Veri tabanı bağlantısı açık değil (%1).").arg(m_alias));
    return m_connection;
}

void DataConnection::commitRetaining()
{
    connection().commitRetaining();
    for (Dataset *dataset : m_datasets)
        dataset->m_posted = false;
}

void DataConnection::rollbackRetaining()
{
    connection().rollbackRetaining();
    for (Dataset *dataset : m_datasets) {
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
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), dataset), m_datasets.end());
}
