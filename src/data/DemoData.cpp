/*
 * Fills an empty company's database with sample credit-card data: lookup rows, cards, purchases,
 * fees, instalment plans and payments. DemoData::fill builds a Generator, whose run() first locks
 * the instalment counter row and refuses a company that already has cards, then writes either a
 * twelve-month demonstration of hand-made card templates or, when a movement count is asked for, a
 * benchmark of that many rows over three years. All rows go through a few statements built once
 * and given new parameters per row, drawing their randomness from a Mersenne Twister seeded from
 * the options. A running debt per account sizes the payments, and commits fall only between whole
 * units so a stopped run leaves consistent data.
 */
#include "DemoData.h"

#include "data/Formats.h"
#include "data/MovementTypes.h"
#include "data/fb/Connection.h"
#include "data/fb/Error.h"
#include "data/fb/Statement.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLocale>
#include <QThread>
#include <cmath>
#include <csignal>
#include <ibase.h>
#include <map>
#include <random>
#include <vector>

namespace {

namespace M = MovementType;

// Rows written between two commits: unitDone() commits once at least this many rows have been
// counted since the last commit.
constexpr qint64 chunkRows = 20000;

// The Firebird status codes that mean another transaction holds or changed the row; any other
// error is not treated as contention.
bool isLockConflict(const fb::Error &error)
{
    return error.gdsCode() == isc_lock_conflict || error.gdsCode() == isc_update_conflict ||
           error.gdsCode() == isc_deadlock;
}

// Categories and merchants are paired by index: each caller draws one index and takes both the
// merchant text and the category from it, so both lists must keep the same length and order.
const QStringList categories{
    QStringLiteral("AKARYAKIT"), QStringLiteral("MARKET"),     QStringLiteral("RESTORAN"),
    QStringLiteral("GİYİM"),     QStringLiteral("ELEKTRONİK"), QStringLiteral("KIRTASİYE"),
    QStringLiteral("SAĞLIK"),    QStringLiteral("SEYAHAT"),    QStringLiteral("KONAKLAMA"),
    QStringLiteral("FATURA"),    QStringLiteral("EĞİTİM"),     QStringLiteral("OFİS MALZEMESİ")};

// Where a category's purchases are made, for believable descriptions.
const QStringList merchants{
    QStringLiteral("ÇAMLICA PETROL"),     QStringLiteral("GÜNEŞ MARKET"),
    QStringLiteral("ÖZSÜT LOKANTASI"),    QStringLiteral("ŞIK GİYİM"),
    QStringLiteral("TEKNO DÜNYASI"),      QStringLiteral("KALEM KIRTASİYE"),
    QStringLiteral("ŞİFA ECZANESİ"),      QStringLiteral("GÖKYÜZÜ HAVAYOLLARI"),
    QStringLiteral("İSTANBUL OTEL"),      QStringLiteral("ELEKTRİK FATURASI"),
    QStringLiteral("BİLGİ KURS MERKEZİ"), QStringLiteral("OFİS DÜNYASI")};

// Used both as PERSONEL rows (their generated ids feed the staff columns) and, in the benchmark,
// as card holders by card index modulo the list size.
const QStringList staff{QStringLiteral("AHMET YILMAZ"),  QStringLiteral("ZEYNEP KAYA"),
                        QStringLiteral("MEHMET DEMİR"),  QStringLiteral("AYŞE ÇELİK"),
                        QStringLiteral("MUSTAFA ŞAHİN"), QStringLiteral("ELİF ÖZTÜRK")};

struct BankRow
{
    const char *name;
    const char *branch;
    const char *account;
};
// The benchmark takes banks[i % 5], so it relies on this list having five entries; cards store the
// bank name as text, not a BANKA id.
const BankRow banks[] = {{"ZİRAAT BANKASI", "KIZILAY", "TR12 0001 0012 3456 7890 1234 56"},
                         {"İŞ BANKASI", "KADIKÖY", "TR34 0006 4000 0011 2233 4455 66"},
                         {"GARANTİ BBVA", "ÇANKAYA", "TR56 0006 2000 1234 0006 2987 65"},
                         {"YAPI KREDİ", "KONAK", "TR78 0006 7010 0000 0012 3456 78"},
                         {"HALKBANK", "ŞİŞLİ", "TR90 0001 2009 4520 0058 0001 23"}};

struct CardTemplate
{
    const char *description;
    const char *bank;
    const char *type;
    const char *holder;
    // Day of the month of the statement cut-off, written as is; only due is used to date plans and
    // payments.
    int cutOff;
    // Day of the month payments fall due; clampedDate() moves it back in shorter months.
    int due;
    double limit;
    int mainIndex; // -1 for a main card, else the index of its main card in this list
    // An inactive card gets at most two purchases a month and no fees, plans or payments.
    bool active;
};
// Cut-off days 29, 30 and 31 test the month-end rules of the statement calendar.
const CardTemplate demoCards[] = {
    {"ŞİRKET ANA KART", "YAPI KREDİ", "TİCARİ", "DEMO TİCARET A.Ş.", 5, 15, 150000, -1, true},
    {"MUHASEBE KARTI", "GARANTİ BBVA", "BİREYSEL", "ZEYNEP KAYA", 29, 8, 60000, -1, true},
    {"YÖNETİM KARTI", "İŞ BANKASI", "PLATİNUM", "MUSTAFA ŞAHİN", 31, 10, 250000, -1, true},
    {"SATIN ALMA KARTI", "AKBANK", "TİCARİ", "DEMO TİCARET A.Ş.", 30, 9, 90000, -1, true},
    {"SEYAHAT KARTI", "ZİRAAT BANKASI", "BUSINESS", "ELİF ÖZTÜRK", 15, 25, 40000, -1, true},
    {"EK KART - AHMET YILMAZ", "YAPI KREDİ", "TİCARİ", "AHMET YILMAZ", 5, 15, 150000, 0, true},
    {"EK KART - AYŞE ÇELİK", "YAPI KREDİ", "TİCARİ", "AYŞE ÇELİK", 5, 15, 150000, 0, true},
    {"EK KART - MEHMET DEMİR", "İŞ BANKASI", "PLATİNUM", "MEHMET DEMİR", 31, 10, 250000, 2, true},
    {"ESKİ KART (KAPALI)", "HALKBANK", "BİREYSEL", "ZEYNEP KAYA", 20, 30, 20000, -1, false},
};

// A written card as the generator needs it later; mainId equals id for a main card, so debts are
// kept per account.
struct Card
{
    qint64 id = 0;
    qint64 mainId = 0;
    int cutOff = 1;
    int due = 1;
    double limit = 0;
};

// Clamps the day to the month's length: (2024, 2, 31) gives 2024-02-29 and (2023, 4, 31) gives
// 2023-04-30.
QDate clampedDate(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, qMin(day, first.daysInMonth()));
}

// Holds the connection, the random source, the prepared statements and the running bookkeeping for
// one run; it is built and run once per fill.
class Generator
{
public:
    // The statements are built once here and reused for every row with new parameters; spending
    // and payment ids come from GEN_ID inside the insert, card ids from a generator value read
    // first.
    Generator(fb::Connection &connection, const DemoData::Options &options)
        : m_connection(connection)
        , m_options(options)
        , m_random(options.seed)
        , m_card(connection,
                 QStringLiteral(
                     "INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_TURU, KART_NO, "
                     "HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, KART_LIMITI, KART_SAHIBI, KART_ADI, "
                     "BANKA_ADI, AKTIF) VALUES (:ID, :EK_KART_ID, :KART_ACIKLAMA, :KART_TURU, "
                     ":KART_NO, "
                     ":KESIM, :SON_ODEME, :LIMIT, :SAHIP, :KART_ADI, :BANKA, :AKTIF)"))
        , m_spending(
              connection,
              QStringLiteral(
                  "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, SAAT, VALOR, "
                  "HAREKET_TIPI, ACIKLAMA, HARCAMA, NEVI, IS_YERI_NO, TERMINAL_NO, ONAY_NO, "
                  "KALAN_BORC_TAKSIT, TAKSIT_ID, PERSONEL_ID, EKLEYEN, EKLEME_TARIH) VALUES "
                  "(GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), :KART_ID, :ASIL_KART_ID, :TARIH, :SAAT, "
                  ":VALOR, :TIP, :ACIKLAMA, :TUTAR, :NEVI, :IS_YERI, :TERMINAL, :ONAY, :ETIKET, "
                  ":TAKSIT_ID, :PERSONEL, :EKLEYEN, :ZAMAN)"))
        , m_payment(
              connection,
              QStringLiteral(
                  "INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, HAREKET_TIPI, "
                  "ACIKLAMA, ODEME, KART_ADI, KART_NO, KART_SAHIBI, PERSONEL_ID, BANKA_ID, "
                  "EKLEYEN, "
                  "EKLEME_TARIH) VALUES (GEN_ID(GEN_KREDI_KART_ODEME_ID, 1), :KART_ID, "
                  ":ASIL_KART_ID, :TARIH, :TIP, :ACIKLAMA, :TUTAR, :KART_ADI, :KART_NO, :SAHIP, "
                  ":PERSONEL, :BANKA, :EKLEYEN, :ZAMAN)"))
        , m_raise(connection,
                  QStringLiteral("UPDATE TAKSIT_ID SET TAKSIT_NO = COALESCE(TAKSIT_NO, 1) + 1 "
                                 "ORDER BY ID ROWS 1 RETURNING TAKSIT_NO"))
    {}

    // Throws fb::Error when the counter is busy or the company already has cards; an exception
    // leaves the run without the final commit, though chunks already committed stay.
    DemoData::Summary run(const DemoData::Progress &progress)
    {
        m_progress = progress;
        // The guard and the data share one transaction. The counter row is locked first: a
        // second run at the same time fails on that lock (the transaction does not wait) before
        // it has written anything, and a run after a committed chunk sees its cards.
        lockCounter();
        // Checked after the lock, so two runs cannot both pass this test before either writes
        // cards.
        if (m_connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM KREDI_KARTI")).toInt() >
            0)
            throw fb::Error(QStringLiteral("Bu firmada zaten kart var; örnek veri yalnız boş bir "
                                           "firmaya eklenir."));
        // Lookups come first because payments and spendings pick staff and bank ids from what this
        // step stored.
        references();
        // A positive movement count selects the benchmark; zero or less selects the demonstration
        // data.
        if (m_options.movements > 0)
            benchmark();
        else
            demonstration();
        // Commits the rows of the last, partial chunk; the transaction stays open on the
        // connection.
        m_connection.commitRetaining();
        return m_summary;
    }

private:
    // Both ends included: between(0, 5) yields one of six values.
    int between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(m_random);
    }
    // True for percent of the hundred equally likely values, so chance(6) succeeds on rolls 1 to
    // 6.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // Rounds to cents: a draw of 12.3456 becomes round(1234.56) / 100 = 12.35.
    double amount(double low, double high)
    {
        const double value = std::uniform_real_distribution<double>(low, high)(m_random);
        return std::round(value * 100.0) / 100.0;
    }
    // Uniform choice of one element by index; the vector must not be empty.
    template<typename T> const T &pick(const std::vector<T> &values)
    {
        return values[size_t(between(0, int(values.size()) - 1))];
    }

    // Random decimal digits as text, used for phone numbers, card numbers and receipt fields.
    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + between(0, 9));
        return text;
    }

    // Writes the categories, staff and banks; category ids are drawn in SQL, while staff and bank
    // ids are read first so they can be remembered.
    void references()
    {
        for (const QString &name : categories)
            m_connection.execute(QStringLiteral("INSERT INTO NEVI (ID, NEVI) VALUES "
                                                "(GEN_ID(GEN_NEVI_ID, 1), :NEVI)"),
                                 {{QStringLiteral("NEVI"), name}});
        for (const QString &name : staff) {
            // The id is taken before the insert so it can be kept in m_staffIds for later
            // PERSONEL_ID values.
            const qint64 id = m_connection.generatorValue(QStringLiteral("GEN_PERSONEL_ID"));
            m_connection.execute(
                QStringLiteral("INSERT INTO PERSONEL (ID, PERSONEL_ADI, "
                               "PERSONEL_TEL) VALUES (:ID, :AD, :TEL)"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("AD"), name},
                 {QStringLiteral("TEL"), QStringLiteral("(212)%1-%2").arg(digits(3), digits(4))}});
            m_staffIds.push_back(id);
        }
        for (const BankRow &bank : banks) {
            const qint64 id = m_connection.generatorValue(QStringLiteral("GEN_BANKA_ID"));
            m_connection.execute(QStringLiteral("INSERT INTO BANKA (ID, BANKA_ADI, BANKA_SUBE, "
                                                "HESAP_NO) VALUES (:ID, :AD, :SUBE, :HESAP)"),
                                 {{QStringLiteral("ID"), id},
                                  {QStringLiteral("AD"), QString::fromUtf8(bank.name)},
                                  {QStringLiteral("SUBE"), QString::fromUtf8(bank.branch)},
                                  {QStringLiteral("HESAP"), QString::fromUtf8(bank.account)}});
            m_bankIds.push_back(id);
        }
    }

    // Locks the instalment counter's row by raising nothing, creating the row where a company
    // lacks it. Another run holding it, or a plan being written in the program, is a refusal.
    void lockCounter()
    {
        try {
            // Sets the counter to its own value (or 1 when NULL), changing nothing but taking the
            // row lock; the returned row count is 0 when the table has no row yet.
            if (m_connection.execute(QStringLiteral("UPDATE TAKSIT_ID SET TAKSIT_NO = "
                                                    "COALESCE(TAKSIT_NO, 1) ORDER BY ID ROWS 1")) ==
                0)
                m_connection.execute(
                    QStringLiteral("INSERT INTO TAKSIT_ID (ID, TAKSIT_NO) VALUES "
                                   "(GEN_ID(GEN_TAKSIT_ID_ID, 1), (SELECT COALESCE(MAX(TAKSIT_ID), "
                                   "0) + 1 FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID > 0))"));
        } catch (const fb::Error &error) {
            // Errors other than contention pass through unchanged.
            if (!isLockConflict(error))
                throw;
            // A copy keeps the original text and codes and adds an explanation for the user before
            // it is thrown instead.
            fb::Error busy(error.text(), error.sqlCode(), error.gdsCode());
            busy.explain(QStringLiteral("Firmaya şu anda başka bir yerden yazılıyor (örnek veri ya "
                                        "da taksit); o iş bittikten sonra yeniden deneyin."));
            throw busy;
        }
    }

    // Raises the counter inside the plan's own transaction, as the program's plan writing does,
    // and returns the number before the raise: the counter is never behind a stored plan.
    qint64 takePlanNumber()
    {
        // Between chunks the program may be writing a plan, holding the counter for a moment.
        const QDeadlineTimer deadline(10000);
        for (;;) {
            try {
                m_raise.execute();
                break;
            } catch (const fb::Error &error) {
                // A non-contention error, or contention still present after the deadline, ends the
                // run.
                if (!isLockConflict(error) || deadline.hasExpired())
                    throw;
                QThread::msleep(20);
            }
        }
        // RETURNING gives one row with the raised value; a missing row or NULL means the counter
        // could not be read.
        if (!m_raise.next() || m_raise.isNull(0))
            throw fb::Error(QStringLiteral("Taksit sayacı okunamadı."));
        const qint64 next = m_raise.value(0).toLongLong();
        // Closes the cursor so the statement can be executed again for the next plan.
        m_raise.close();
        // The value before the raise: a counter that was NULL becomes 2 and the plan gets 1.
        return next - 1;
    }

    Card addCard(const QString &description, const QString &bank, const QString &type,
                 const QString &holder, int cutOff, int due, double limit, qint64 mainId,
                 bool active)
    {
        Card card;
        card.id = m_connection.generatorValue(QStringLiteral("GEN_KREDI_KARTI_ID"));
        // A mainId of 0 marks a main card, which becomes its own account; EK_KART_ID is then
        // stored as NULL.
        card.mainId = mainId ? mainId : card.id;
        card.cutOff = cutOff;
        card.due = due;
        card.limit = limit;
        m_card.setParameter(QStringLiteral("ID"), card.id);
        m_card.setParameter(QStringLiteral("EK_KART_ID"), mainId ? QVariant(mainId) : QVariant());
        m_card.setParameter(QStringLiteral("KART_ACIKLAMA"), description);
        m_card.setParameter(QStringLiteral("KART_TURU"), type);
        // Only the first and last four digits are random; the middle stays masked text.
        m_card.setParameter(QStringLiteral("KART_NO"),
                            QStringLiteral("%1-XXXX-XXXX-%2").arg(digits(4), digits(4)));
        m_card.setParameter(QStringLiteral("KESIM"), cutOff);
        m_card.setParameter(QStringLiteral("SON_ODEME"), due);
        m_card.setParameter(QStringLiteral("LIMIT"), limit);
        m_card.setParameter(QStringLiteral("SAHIP"), holder);
        m_card.setParameter(QStringLiteral("KART_ADI"), QStringLiteral("%1 %2").arg(bank, type));
        m_card.setParameter(QStringLiteral("BANKA"), bank);
        m_card.setParameter(QStringLiteral("AKTIF"), active ? 1 : 0);
        m_card.execute();
        ++m_summary.cards;
        return card;
    }

    // Empty texts and invalid dates or times are stored as NULL by spending(); amount, plan and
    // staff are QVariants so they can be NULL as well.
    struct SpendingRow
    {
        QDate date;
        QTime time;
        QDate valueDate;
        QString type;
        QString description;
        QVariant amount;
        QString category;
        QString label;
        QVariant plan;
        QVariant staffId;
    };

    // `whole`: the row is a unit of its own; a plan's lines are one unit together.
    void spending(const Card &card, const SpendingRow &row, bool whole = true)
    {
        m_spending.setParameter(QStringLiteral("KART_ID"), card.id);
        m_spending.setParameter(QStringLiteral("ASIL_KART_ID"), card.mainId);
        m_spending.setParameter(QStringLiteral("TARIH"), row.date);
        m_spending.setParameter(QStringLiteral("SAAT"),
                                row.time.isValid() ? QVariant(row.time) : QVariant());
        m_spending.setParameter(QStringLiteral("VALOR"),
                                row.valueDate.isValid() ? QVariant(row.valueDate) : QVariant());
        m_spending.setParameter(QStringLiteral("TIP"),
                                row.type.isEmpty() ? QVariant() : QVariant(row.type));
        m_spending.setParameter(QStringLiteral("ACIKLAMA"), row.description);
        m_spending.setParameter(QStringLiteral("TUTAR"), row.amount);
        m_spending.setParameter(QStringLiteral("NEVI"),
                                row.category.isEmpty() ? QVariant() : QVariant(row.category));
        // Purchases, instalment purchases and rows without a type (the imported ones) get random
        // merchant, terminal and approval numbers; other kinds get NULLs.
        const bool receipt =
            row.type == M::Alisveris || row.type == M::TaksitliAlisveris || row.type.isEmpty();
        m_spending.setParameter(QStringLiteral("IS_YERI"),
                                receipt ? QVariant(digits(10)) : QVariant());
        m_spending.setParameter(QStringLiteral("TERMINAL"),
                                receipt ? QVariant(digits(8)) : QVariant());
        m_spending.setParameter(QStringLiteral("ONAY"), receipt ? QVariant(digits(6)) : QVariant());
        m_spending.setParameter(QStringLiteral("ETIKET"),
                                row.label.isEmpty() ? QVariant() : QVariant(row.label));
        m_spending.setParameter(QStringLiteral("TAKSIT_ID"), row.plan);
        m_spending.setParameter(QStringLiteral("PERSONEL"), row.staffId);
        // Rows without a type stand for imported ones, so they have no user or entry time;
        // otherwise the entry time is the row's date and time, noon when the time is missing.
        m_spending.setParameter(QStringLiteral("EKLEYEN"),
                                row.type.isEmpty() ? QVariant() : QVariant(m_options.userName));
        m_spending.setParameter(
            QStringLiteral("ZAMAN"),
            row.type.isEmpty()
                ? QVariant()
                : QVariant(QDateTime(row.date, row.time.isValid() ? row.time : QTime(12, 0))));
        m_spending.execute();
        // A NULL amount counts as 0 toward the debt.
        const double value = row.amount.toDouble();
        // A row whose value date is missing or not after the generator's current date adds to the
        // account's debt at once; a later one waits in m_pending until settlePending() reaches its
        // date.
        if (!row.valueDate.isValid() || row.valueDate <= m_cursor)
            m_debt[card.mainId] += value;
        else
            m_pending.push_back({row.valueDate, card.mainId, value});
        ++m_summary.spendings;
        // Plan lines pass false and plan() reports the whole plan at once, so a commit never
        // splits a plan.
        if (whole)
            unitDone(1);
    }

    void payment(const Card &card, const QDate &date, int kind, double value)
    {
        // kind indexes the payment types list; the callers pass 0 to 5.
        const QString &type = M::paymentTypes().at(kind);
        // Kinds 1 to 4 carry a bank id; kind 4 also names the paying card and its holder.
        const bool withBank = kind >= 1 && kind <= 4;
        m_payment.setParameter(QStringLiteral("KART_ID"), card.id);
        m_payment.setParameter(QStringLiteral("ASIL_KART_ID"), card.mainId);
        m_payment.setParameter(QStringLiteral("TARIH"), date);
        m_payment.setParameter(QStringLiteral("TIP"), type);
        m_payment.setParameter(
            QStringLiteral("ACIKLAMA"),
            QStringLiteral("%1 EKSTRE ÖDEMESİ")
                .arg(QLocale(QLocale::Turkish)
                         .toUpper(QLocale(QLocale::Turkish).monthName(date.month()))));
        m_payment.setParameter(QStringLiteral("TUTAR"), value);
        const bool fromCard = kind == 4;
        m_payment.setParameter(QStringLiteral("KART_ADI"),
                               fromCard ? QVariant(QStringLiteral("YEDEK KART")) : QVariant());
        m_payment.setParameter(
            QStringLiteral("KART_NO"),
            fromCard ? QVariant(QStringLiteral("%1-XXXX-XXXX-%2").arg(digits(4), digits(4)))
                     : QVariant());
        m_payment.setParameter(QStringLiteral("SAHIP"),
                               fromCard ? QVariant(QStringLiteral("DEMO TİCARET A.Ş."))
                                        : QVariant());
        m_payment.setParameter(QStringLiteral("PERSONEL"), pick(m_staffIds));
        m_payment.setParameter(QStringLiteral("BANKA"),
                               withBank ? QVariant(pick(m_bankIds)) : QVariant());
        m_payment.setParameter(QStringLiteral("EKLEYEN"), m_options.userName);
        m_payment.setParameter(QStringLiteral("ZAMAN"), QDateTime(date, QTime(10, 30)));
        m_payment.execute();
        // Payments reduce the account's debt, the main card's id, even when made by a
        // supplementary card.
        m_debt[card.mainId] -= value;
        ++m_summary.payments;
        unitDone(1);
    }

    // One instalment plan: n rows sharing a plan number, due monthly on the card's due day.
    void plan(const Card &card, const QDate &date, double total, int count, bool cancellation)
    {
        // The plan number is taken before any line, inside the same transaction as the lines, so a
        // commit cannot store lines without the counter past their number.
        const qint64 number = takePlanNumber();
        // Equal parts rounded to cents, with the remainder on the last line: 1000 over 3 gives
        // 333.33 twice and about 333.34 last.
        const double part = std::round(total / count * 100.0) / 100.0;
        const double rest = total - part * count;
        const int category = between(0, int(categories.size()) - 1);
        // The first line falls due on the purchase date itself; each later one moves a month and
        // is reset to the card's due day, so for a due day of 31 starting 2024-01-31 the dates run
        // 01-31, 02-29, 03-31 rather than staying on the 29th.
        QDate due = date;
        for (int k = 1; k <= count; ++k) {
            if (k > 1) {
                const QDate next = due.addMonths(1);
                due = clampedDate(next.year(), next.month(), card.due);
            }
            const double planned = k == count ? part + rest : part;
            // A cancellation stores every line negated, the label included.
            const double stored = cancellation ? -planned : planned;
            SpendingRow row;
            row.date = date;
            row.time = QTime(between(9, 20), between(0, 59));
            row.valueDate = due;
            row.type = cancellation ? M::TaksitliAlisverisIptal : M::TaksitliAlisveris;
            row.description = merchants.at(category);
            row.amount = stored;
            row.category = categories.at(category);
            row.label = QStringLiteral("(%1) %2x%3 - %4.taksit")
                            .arg(Formats::money(total), Formats::money(stored))
                            .arg(count)
                            .arg(k);
            row.plan = number;
            // A plan line without a staff member stores 0, not NULL.
            row.staffId = chance(70) ? QVariant(pick(m_staffIds)) : QVariant(0);
            spending(card, row, false);
        }
        unitDone(count);
    }

    void demonstration()
    {
        std::vector<Card> cards;
        for (const CardTemplate &t : demoCards) {
            // A template's mainIndex always points to an earlier entry, so its card already exists
            // in the vector.
            const qint64 mainId = t.mainIndex >= 0 ? cards[size_t(t.mainIndex)].id : 0;
            cards.push_back(addCard(QString::fromUtf8(t.description), QString::fromUtf8(t.bank),
                                    QString::fromUtf8(t.type), QString::fromUtf8(t.holder),
                                    t.cutOff, t.due, t.limit, mainId, t.active));
        }
        const QDate today = m_options.today;
        const QDate start = today.addMonths(-12);
        // From the first of the month twelve months back up to today's month: thirteen months,
        // with days before the start date skipped inside each month.
        for (QDate month(start.year(), start.month(), 1); month <= today;
             month = month.addMonths(1)) {
            for (size_t index = 0; index < cards.size(); ++index)
                demonstrationMonth(cards[index], int(index), demoCards[index].active, month);
        }
        // A cancelled instalment purchase, and rows as a spreadsheet import leaves them.
        m_cursor = today;
        plan(cards.front(), today.addDays(-20), 2400.0, 6, true);
        const QDate imported = today.addDays(-3);
        spending(cards.at(1), {imported,
                               QTime(14, 25),
                               imported,
                               QString(),
                               QStringLiteral("İÇE AKTARILAN HARCAMA"),
                               349.90,
                               QString(),
                               {},
                               {},
                               {}});
        // A row with no time, value date, type or amount: its amount is stored as NULL and adds
        // nothing to the debt.
        spending(cards.at(1), {imported,
                               {},
                               {},
                               QString(),
                               QStringLiteral("VALÖRSÜZ İÇE AKTARIM"),
                               QVariant(),
                               QString(),
                               {},
                               {},
                               {}});
    }

    void demonstrationMonth(const Card &card, int index, bool active, const QDate &month)
    {
        const QDate today = m_options.today;
        const QDate start = today.addMonths(-12);
        const bool mainCard = card.mainId == card.id;
        // Main cards get 4 to 9 purchases a month, supplementary ones 1 to 4 and inactive ones 0
        // to 2.
        const int purchases = !active ? between(0, 2) : mainCard ? between(4, 9) : between(1, 4);
        for (int i = 0; i < purchases; ++i) {
            // A drawn day of 31 is clamped to the month's end, so month ends appear more often
            // than other days.
            const QDate date = clampedDate(month.year(), month.month(), between(1, 31));
            if (date > today || date < start)
                continue;
            // Each row moves the cursor forward first, so its same-day value date adds to the debt
            // immediately.
            m_cursor = date;
            const int category = between(0, int(categories.size()) - 1);
            SpendingRow row;
            row.date = date;
            row.time = QTime(between(8, 22), between(0, 59));
            row.valueDate = date;
            row.type = M::Alisveris;
            row.description = merchants.at(category);
            row.amount = amount(40, mainCard ? 4500 : 1500);
            row.category = categories.at(category);
            row.staffId = chance(80) ? QVariant(pick(m_staffIds)) : QVariant();
            spending(card, row);
            if (chance(6)) { // the purchase is returned a few days later
                row.type = M::AlisverisIptal;
                // The return keeps the purchase's category and merchant, negates the amount and is
                // dated 1 to 6 days later, never after today.
                row.date = row.valueDate = qMin(today, date.addDays(between(1, 6)));
                row.amount = -row.amount.toDouble();
                row.description += QStringLiteral(" İADE");
                spending(card, row);
            }
        }
        if (!active)
            return;
        // Days 1 to 28 exist in every month, so no clamping moves this date.
        const QDate someDay = clampedDate(month.year(), month.month(), between(1, 28));
        if (someDay <= today) {
            m_cursor = someDay;
            if (chance(15))
                spending(card, {someDay,
                                QTime(11, 0),
                                someDay,
                                M::NakitAvans,
                                QStringLiteral("ATM NAKİT ÇEKİM"),
                                amount(500, 5000),
                                {},
                                {},
                                {},
                                {}});
            if (chance(8))
                spending(card, {someDay,
                                {},
                                someDay,
                                M::GecikmeFaizi,
                                QStringLiteral("GECİKME FAİZİ TAHAKKUKU"),
                                amount(20, 400),
                                {},
                                {},
                                {},
                                {}});
            if (chance(5))
                spending(card, {someDay,
                                {},
                                someDay,
                                M::LimitAsimCezasi,
                                QStringLiteral("LİMİT AŞIM ÜCRETİ"),
                                amount(50, 250),
                                {},
                                {},
                                {},
                                {}});
            if (chance(12))
                spending(card, {someDay,
                                {},
                                someDay,
                                M::DigerHarcama,
                                QStringLiteral("KART AİDATI"),
                                amount(100, 600),
                                {},
                                {},
                                {},
                                {}});
        }
        // Instalment plans on main cards, the later ones reaching into the coming months.
        const QDate planDate = clampedDate(month.year(), month.month(), between(1, 28));
        // About a third of the months on a main card start a plan of 2 to 12 instalments; lines
        // due after today stay pending and never count as debt.
        if (mainCard && chance(35) && planDate <= today) {
            m_cursor = planDate;
            const int counts[] = {2, 3, 4, 6, 9, 12};
            plan(card, planDate, amount(1500, 36000), counts[between(0, 5)], false);
        }
        // Each due day most of the account's debt is paid, by every kind of payment in turn;
        // now and then a supplementary card pays its own part.
        const QDate due = clampedDate(month.year(), month.month(), card.due);
        // Main cards pay on every due day that has passed; a supplementary card pays on about one
        // in five, a random sum unrelated to the debt.
        if (due <= today && (mainCard || chance(20))) {
            m_cursor = due;
            // Pending instalments due by this day are added before the debt is read, so the
            // payment covers them.
            settlePending(due);
            const double debt = mainCard ? m_debt[card.mainId] : amount(300, 2000);
            // The kind cycles with the month and the card's position: month 3 on card 2 gives kind
            // 5; a paid-off or credit balance produces no payment.
            if (debt > 0)
                payment(card, due, (month.month() + index) % 6,
                        std::round(debt * between(60, 100)) / 100.0);
        }
    }

    // Instalments fall due over the months; an account owes them only from their value date.
    void settlePending(const QDate &date)
    {
        // Erasing returns the next iterator, so the loop advances only when it keeps an entry.
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->date <= date) {
                m_debt[it->account] += it->amount;
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    }

    void benchmark()
    {
        // Fifty cards unless the options give a positive count.
        const int cardCount = m_options.cards > 0 ? m_options.cards : 50;
        std::vector<Card> cards;
        for (int i = 0; i < cardCount; ++i) {
            const bool supplementary = i % 5 == 4; // every fifth card hangs under the one before
            // Spreads cut-off days over the month: card 5 gets 1 + 35 % 31 = 5 and a due day of 1
            // + 14 % 28 = 15; due days stay within 1 to 28.
            const int cutOff = 1 + (i * 7) % 31;
            cards.push_back(addCard(QStringLiteral("KART %1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                    QString::fromUtf8(banks[i % 5].name), QStringLiteral("TİCARİ"),
                                    staff.at(i % staff.size()), cutOff, 1 + (cutOff + 9) % 28,
                                    10000.0 * between(2, 30),
                                    supplementary ? cards.back().mainId : 0, i % 23 != 22));
        }
        const QDate today = m_options.today;
        const int days = 3 * 365;
        m_total = m_options.movements;
        qint64 written = 0;
        while (written < m_options.movements) {
            const Card &card = cards[size_t(between(0, cardCount - 1))];
            // Chronological, as real entries are: dates grow with the IDs.
            const QDate date = today.addDays(-days + int(written * days / m_options.movements));
            const int roll = between(1, 100);
            // About 15 percent payments, 3 percent six-line plans and the rest purchases; a plan
            // is only started with at least six rows left, so the loop ends exactly at the
            // requested count.
            if (roll <= 15) {
                payment(card, date, between(0, 5), amount(500, 20000));
                ++written;
            } else if (roll <= 18 && m_options.movements - written >= 6) {
                plan(card, date, amount(1200, 24000), 6, false);
                written += 6;
            } else {
                const int category = between(0, int(categories.size()) - 1);
                spending(card, {date,
                                QTime(between(8, 22), between(0, 59)),
                                date,
                                M::Alisveris,
                                merchants.at(category),
                                amount(10, 5000),
                                categories.at(category),
                                {},
                                {},
                                QVariant(pick(m_staffIds))});
                ++written;
            }
        }
    }

    // Chunks keep the transaction small on a million rows. They end only between whole units
    // (a spending, a payment, a whole plan with its number), so whatever a killed run leaves
    // committed is consistent: every plan whole and the counter past its number. The next
    // chunk locks the counter again before it writes.
    void unitDone(int rows)
    {
        // Counts rows, not units, but is called only when a unit ends, so a chunk can run past
        // chunkRows by up to a plan's lines.
        m_done += rows;
        if (m_done - m_committed >= chunkRows) {
            // Commit retaining keeps the transaction context open, so the statements stay usable
            // and the next chunk continues; the next plan number taken relocks the counter.
            m_connection.commitRetaining();
            m_committed = m_done;
            // The tests of a killed run stop it here, after its first committed chunk.
            if (qgetenv("PELVORA_TEST_KILL_AT") == "demo-chunk")
                ::raise(SIGKILL);
            // Progress is reported only after each commit, as rows done out of m_total; m_total is
            // set only by the benchmark.
            if (m_progress)
                m_progress(m_done, m_total);
        }
    }

    fb::Connection &m_connection;
    DemoData::Options m_options;
    std::mt19937 m_random;
    fb::Statement m_card;
    fb::Statement m_spending;
    fb::Statement m_payment;
    std::vector<qint64> m_staffIds;
    std::vector<qint64> m_bankIds;
    fb::Statement m_raise;
    // What each account (main card) owes so far, for payments of a believable size.
    struct Pending
    {
        QDate date;
        qint64 account;
        double amount;
    };
    // Keyed by the account's main card id; payments subtract from it, so a balance can go below
    // zero.
    std::map<qint64, double> m_debt;
    // Instalments and other rows with a value date after the cursor, waiting to be added to m_debt
    // by settlePending().
    std::vector<Pending> m_pending;
    QDate m_cursor; // the date the generator is writing at
    // Rows counted by unitDone() so far, and the count at the last commit.
    qint64 m_done = 0;
    qint64 m_committed = 0;
    // The requested movement count, given to the progress callback as its total.
    qint64 m_total = 0;
    DemoData::Summary m_summary;
    DemoData::Progress m_progress;
};

} // namespace

// The whole run happens on the caller's connection and thread; errors surface as fb::Error thrown
// from run().
DemoData::Summary DemoData::fill(fb::Connection &company, const Options &options,
                                 const Progress &progress)
{
    Generator generator(company, options);
    return generator.run(progress);
}
