#include "CompanyQueries.h"

#include <QStringList>

QString CompanyQueries::cardTotals()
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
        QStringLiteral("   left outer join kredi_karti on (kredi_kart_hareket.kart_id = kredi_karti.id) "),
        QStringLiteral("   where kredi_karti.aktif=1 "),
        QStringLiteral("group by kart_id,kredi_karti.kart_aciklama,kredi_karti.kart_no,kredi_karti.kart_limiti "),
    };
    return lines.join(QLatin1Char('\n'));
}
