#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace fb {
class Connection;
}

// Fills an empty company database with believable Turkish data: main and supplementary cards
// with assorted cut-off and due days, a passive card, categories, staff and banks, spendings of
// every movement type (instalment plans and cancellations among them) and payments of every
// kind, over the last twelve months and the months ahead. With a movement count it makes
// benchmark data instead: that many movements spread over the given number of cards.
class DemoData
{
public:
    struct Options
    {
        int cards = 0;        // benchmark mode: number of cards (0 picks 50)
        qint64 movements = 0; // benchmark mode when above 0
        quint32 seed = 1;     // the same seed gives the same data
        QDate today = QDate::currentDate();
        QString userName = QStringLiteral("DEMO"); // written into the audit columns
    };
    struct Summary
    {
        int cards = 0;
        qint64 spendings = 0;
        qint64 payments = 0;
    };
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Refuses a company that already has cards. Commits in chunks as it goes.
    static Summary fill(fb::Connection &company, const Options &options,
                        const Progress &progress = {});
};
