#include "CompanyQueries.h"

#include <QStringList>

QString CompanyQueries::cardTotals()
{
    // The movements are summed per card on their own, then the card's columns are joined to
    // the 200-odd sums: grouping the million movements by the card's wide text columns made
    // the engine sort every row with those texts at full length (ten times as slow). "+ 0"
    // keeps the optimizer from walking the KART_ID index, slower than a scan for a full sum.
    static const QStringList lines{
        QStringLiteral("select"),
        QStringLiteral("    h.kart_id, k.kart_aciklama, k.kart_no, k.kart_limiti,"),
        QStringLiteral("    h.harcama, h.odeme, h.bakiye,"),
        QStringLiteral("    k.kart_limiti - (h.harcama - h.odeme) as aciklimit"),
        QStringLiteral("from (select kart_id + 0 as kart_id, sum(harcama) as harcama,"),
        QStringLiteral("             sum(odeme) as odeme, sum(odeme - harcama) as bakiye"),
        QStringLiteral("        from kredi_kart_hareket group by 1) h"),
        QStringLiteral("   join kredi_karti k on k.id = h.kart_id"),
        QStringLiteral("where k.aktif = 1"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString CompanyQueries::cardTotalsAsWritten()
{
    static const QStringList lines{
        QStringLiteral("select "),
        QStringLiteral("    KART_ID,kredi_karti.kart_aciklama,  "),
        QStringLiteral("    kredi_karti.kart_no, "),
        QStringLiteral("    kredi_karti.kart_limiti,   "),
        QStringLiteral("    sum(harcama) as harcama,  "),
        QStringLiteral("    sum(odeme) as odeme,  "),
        QStringLiteral("    sum(odeme-harcama) as bakiye, "),
        QStringLiteral("    kredi_karti.kart_limiti-sum(harcama-odeme) as aciklimit "),
        QStringLiteral("from kredi_kart_hareket   "),
        QStringLiteral(
            "   left outer join kredi_karti on (kredi_kart_hareket.kart_id = kredi_karti.id) "),
        QStringLiteral("   where kredi_karti.aktif=1 "),
        QStringLiteral(
            "group by "
            "kart_id,kredi_karti.kart_aciklama,kredi_karti.kart_no,kredi_karti.kart_limiti "),
    };
    return lines.join(QLatin1Char('\n'));
}
