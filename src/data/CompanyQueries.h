#pragma once

#include <QString>

// Statements over the company database that more than one part of the program runs.
class CompanyQueries
{
public:
    // Totals of every active card over its whole history: KART_ID, KART_ACIKLAMA, KART_NO,
    // KART_LIMITI, HARCAMA, ODEME, BAKIYE (payments minus spendings) and ACIKLIMIT.
    static QString cardTotals();
};
