#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Connection;
struct ConnectionParameters;
} // namespace fb

// The two kinds of database of a data folder and the scripts that build them.
class Schema
{
public:
    enum class Kind
    {
        Registry, // FIRMA.FDB: companies and users
        Company,  // one per company, and the template Bos_Data/DATA.FDB
    };

    static QString script(Kind kind);
    // Creates a new database file and every object of its kind; leaves `connection` open on it.
    static void createDatabase(fb::Connection &connection,
                               const fb::ConnectionParameters &parameters, Kind kind);
    // Adds to a company database made by an earlier version the indexes its script has gained
    // since (the order of the all-cards lists); returns the names added. Commits. A database
    // that has them is left alone.
    static QStringList addMissingIndexes(fb::Connection &connection);
};
