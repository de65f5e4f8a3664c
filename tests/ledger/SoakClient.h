#pragma once

#include "data/fb/Connection.h"

#include <QString>
#include <QTextStream>

// One user of a shared company, working through the ledger as the entry windows do: random
// spendings of every kind, payments, instalment plans, changes and deletions of its own rows,
// and changes of the shared cards (where users meet). Every failure it meets must be a lock
// conflict explained in Turkish; it then cancels, as a user would, and goes on.
namespace SoakClient {

struct Result
{
    qint64 operations = 0;
    qint64 conflicts = 0; // explained lock conflicts, cancelled
    qint64 failures = 0;  // anything else: a fault
};

// Runs `count` operations with the random seed `seed`, writing rows tagged with `client`. After
// the result it writes what it knows to be committed: "S id amount" and "P id amount" for its
// live spendings and payments, "T plan lines" for its plans, one per line, and each unexpected
// failure as "F text".
Result run(const fb::ConnectionParameters &parameters, int client, int count, quint32 seed,
           QTextStream &out);

// Makes the shared cards the clients work on, in a new company database.
void prepareCompany(fb::Connection &company);

} // namespace SoakClient
