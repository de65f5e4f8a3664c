/*
 * Builds the statement table tab: a button strip above one grid bound to Tbl_Uyari, whose rows
 * StatementTable builds and this tab sorts by cut-off and loads. Both drop-down menus are filled
 * by one lambda, and each entry calls filterDates with its date column. The mode buttons call
 * build, and shown clears the grid's filters before rebuilding in the main-and-supplementary mode.
 * The destructor deletes the grid while the table member still exists.
 */
#include "StatementTableTab.h"

#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *dropDown(const QString &caption, QMenu *menu, QWidget *parent)
{
    // The menu pops up on a click anywhere on the button, and the button shows text only.
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return button;
}

} // namespace

StatementTableTab::StatementTableTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
    , Tbl_Uyari(context.company().Database, QStringLiteral("Tbl_Uyari"))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *strip = new QHBoxLayout;
    Btn_Asil_Ek = new QPushButton(QStringLiteral("Asıl ve Ek Kart"), this);
    Btn_Sadece_Asil = new QPushButton(QStringLiteral("Sadece Asıl Kart"), this);
    pm_hesap_kesim = new QMenu(this);
    pm_son_odeme = new QMenu(this);
    Btn_Hesap_Kesim = dropDown(QStringLiteral("Hesap Kesim"), pm_hesap_kesim, this);
    Btn_Son_Odeme = dropDown(QStringLiteral("Son Ödeme "), pm_son_odeme, this);
    Btn_Yazdir = new QPushButton(QStringLiteral("Yazdır"), this);
    // The tool buttons take the push button's preferred height so the whole strip lines up.
    for (QToolButton *button : {Btn_Hesap_Kesim, Btn_Son_Odeme})
        button->setMinimumHeight(Btn_Yazdir->sizeHint().height());
    strip->addWidget(Btn_Asil_Ek);
    strip->addWidget(Btn_Sadece_Asil);
    strip->addWidget(Btn_Hesap_Kesim);
    strip->addWidget(Btn_Son_Odeme);
    strip->addWidget(Btn_Yazdir);
    strip->addStretch(1);
    layout->addLayout(strip);
    layout->addWidget(makeGrid(ListKind::HesapKesim, Ds_Uyari), 1);

    using Filter = BandedGrid::DateFilter;
    // The caption for today is a parameter because the two menus spell it differently ("Bu gün"
    // and "Bu Gün").
    const auto fill = [this](QMenu *menu, const QString &field, const QString &today) {
        const std::pair<QString, Filter> items[] = {
            {today, Filter::Today},
            {QStringLiteral("Yarın"), Filter::Tomorrow},
            {QStringLiteral("Bu Hafta"), Filter::ThisWeek},
            {QStringLiteral("Bu Ay"), Filter::ThisMonth},
            {QStringLiteral("Gelecek Ay"), Filter::NextMonth},
        };
        for (const auto &[caption, filter] : items)
            connect(menu->addAction(caption), &QAction::triggered, this,
                    [this, field, filter = filter] { filterDates(field, filter); });
        menu->addSeparator();
        // "Tümü" passes nothing, which filterDates turns into clearing the filters only.
        connect(menu->addAction(QStringLiteral("Tümü")), &QAction::triggered, this,
                [this, field] { filterDates(field, std::nullopt); });
    };
    fill(pm_hesap_kesim, StatementTable::fieldName(StatementTable::HESAP_KESIM),
         QStringLiteral("Bu gün"));
    fill(pm_son_odeme, StatementTable::fieldName(StatementTable::SON_ODEME),
         QStringLiteral("Bu Gün"));

    connect(Btn_Asil_Ek, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { build(StatementTable::Mode::MainAndSupplementary); }));
    connect(Btn_Sadece_Asil, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { build(StatementTable::Mode::MainOnly); }));
    // The print itself is left to whatever receives the signal; the tab only hands over its grid.
    connect(Btn_Yazdir, &QPushButton::clicked, this, [this] { emit printRequested(*m_grid); });
    // The clicked view row is read as a row of Tbl_Uyari, and its KART_ID becomes the selected
    // card.
    connect(m_grid, &BandedGrid::rowClicked, this,
            [this](int row) { selectCard(Tbl_Uyari.value(row, StatementTable::KART_ID)); });
}

StatementTableTab::~StatementTableTab()
{
    // The grid reads the table to its end: it goes before the table does.
    delete m_grid;
}

QString StatementTableTab::caption() const
{
    return QStringLiteral("Kart Hesap Kesim-Son Ödeme");
}

void StatementTableTab::shown()
{
    // Filters go first so the freshly built table is shown unfiltered.
    m_grid->clearFilters();
    build(StatementTable::Mode::MainAndSupplementary);
}

void StatementTableTab::build(StatementTable::Mode mode)
{
    QList<StatementTable::Row> rows;
    // Sorting by cut-off date and loading into Tbl_Uyari happen on both the normal and the failure
    // path, so the table always holds the sorted rows gathered so far.
    const auto show = [&] {
        StatementTable::sortByCutOff(rows);
        StatementTable::load(Tbl_Uyari, rows);
    };
    try {
        StatementTable::build(m_context.company(), mode, m_context.today(), rows);
    } catch (...) {
        // The rows built before the failure stay in the table.
        show();
        // Rethrows after showing the partial rows, so the failure still reaches the caller.
        throw;
    }
    show();
}

void StatementTableTab::filterDates(const QString &field,
                                    std::optional<BandedGrid::DateFilter> filter)
{
    // Clearing first keeps at most one date condition active. For example, choosing "Bu Ay" under
    // Hesap Kesim and then "Yarın" under Son Ödeme leaves only the due-date condition.
    m_grid->clearFilters();
    if (!filter)
        return;
    // The reference date is taken from the context's today at each choice, so Tomorrow or ThisWeek
    // is measured from the program's date at that moment.
    m_grid->setReferenceDate(m_context.today());
    m_grid->setDateFilter(m_grid->columnOf(field), *filter);
}
