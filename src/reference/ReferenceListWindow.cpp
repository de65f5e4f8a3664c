#include "ReferenceListWindow.h"

#include "data/Columns.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"
#include "ui/Dialogs.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/RecordEditing.h"
#include "ui/RightsCheck.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "Bu kayıt 3 harcamada ve 1 ödemede kullanıldığı için silinemez !"
QString inUseText(const ReferenceLists::Use &use)
{
    QStringList places;
    if (use.spendings > 0)
        places << QStringLiteral("%1 harcamada").arg(use.spendings);
    if (use.payments > 0)
        places << QStringLiteral("%1 ödemede").arg(use.payments);
    return QStringLiteral("Bu kayıt %1 kullanıldığı için silinemez !")
        .arg(places.join(QStringLiteral(" ve ")));
}

} // namespace

ReferenceListWindow::ReferenceListWindow(AppContext &context, Config config, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , m_context(context)
    , m_dm(context.company())
    , m_config(std::move(config))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(m_config.caption);
    Dataset &rows = ReferenceLists::dataset(m_dm, m_config.list);
    // Open before the grid takes it, so that the grid can order the rows by their key. A list
    // that cannot be read leaves the constructor: the caller's guard reports it.
    rows.open();

    Grid = new BandedGrid(this);
    std::vector<GridColumn> columns{
        {.caption = QStringLiteral("ID"), .field = Column::Id, .visible = false}};
    for (GridColumn column : m_config.columns) {
        if (!column.editor)
            column.editor = [&rows, field = column.field](QWidget *parent) {
                return Editors::textEditor(rows, field, parent);
            };
        columns.push_back(std::move(column));
    }
    Grid->setDataSource(ReferenceLists::source(m_dm, m_config.list), std::move(columns));
    Grid->setEditable(true);
    Grid->setFilterRowVisible(false);
    Grid->setFooterVisible(false);
    // The columns share the grid's width, each at least as wide as its values (an account
    // number is long).
    Grid->setColumnsFitContent(true);
    Grid->setEvenRowColor(palette().color(QPalette::ToolTipBase));
    // The rows stand in the order they were made, not in the name order of the statement.
    Grid->setSortingEnabled(false);
    Grid->sortByColumn(Grid->columnOf(Column::Id));
    // The cursor starts on the first row shown, in its name.
    if (Grid->rowCount() > 0)
        Grid->setCurrentViewRow(0, Grid->columnOf(ReferenceLists::nameField(m_config.list)));

    Btn_Ekle = new QPushButton(m_config.addButton, this);
    Btn_Sil = new QPushButton(m_config.deleteButton, this);
    Btn_Kaydet = new QPushButton(m_config.saveButton, this);
    Btn_Iptal = new QPushButton(QStringLiteral("İ&ptal"), this);
    for (QPushButton *button : {Btn_Ekle, Btn_Sil, Btn_Kaydet, Btn_Iptal})
        button->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Btn_Ekle);
    buttons->addWidget(Btn_Sil);
    buttons->addStretch();
    buttons->addWidget(Btn_Kaydet);
    buttons->addWidget(Btn_Iptal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);

    m_editing = new RecordEditing(rows, this);
    m_editing->setForm(Grid);
    m_editing->setCheck([this] { return namesAreSound(); });

    connect(Btn_Ekle, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { ekle(); }));
    connect(Btn_Sil, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { sil(); }));
    connect(Btn_Kaydet, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { kaydet(); }));
    connect(Btn_Iptal, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { iptal(); }));
    connect(&ReferenceLists::source(m_dm, m_config.list), &DataSource::failed, this,
            [this](const QString &text) { Messages::failure(this, text); });

    setFixedSize(m_config.size.expandedTo(sizeHint()));
}

ReferenceListWindow::~ReferenceListWindow()
{
    // Closing reads and writes nothing: what was stored and not saved stays in the transaction
    // until the next save or cancel, which the window's own buttons always made.
    ReferenceLists::dataset(m_dm, m_config.list).close();
}

void ReferenceListWindow::reject() {}

void ReferenceListWindow::ekle()
{
    if (!RightsCheck::allows(this, m_context.user(), m_config.add))
        return;
    m_editing->begin();
    focusName(ReferenceLists::dataset(m_dm, m_config.list).value(Column::Id));
}

void ReferenceListWindow::sil()
{
    if (!RightsCheck::allows(this, m_context.user(), m_config.remove))
        return;
    Dataset &rows = ReferenceLists::dataset(m_dm, m_config.list);
    // A spending or payment must not be left pointing at a row that is gone.
    if (!rows.isEmpty()) {
        const ReferenceLists::Use use =
            ReferenceLists::useOf(m_dm, m_config.list, rows.value(Column::Id));
        if (use.any()) {
            Messages::warning(this, inUseText(use));
            return;
        }
    }
    m_editing->remove(RecordEditing::NothingBox::Warning,
                      QStringLiteral("Silinecek kayıt bulunamadı !"), QStringLiteral("Dikkat"),
                      QStringLiteral("Bu kaydı silmek istiyor musunuz?"));
}

void ReferenceListWindow::kaydet()
{
    if (m_editing->confirm())
        done(QDialog::Accepted);
}

void ReferenceListWindow::iptal()
{
    m_editing->cancel();
    done(QDialog::Rejected);
}

bool ReferenceListWindow::namesAreSound()
{
    const Dataset &rows = ReferenceLists::dataset(m_dm, m_config.list);
    const QString field = ReferenceLists::nameField(m_config.list);
    if (const std::optional<QVariant> empty = ReferenceLists::firstEmptyName(rows, field)) {
        focusName(*empty);
        Messages::warning(this, m_config.emptyName);
        return false;
    }
    if (!ReferenceLists::namesDiffer(m_config.list))
        return true;
    if (const std::optional<QVariant> repeated = ReferenceLists::firstRepeatedName(rows, field)) {
        focusName(*repeated);
        Messages::warning(this, m_config.sameName);
        return false;
    }
    return true;
}

void ReferenceListWindow::focusName(const QVariant &key)
{
    Dataset &rows = ReferenceLists::dataset(m_dm, m_config.list);
    if (!rows.locate(Column::Id, key)) {
        Grid->clearFilters();
        rows.locate(Column::Id, key);
    }
    Grid->editCurrentCell(Grid->columnOf(ReferenceLists::nameField(m_config.list)));
}
