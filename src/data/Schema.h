#pragma once

#include <QString>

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
};
