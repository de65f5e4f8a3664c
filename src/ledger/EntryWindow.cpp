#include "EntryWindow.h"

#include "CardHeader.h"
#include "Ledger.h"
#include "data/Columns.h"
#include "data/Dataset.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/RightsCheck.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The window heights of the entry kinds count the title bar and borders of the window they were
// laid out in: the designed client area is the full-size window less these pixels.
constexpr int designedFrameHeight = 27;

} // namespace

EntryWindow::EntryWindow(AppContext &context, Ledger &ledger, Dataset &entry,
                         std::vector<Dataset *> lookups, const QString &caption, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , m_context(context)
    , m_ledger(ledger)
    , m_entry(entry)
{
    setWindowTitle(caption);
    setModal(true);
    // The lists are read when the window opens; those it opened are closed with it.
    for (Dataset *list : lookups) {
        if (list->isOpen())
            continue;
        list->open();
        m_opened.push_back(list);
    }

    Pnl_Kart = new CardHeader(context.company().Tbl_Kredi_Karti, this);
    Grd_Giris = new VerticalGrid(this);
    Grd_Giris->setCaptionWidth(87);

    Btn_Tamam = new QPushButton(QStringLiteral("&Tamam"), this);
    Btn_Iptal = new QPushButton(QStringLiteral("İ&ptal"), this);
    for (QPushButton *button : {Btn_Tamam, Btn_Iptal}) {
        button->setAutoDefault(false);
        // A click leaves the focus in the grid, so that the open editor's text is still there
        // to be taken (or refused) by the button.
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(Btn_Tamam, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { tamam(); }));
    connect(Btn_Iptal, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { iptal(); }));

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Tamam);
    buttons->addWidget(Btn_Iptal);

    auto *layout = new QVBoxLayout(this);
    // The window's size is set by the entry kind (fitHeight), not by the layout.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(6);
    layout->addWidget(Pnl_Kart);
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(8, 0, 8, 0);
    gridBox->addWidget(Grd_Giris);
    layout->addLayout(gridBox);
    layout->addStretch(1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    connect(Grd_Giris, &VerticalGrid::contentHeightChanged, this, [this] { fitHeight(); });
}

EntryWindow::~EntryWindow()
{
    m_ledger.endEntry();
    for (Dataset *list : m_opened)
        list->close();
}

bool EntryWindow::mayBegin(AppContext &context, GuardedAction action, QWidget *parent)
{
    if (!RightsCheck::allows(parent, context.user(), action))
        return false;
    const Dataset &cards = context.company().Tbl_Kredi_Karti;
    if (!cards.isOpen() || cards.isEmpty()) {
        Messages::warning(parent, QStringLiteral("Tanımlı Kart Yok !"));
        return false;
    }
    return true;
}

bool EntryWindow::mayDelete(AppContext &context, GuardedAction action, const Dataset &list,
                            QWidget *parent)
{
    if (!RightsCheck::allows(parent, context.user(), action))
        return false;
    if (!list.isOpen() || list.isEmpty()) {
        Messages::information(parent, QStringLiteral("Silinecek kayıt bulunumadı !"));
        return false;
    }
    return Messages::confirm(parent, QStringLiteral("Bu kaydı silmek istiyor musunuz ?"));
}

void EntryWindow::run(Ledger &ledger, const std::function<std::unique_ptr<EntryWindow>()> &make)
{
    std::unique_ptr<EntryWindow> window;
    try {
        window = make();
    } catch (...) {
        ledger.cancelEntry();
        throw;
    }
    window->exec();
}

QString EntryWindow::title() const
{
    return Grd_Giris->row(0).caption;
}

void EntryWindow::setRows(std::vector<Row> rows, const Geometry &geometry)
{
    m_geometry = geometry;
    std::vector<VerticalRow> declared;
    declared.reserve(rows.size());
    for (const Row &row : rows)
        declared.push_back(row.row);
    Grd_Giris->setRows(m_entry, std::move(declared));
    // The title names the entry's movement type; a row of no known type shows every row.
    Grd_Giris->setRowCaption(0, QStringLiteral("Hareket Tipi : ") +
                                    m_entry.value(Column::HareketTipi).toString());
    const std::optional<int> kind = m_ledger.entryKind();
    for (size_t i = 0; i < rows.size(); ++i)
        Grd_Giris->setRowVisible(int(i),
                                 !kind || rows[i].kinds.isEmpty() || rows[i].kinds.contains(*kind));
    fitHeight();
}

// The designed size for the entry kind, or more where the rows need more at this font.
void EntryWindow::fitHeight()
{
    const std::optional<int> kind = m_ledger.entryKind();
    QSize client = m_geometry.designedClient;
    if (kind) {
        const auto height = m_geometry.heightOf.find(*kind);
        if (height != m_geometry.heightOf.end())
            client.setHeight(height->second - designedFrameHeight);
    }
    Grd_Giris->setFixedHeight(Grd_Giris->contentHeight());
    layout()->invalidate();
    layout()->activate();
    setFixedSize(client.expandedTo(layout()->totalMinimumSize()));
}

void EntryWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_focused) {
        m_focused = true;
        Grd_Giris->focusRow(rowOf(Column::Tarih));
    }
}

void EntryWindow::reject()
{
    // Only the two buttons leave the window.
}

void EntryWindow::tamam()
{
    if (!Grd_Giris->closeOpenEditor(true))
        return;
    try {
        confirmEntry();
    } catch (...) {
        // The window stays open on the entry, its editor open again, for another try or İptal.
        Grd_Giris->focusRow(Grd_Giris->focusedRow());
        throw;
    }
    done(QDialog::Accepted);
}

void EntryWindow::iptal()
{
    Grd_Giris->closeOpenEditor(false);
    m_ledger.cancelEntry();
    done(QDialog::Rejected);
}
