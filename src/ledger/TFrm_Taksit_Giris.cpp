/*
 * Enters an instalment plan, or its cancellation, for the selected card. A one-row in-memory
 * record (Tbl_Taksit) is edited in a vertical grid, and an in-memory plan list (Tbl_Taksit_Plan)
 * is shown in a banded grid. "Taksitlendir" posts what was typed, gives the record to
 * InstalmentPlan::compute and loads the resulting lines into the list, where the user may still
 * edit them. "Tamam" posts again and writes the record and the list's lines through a Ledger in
 * one call, then closes. The window opens the category and staff tables only if they were closed
 * and closes only those it opened. It deletes itself on close, and its empty reject means Escape
 * does not end it.
 */
#include "TFrm_Taksit_Giris.h"

#include "EntryWindow.h"
#include "LedgerRows.h"
#include "data/Columns.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"
#include "ui/Dialogs.h"
#include "ui/EditorDelegate.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/VerticalGrid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The fields of the purchase record and the plan list that are no column of the database;
// the others carry the names of the spending columns they are written to.
namespace Field {
// These names exist only in the in-memory record and list; tamam maps them to the
// Ledger::PlanRecord members and plan lines.
const QString Tutar = QStringLiteral("TUTAR");
const QString IlkTaksit = QStringLiteral("ILK_TAKSIT");
const QString HerAyin = QStringLiteral("HER_AYIN");
const QString VadeAralik = QStringLiteral("VADE_ARALIK");
const QString TaksitAdet = QStringLiteral("TAKSIT_ADET");
const QString IsyeriNo = QStringLiteral("ISYERI_NO");
const QString VadeTarihi = QStringLiteral("VADE_TARIHI");
const QString TaksitTutari = QStringLiteral("TAKSIT_TUTARI");
} // namespace Field

// Shared by the amount editor, the instalment amounts and their sum footer.
const QString moneyPattern = QStringLiteral(",0.00 ;-,0.00 ");
// More instalments than anyone pays would only fill memory with lines.
constexpr int maxInstalments = 999;
// The record grid's fixed width; the plan grid, with stretch factor 1, takes the rest of the row.
constexpr int gridWidth = 257; // the record grid, in pixels

// Twelve columns. The start row in the constructor lists its values in this same order, so the two
// must change together. Text lengths are 250 for Nevi, 500 for Aciklama and 25 for each number
// field.
std::vector<fb::Column> recordFields()
{
    using C = fb::Column;
    return {C::date(Column::Tarih),        C::floating(Field::Tutar),
            C::date(Field::IlkTaksit),     C::integer(Field::HerAyin),
            C::integer(Field::VadeAralik), C::integer(Field::TaksitAdet),
            C::text(Column::Nevi, 250),    C::text(Column::Aciklama, 500),
            C::text(Field::IsyeriNo, 25),  C::text(Column::TerminalNo, 25),
            C::text(Column::OnayNo, 25),   C::integer(Column::PersonelId)};
}

std::vector<fb::Column> planFields()
{
    return {fb::Column::date(Field::VadeTarihi), fb::Column::floating(Field::TaksitTutari)};
}

// Keeps a blank field apart from a typed zero: an empty Tutar gives nullopt, while a typed 0 gives
// 0.0. compute and writePlan receive the difference.
template<typename T> std::optional<T> optionalValue(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<T>(value.value<T>());
}

} // namespace

TFrm_Taksit_Giris::TFrm_Taksit_Giris(AppContext &context, Mode mode, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , Tbl_Taksit(context.company().Database, QStringLiteral("Tbl_Taksit"))
    , Tbl_Taksit_Plan(context.company().Database, QStringLiteral("Tbl_Taksit_Plan"))
    , m_context(context)
    , m_mode(mode)
{
    // The window deletes itself when closed, so execute never deletes it and must not touch it
    // after exec.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Taksit Girişi"));

    // The lists are read before any widget exists: a list that cannot be read leaves the
    // constructor, the caller's guard reports it, and no window opens.
    TFrm_DataModule &dm = context.company();
    // Remembers whether this window opened the categories, so the destructor closes only what was
    // opened here.
    m_openedCategories = !dm.Tbl_Nevi.isOpen();
    if (m_openedCategories)
        dm.Tbl_Nevi.open();
    m_openedStaff = !dm.Tbl_Personel.isOpen();
    // If the staff table fails to open, the categories opened just above are closed before the
    // exception goes on. A constructor that throws never reaches the destructor, which would
    // otherwise close them.
    try {
        if (m_openedStaff)
            dm.Tbl_Personel.open();
    } catch (...) {
        if (m_openedCategories)
            dm.Tbl_Nevi.close();
        throw;
    }
    const QDate today = context.today();
    // The start record: today's date for the transaction, today for the first due date, an
    // interval of 30 days, and every other field blank.
    Tbl_Taksit.loadRows(recordFields(),
                        {{today, QVariant(), today, QVariant(), 30, QVariant(), QVariant(),
                          QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}},
                        Dataset::RowAccess::Editable);
    // The plan list starts empty, so "Tamam" does nothing until "Taksitlendir" has filled it.
    Tbl_Taksit_Plan.loadRows(planFields(), {}, Dataset::RowAccess::Editable);

    Btn_Taksitlendir = new QPushButton(QStringLiteral("Taksitlendir"), this);
    buildRecordGrid();
    buildPlanGrid();
    Btn_Tamam = new QPushButton(QStringLiteral("&Tamam"), this);
    Btn_Iptal = new QPushButton(QStringLiteral("İ&ptal"), this);
    // No button is the default: Enter belongs to the grids.
    for (QPushButton *button : {Btn_Taksitlendir, Btn_Tamam, Btn_Iptal}) {
        // An auto-default button would take Enter while it has focus; turning that off on every
        // button leaves Enter to the grid editors.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *left = new QVBoxLayout;
    left->addWidget(Grd_Taksit);
    left->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(Grd_Plan, 1);
    auto *bar = new QHBoxLayout;
    bar->addWidget(Btn_Taksitlendir);
    bar->addStretch(1);
    bar->addWidget(Btn_Tamam);
    bar->addWidget(Btn_Iptal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(body, 1);
    layout->addLayout(bar);
    // Filling the record leads on to "Taksitlendir", then to the plan.
    setTabOrder(Grd_Taksit, Btn_Taksitlendir);

    // Every button action runs through ActionGuard::wrap, so a failure inside it goes to the guard
    // instead of escaping the slot.
    connect(Btn_Taksitlendir, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { taksitlendir(); }));
    connect(Btn_Tamam, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { tamam(); }));
    connect(Btn_Iptal, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { done(QDialog::Rejected); }));
    // Errors reported by the plan list's data source are shown to the user in a failure message.
    connect(&Ds_Taksit_Plan, &DataSource::failed, this,
            [this](const QString &text) { Messages::failure(this, text); });

    // The designed client area, or more where the font needs it. The plan list would ask for
    // the room of a long list; what it needs is its minimum.
    setFixedSize(QSize(477, 390).expandedTo(minimumSizeHint()));
}

TFrm_Taksit_Giris::~TFrm_Taksit_Giris()
{
    // The grids read the record and the list to their end: they go before the datasets do.
    delete Grd_Taksit;
    // Tbl_Taksit and Tbl_Taksit_Plan are members and are destroyed only after this body, so
    // deleting the grids here keeps them from reading destroyed datasets.
    delete Grd_Plan;
    TFrm_DataModule &dm = m_context.company();
    // Closes only the tables the constructor opened, leaving open tables that other windows were
    // already using.
    if (m_openedCategories)
        dm.Tbl_Nevi.close();
    if (m_openedStaff)
        dm.Tbl_Personel.close();
}

void TFrm_Taksit_Giris::taksitGirisi(AppContext &context, QWidget *parent)
{
    // Mode::Plan writes an ordinary plan.
    execute(context, parent, GuardedAction::TaksitGirisi, Mode::Plan);
}

void TFrm_Taksit_Giris::taksitIptal(AppContext &context, QWidget *parent)
{
    // Mode::Cancellation sets `cancellation` in the record that tamam writes.
    execute(context, parent, GuardedAction::TaksitIptal, Mode::Cancellation);
}

void TFrm_Taksit_Giris::execute(AppContext &context, QWidget *parent, GuardedAction action,
                                Mode mode)
{
    // A plan is written for the selected card: without one nothing could be written.
    if (!EntryWindow::mayBegin(context, action, parent))
        return;
    // The window deletes itself when it closes.
    auto *window = new TFrm_Taksit_Giris(context, mode, parent);
    // A constructor failure throws before exec, and `window` is never used after exec returns,
    // since the window may already be deleted.
    window->exec();
}

void TFrm_Taksit_Giris::buildRecordGrid()
{
    TFrm_DataModule &dm = m_context.company();
    using Kind = VerticalRow::Kind;
    const auto date = [](QWidget *parent) -> QWidget * { return new DateEdit(parent); };
    // number(1, 999) makes a spin editor from 1 capped at 999. A maximum of 0 leaves the editor's
    // own maximum, so number(0) for the interval has no cap set here.
    const auto number = [](int minimum, int maximum = 0) {
        return [minimum, maximum](QWidget *parent) -> QWidget * {
            auto *editor = new SpinEdit(minimum, parent);
            if (maximum > 0)
                editor->setMaximum(maximum);
            return editor;
        };
    };
    // Limits typing to the column lengths declared in recordFields, 500 for the description and 25
    // for the numbers.
    const auto text = [](int characters) {
        return [characters](QWidget *parent) -> QWidget * {
            auto *editor = new QLineEdit(parent);
            editor->setMaxLength(characters);
            return editor;
        };
    };
    Grd_Taksit = new VerticalGrid(this);
    // An empty day or count shows blank: the day from 1, the count from 1, the interval from 0.
    Grd_Taksit->setRows(
        Tbl_Taksit,
        {
            {.kind = Kind::Title, .caption = QStringLiteral("TAKSİT GİRİŞİ")},
            {.caption = QStringLiteral("İşlem Tarihi"), .field = Column::Tarih, .editor = date},
            {.caption = QStringLiteral("İşlem Tutarı"),
             .field = Field::Tutar,
             .pattern = moneyPattern,
             .editor = [](QWidget *parent) -> QWidget * { return new AmountEdit(parent); }},
            {.caption = QStringLiteral("İlk Taksit Tarihi"),
             .field = Field::IlkTaksit,
             .editor = date},
            {.caption = QStringLiteral("Her Ayın"), .field = Field::HerAyin, .editor = number(1)},
            {.caption = QStringLiteral("Vade Aralığı"),
             .field = Field::VadeAralik,
             .editor = number(0)},
            {.caption = QStringLiteral("Taksit Adedi"),
             .field = Field::TaksitAdet,
             .editor = number(1, maxInstalments)},
            {.kind = Kind::Separator},
            {.caption = QStringLiteral("Nevi"),
             .field = Column::Nevi,
             .editor = [&dm](QWidget *parent) -> QWidget * {
                 return new LookupEdit(dm.Ds_Nevi, Column::Nevi, Column::Nevi, parent);
             }},
            {.caption = QStringLiteral("Açıklama"), .field = Column::Aciklama, .editor = text(500)},
            {.caption = QStringLiteral("İş Yeri No"), .field = Field::IsyeriNo, .editor = text(25)},
            {.caption = QStringLiteral("Terminal No"),
             .field = Column::TerminalNo,
             .editor = text(25)},
            {.caption = QStringLiteral("Onay No"), .field = Column::OnayNo, .editor = text(25)},
            staffRow(QStringLiteral("H.Y. Personel"), dm),
        });
    Grd_Taksit->setFixedWidth(gridWidth);

    // The staff row gets its own delegate only to catch moveRequested; its factory still builds
    // the editor that the row itself defines.
    const int staffIndex = Grd_Taksit->rowOf(Column::PersonelId);
    auto *staff = new EditorDelegate(Grd_Taksit);
    staff->setFactory([this](QWidget *parent, const QModelIndex &index) {
        return Grd_Taksit->row(index.row()).editor(parent);
    });
    // The last row: Enter and Tab go on to "Taksitlendir", Shift+Tab back to "Onay No".
    connect(staff, &EditorDelegate::moveRequested, this, [this](bool backward) {
        if (backward)
            Grd_Taksit->focusRow(Grd_Taksit->rowOf(Column::OnayNo));
        else
            Btn_Taksitlendir->setFocus(Qt::TabFocusReason);
    });
    // The delegate is set for the staff row alone; every other row keeps the grid's normal
    // editing.
    Grd_Taksit->setItemDelegateForRow(staffIndex, staff);
}

void TFrm_Taksit_Giris::buildPlanGrid()
{
    using Band = GridColumn::Band;
    using Footer = GridColumn::Footer;
    Grd_Plan = new BandedGrid(this);
    // The date column holds a date editor and the count under it; the amounts take the rest.
    const QFontMetrics metrics(Grd_Plan->font());
    // The widest of three texts plus padding: the count footer at the largest count of 999, a date
    // with room for the editor's button, and the caption.
    const int dateWidth =
        std::max({metrics.horizontalAdvance(QStringLiteral("Taksit Sayısı : 999")) + 12,
                  metrics.horizontalAdvance(QStringLiteral("00.00.0000")) + 40,
                  metrics.horizontalAdvance(QStringLiteral("Vade Tarihi")) + 16});
    Grd_Plan->setDataSource(
        Ds_Taksit_Plan,
        {
            {.caption = QStringLiteral("Vade Tarihi"),
             .field = Field::VadeTarihi,
             .band = Band::Left,
             .width = dateWidth,
             .footer = Footer::Count,
             .footerPattern = QStringLiteral("Taksit Sayısı : 0"),
             .sortable = false,
             .editor = [](QWidget *parent) -> QWidget * { return new DateEdit(parent); }},
            {.caption = QStringLiteral("Taksit Tutarı"),
             .field = Field::TaksitTutari,
             .width = metrics.horizontalAdvance(QStringLiteral("-999.999,99 ")) + 16,
             .alignment = Qt::AlignRight,
             .pattern = moneyPattern,
             .footer = Footer::Sum,
             .footerPattern = moneyPattern,
             .sortable = false,
             .editor = [](QWidget *parent) -> QWidget * {
                 auto *editor = new AmountEdit(parent);
                 editor->setAlignment(Qt::AlignRight);
                 return editor;
             }},
        });
    // Sorting and the filter row are off, so the list keeps the order the lines arrived in and
    // planLines reads them in that order.
    Grd_Plan->setSortingEnabled(false);
    Grd_Plan->setFilterRowVisible(false);
    Grd_Plan->setStretchColumns(true);
    Grd_Plan->setEvenRowColor(QColor(0xEE, 0xEE, 0xEE));
    Grd_Plan->setEditable(true);
    // Both columns, the vertical scroll bar and 4 pixels: the list never needs a horizontal
    // scroll.
    Grd_Plan->setMinimumWidth(dateWidth + Grd_Plan->column(1).width +
                              Grd_Plan->verticalScrollBar()->sizeHint().width() + 4);
}

// Empty on purpose: QDialog sends Escape to reject, so Escape leaves the window open. Only "İptal"
// and "Tamam" end it, through done.
void TFrm_Taksit_Giris::reject() {}

void TFrm_Taksit_Giris::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Ready for typing the transaction date.
    Grd_Taksit->focusRow(Grd_Taksit->rowOf(Column::Tarih));
}

void TFrm_Taksit_Giris::takeTypedValues()
{
    // An editor still open holds the last typed value; closing it first lets that value reach the
    // datasets before they are posted.
    Grd_Taksit->closeOpenEditor(true);
    Grd_Plan->closeOpenEditor(true);
    Tbl_Taksit.post();
    // Both are posted so that purchase, planRecord and planLines all read stored values.
    Tbl_Taksit_Plan.post();
}

InstalmentPlan::Purchase TFrm_Taksit_Giris::purchase() const
{
    InstalmentPlan::Purchase purchase;
    purchase.total = optionalValue<double>(Tbl_Taksit.value(Field::Tutar));
    purchase.firstDueDate = Tbl_Taksit.value(Field::IlkTaksit).toDate();
    // A blank day, interval or count reaches compute as nullopt, not as 0.
    purchase.dayOfMonth = optionalValue<int>(Tbl_Taksit.value(Field::HerAyin));
    purchase.intervalDays = optionalValue<int>(Tbl_Taksit.value(Field::VadeAralik));
    purchase.instalmentCount = optionalValue<int>(Tbl_Taksit.value(Field::TaksitAdet));
    return purchase;
}

Ledger::PlanRecord TFrm_Taksit_Giris::planRecord() const
{
    Ledger::PlanRecord record;
    record.date = Tbl_Taksit.value(Column::Tarih).toDate();
    record.total = optionalValue<double>(Tbl_Taksit.value(Field::Tutar));
    record.instalmentCount = optionalValue<int>(Tbl_Taksit.value(Field::TaksitAdet));
    record.category = Tbl_Taksit.value(Column::Nevi).toString();
    record.description = Tbl_Taksit.value(Column::Aciklama).toString();
    record.merchantNumber = Tbl_Taksit.value(Field::IsyeriNo).toString();
    record.terminalNumber = Tbl_Taksit.value(Column::TerminalNo).toString();
    record.approvalCode = Tbl_Taksit.value(Column::OnayNo).toString();
    // A blank staff row gives nullopt instead of id 0.
    record.staffId = optionalValue<qint64>(Tbl_Taksit.value(Column::PersonelId));
    record.cancellation = m_mode == Mode::Cancellation;
    return record;
}

QList<InstalmentPlan::Line> TFrm_Taksit_Giris::planLines() const
{
    const int date = Tbl_Taksit_Plan.fieldIndex(Field::VadeTarihi);
    const int amount = Tbl_Taksit_Plan.fieldIndex(Field::TaksitTutari);
    QList<InstalmentPlan::Line> lines;
    // Reads every line in list order. A blank amount converts to 0.0 and a blank date to an
    // invalid QDate.
    for (int row = 0; row < Tbl_Taksit_Plan.recordCount(); ++row)
        lines.append({Tbl_Taksit_Plan.value(row, date).toDate(),
                      Tbl_Taksit_Plan.value(row, amount).toDouble()});
    return lines;
}

void TFrm_Taksit_Giris::showPlan(const QList<InstalmentPlan::Line> &lines)
{
    std::vector<QVariantList> rows;
    rows.reserve(size_t(lines.size()));
    for (const InstalmentPlan::Line &line : lines)
        rows.push_back({line.dueDate, line.amount});
    // Reloading replaces the whole list, so edits made by hand to an earlier plan are lost on each
    // "Taksitlendir".
    Tbl_Taksit_Plan.loadRows(planFields(), rows, Dataset::RowAccess::Editable);
}

void TFrm_Taksit_Giris::taksitlendir()
{
    takeTypedValues();
    const InstalmentPlan::Result result = InstalmentPlan::compute(purchase());
    switch (result.outcome) {
    case InstalmentPlan::Outcome::Planned:
        showPlan(result.lines);
        break;
    // A zero total leaves the list as it was, with no message.
    case InstalmentPlan::Outcome::ZeroTotal:
        break;
    case InstalmentPlan::Outcome::MissingCount:
    case InstalmentPlan::Outcome::MissingFirstDate:
        Messages::warning(this, result.message);
        // The focus moves to the row whose value is missing: Taksit Adedi for a missing count, İlk
        // Taksit Tarihi for a missing first date.
        Grd_Taksit->focusRow(Grd_Taksit->rowOf(
            result.outcome == InstalmentPlan::Outcome::MissingCount ? Field::TaksitAdet
                                                                    : Field::IlkTaksit));
        break;
    }
}

void TFrm_Taksit_Giris::tamam()
{
    takeTypedValues();
    // With no lines there is nothing to write; the window stays open with no message.
    if (Tbl_Taksit_Plan.isEmpty())
        return;
    Ledger ledger(m_context.company(), m_context.user().name());
    // The instalment texts carry the record's total and count as they stand now, whatever
    // was changed in the list or the record since "Taksitlendir".
    ledger.writePlan(planRecord(), planLines(), QDateTime(m_context.today(), QTime::currentTime()));
    // Reached only if writePlan returns. An exception goes to the guard that wraps "Tamam" and
    // leaves the window open.
    done(QDialog::Accepted);
}
