#pragma once

#include <QString>

// Statements over the company database that more than one part of the program runs.
class CompanyQueries
{
public:
    // Totals of every active card over its whole history: KART_ID, KART_ACIKLAMA, KART_NO,
    // KART_LIMITI, HARCAMA, ODEME, BAKIYE (payments minus spendings) and ACIKLIMIT; one row
    // per active card that has movements.
    static QString cardTotals();
    // The same rows from the statement grouped by the card's columns, as first written; kept
    // for the benchmark and for the test that both give the same rows.
    static QString cardTotalsAsWritten();
};
