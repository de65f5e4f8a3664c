#include "ChartPanel.h"

#include "data/Dataset.h"
#include "ui/ActionGuard.h"
#include "ui/TextMetrics.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString hideText = QStringLiteral("Grafiği Gizle");
const QString showText = QStringLiteral("Grafiği Göster");

} // namespace

ChartPanel::ChartPanel(Dataset &dataset, const Settings &settings, ChartSettings::Chart which,
                       const QString &title, const QString &emptyText, QWidget *parent)
    : QWidget(parent)
    , m_dataset(&dataset)
    , m_settings(settings)
    , m_which(which)
{
    // The header is one button, the chart's title after an arrow that points down while the
    // chart shows, as a section that folds: narrow enough for the left panel.
    Btn_Grafik = new QToolButton;
    Btn_Grafik->setText(title);
    Btn_Grafik->setAutoRaise(true);
    Btn_Grafik->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont bold = Btn_Grafik->font();
    bold.setBold(true);
    Btn_Grafik->setFont(bold);
    Btn_Grafik->setMinimumHeight(TextMetrics::lineHeight(bold));
    connect(Btn_Grafik, &QToolButton::clicked, this, [this] { chooseByUser(!m_shown); });

    Act_Gizle = new QAction(hideText, this);
    connect(Act_Gizle, &QAction::triggered, this, [this] { chooseByUser(false); });

    // The chart fills the room it is given and scrolls, rather than cut its legend, where the
    // room is less than the legend needs at this width.
    View_Grafik = new QScrollArea;
    View_Grafik->setWidgetResizable(true);
    View_Grafik->setFrameShape(QFrame::NoFrame);
    View_Grafik->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View_Grafik->setBackgroundRole(QPalette::Base);

    Lbl_Bos = new QLabel(emptyText);
    Lbl_Bos->setAlignment(Qt::AlignCenter);
    Lbl_Bos->setMinimumHeight(TextMetrics::lineHeight(Lbl_Bos->font()));
    Lbl_Bos->setContextMenuPolicy(Qt::ActionsContextMenu);
    Lbl_Bos->addAction(Act_Gizle);

    m_body = new QStackedWidget;
    m_body->addWidget(View_Grafik);
    m_body->addWidget(Lbl_Bos);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    header->addWidget(Btn_Grafik);
    header->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_body, 1);

    // A read replaces every row, so the chart is drawn after it; rows edited one by one in a
    // grid over the same dataset are drawn as they change.
    connect(&dataset, &Dataset::reset, this, &ChartPanel::redraw);
    connect(&dataset, &Dataset::rowInserted, this, &ChartPanel::redraw);
    connect(&dataset, &Dataset::rowRemoved, this, &ChartPanel::redraw);
    connect(&dataset, &Dataset::rowChanged, this, &ChartPanel::redraw);
    connect(&dataset, &QObject::destroyed, this, &ChartPanel::redraw);

    m_shown = ChartSettings::isVisible(m_settings, m_which);
    m_body->setVisible(m_shown);
    updateButton();
}

ChartPanel::~ChartPanel() = default;

void ChartPanel::setChartShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_body->setVisible(shown);
    updateButton();
    if (shown && m_stale)
        redraw();
    emit chartShownChanged(shown);
}

bool ChartPanel::isEmpty() const
{
    return m_body->currentWidget() == Lbl_Bos;
}

void ChartPanel::setChart(QWidget *chart)
{
    chart->setAutoFillBackground(true);
    chart->setBackgroundRole(QPalette::Base);
    chart->setContextMenuPolicy(Qt::ActionsContextMenu);
    chart->addAction(Act_Gizle);
    View_Grafik->setWidget(chart);
}

void ChartPanel::redraw()
{
    if (!m_shown) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const bool drawn = m_dataset && draw(*m_dataset);
    m_body->setCurrentWidget(drawn ? static_cast<QWidget *>(View_Grafik) : Lbl_Bos);
}

void ChartPanel::chooseByUser(bool shown)
{
    setChartShown(shown);
    ActionGuard::run(this, [&] { ChartSettings::setVisible(m_settings, m_which, shown); });
}

void ChartPanel::updateButton()
{
    Btn_Grafik->setArrowType(m_shown ? Qt::DownArrow : Qt::RightArrow);
    Btn_Grafik->setToolTip(m_shown ? hideText : showText);
    // Hidden, the panel is only its header line and gives its height to its neighbours.
    setSizePolicy(QSizePolicy::Preferred, m_shown ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    updateGeometry();
}
