/*
 * A modal window for the three filter reports. It asks for a start and an end date, held in a
 * one-row in-memory dataset shown in a vertical grid. On "Raporla" it passes the dates to the
 * report module as variable texts and to ReportMenu as query parameters, then runs the report.
 * execute checks the user's rights for the kind and records the kind; for the card statement it
 * also turns the variables on before the window exists. On first showing, the window fills in the
 * spending period for the card statement and turns the variables on for every kind. Both finished
 * and the destructor turn them off again.
 */
#include "TFrm_Rapor_Filtre.h"

#include "TFrm_DataModule_Rapor.h"
#include "data/Columns.h"
#include "data/Formats.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/Editors.h"
#include "ui/RightsCheck.h"
#include "ui/VerticalGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString startField = QStringLiteral("BASLANGIC_TARIHI");
const QString endField = QStringLiteral("BITIS_TARIHI");

// A date as the report variables carry it: the short date text, empty for no date.
QString dateText(const QVariant &value)
{
    // A null date becomes an empty text, so a template printing Baslangic_Tarihi shows a blank.
    return value.isNull() ? QString() : Formats::date(value.toDate());
}

QVariant dateOrNull(const QDate &date)
{
    // An invalid date from the period becomes null, which the report queries match to no row.
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

TFrm_Rapor_Filtre::TFrm_Rapor_Filtre(AppContext &context,
                                     const StatementCalendar::Period &spendingPeriod,
                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , Tbl_Filtre(context.company().Database, QStringLiteral("Tbl_Filtre"))
    , m_context(context)
    , m_spendingPeriod(spendingPeriod)
{
    // Together with exec in execute, the window is destroyed after it closes, and its destructor
    // clears the filter flag once more.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Rapor"));

    // A single editable row with both dates null: every kind except the card statement starts with
    // empty dates.
    Tbl_Filtre.loadRows({fb::Column::date(startField), fb::Column::date(endField)},
                        {{QVariant(), QVariant()}}, Dataset::RowAccess::Editable);
    const auto date = [](QWidget *parent) -> QWidget * { return new DateEdit(parent); };
    Grd_Filtre = new VerticalGrid(this);
    Grd_Filtre->setCaptionWidth(110);
    Grd_Filtre->setRows(
        Tbl_Filtre,
        {{.caption = QStringLiteral("Başlangıç Tarihi"), .field = startField, .editor = date},
         {.caption = QStringLiteral("Bitiş Tarihi"), .field = endField, .editor = date}});
    Grd_Filtre->installEventFilter(this);

    Btn_Iptal = new QPushButton(QStringLiteral("İ&ptal"), this);
    Btn_Raporla = new QPushButton(QStringLiteral("&Raporla"), this);
    // Enter belongs to the grid until the focus reaches a button.
    for (QPushButton *button : {Btn_Iptal, Btn_Raporla})
        button->setDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Iptal);
    buttons->addWidget(Btn_Raporla);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Grd_Filtre);
    layout->addLayout(buttons);
    // Leaving "Bitiş Tarihi" forward reaches "&Raporla".
    setTabOrder(Grd_Filtre, Btn_Raporla);
    setTabOrder(Btn_Raporla, Btn_Iptal);

    connect(Btn_Iptal, &QPushButton::clicked, this, &QDialog::reject);
    // Either button ends the report variables at once, not when the window is destroyed.
    connect(this, &QDialog::finished, this, [this] { m_context.reports().setFilterActive(false); });
    connect(Btn_Raporla, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { raporla(); }));

    // The window is at least 280 wide, with its height taken from the layout's minimum, and the
    // user cannot resize it.
    setFixedSize(QSize(280, 0).expandedTo(minimumSizeHint()));
}

TFrm_Rapor_Filtre::~TFrm_Rapor_Filtre()
{
    m_context.reports().setFilterActive(false);
}

void TFrm_Rapor_Filtre::execute(AppContext &context, ReportMenu::FilterKind kind,
                                const StatementCalendar::Period &spendingPeriod, QWidget *parent)
{
    // Indexed by kind - 1: kind 1 maps to YazdirKartHesapEkstresi and kind 3 to
    // YazdirGenelToplamRaporu, so kind must be 1 to 3.
    static constexpr GuardedAction actions[] = {GuardedAction::YazdirKartHesapEkstresi,
                                                GuardedAction::YazdirGenelHareketRaporu,
                                                GuardedAction::YazdirGenelToplamRaporu};
    // When the right is refused, no window opens and the stored report kind stays as it was.
    if (!RightsCheck::allows(parent, context.user(), actions[kind - 1]))
        return;
    context.reports().setReportKind(kind);
    // The card statement's variables answer from the moment its menu item is chosen.
    if (kind == ReportMenu::KartHesapEkstresi)
        context.reports().setFilterActive(true);
    auto *window = new TFrm_Rapor_Filtre(context, spendingPeriod, parent);
    window->exec();
}

QVariant TFrm_Rapor_Filtre::startDate() const
{
    return Tbl_Filtre.value(startField);
}

QVariant TFrm_Rapor_Filtre::endDate() const
{
    return Tbl_Filtre.value(endField);
}

void TFrm_Rapor_Filtre::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows, such as after a restore, keep the user's dates and focus.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Centred on the parent's top-level window, not on the parent widget itself.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    if (m_context.reports().reportKind() == ReportMenu::KartHesapEkstresi) {
        // The values go in through edit and post so that the grid and value() both see them.
        Tbl_Filtre.edit();
        Tbl_Filtre.setValue(startField, dateOrNull(m_spendingPeriod.from));
        Tbl_Filtre.setValue(endField, dateOrNull(m_spendingPeriod.to));
        Tbl_Filtre.post();
    }
    m_context.reports().setFilterActive(true);
    Grd_Filtre->setFocus();
    Grd_Filtre->focusRow(0);
}

bool TFrm_Rapor_Filtre::eventFilter(QObject *watched, QEvent *event)
{
    // Down on "Bitiş Tarihi" (the editor passes it on to the grid) moves to "&Raporla", as
    // Enter does.
    if (watched == Grd_Filtre && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down &&
        Grd_Filtre->focusedRow() == Grd_Filtre->rowOf(endField)) {
        Btn_Raporla->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Rapor_Filtre::raporla()
{
    // The open editor is committed first, so Tbl_Filtre holds what was typed. When that fails,
    // nothing is run and the window stays open.
    if (!Grd_Filtre->closeOpenEditor(true))
        return;
    TFrm_DataModule &dm = m_context.company();
    TFrm_DataModule_Rapor &reports = m_context.reports();
    const QVariant from = startDate();
    const QVariant to = endDate();
    // The variables receive texts ("" for no date), while the queries below receive the date
    // values themselves.
    reports.setFilterDates(dateText(from), dateText(to));
    const auto kind = ReportMenu::FilterKind(reports.reportKind());
    // A query that fails leaves here for the guard's message; the window stays open.
    const ReportJob job =
        ReportMenu::filtered(kind, dm, dm.Tbl_Kredi_Karti.value(Column::Id), from, to);
    // run shows the preview modally, so accept comes only after the preview closes. If a query or
    // run throws, accept is skipped and the window stays open.
    reports.run(job, this);
    accept();
}
