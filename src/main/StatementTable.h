#pragma once

#include "data/fb/Statement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Dataset;
class TFrm_DataModule;

// The statement table of the main window (Tbl_Uyari): one row per active card with its open
// statement, its balances and its remaining instalments, computed on demand from the
// movements. Today is passed in. No widgets; the tab shows the rows loaded into a dataset of
// its own (load()).
class StatementTable
{
public:
    enum class Mode
    {
        MainAndSupplementary, // "Asıl ve Ek Kart": every active card on its own
        MainOnly,             // "Sadece Asıl Kart": main cards with their supplementary cards
    };
    enum class Method
    {
        // Two grouped reads for all cards at once (movements per card and day, instalments per
        // card and value date), summed per card in the program: the same figures as PerCard.
        SetBased,
        // Four aggregate queries per card, each prepared afresh: the figures' definition.
        PerCard,
    };

    // The fields of Tbl_Uyari, in its order.
    enum Field
    {
        KART_ACIKLAMA,
        KART_NO,
        KART_SAHIBI,
        KART_LIMITI,
        HARCAMA,
        ODEME,
        BAKIYE,
        ACIKLIMIT,
        SON_ODEME,
        SON_ODEME_GUN,
        HESAP_KESIM,
        HESAP_KESIM_GUN,
        ONCEKI_BAKIYE,
        KART_ID,
        GENEL_BAKIYE,
        TAKSIT,
        ONCEKI_HESAP_KESIM,
        HESAP_KESIM_DEGER,
        SON_ODEME_DEGER,
        FieldCount
    };

    // A balance is spendings minus payments: positive while money is owed.
    struct Row
    {
        QString description;               // KART_ACIKLAMA
        QString cardNumber;                // KART_NO
        QString holder;                    // KART_SAHIBI
        std::optional<double> limit;       // KART_LIMITI, as stored on the card
        double spendings = 0;              // HARCAMA: movements inside the statement period
        double payments = 0;               // ODEME: movements inside the statement period
        double statementAmount = 0;        // BAKIYE: previous balance + spendings - payments
        double openLimit = 0;              // ACIKLIMIT: limit - overall balance
        QDate dueDate;                     // SON_ODEME
        QString dueDaysText;               // SON_ODEME_GUN
        QDate cutOff;                      // HESAP_KESIM, of the open statement
        QString cutOffDaysText;            // HESAP_KESIM_GUN
        double previousBalance = 0;        // ONCEKI_BAKIYE: movements before the period
        qint64 cardId = 0;                 // KART_ID
        double overallBalance = 0;         // GENEL_BAKIYE: every movement
        double instalments = 0;            // TAKSIT: instalments due after the period began
        QDate previousCutOff;              // ONCEKI_HESAP_KESIM, start of the period
        std::optional<int> cutOffDaysLeft; // HESAP_KESIM_DEGER (mode MainAndSupplementary)
        std::optional<int> dueDaysLeft;    // SON_ODEME_DEGER (mode MainAndSupplementary)
    };

    // Empties `table` and fills it with one row per card, in the order the card list returns
    // them, through the module's general-purpose datasets: Tbl_Kart_Rapor holds the card list,
    // and Tbl_Rapor, Tbl_Rapor_Ozet, Tbl_Rapor_Ust and Tbl_Rapor_Alt are left with the
    // statements of the per-card queries for the last card, the last two of them open, the
    // others and Tbl_Kart_Rapor closed. A database error stops the build with the rows stored
    // so far left in `table`.
    static void build(TFrm_DataModule &module, Mode mode, const QDate &today, QList<Row> &table,
                      Method method = Method::SetBased);

    // The view's order: by cut-off date ascending, rows without one first, ties in build order.
    static void sortByCutOff(QList<Row> &table);

    static QString fieldName(int field);
    static QStringList fieldNames();
    // The field's value: numbers, dates and texts; null for an empty date, count or limit.
    static QVariant fieldValue(const Row &row, int field);
    static bool isAmount(int field);
    // The fields of Tbl_Uyari as a dataset describes them: texts of its lengths, amounts as
    // doubles, dates, and whole numbers for the identifier and the counts.
    static std::vector<fb::Column> fields();
    // Opens `table` on the rows, in their order; it is never written to the database.
    static void load(Dataset &table, const QList<Row> &rows);
};
