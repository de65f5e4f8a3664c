#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TFrm_DataModule;

// The list behind the opening warnings: every active card with its next cut-off and due
// dates, and the rule by which each tab shows the cards whose date is today. Today is passed
// in. No widgets.
class OpeningWarnings
{
public:
    // The tabs, in their order.
    enum class Tab
    {
        Due = 0,    // "Son Ödeme Günü Gelen Kartlar"
        CutOff = 1, // "Hesap Kesim Günü Gelen Kartlar"
    };

    struct Row
    {
        QString description;         // KART_ACIKLAMA
        QString cardNumber;          // KART_NO
        QString cardType;            // KART_TURU
        QString bankName;            // BANKA_ADI, the card's own column
        QString cardName;            // KART_ADI
        QString holder;              // KART_SAHIBI
        std::optional<double> limit; // KART_LIMITI
        qint64 cardId = 0;           // KART_ID
        QDate cutOff;                // HESAP_KESIM: next cut-off date; invalid without a usable day
        QDate due;                   // SON_ODEME: next due date; invalid without a usable day
    };

    // One row per active card in the order the card query returns them, read through
    // Tbl_Kart_Rapor, which is closed afterwards together with Tbl_Rapor.
    static QList<Row> build(TFrm_DataModule &module, const QDate &today);

    // Whether the tab shows the row: its due date (tab Due) or its cut-off date (tab CutOff)
    // is today.
    static bool passes(const Row &row, Tab tab, const QDate &today);
    static QList<Row> filtered(const QList<Row> &rows, Tab tab, const QDate &today);

    static QString tabTitle(Tab tab);
};
