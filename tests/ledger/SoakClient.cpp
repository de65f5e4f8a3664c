/*
 * Simulates one user of a shared company database for a soak test. A Client opens its own data
 * module, makes random entries through a Ledger, and keeps three maps of what it knows to be
 * committed. Any fb::Error is recovered from, then counted as an explained conflict or as a
 * failure. run prints the counts and then the maps, and prepareCompany must first have made the
 * cards the clients share.
 */
#include "SoakClient.h"

#include "data/MovementTypes.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "ledger/Ledger.h"

#include <QDate>
#include <ibase.h>
#include <map>
#include <random>

namespace SoakClient {

namespace {

// Cards have IDs 1 to cardCount; prepareCompany makes them and operation picks among them.
constexpr int cardCount = 4;

// The new-spending branch picks one of these kinds at random.
const QStringList spendingTypes{
    MovementType::Alisveris,      MovementType::TaksitliAlisveris,     MovementType::NakitAvans,
    MovementType::GecikmeFaizi,   MovementType::LimitAsimCezasi,       MovementType::DigerHarcama,
    MovementType::AlisverisIptal, MovementType::TaksitliAlisverisIptal};

// The card a row belongs to, and its amount as read back after commit.
struct Row
{
    qint64 card;
    double amount;
};

class Client
{
public:
    // m_module is declared before m_ledger, so it is built before the ledger takes it; reordering
    // the fields would break that.
    Client(const fb::ConnectionParameters &parameters, int client, quint32 seed)
        : m_client(client)
        , m_random(seed)
        , m_ledger(m_module, QStringLiteral("SOAK%1").arg(client))
    {
        // The database must be open before its tables are opened.
        m_module.Database.setParameters(parameters);
        m_module.Database.open();
        m_module.Tbl_Kredi_Karti.open();
        m_module.Tbl_Kart_Harcama.open();
        m_module.Tbl_Kart_Odeme.open();
    }

    Result run(int count, QTextStream &out)
    {
        Result result;
        for (int i = 0; i < count; ++i) {
            // Counted before the try, so failed operations count too.
            ++result.operations;
            try {
                operation();
            } catch (const fb::Error &error) {
                // Recovery comes first, so the next operation starts with no entry left open.
                recover();
                // A conflict counts only when the code is a lock, update or deadlock conflict and
                // the text is one of the two explained sentences; otherwise it is a failure.
                const bool conflict = error.gdsCode() == isc_lock_conflict ||
                                      error.gdsCode() == isc_update_conflict ||
                                      error.gdsCode() == isc_deadlock;
                // The user reads a Turkish sentence saying what happened and what to do.
                if (conflict &&
                    (error.displayText().startsWith(QStringLiteral("Kayıt şu anda")) ||
                     error.displayText().startsWith(QStringLiteral("Taksit numarası")))) {
                    ++result.conflicts;
                } else {
                    ++result.failures;
                    // Display text then raw text, with newlines replaced, so each failure stays on
                    // one "F" line.
                    out << "F " << error.displayText().replace('\n', ' ') << ' '
                        << QString(error.text()).replace(QLatin1Char('\n'), QLatin1Char(' '))
                        << '\n';
                }
            }
        }
        m_module.Database.close();
        out << "R " << result.operations << ' ' << result.conflicts << ' ' << result.failures
            << '\n';
        // std::map keys are ordered, so the lines come out sorted by ID.
        for (const auto &[id, row] : m_spendings)
            out << "S " << id << ' ' << QString::number(row.amount, 'f', 2) << '\n';
        for (const auto &[id, row] : m_payments)
            out << "P " << id << ' ' << QString::number(row.amount, 'f', 2) << '\n';
        for (const auto &[plan, lines] : m_plans)
            out << "T " << plan << ' ' << lines << '\n';
        return result;
    }

private:
    int between(int low, int high)
    {
        // Both ends are included: between(1, 4) yields 1, 2, 3 or 4.
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    // Cents from 100 to 500000, so 1.00 to 5000.00; 123456 gives 1234.56.
    double amount() { return between(100, 500000) / 100.0; }
    // A fixed date keeps results independent of the day the test runs.
    QDate today() const { return QDate(2024, 6, 15); }
    QDateTime now() const { return QDateTime(today(), QTime(12, 0)); }

    void selectCard(qint64 card)
    {
        // Throwing fb::Error sends a missing card through the same recovery as database errors.
        if (!m_module.Tbl_Kredi_Karti.locate(QStringLiteral("ID"), card))
            throw fb::Error(QStringLiteral("kart yok: %1").arg(card));
    }

    // Reads the stored value back, so the maps hold what the database holds rather than what was
    // typed.
    double committedAmount(const QString &sql, qint64 id)
    {
        return m_module.Database.connection()
            .selectValue(sql, {{QStringLiteral("ID"), id}})
            .toDouble();
    }

    // Roll 1–30 adds a spending, 31–50 a payment, 51–62 a plan, 63–74 changes a spending, 75–82
    // deletes one, 83–86 deletes a payment, 87–90 a plan, and the rest change a card limit. An
    // empty map makes its branch fall through: roll 70 with no spendings skips to the payment
    // deletion if payments exist.
    void operation()
    {
        const int roll = between(1, 100);
        const qint64 card = between(1, cardCount);
        if (roll <= 30) {
            selectCard(card);
            m_ledger.beginSpending(spendingTypes.at(between(0, int(spendingTypes.size()) - 1)),
                                   today());
            Dataset &rows = m_module.Tbl_Kart_Harcama;
            // The ID is taken from the current spending row right after beginSpending, before the
            // amount is set.
            const qint64 id = rows.value(QStringLiteral("ID")).toLongLong();
            rows.edit();
            rows.setValue(QStringLiteral("HARCAMA"), amount());
            rows.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("SOAK %1").arg(m_client));
            m_ledger.confirmSpending(now());
            // The map is updated only once confirmSpending has returned; a throw leaves it
            // untouched.
            m_spendings[id] = {card,
                               committedAmount(QStringLiteral("SELECT HARCAMA FROM "
                                                              "KREDI_KART_HARCAMA WHERE ID = :ID"),
                                               id)};
        } else if (roll <= 50) {
            selectCard(card);
            const QStringList &types = MovementType::paymentTypes();
            m_ledger.beginPayment(types.at(between(0, int(types.size()) - 1)), today());
            Dataset &rows = m_module.Tbl_Kart_Odeme;
            const qint64 id = rows.value(QStringLiteral("ID")).toLongLong();
            rows.edit();
            rows.setValue(QStringLiteral("ODEME"), amount());
            rows.setValue(QStringLiteral("ACIKLAMA"), QStringLiteral("SOAK %1").arg(m_client));
            m_ledger.confirmPayment(now());
            m_payments[id] = {card,
                              committedAmount(QStringLiteral("SELECT ODEME FROM "
                                                             "KREDI_KART_ODEME WHERE ID = :ID"),
                                              id)};
        } else if (roll <= 62) {
            selectCard(card);
            Ledger::PlanRecord record;
            record.date = today();
            record.description = QStringLiteral("SOAK %1").arg(m_client);
            // One plan in five is a cancellation.
            record.cancellation = between(0, 4) == 0;
            // Two to six lines of 100 each; with 3 lines the total is 300 and the lines fall due
            // today and one and two months later.
            const int count = between(2, 6);
            record.total = 100.0 * count;
            record.instalmentCount = count;
            QList<InstalmentPlan::Line> lines;
            for (int k = 0; k < count; ++k) {
                InstalmentPlan::Line line;
                line.dueDate = today().addMonths(k);
                line.amount = 100.0;
                lines.append(line);
            }
            // The value writePlan returns keys the map, and the line count is printed in the "T"
            // line.
            m_plans[m_ledger.writePlan(record, lines, now())] = count;
        } else if (roll <= 74 && !m_spendings.empty()) {
            // A change of one of its own spendings.
            auto it = std::next(m_spendings.begin(), between(0, int(m_spendings.size()) - 1));
            selectCard(it->second.card);
            if (!m_module.Tbl_Kart_Harcama.locate(QStringLiteral("ID"), it->first))
                throw fb::Error(QStringLiteral("harcama yok: %1").arg(it->first));
            // When the update is not begun or has no kind, the entry is ended and the operation
            // counts as done without a change.
            if (!m_ledger.beginSpendingUpdate() || !m_ledger.entryKind()) {
                m_ledger.endEntry();
                return;
            }
            m_module.Tbl_Kart_Harcama.edit();
            m_module.Tbl_Kart_Harcama.setValue(QStringLiteral("HARCAMA"), amount());
            m_ledger.confirmSpending(now());
            it->second.amount = committedAmount(
                QStringLiteral("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = :ID"), it->first);
        } else if (roll <= 82 && !m_spendings.empty()) {
            auto it = std::next(m_spendings.begin(), between(0, int(m_spendings.size()) - 1));
            selectCard(it->second.card);
            if (!m_module.Tbl_Kart_Harcama.locate(QStringLiteral("ID"), it->first))
                throw fb::Error(QStringLiteral("harcama yok: %1").arg(it->first));
            m_ledger.deleteSpending();
            // Erased only after deleteSpending returned, so a failed deletion keeps the row
            // listed.
            m_spendings.erase(it);
        } else if (roll <= 86 && !m_payments.empty()) {
            auto it = std::next(m_payments.begin(), between(0, int(m_payments.size()) - 1));
            selectCard(it->second.card);
            if (!m_module.Tbl_Kart_Odeme.locate(QStringLiteral("ID"), it->first))
                throw fb::Error(QStringLiteral("ödeme yok: %1").arg(it->first));
            m_ledger.deletePayment();
            m_payments.erase(it);
        } else if (roll <= 90 && !m_plans.empty()) {
            auto it = std::next(m_plans.begin(), between(0, int(m_plans.size()) - 1));
            // Plans are deleted by their key, with no card selected first.
            m_ledger.deletePlan(it->first);
            m_plans.erase(it);
        } else {
            // A shared card changed and left unsaved while the user goes on, as in the card
            // window: the next operation's commit saves it. Meanwhile the others meet its lock.
            m_module.Database.connection().execute(
                QStringLiteral("UPDATE KREDI_KARTI SET KART_LIMITI = :L WHERE ID = :ID"),
                {{QStringLiteral("L"), double(between(1000, 100000))},
                 {QStringLiteral("ID"), card}});
        }
    }

    void recover()
    {
        // An entry left open in the ledger is cancelled; otherwise pending work, such as a card
        // limit change, is rolled back, keeping the transaction.
        if (m_ledger.mode() != Ledger::Mode::None || m_ledger.book() != Ledger::Book::None) {
            m_ledger.cancelEntry();
            return;
        }
        m_module.Database.rollbackRetaining();
    }

    int m_client;
    // Seeded per client, so a seed repeats its rolls, though outcomes still depend on the other
    // clients.
    std::mt19937 m_random;
    TFrm_DataModule m_module;
    Ledger m_ledger;
    std::map<qint64, Row> m_spendings;
    std::map<qint64, Row> m_payments;
    // Plan key to its number of lines.
    std::map<qint64, int> m_plans;
};

} // namespace

Result run(const fb::ConnectionParameters &parameters, int client, int count, quint32 seed,
           QTextStream &out)
{
    // An error while opening the database in the constructor is not caught here and reaches the
    // caller.
    Client worker(parameters, client, seed);
    return worker.run(count, out);
}

void prepareCompany(fb::Connection &company)
{
    // Cards 1 to cardCount with limit 50000; card 2 gets EK_KART_ID 1, the others null.
    for (int card = 1; card <= cardCount; ++card)
        company.execute(QStringLiteral("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, "
                                       "KART_LIMITI, AKTIF, HESAP_KESIM_TARIHI, SON_ODEME_TARIHI) "
                                       "VALUES (:ID, :EK, :A, 50000, 1, 5, 15)"),
                        {{QStringLiteral("ID"), card},
                         {QStringLiteral("EK"), card == 2 ? QVariant(1) : QVariant()},
                         {QStringLiteral("A"), QStringLiteral("ORTAK KART %1").arg(card)}});
    // Committed so that the clients' own connections see the cards.
    company.commitRetaining();
}

} // namespace SoakClient
