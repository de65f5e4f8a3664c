/*
 * Builds the opening warnings dialog: two read-only grids on a tab widget, each backed by a
 * WarningsModel, with a check box and a Kapat button under them. The constructor reads every
 * warning row once through OpeningWarnings::build for the context's today and fills both grids
 * through filter, which copies the rows one tab passes into that tab's model; changing tabs
 * filters again. Clicking a row moves Tbl_Kredi_Karti to the row's card. showEvent loads the check
 * box from the settings and done writes it back exactly once, whichever way the window closes.
 */
#include "TFrm_Acilis_Uyari.h"

#include "data/Columns.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/ColumnFit.h"
#include "ui/Dialogs.h"
#include "ui/TextMetrics.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

namespace {

using Row = OpeningWarnings::Row;
using Tab = OpeningWarnings::Tab;

// A column's header caption and the Row member it shows; data() reads the member through this
// pointer.
struct WarningColumn
{
    const char16_t *caption;
    QString Row::*field;
};

// The array's order is the grid's column order, and columnCount and headerData both take their
// range from its size.
const std::array<WarningColumn, 6> columns{{
    {u"Açıklama", &Row::description},
    {u"Kart No", &Row::cardNumber},
    {u"Kart Adı", &Row::cardName},
    {u"Kart Sahibi", &Row::holder},
    {u"Banka Adı", &Row::bankName},
    {u"Kart Türü", &Row::cardType},
}};

// The cards one tab shows, read-only. The list is small (one row per active card), so each
// filtering copies the rows that pass.
class WarningsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A whole reset rather than row inserts, so the view drops its selection and queries every row
    // again.
    void setRows(const QList<Row> &rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: only the invisible root has rows and columns.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Refuses an index past the end of the list.
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row &row = m_rows.at(index.row());
        // The card's ID, which selectCard reads back; every role other than this and DisplayRole
        // is empty, so the cells use the view's default alignment and colours.
        if (role == Qt::UserRole)
            return row.cardId;
        if (role == Qt::DisplayRole)
            return row.*columns.at(index.column()).field;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal captions come from the table; anything else falls back to the base
        // class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(columns.size()))
            return QString::fromUtf16(columns.at(section).caption);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<Row> m_rows;
};

// A list styled like the program's other grids: whole rows selected, nothing editable,
// columns as wide as their content sharing the width left over, tinted even rows.
QTableView *newGrid(QWidget *parent)
{
    // The model is parented to the grid and dies with it; filter's cast relies on every grid built
    // here carrying a WarningsModel.
    auto *grid = new QTableView(parent);
    grid->setModel(new WarningsModel(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::AlternateBase, QColor(234, 244, 234));
    grid->setPalette(palette);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    grid->setTabKeyNavigation(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is fixed at one text line plus 2 pixels.
    grid->verticalHeader()->setDefaultSectionSize(TextMetrics::lineHeight(grid->font()) + 2);
    grid->horizontalHeader()->setHighlightSections(false);
    ColumnFit::install(grid);
    return grid;
}

} // namespace

TFrm_Acilis_Uyari::TFrm_Acilis_Uyari(AppContext &context, QWidget *parent)
    : QDialog(parent, Dialogs::flags(Dialogs::CloseBox::Shown))
    , m_context(context)
    , dm(context.company())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Hesap Kesim ve Son Ödeme Günü Gelen Kartlar"));
    // The client area; QDialog centres the window on its parent's window when it is shown.
    setFixedSize(775, 373);

    // The tab index must equal the Tab value (Due at 0, CutOff at 1), because the currentChanged
    // handler casts the index straight to Tab.
    PageControl = new QTabWidget(this);
    Grid_Son_Odeme = newGrid(PageControl);
    Grid_Hesap_Kesim = newGrid(PageControl);
    PageControl->addTab(Grid_Son_Odeme, OpeningWarnings::tabTitle(Tab::Due));
    PageControl->addTab(Grid_Hesap_Kesim, OpeningWarnings::tabTitle(Tab::CutOff));
    PageControl->setCurrentIndex(int(Tab::Due));

    Chk_Acilis = new QCheckBox(
        QStringLiteral("Açılışta hesap kesim ve son ödeme günü gelen kartları göster"), this);
    QFont bold = Chk_Acilis->font();
    bold.setBold(true);
    Chk_Acilis->setFont(bold);
    Btn_Kapat = new QPushButton(QStringLiteral("Kapat"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl, 1);
    auto *strip = new QHBoxLayout;
    strip->addWidget(Chk_Acilis);
    strip->addStretch();
    strip->addWidget(Btn_Kapat);
    layout->addLayout(strip);

    // A database error here leaves the constructor: the caller's guard reports it.
    m_rows = OpeningWarnings::build(dm, m_context.today());
    // Both tabs are filled at once, so the hidden tab already has its rows before it is first
    // opened.
    filter(Tab::Due);
    filter(Tab::CutOff);

    // currentChanged can send -1 when no tab is left; filter ignores any value other than Due and
    // CutOff.
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int index) { filter(Tab(index)); });
    for (QTableView *grid : {Grid_Son_Odeme, Grid_Hesap_Kesim})
        connect(grid, &QTableView::clicked, this,
                [this](const QModelIndex &index) { selectCard(index); });
    // close on a dialog goes through reject and thus through done, where the check box is written.
    connect(Btn_Kapat, &QPushButton::clicked, this, &QWidget::close);
}

TFrm_Acilis_Uyari::~TFrm_Acilis_Uyari() = default;

void TFrm_Acilis_Uyari::execute(AppContext &context, QWidget *parent)
{
    // Deleted on closing (exec() honours WA_DeleteOnClose).
    auto *window = new TFrm_Acilis_Uyari(context, parent);
    window->exec();
}

QTableView *TFrm_Acilis_Uyari::gridOf(Tab tab) const
{
    // Any tab other than CutOff maps to the due-today grid.
    return tab == Tab::CutOff ? Grid_Hesap_Kesim : Grid_Son_Odeme;
}

void TFrm_Acilis_Uyari::filter(Tab tab)
{
    if (tab != Tab::Due && tab != Tab::CutOff)
        return;
    // Filters against today again at each call, starting from the rows read once in the
    // constructor.
    static_cast<WarningsModel *>(gridOf(tab)->model())
        ->setRows(OpeningWarnings::filtered(m_rows, tab, m_context.today()));
}

void TFrm_Acilis_Uyari::selectCard(const QModelIndex &index)
{
    // Clicks are ignored while the card table is closed.
    if (!index.isValid() || !dm.Tbl_Kredi_Karti.isOpen())
        return;
    const QVariant id = index.data(Qt::UserRole);
    // Moving the card list re-reads its details, which may fail like any read.
    ActionGuard::run(this, [this, &id] { dm.Tbl_Kredi_Karti.locate(Column::Id, id); });
}

void TFrm_Acilis_Uyari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program itself triggers reload the setting, so a window-system re-show does
    // not undo the user's ticking; a missing setting reads as unticked.
    if (!event->spontaneous())
        Chk_Acilis->setChecked(m_context.settings().readStartupWarnings().value_or(false));
}

void TFrm_Acilis_Uyari::done(int result)
{
    // Written once however the window is closed; a failed write is reported and the window
    // closes all the same.
    if (!m_written) {
        // Set before the write, so a failed write is not tried again by a later done.
        m_written = true;
        const bool showAtStart = Chk_Acilis->isChecked();
        ActionGuard::run(
            this, [this, showAtStart] { m_context.settings().writeStartupWarnings(showAtStart); });
    }
    // The base hides the window and ends exec's loop; with WA_DeleteOnClose set, the window is
    // then deleted.
    QDialog::done(result);
}
