#pragma once

#include "InstalmentPlan.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class Dataset;
class TFrm_DataModule;

// The ledger operations beneath the entry windows: beginning, confirming, cancelling and
// deleting spendings and payments of the selected card, deleting and writing instalment
// plans, and storing imported spendings, all on the company data module's datasets and its one
// transaction. It holds the entry kind and mode of the entry that is open.
//
// No rights are tested here: the windows test the current user's add, change and delete
// rights before they call an operation. Dates and times are passed in, so that every rule can
// be tested for any day. Database errors arrive as fb::Error; after one, the entry stays open
// and cancelEntry() rolls it back.
class Ledger
{
public:
    enum class Mode
    {
        None,
        Add,
        Update
    };
    enum class Book
    {
        None,
        Spendings,
        Payments
    };

    // The purchase record of the instalment window, as far as it is written into the rows.
    struct PlanRecord
    {
        QDate date;                         // TARIH
        std::optional<double> total;        // TUTAR, for the instalment text
        std::optional<int> instalmentCount; // TAKSIT_ADET as typed, for the instalment text
        QString category;                   // NEVI
        QString description;                // ACIKLAMA
        QString merchantNumber;             // ISYERI_NO, written to IS_YERI_NO
        QString terminalNumber;             // TERMINAL_NO
        QString approvalCode;               // ONAY_NO
        std::optional<qint64> staffId;      // PERSONEL_ID; written as 0 when empty
        bool cancellation = false;          // "Taksit İptal": amounts negated, other type
    };

    // `userName` is the current user's KULLANICI_ADI, written into the audit columns.
    Ledger(TFrm_DataModule &module, const QString &userName);

    // Entry kinds 1 to 6 of the movement types; nothing for an empty or unknown type.
    static std::optional<int> spendingKind(const QString &movementType);
    static std::optional<int> paymentKind(const QString &movementType);

    std::optional<int> entryKind() const { return m_kind; }
    Mode mode() const { return m_mode; }
    Book book() const { return m_book; }

    // Operations 1 and 2: a new row of the selected card, stored at once and uncommitted, in
    // add mode. The card is the current row of Tbl_Kredi_Karti.
    void beginSpending(const QString &movementType, const QDate &today);
    void beginPayment(const QString &movementType, const QDate &today);
    // Operation 3: the focused row in update mode, its kind from its movement type; a row of
    // an empty or unknown type gets neither kind nor mode. False when the list is empty.
    bool beginSpendingUpdate();
    bool beginPaymentUpdate();
    // Operations 4 and 5: the confirmation rules, store, commit and reloads; ends the entry.
    void confirmSpending(const QDateTime &now);
    void confirmPayment(const QDateTime &now);
    // Operation 6: discards the edits, rolls back and reloads the entry's list; ends the entry.
    void cancelEntry();
    // Ends the entry without touching the data, as closing the entry window does.
    void endEntry();

    // Operations 7 and 9: the focused row, committed. False when the list is empty.
    bool deleteSpending();
    bool deletePayment();
    // Operation 8: every spending of the plan on every card, committed; returns the number of
    // rows deleted. A plan number below 1 marks no plan and deletes nothing.
    qint64 deletePlan(qint64 planNumber);

    // Operation 10: one spending per line for the selected card and the raised instalment
    // counter, committed together. Returns the plan number used; 0 when there are no lines.
    qint64 writePlan(const PlanRecord &record, const QList<InstalmentPlan::Line> &lines,
                     const QDateTime &now);

    // Operation 11: one spending of the selected card per row, each holding only the columns
    // given (TARIH, SAAT, VALOR, HARCAMA, ACIKLAMA, IS_YERI_NO, TERMINAL_NO, ONAY_NO, values of
    // their own types), committed together; on a failure nothing is kept. `afterRow`, when
    // given, hears the number of rows stored so far after each row; what it throws stops the
    // import like a failure and goes on to the caller.
    void importSpendings(const QList<QVariantMap> &rows,
                         const std::function<void(qsizetype stored)> &afterRow = {});

private:
    void beginRow(Dataset &dataset, const QString &movementType, const QDate &today,
                  bool withValueDate);
    void fillOwner(Dataset &dataset);
    void stamp(Dataset &dataset, const QDateTime &now);
    qint64 takePlanNumber();
    qint64 createPlanCounter();
    void inOneCommit(Dataset &rows, const std::function<void()> &work);
    void reload(Dataset &dataset);

    TFrm_DataModule &m_module;
    QString m_userName;
    std::optional<int> m_kind;
    Mode m_mode = Mode::None;
    Book m_book = Book::None;
};
