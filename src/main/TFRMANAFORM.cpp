#include "TFRMANAFORM.h"

#include "PrintMenu.h"
#include "TFRMHAKKINDA.h"
#include "TFrm_Acilis_Uyari.h"
#include "admin/TFrm_Firma_Tanimlari.h"
#include "admin/TFrm_Kullanici.h"
#include "calendar/StatementCalendar.h"
#include "data/CardDays.h"
#include "data/Columns.h"
#include "data/Formats.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "main/charts/CategoryChart.h"
#include "reference/TFrm_Banka.h"
#include "reference/TFrm_Kart_Arama.h"
#include "reference/TFrm_Kredi_Kartlari.h"
#include "reference/TFrm_Nevi.h"
#include "reference/TFrm_Personel.h"
#include "reports/GridExport.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "reports/designer/ReportDesigner.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPreview.h"
#include "tabs/AllMovementsTab.h"
#include "tabs/AllSpendingsTab.h"
#include "tabs/CardMovementsTab.h"
#include "tabs/CardTotalsTab.h"
#include "tabs/InstalmentReportTab.h"
#include "tabs/PaymentListTab.h"
#include "tabs/PeriodFilter.h"
#include "tabs/RemainingInstalmentsTab.h"
#include "tabs/SpendingListTab.h"
#include "tabs/StatementTableTab.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"
#include "ui/DataTree.h"
#include "ui/Dialogs.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"
#include "ui/Pictograms.h"
#include "ui/Product.h"
#include "ui/RightsCheck.h"
#include "ui/TextMetrics.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor headerText(0x1f, 0x3a, 0x60);
const QColor countBlue(0, 0, 255);
const QColor countRed(255, 0, 0);

// A label that wraps its text and takes the height the wrapped lines need at its width, in any
// layout (a vertical box gives a wrapping label only its one-line height otherwise).
class WrappingLabel : public QLabel
{
public:
    WrappingLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setWordWrap(true);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const int needed = heightForWidth(width());
        if (needed > 0 && minimumHeight() != needed)
            setMinimumHeight(needed);
    }
};

// The white strip over each side: a picture, a bold title and two lines of explanation.
QFrame *headerPanel(const QIcon &icon, const QString &title, const QString &line1,
                    const QString &line2, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setFrameShape(QFrame::StyledPanel);

    auto *picture = new QLabel(panel);
    picture->setPixmap(icon.pixmap(36, 36));
    auto *caption = new QLabel(title, panel);
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1);
    caption->setFont(bold);
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, headerText);
    caption->setPalette(captionPalette);
    // The explanation wraps where the panel is narrower than its lines (the left panel is 244
    // pixels wide), rather than cutting them off.
    auto *text = new WrappingLabel(line1 + QLatin1Char('\n') + line2, panel);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(caption);
    texts->addWidget(text);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    return panel;
}

QLineEdit *readOnlyBox(QWidget *parent, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setAlignment(alignment | Qt::AlignVCenter);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

QString moneyText(const QVariant &value)
{
    return value.isNull() ? QString() : Formats::money(value.toDouble());
}

// "DEMO - Demo Ticaret A.Ş. - Tarnel Pelvora 1.0.3.3": the open company first, so that a title
// bar too narrow for all of it still names the company.
QString windowTitleFor(const AppContext::OpenCompany &company)
{
    QStringList parts;
    if (!company.code.isEmpty())
        parts << company.code;
    if (!company.title.isEmpty() && company.title != company.code)
        parts << company.title;
    parts << Product::applicationTitle();
    return parts.join(QStringLiteral(" - "));
}

// The width of the card panel, kept in Acilis.ini (section PENCERE, key SOL_PANEL) from one run
// to the next: the pixels the user left it at, 0 when folded away.
namespace LeftPanelWidth {

const QString section = QStringLiteral("PENCERE");
const QString key = QStringLiteral("SOL_PANEL");
constexpr int designed = 244;

int read(const Settings &settings)
{
    bool number = false;
    const int width = settings.readStartupValue(section, key).value_or(QString()).toInt(&number);
    return number && width >= 0 ? width : designed;
}

void write(const Settings &settings, int width)
{
    settings.writeStartupValue(section, key, QString::number(width));
}

} // namespace LeftPanelWidth

void setCountText(QLabel *label, const StatementCalendar::DateTexts &texts)
{
    label->setText(texts.countText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     texts.colour == StatementCalendar::CountColour::Red ? countRed : countBlue);
    label->setPalette(palette);
}

} // namespace

TFRMANAFORM::TFRMANAFORM(AppContext &context, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_dm(context.company())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(windowTitleFor(context.openCompany()));

    // Numbers, dates and times in the program's own formats for the whole program, Qt's own
    // dialogs and editors included, whatever the system's settings: 1.234,50, 05.03.2023 and
    // 09:05:07.
    Formats::installProgramFormats();

    // The previews' "Düzenle" opens the report designer on the report's template.
    TFrm_DataModule_Rapor &reports = context.reports();
    reports.setDesigner([&reports](const QString &path, QWidget *parent) {
        return Reports::Designer::ReportDesigner::openTemplate(path, &reports, parent);
    });

    buildToolBar();

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setChildrenCollapsible(true);
    Splitter->addWidget(buildLeftPanel());
    Splitter->addWidget(buildRightSide());
    Splitter->setCollapsible(0, true);
    Splitter->setCollapsible(1, false);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    // The card panel as wide as the user left it (or folded), else its designed width; the
    // right side takes what the screen has beyond it.
    m_leftWidth = LeftPanelWidth::read(context.settings());
    Splitter->setSizes({m_leftWidth, 4000});
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        m_leftWidth = Splitter->sizes().constFirst();
        m_leftWidthMoved = true;
    });
    setCentralWidget(Splitter);

    // The window queries the spending list, the category distribution and the card's totals
    // anew at every change of the selected card, with the new card's period: letting them
    // also follow the card list by themselves would read each twice, the first time with the
    // old card's period.
    for (Dataset *queried : followedDetails())
        queried->setFollowsMaster(false);
    connect(&m_dm.Tbl_Kredi_Karti, &Dataset::currentRowChanged, this,
            [this] { ActionGuard::run(this, [this] { selectedCardChanged(); }); });
    connect(&m_dm.Tbl_Kredi_Karti, &Dataset::rowChanged, this, [this] { fillDetailPanel(); });
    connect(&m_dm.Tbl_Kart_Bakiye, &Dataset::reset, this, [this] { fillDetailPanel(); });
    connect(&m_dm.Tbl_Kart_Bakiye, &Dataset::rowChanged, this, [this] { fillDetailPanel(); });

    coverWorkArea();
    m_context.setMainWindow(this);
}

TFRMANAFORM::~TFRMANAFORM()
{
    // The width the user gave the card panel is there at the next start. A settings file that
    // cannot be written costs only that: the program is ending.
    if (m_leftWidthMoved) {
        try {
            LeftPanelWidth::write(m_context.settings(), m_leftWidth);
        } catch (const fb::Error &) {
        }
    }
    for (Dataset *queried : followedDetails())
        queried->setFollowsMaster(true);
}

std::array<Dataset *, 3> TFRMANAFORM::followedDetails() const
{
    return {&m_dm.Tbl_Kart_Harcama, &m_dm.Tbl_Kart_Dagilim, &m_dm.Tbl_Kart_Bakiye};
}

TFRMANAFORM *TFRMANAFORM::startUp(AppContext &context)
{
    auto *window = new TFRMANAFORM(context);
    window->show();
    // A warnings list that cannot be built is reported; the program goes on with its main
    // window.
    // DURUM exactly "True"; a missing key leaves the warnings closed, as at every start.
    if (context.settings().readStartupWarnings().value_or(false))
        ActionGuard::run(window, [&] { TFrm_Acilis_Uyari::execute(context, window); });
    return window;
}

MainWindowTab *TFRMANAFORM::innerTab(InnerTab tab) const
{
    return m_innerTabs.at(size_t(tab));
}

MainWindowTab *TFRMANAFORM::mainTab(MainTab tab) const
{
    return tab == SeciliKartIslemleri ? nullptr : m_mainTabs.at(size_t(tab) - 1);
}

MainWindowTab *TFRMANAFORM::visibleTab() const
{
    if (Pc_Ana->currentIndex() == SeciliKartIslemleri)
        return innerTab(InnerTab(Pc_Kart->currentIndex()));
    return mainTab(MainTab(Pc_Ana->currentIndex()));
}

void TFRMANAFORM::buildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->setIconSize(QSize(32, 32));
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar);

    const auto button = [this](const QString &caption, const QColor &colour, const QString &sign) {
        QAction *action = ToolBar->addAction(Pictograms::tile(colour, sign), caption);
        action->setToolTip(caption);
        action->setStatusTip(caption);
        return action;
    };
    const QColor blue(0x2f, 0x6d, 0xb5), green(0x2e, 0x8b, 0x57), orange(0xd9, 0x7a, 0x1c),
        purple(0x7b, 0x4f, 0xa6), grey(0x5a, 0x67, 0x78), red(0xc0, 0x39, 0x2b),
        teal(0x1b, 0x8a, 0x8f);

    Btn_Kredi_Kartlari = button(QStringLiteral("Kredi Kartları"), blue, QStringLiteral("KK"));
    ToolBar->addSeparator();
    Btn_Harcamalar = button(QStringLiteral("Harcamalar"), red, QStringLiteral("−"));
    Btn_Odemeler = button(QStringLiteral("Ödemeler"), green, QStringLiteral("+"));
    ToolBar->addSeparator();
    Btn_Kart_Arama = button(QStringLiteral("Kart Arama"), teal, QStringLiteral("?"));
    ToolBar->addSeparator();
    Btn_Islemler = button(QStringLiteral("İşlemler"), blue, QStringLiteral("İ"));
    Btn_Analiz = button(QStringLiteral("Analiz"), purple, QStringLiteral("%"));
    Btn_Toplamlar = button(QStringLiteral("Toplamlar"), orange, QStringLiteral("Σ"));
    Btn_Hareketler = button(QStringLiteral("Hareketler"), teal, QStringLiteral("≡"));
    ToolBar->addSeparator();
    Btn_Excel = button(QStringLiteral("Excel'le Aktar"), green, QStringLiteral("XLS"));
    Btn_Yazdir = button(QStringLiteral("Yazdır"), grey, QStringLiteral("P"));
    ToolBar->addSeparator();
    Btn_Uyari = button(QStringLiteral("Uyarı"), orange, QStringLiteral("!"));
    Btn_Tanimlar = button(QStringLiteral("Tanımlar"), grey, QStringLiteral("T"));

    auto *spacer = new QWidget(ToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar->addWidget(spacer);
    Btn_Hakkinda = button(QStringLiteral("Hakkında"), blue, QStringLiteral("i"));
    Btn_Cikis = button(QStringLiteral("Programdan Çıkış"), red, QStringLiteral("×"));

    pm_yazdir = new PrintMenu(
        m_context, [this] { return Tab_Harcama->Grp_Tarih->period(); }, this);
    Btn_Yazdir->setMenu(pm_yazdir);

    pm_tanimlar = new QMenu(this);
    Mn_Nevi_Tanimlari = pm_tanimlar->addAction(QStringLiteral("Nevi Tanımları"));
    Mn_Personel_Tanimlari = pm_tanimlar->addAction(QStringLiteral("Personel Tanımaları"));
    Mn_Banka_Tanimlari = pm_tanimlar->addAction(QStringLiteral("Banka Tanımları"));
    pm_tanimlar->addSeparator();
    Mn_Kullanici_Tanimlari = pm_tanimlar->addAction(QStringLiteral("Kullanıcı Tanımları"));
    Mn_Sirketim = pm_tanimlar->addAction(QStringLiteral("Şirketim"));
    Btn_Tanimlar->setMenu(pm_tanimlar);
    for (QAction *action : {Btn_Yazdir, Btn_Tanimlar})
        if (auto *tool = qobject_cast<QToolButton *>(ToolBar->widgetForAction(action)))
            tool->setPopupMode(QToolButton::MenuButtonPopup);

    // The card and reference windows are open to every user; their add and delete buttons
    // test the rights.
    connect(Btn_Kredi_Kartlari, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { TFrm_Kredi_Kartlari::execute(m_context, this); }));
    connect(Btn_Kart_Arama, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { TFrm_Kart_Arama::execute(m_context, this); }));
    connect(Mn_Nevi_Tanimlari, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { TFrm_Nevi::execute(m_context, this); }));
    connect(Mn_Personel_Tanimlari, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { TFrm_Personel::execute(m_context, this); }));
    connect(Mn_Banka_Tanimlari, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { TFrm_Banka::execute(m_context, this); }));

    connect(Btn_Harcamalar, &QAction::triggered, this,
            [this] { showMainTab(SeciliKartIslemleri, HarcamaListesi); });
    connect(Btn_Odemeler, &QAction::triggered, this,
            [this] { showMainTab(SeciliKartIslemleri, OdemeListesi); });
    connect(Btn_Islemler, &QAction::triggered, this, [this] { showMainTab(SeciliKartIslemleri); });
    connect(Btn_Analiz, &QAction::triggered, this, [this] { showMainTab(HesapKesimSonOdeme); });
    connect(Btn_Toplamlar, &QAction::triggered, this, [this] { showMainTab(KartToplamRaporu); });
    connect(Btn_Hareketler, &QAction::triggered, this,
            [this] { showMainTab(KartHareketleriTumu); });
    connect(Btn_Excel, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { excelleAktar(); }));
    connect(Btn_Yazdir, &QAction::triggered, this, [this] { pm_yazdir->popup(QCursor::pos()); });
    connect(Btn_Tanimlar, &QAction::triggered, this,
            [this] { pm_tanimlar->popup(QCursor::pos()); });
    connect(Btn_Uyari, &QAction::triggered, this, ActionGuard::wrap(this, [this] { uyari(); }));
    connect(Btn_Hakkinda, &QAction::triggered, this, [this] { hakkinda(); });
    connect(Btn_Cikis, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { programdanCikis(); }));
    connect(Mn_Kullanici_Tanimlari, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { kullaniciTanimlari(); }));
    connect(Mn_Sirketim, &QAction::triggered, this,
            ActionGuard::wrap(this, [this] { sirketim(); }));
}

QWidget *TFRMANAFORM::buildLeftPanel()
{
    auto *panel = new QWidget(this);
    panel->setMinimumWidth(180);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(headerPanel(Pictograms::tile(QColor(0x2f, 0x6d, 0xb5), QStringLiteral("KK")),
                                  QStringLiteral("Kredi Kartlarım :"),
                                  QStringLiteral("Kredi kartı bilgilerini tanımlayabilir "),
                                  QStringLiteral("değişiklik yapabilirsiniz."), panel));

    Tree_Kart = new DataTree(panel);
    Tree_Kart->setDataSource(m_dm.Ds_Kredi_Karti,
                             {Column::Id, Column::EkKartId, Column::KartAciklama, Column::KartNo},
                             QStringLiteral("Kredi Kartları Listesi"));
    Tree_Kart->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree and, under it, the donut of the selected card's spendings by category, with a
    // handle between them; a folded donut leaves the tree its room.
    Chart_Kategori = new CategoryChart(m_dm.Tbl_Kart_Dagilim, m_context.settings(), panel);
    Splitter_Kart = new QSplitter(Qt::Vertical, panel);
    Splitter_Kart->setChildrenCollapsible(false);
    Splitter_Kart->addWidget(Tree_Kart);
    Splitter_Kart->addWidget(Chart_Kategori);
    Splitter_Kart->setStretchFactor(0, 1);
    Splitter_Kart->setStretchFactor(1, 0);
    Splitter_Kart->setSizes({400, 200});
    // At least four cards stay in view above the donut.
    Tree_Kart->setMinimumHeight(150);
    layout->addWidget(Splitter_Kart, 1);
    // A folded donut is only its header line, and the tree takes the rest of the height.
    connect(Chart_Kategori, &ChartPanel::chartShownChanged, this,
            [this](bool shown) { fitChartFold(shown); });
    fitChartFold(Chart_Kategori->isChartShown());

    pm_kart = new QMenu(this);
    Mn_Kredi_Kartlari = pm_kart->addAction(QStringLiteral("Kredi Kartları"));
    connect(Mn_Kredi_Kartlari, &QAction::triggered, Btn_Kredi_Kartlari, &QAction::trigger);
    Mn_Ek_Kartlari_Gizle = pm_kart->addAction(QStringLiteral("Ek Kartları Gizle"));
    Mn_Tum_Kartlar = pm_kart->addAction(QStringLiteral("Tüm Kartlar"));
    connect(Mn_Ek_Kartlari_Gizle, &QAction::triggered, Tree_Kart, &QTreeView::collapseAll);
    connect(Mn_Tum_Kartlar, &QAction::triggered, Tree_Kart, &QTreeView::expandAll);
    connect(Tree_Kart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pm_kart->popup(Tree_Kart->viewport()->mapToGlobal(at)); });
    // Supplementary cards are shown under their main card from the start.
    connect(&m_dm.Tbl_Kredi_Karti, &Dataset::reset, Tree_Kart, &QTreeView::expandAll);

    auto *distribution = new QWidget(panel);
    distribution->setFixedHeight(275);
    auto *distributionLayout = new QVBoxLayout(distribution);
    distributionLayout->setContentsMargins(0, 0, 0, 0);
    distributionLayout->setSpacing(0);
    auto *band =
        new QLabel(QStringLiteral("Seçili Karta Ait Harcamalarınızın Dağılımı"), distribution);
    band->setAlignment(Qt::AlignCenter);
    band->setWordWrap(true);
    band->setFrameShape(QFrame::StyledPanel);
    band->setMinimumHeight(22);
    QFont bold = band->font();
    bold.setBold(true);
    band->setFont(bold);
    distributionLayout->addWidget(band);
    Grid_Dagilim = new BandedGrid(distribution);
    Grid_Dagilim->setDataSource(
        m_dm.Ds_Kart_Dagilim,
        {
            {.caption = QStringLiteral("Nevi"), .field = Column::Nevi, .width = 120},
            {.caption = QStringLiteral("Tutar"),
             .field = Column::Dagilim,
             .width = 100,
             .alignment = Qt::AlignRight,
             .pattern = QStringLiteral(",0.00 ;-,0.00 "),
             .footer = GridColumn::Footer::Sum,
             .footerPattern = QStringLiteral(",0.00")},
        });
    Grid_Dagilim->setFilterRowVisible(false);
    Grid_Dagilim->setStretchColumns(true);
    distributionLayout->addWidget(Grid_Dagilim, 1);
    layout->addWidget(distribution);
    return panel;
}

void TFRMANAFORM::fitChartFold(bool shown)
{
    const QList<int> sizes = Splitter_Kart->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (shown) {
        Chart_Kategori->setMaximumHeight(QWIDGETSIZE_MAX);
        if (total > 0)
            Splitter_Kart->setSizes({total - m_chartHeight, m_chartHeight});
        return;
    }
    // Folded, the panel is what its layout holds without the chart: the header line. (The
    // chart's own size hint speaks for the chart.) The layout has not yet heard that its chart
    // went away.
    int header = Chart_Kategori->minimumSizeHint().height();
    if (QLayout *layout = Chart_Kategori->layout()) {
        layout->invalidate();
        header = layout->totalSizeHint().height();
    }
    if (sizes.value(1) > header)
        m_chartHeight = sizes.value(1);
    Chart_Kategori->setMaximumHeight(header);
    if (total > 0)
        Splitter_Kart->setSizes({total - header, header});
}

QWidget *TFRMANAFORM::buildRightSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(headerPanel(
        Pictograms::tile(QColor(0x2e, 0x8b, 0x57), QStringLiteral("₺")),
        QStringLiteral("Kredi Kartları Ödeme ve Harcamalar :"),
        QStringLiteral(
            "Kredi kartı ve ek kartlara ait harcama ve ödemeleri  işlemlerini yapabilirsiniz. "),
        QStringLiteral(
            "Kart hareketlerini inceleyebilir ve kartlara ait bakiyeleri takip edebilirsiniz."),
        side));

    Pc_Ana = new QTabWidget(side);
    auto *cardTab = new QWidget(Pc_Ana);
    auto *cardLayout = new QVBoxLayout(cardTab);
    cardLayout->setContentsMargins(2, 2, 2, 2);
    cardLayout->addWidget(buildDetailPanel());

    Pc_Kart = new QTabWidget(cardTab);
    Tab_Harcama = new SpendingListTab(m_context, Pc_Kart);
    Tab_Odeme = new PaymentListTab(m_context, Pc_Kart);
    m_innerTabs = {Tab_Harcama, Tab_Odeme, new CardMovementsTab(m_context, Pc_Kart),
                   new RemainingInstalmentsTab(
                       m_context, [this] { return Tab_Harcama->Grp_Tarih->period().to; }, Pc_Kart)};
    for (MainWindowTab *tab : m_innerTabs)
        Pc_Kart->addTab(tab, tab->caption());
    cardLayout->addWidget(Pc_Kart, 1);

    Pc_Ana->addTab(cardTab, QStringLiteral("Seçili Kredi Kartı İşlemleri"));
    auto *statementTable = new StatementTableTab(m_context, Pc_Ana);
    connect(statementTable, &StatementTableTab::printRequested, this,
            [this](BandedGrid &grid) { ActionGuard::run(this, [&] { kartUyariYazdir(grid); }); });
    m_mainTabs = {statementTable, new CardTotalsTab(m_context, Pc_Ana),
                  new AllMovementsTab(m_context, Pc_Ana), new AllSpendingsTab(m_context, Pc_Ana),
                  new InstalmentReportTab(m_context, Pc_Ana)};
    for (MainWindowTab *tab : m_mainTabs)
        Pc_Ana->addTab(tab, tab->caption());

    // Showing the card's own tab always starts on its spending list. A tab hears when it is
    // shown, by a click or by a toolbar button.
    connect(Pc_Ana, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab != SeciliKartIslemleri) {
            ActionGuard::run(this, [this, tab] { mainTab(MainTab(tab))->shown(); });
        } else if (Pc_Kart->currentIndex() != HarcamaListesi) {
            Pc_Kart->setCurrentIndex(HarcamaListesi); // its own handler tells the tab
        } else {
            ActionGuard::run(this, [this] { innerTab(HarcamaListesi)->shown(); });
        }
    });
    connect(Pc_Kart, &QTabWidget::currentChanged, this, [this](int tab) {
        if (Pc_Ana->currentIndex() == SeciliKartIslemleri)
            ActionGuard::run(this, [this, tab] { innerTab(InnerTab(tab))->shown(); });
    });
    layout->addWidget(Pc_Ana, 1);
    return side;
}

QWidget *TFRMANAFORM::buildDetailPanel()
{
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);

    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    // Every label as high as its text's ink needs: the dots of İ Ö Ü reach above the ascent.
    const auto label = [panel](const QString &text) {
        auto *label = new QLabel(text, panel);
        label->setMinimumHeight(TextMetrics::lineHeight(label->font()));
        return label;
    };

    Edt_Kart_Aciklama = readOnlyBox(panel);
    Edt_Kart_Turu = readOnlyBox(panel);
    Edt_Kart_No = readOnlyBox(panel);
    Edt_Kart_Limiti = readOnlyBox(panel, Qt::AlignRight);
    Edt_Harcamalar = readOnlyBox(panel, Qt::AlignRight);
    Edt_Odemeler = readOnlyBox(panel, Qt::AlignRight);
    Edt_Bakiye = readOnlyBox(panel, Qt::AlignRight);
    Edt_Acik_Limit = readOnlyBox(panel, Qt::AlignRight);
    Edt_Banka_Adi = readOnlyBox(panel);
    Edt_Kart_Adi = readOnlyBox(panel);
    Edt_Kart_Sahibi = readOnlyBox(panel);

    // A caption with its box on the right.
    const auto field = [&](const QString &caption, int row, int column, QWidget *box,
                           int span = 1) {
        grid->addWidget(label(caption), row, column);
        grid->addWidget(box, row, column + 1, 1, span);
    };

    // First column: the card itself.
    field(QStringLiteral("Kart Açıklama"), 0, 0, Edt_Kart_Aciklama, 2);
    field(QStringLiteral("Kart Türü / No"), 1, 0, Edt_Kart_Turu);
    grid->addWidget(Edt_Kart_No, 1, 2);
    field(QStringLiteral("Kart Limiti"), 2, 0, Edt_Kart_Limiti);

    // Second column: the next cut-off and due dates with the days left.
    QFont bold = panel->font();
    bold.setBold(true);
    Lbl_Hesap_Kesim = label(QStringLiteral("Hesap Kesim Günü: "));
    Lbl_Hesap_Kesim_Kalan = label(QString());
    Lbl_Son_Odeme = label(QStringLiteral("Son Ödeme Günü: "));
    Lbl_Son_Odeme_Kalan = label(QString());
    for (QLabel *count : {Lbl_Hesap_Kesim_Kalan, Lbl_Son_Odeme_Kalan}) {
        count->setFont(bold);
        count->setMinimumHeight(TextMetrics::lineHeight(bold));
    }
    auto *dates = new QVBoxLayout;
    dates->setSpacing(1);
    for (QLabel *line :
         {Lbl_Hesap_Kesim, Lbl_Hesap_Kesim_Kalan, Lbl_Son_Odeme, Lbl_Son_Odeme_Kalan})
        dates->addWidget(line);
    dates->addStretch(1);
    grid->addLayout(dates, 0, 3, 4, 1);

    // Third column: the card's totals over all its movements.
    field(QStringLiteral("Harcamalar"), 0, 4, Edt_Harcamalar);
    field(QStringLiteral("Ödemeler"), 1, 4, Edt_Odemeler);
    field(QStringLiteral("Bakiye"), 2, 4, Edt_Bakiye);
    field(QStringLiteral("Açık Limit"), 3, 4, Edt_Acik_Limit);

    // Fourth column: bank, card name and holder.
    field(QStringLiteral("Banka Adı"), 0, 6, Edt_Banka_Adi);
    field(QStringLiteral("Kart Adı"), 1, 6, Edt_Kart_Adi);
    field(QStringLiteral("Kart Sahibi"), 2, 6, Edt_Kart_Sahibi);

    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 3);
    grid->setColumnStretch(5, 2);
    grid->setColumnStretch(7, 3);
    // The boxes as high as their font needs, and no lower than the panel was designed with; the
    // panel 108 pixels high unless its lines need more.
    for (QLineEdit *box : detailBoxes())
        box->setFixedHeight(std::max(22, box->sizeHint().height()));
    panel->setFixedHeight(std::max(108, grid->sizeHint().height()));
    return panel;
}

QMargins TFRMANAFORM::frameMargins() const
{
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void TFRMANAFORM::coverWorkArea()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds is known only once the window is shown (and on X11
    // a little later still); until then the client area takes the whole work area.
    m_frame = isVisible() ? frameMargins() : QMargins();
    setFixedSize(area.marginsRemoved(m_frame).size());
    move(area.topLeft());
}

void TFRMANAFORM::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (m_shownOnce && frameMargins() != m_frame)
        coverWorkArea();
}

void TFRMANAFORM::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_shownOnce && frameMargins() != m_frame)
        coverWorkArea();
}

void TFRMANAFORM::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    coverWorkArea();
    Pc_Ana->setCurrentIndex(SeciliKartIslemleri);
    Pc_Kart->setCurrentIndex(HarcamaListesi);
    ActionGuard::run(this, [this] {
        m_dm.Tbl_Kredi_Karti.open();
        m_dm.Tbl_Kart_Odeme.open();
        m_dm.Tbl_Kart_Harcama.open();
    });
    Tree_Kart->setFocus();
}

void TFRMANAFORM::selectedCardChanged()
{
    Dataset &cards = m_dm.Tbl_Kredi_Karti;
    if (!cards.isOpen())
        return;
    if (cards.currentRow() < 0) {
        fillDetailPanel();
        return;
    }
    const CardDays days = CardDays::of(cards, cards.currentRow());
    const QDate today = m_context.today();

    // 1. The date lines.
    const StatementCalendar::CardDateTexts texts =
        StatementCalendar::cardDateTexts(days.cutOff, days.due, today);
    Lbl_Hesap_Kesim->setText(texts.cutOff.dateLine);
    setCountText(Lbl_Hesap_Kesim_Kalan, texts.cutOff);
    Lbl_Son_Odeme->setText(texts.due.dateLine);
    setCountText(Lbl_Son_Odeme_Kalan, texts.due);

    // 2 to 4. The tabs: the period boxes of the payment list, then those of the spending list,
    // which queries the spendings and their distribution for that period.
    const std::optional<StatementCalendar::Period> period =
        StatementCalendar::listPeriod(days.cutOff, today);
    Tab_Odeme->selectedCardChanged(period);
    Tab_Harcama->selectedCardChanged(period);
    for (MainWindowTab *tab : m_innerTabs)
        if (tab != Tab_Odeme && tab != Tab_Harcama)
            tab->selectedCardChanged(period);
    for (MainWindowTab *tab : m_mainTabs)
        tab->selectedCardChanged(period);

    // 5. The card's totals.
    m_dm.Tbl_Kart_Bakiye.requery();
    fillDetailPanel();
}

void TFRMANAFORM::fillDetailPanel()
{
    const Dataset &cards = m_dm.Tbl_Kredi_Karti;
    const bool card = cards.isOpen() && cards.currentRow() >= 0;
    const auto text = [&](const QString &field) {
        return card ? cards.value(field).toString() : QString();
    };
    Edt_Kart_Aciklama->setText(text(Column::KartAciklama));
    Edt_Kart_Turu->setText(text(Column::KartTuru));
    Edt_Kart_No->setText(text(Column::KartNo));
    Edt_Kart_Limiti->setText(card ? moneyText(cards.value(Column::KartLimiti)) : QString());
    Edt_Banka_Adi->setText(text(Column::BankaAdi));
    Edt_Kart_Adi->setText(text(Column::KartAdi));
    Edt_Kart_Sahibi->setText(text(Column::KartSahibi));
    if (!card) {
        Lbl_Hesap_Kesim->setText(QStringLiteral("Hesap Kesim Günü: "));
        Lbl_Hesap_Kesim_Kalan->clear();
        Lbl_Son_Odeme->setText(QStringLiteral("Son Ödeme Günü: "));
        Lbl_Son_Odeme_Kalan->clear();
    }

    // A card without movements has no totals row: the four boxes stay empty.
    const Dataset &totals = m_dm.Tbl_Kart_Bakiye;
    const bool hasTotals = card && totals.isOpen() && totals.currentRow() >= 0;
    const auto total = [&](const QString &field) {
        return hasTotals ? moneyText(totals.value(field)) : QString();
    };
    Edt_Harcamalar->setText(total(Column::Harcama));
    Edt_Odemeler->setText(total(Column::Odeme));
    Edt_Bakiye->setText(total(Column::Bakiye));
    Edt_Acik_Limit->setText(total(Column::AcikLimit));

    // A text longer than its box shows its beginning.
    for (QLineEdit *box : detailBoxes())
        box->setCursorPosition(0);
}

std::array<QLineEdit *, 11> TFRMANAFORM::detailBoxes() const
{
    return {Edt_Kart_Aciklama, Edt_Kart_Turu, Edt_Kart_No,    Edt_Kart_Limiti,
            Edt_Harcamalar,    Edt_Odemeler,  Edt_Bakiye,     Edt_Acik_Limit,
            Edt_Banka_Adi,     Edt_Kart_Adi,  Edt_Kart_Sahibi};
}

void TFRMANAFORM::showMainTab(int tab, int innerTab)
{
    Pc_Ana->setCurrentIndex(tab);
    if (innerTab >= 0)
        Pc_Kart->setCurrentIndex(innerTab);
}

void TFRMANAFORM::programdanCikis()
{
    if (!Messages::question(this, QStringLiteral("Uyarı"),
                            QStringLiteral("Programdan çıkmak istiyor musunuz?")))
        return;
    // Closing the connection commits whatever is still pending on it.
    m_dm.Database.close();
    close();
}

void TFRMANAFORM::excelleAktar()
{
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::ExceleAktar))
        return;
    const MainWindowTab *tab = visibleTab();
    if (BandedGrid *grid = tab ? tab->exportGrid() : nullptr)
        excelleAktar(*grid);
}

void TFRMANAFORM::excelleAktar(BandedGrid &grid)
{
    const QString fileName = askExportFile();
    if (fileName.isEmpty())
        return;
    m_lastExportFile = fileName;
    // Every row of the view goes out: a list still reading on reads the rest first.
    if (Dataset *rows = grid.dataset())
        rows->fetchAll();
    // Shown only when the export takes longer than a moment; its "İptal" leaves no file.
    QProgressDialog progress(QStringLiteral("Liste Excel dosyasına aktarılıyor..."),
                             QStringLiteral("İptal"), 0, std::max(1, grid.rowCount()), this);
    progress.setWindowTitle(QStringLiteral("Excel'le Aktar"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    GridExport::Options options;
    options.progress = [&progress](qint64 done, qint64 total) {
        progress.setMaximum(int(std::max<qint64>(1, total)));
        progress.setValue(int(done));
        return !progress.wasCanceled();
    };
    GridExport::writeWorkbook(*grid.model(), fileName, options);
}

QString TFRMANAFORM::askExportFile()
{
    return Dialogs::saveFile(this, {.title = QStringLiteral("Excel'le Aktar"),
                                    .filters = {QStringLiteral("Microsoft Excel Belgesi (*.xls)")},
                                    .defaultSuffix = QStringLiteral("xls"),
                                    .file = m_lastExportFile,
                                    .confirmOverwrite = false});
}

void TFRMANAFORM::kartUyariYazdir(BandedGrid &grid)
{
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::HesapKesimYazdir))
        return;
    if (!m_report)
        m_report = std::make_unique<Reports::Report>();
    // No data set and no variables: the template's cross tables are all it shows.
    m_report->load(TFrm_DataModule_Rapor::templatePath(QStringLiteral("Kart_Uyari.fr3")));
    const GridModel &model = *grid.model();
    m_report->setCrossTableFiller([&model](const QString &, Reports::CrossTable &table) {
        table.clear();
        GridExport::fillCrossTable(
            model, table,
            {QStringLiteral("Hesap Kesim Kalan Gün"), QStringLiteral("Son Ödeme Kalan Gün")});
    });
    // The filler reads the grid only while the preview is open.
    struct Forget
    {
        Reports::Report &report;
        ~Forget() { report.setCrossTableFiller({}); }
    } forget{*m_report};
    // The statement table's preview offers every tool but quick export.
    Reports::ReportPreview::run(*m_report, this, m_context.reports().designer(),
                                Reports::ReportPreview::QuickExport::NotOffered);
}

void TFRMANAFORM::kullaniciTanimlari()
{
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::KullaniciTanimlari))
        return;
    TFrm_Kullanici::execute(m_context, this);
}

void TFRMANAFORM::sirketim()
{
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::Sirketim))
        return;
    TFrm_Firma_Tanimlari::execute(m_context, this);
}

void TFRMANAFORM::uyari()
{
    TFrm_Acilis_Uyari::execute(m_context, this);
}

void TFRMANAFORM::hakkinda()
{
    TFRMHAKKINDA::execute(this);
}
