#include "Ledger.h"

#include "data/Columns.h"
#include "data/MovementTypes.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

#include <QDeadlineTimer>
#include <QThread>
#include <ibase.h>

namespace {

// How long a plan writer waits for another copy of the program that holds the instalment
// counter (its transaction is not yet committed) before it gives up.
constexpr int counterWaitMilliseconds = 10000;

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool isLockConflict(const fb::Error &error)
{
    return error.gdsCode() == isc_lock_conflict || error.gdsCode() == isc_update_conflict ||
           error.gdsCode() == isc_deadlock;
}

} // namespace

Ledger::Ledger(TFrm_DataModule &module, const QString &userName)
    : m_module(module)
    , m_userName(userName)
{}

std::optional<int> Ledger::spendingKind(const QString &movementType)
{
    namespace M = MovementType;
    if (movementType == M::Alisveris || movementType == M::TaksitliAlisveris)
        return 1;
    if (movementType == M::NakitAvans)
        return 2;
    if (movementType == M::GecikmeFaizi)
        return 3;
    if (movementType == M::LimitAsimCezasi)
        return 4;
    if (movementType == M::DigerHarcama)
        return 5;
    if (movementType == M::AlisverisIptal || movementType == M::TaksitliAlisverisIptal)
        return 6;
    return std::nullopt;
}

std::optional<int> Ledger::paymentKind(const QString &movementType)
{
    const qsizetype index = MovementType::paymentTypes().indexOf(movementType);
    return index < 0 ? std::nullopt : std::optional<int>(int(index) + 1);
}

// The owner rule: the selected card, and its main card (itself when it is a main card).
void Ledger::fillOwner(Dataset &dataset)
{
    Dataset &cards = m_module.Tbl_Kredi_Karti;
    if (!cards.isOpen() || cards.currentRow() < 0)
        throw fb::Error(QStringLiteral("Seçili kredi kartı yok."));
    const QVariant card = cards.value(Column::Id);
    const QVariant mainCard = cards.value(Column::EkKartId);
    dataset.setValue(Column::KartId, card);
    dataset.setValue(Column::AsilKartId, mainCard.isNull() ? card : mainCard);
}

void Ledger::beginRow(Dataset &dataset, const QString &movementType, const QDate &today,
                      bool withValueDate)
{
    if (!dataset.isOpen())
        dataset.open();
    dataset.append();
    try {
        fillOwner(dataset);
        dataset.setValue(Column::Tarih, today);
        if (withValueDate)
            dataset.setValue(Column::Valor, today);
        dataset.setValue(Column::HareketTipi, movementType);
        dataset.post();
    } catch (...) {
        dataset.cancel();
        throw;
    }
}

void Ledger::beginSpending(const QString &movementType, const QDate &today)
{
    beginRow(m_module.Tbl_Kart_Harcama, movementType, today, true);
    m_book = Book::Spendings;
    m_mode = Mode::Add;
    m_kind = spendingKind(movementType);
}

void Ledger::beginPayment(const QString &movementType, const QDate &today)
{
    beginRow(m_module.Tbl_Kart_Odeme, movementType, today, false);
    m_book = Book::Payments;
    m_mode = Mode::Add;
    m_kind = paymentKind(movementType);
}

bool Ledger::beginSpendingUpdate()
{
    Dataset &spendings = m_module.Tbl_Kart_Harcama;
    if (!spendings.isOpen() || spendings.isEmpty())
        return false;
    m_book = Book::Spendings;
    m_kind = spendingKind(spendings.value(Column::HareketTipi).toString());
    m_mode = m_kind ? Mode::Update : Mode::None;
    spendings.edit();
    return true;
}

bool Ledger::beginPaymentUpdate()
{
    Dataset &payments = m_module.Tbl_Kart_Odeme;
    if (!payments.isOpen() || payments.isEmpty())
        return false;
    m_book = Book::Payments;
    m_kind = paymentKind(payments.value(Column::HareketTipi).toString());
    m_mode = m_kind ? Mode::Update : Mode::None;
    payments.edit();
    return true;
}

void Ledger::stamp(Dataset &dataset, const QDateTime &now)
{
    if (m_mode == Mode::Add) {
        dataset.setValue(Column::Ekleyen, m_userName);
        dataset.setValue(Column::EklemeTarih, now);
    } else if (m_mode == Mode::Update) {
        dataset.setValue(Column::Duzenleyen, m_userName);
        dataset.setValue(Column::DuzenlemeTarih, now);
    }
}

void Ledger::confirmSpending(const QDateTime &now)
{
    Dataset &spendings = m_module.Tbl_Kart_Harcama;
    spendings.edit();
    if (m_kind && *m_kind >= 2 && *m_kind <= 5)
        spendings.setValue(Column::Valor, spendings.value(Column::Tarih));
    if (m_kind == 6) {
        const QVariant amount = spendings.value(Column::Harcama);
        if (!amount.isNull() && amount.toDouble() > 0)
            spendings.setValue(Column::Harcama, amount.toDouble() * -1);
    }
    stamp(spendings, now);
    spendings.post();
    m_module.Database.commitRetaining();
    endEntry();
    reload(spendings);
    reload(m_module.Tbl_Kart_Dagilim);
    reload(m_module.Tbl_Kart_Bakiye);
}

void Ledger::confirmPayment(const QDateTime &now)
{
    Dataset &payments = m_module.Tbl_Kart_Odeme;
    payments.edit();
    stamp(payments, now);
    payments.post();
    m_module.Database.commitRetaining();
    endEntry();
    reload(payments);
    reload(m_module.Tbl_Kart_Bakiye);
}

void Ledger::cancelEntry()
{
    Dataset &list = m_book == Book::Payments ? m_module.Tbl_Kart_Odeme : m_module.Tbl_Kart_Harcama;
    list.cancel();
    m_module.Database.rollbackRetaining();
    endEntry();
    reload(list);
}

void Ledger::endEntry()
{
    m_kind.reset();
    m_mode = Mode::None;
    m_book = Book::None;
}

bool Ledger::deleteSpending()
{
    Dataset &spendings = m_module.Tbl_Kart_Harcama;
    if (!spendings.isOpen() || spendings.isEmpty())
        return false;
    spendings.remove();
    m_module.Database.commitRetaining();
    return true;
}

bool Ledger::deletePayment()
{
    Dataset &payments = m_module.Tbl_Kart_Odeme;
    if (!payments.isOpen() || payments.isEmpty())
        return false;
    payments.remove();
    m_module.Database.commitRetaining();
    return true;
}

qint64 Ledger::deletePlan(qint64 planNumber)
{
    if (planNumber < 1)
        return 0;
    // The plan number travels as a parameter, never as part of the statement's text.
    Dataset &statement = m_module.Tbl_Taksit_Sil;
    statement.setSelectSql(
        {QStringLiteral("delete from kredi_kart_harcama where TAKSIT_ID = :TAKSIT_ID")});
    statement.setParameter(QStringLiteral("TAKSIT_ID"), planNumber);
    const qint64 deleted = statement.execSql();
    m_module.Database.commitRetaining();
    reload(m_module.Tbl_Kart_Harcama);
    return deleted;
}

// Raises the instalment counter inside the plan's transaction and returns the number before
// the raise. The raised row stays locked until the plan is committed or rolled back, so a
// second copy of the program writing a plan at the same moment cannot take the same number:
// its raise fails on the lock (the transaction does not wait) and is tried again until the
// first plan is committed, when it reads the raised value. A counter table without its row
// gets it here.
qint64 Ledger::takePlanNumber()
{
    fb::Statement raise(
        m_module.Database.connection(),
        QStringLiteral("UPDATE TAKSIT_ID SET TAKSIT_NO = COALESCE(TAKSIT_NO, 1) + 1 "
                       "ORDER BY ID ROWS 1 RETURNING TAKSIT_NO"));
    const QDeadlineTimer deadline(counterWaitMilliseconds);
    for (;;) {
        try {
            raise.execute();
            break;
        } catch (const fb::Error &error) {
            if (!isLockConflict(error))
                throw;
            if (deadline.hasExpired())
                throw fb::Error(QStringLiteral("Taksit numarası alınamadı: başka bir kullanıcı şu "
                                               "anda taksit yazıyor. Lütfen tekrar deneyiniz.\n") +
                                    error.text(),
                                error.sqlCode(), error.gdsCode());
            QThread::msleep(20);
        }
    }
    if (raise.affectedRows() == 0)
        return createPlanCounter();
    if (!raise.next() || raise.isNull(0))
        throw fb::Error(QStringLiteral("Taksit sayacı okunamadı."));
    return raise.value(0).toLongLong() - 1;
}

// Creates the counter row, its key drawn from the counter's generator as Tbl_Taksit_Id draws
// it, already raised past the number returned. A new company's counter starts at 1; where the
// row went missing from a company that has plans, numbering goes on after the highest plan
// number in use, so that deleting one plan never deletes rows of another.
qint64 Ledger::createPlanCounter()
{
    fb::Connection &connection = m_module.Database.connection();
    const qint64 number =
        connection
            .selectValue(QStringLiteral("SELECT COALESCE(MAX(TAKSIT_ID), 0) + 1 FROM "
                                        "KREDI_KART_HARCAMA WHERE TAKSIT_ID > 0"))
            .toLongLong();
    connection.execute(QStringLiteral("INSERT INTO TAKSIT_ID (ID, TAKSIT_NO) "
                                      "VALUES (GEN_ID(GEN_TAKSIT_ID_ID, 1), :TAKSIT_NO)"),
                       {{QStringLiteral("TAKSIT_NO"), number + 1}});
    return number;
}

qint64 Ledger::writePlan(const PlanRecord &record, const QList<InstalmentPlan::Line> &lines,
                         const QDateTime &now)
{
    if (lines.isEmpty())
        return 0;
    Dataset &spendings = m_module.Tbl_Kart_Harcama;
    if (!spendings.isOpen())
        spendings.open();
    qint64 planNumber = 0;
    // The lines and the raised counter are committed together: a failure on any line leaves
    // nothing written and the plan number free for the next plan.
    inOneCommit(spendings, [&] {
        planNumber = takePlanNumber();
        const QString type = record.cancellation ? MovementType::TaksitliAlisverisIptal
                                                 : MovementType::TaksitliAlisveris;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const InstalmentPlan::Line &line = lines.at(k);
            const double amount = record.cancellation ? line.amount * -1 : line.amount;
            spendings.append();
            fillOwner(spendings);
            spendings.setValue(Column::Tarih, record.date);
            spendings.setValue(Column::HareketTipi, type);
            spendings.setValue(Column::Nevi, textOrNull(record.category));
            spendings.setValue(Column::Aciklama, textOrNull(record.description));
            spendings.setValue(Column::TerminalNo, textOrNull(record.terminalNumber));
            spendings.setValue(Column::OnayNo, textOrNull(record.approvalCode));
            spendings.setValue(Column::IsYeriNo, textOrNull(record.merchantNumber));
            spendings.setValue(Column::PersonelId, record.staffId.value_or(0));
            spendings.setValue(Column::Valor, line.dueDate);
            spendings.setValue(Column::Harcama, amount);
            spendings.setValue(Column::KalanBorcTaksit,
                               InstalmentPlan::label(record.total.value_or(0), amount,
                                                     record.instalmentCount, int(k) + 1));
            spendings.setValue(Column::TaksitId, planNumber);
            spendings.setValue(Column::Ekleyen, m_userName);
            spendings.setValue(Column::EklemeTarih, now);
            spendings.post();
        }
    });
    reload(spendings);
    reload(m_module.Tbl_Kart_Dagilim);
    reload(m_module.Tbl_Kart_Bakiye);
    if (m_module.Tbl_Taksit_Id.isOpen())
        m_module.Tbl_Taksit_Id.refresh();
    return planNumber;
}

void Ledger::importSpendings(const QList<QVariantMap> &rows,
                             const std::function<void(qsizetype stored)> &afterRow)
{
    static const QStringList columns{Column::Tarih,      Column::Saat,     Column::Valor,
                                     Column::Harcama,    Column::Aciklama, Column::IsYeriNo,
                                     Column::TerminalNo, Column::OnayNo};
    Dataset &spendings = m_module.Tbl_Kart_Harcama;
    if (!spendings.isOpen())
        spendings.open();
    inOneCommit(spendings, [&] {
        qsizetype stored = 0;
        for (const QVariantMap &row : rows) {
            spendings.append();
            fillOwner(spendings);
            for (auto it = row.begin(); it != row.end(); ++it) {
                if (!columns.contains(it.key()))
                    throw fb::Error(QStringLiteral("%1 alanı aktarılamaz.").arg(it.key()));
                spendings.setValue(it.key(), it.value());
            }
            spendings.post();
            if (afterRow)
                afterRow(++stored);
        }
    });
    reload(spendings);
}

// Runs `work` and commits it as one; on any failure the row in progress is cancelled, all of
// it is rolled back, and the first error goes on to the caller.
void Ledger::inOneCommit(Dataset &rows, const std::function<void()> &work)
{
    try {
        work();
        m_module.Database.commitRetaining();
    } catch (...) {
        try {
            rows.cancel();
            m_module.Database.rollbackRetaining();
        } catch (const fb::Error &) {
            // The first error is the one worth showing.
        }
        throw;
    }
}

void Ledger::reload(Dataset &dataset)
{
    if (dataset.isOpen())
        dataset.fullRefresh();
    else
        dataset.open();
}
