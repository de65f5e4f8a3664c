#include "TFrm_Kart_Arama.h"

#include "CardDefinitions.h"
#include "data/Columns.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_Kart_Arama::TFrm_Kart_Arama(AppContext &context, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , m_dm(context.company())
    , m_cards(context.company().Database, QStringLiteral("Tbl_Kart_Arama"))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Kredi Kartı Arama Bölümü"));

    // The grid starts on the main window's selected card, which it leaves as it is until the
    // user moves.
    Dataset &active = m_dm.Tbl_Kredi_Karti;
    active.open();
    CardDefinitions::copyList(active, m_cards);
    if (active.currentRow() >= 0)
        m_cards.locate(Column::Id, active.value(Column::Id));

    Grid_Kart_Arama = new BandedGrid(this);
    Grid_Kart_Arama->setDataSource(
        m_source, {
                      {.caption = QStringLiteral("Kart Açıklama"),
                       .field = Column::KartAciklama,
                       .width = 190,
                       .footer = GridColumn::Footer::Count,
                       .footerPattern = QStringLiteral("Kayıt : ,0")},
                      {.caption = QStringLiteral("Kart Türü"), .field = Column::KartTuru},
                      {.caption = QStringLiteral("Kart Adı"), .field = Column::KartAdi},
                      {.caption = QStringLiteral("Kart Sahibi"), .field = Column::KartSahibi},
                      {.caption = QStringLiteral("Banka"), .field = Column::BankaAdi},
                  });
    // The columns share the grid's width, each at least as wide as its values.
    Grid_Kart_Arama->setColumnsFitContent(true);
    Grid_Kart_Arama->setEvenRowColor(palette().color(QPalette::ToolTipBase));

    Btn_Kapat = new QPushButton(QStringLiteral("Kapat"), this);
    Btn_Kapat->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Kapat);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Grid_Kart_Arama, 1);
    layout->addLayout(buttons);

    connect(&m_cards, &Dataset::currentRowChanged, this, &TFrm_Kart_Arama::selectCard);
    connect(Btn_Kapat, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(QSize(860, 440).expandedTo(sizeHint()));
}

TFrm_Kart_Arama::~TFrm_Kart_Arama()
{
    // The grid reads the copy of the cards: it goes first, and the copy's last moves (the grid
    // takes its filter away) select nothing.
    disconnect(&m_cards, nullptr, this, nullptr);
    delete Grid_Kart_Arama;
}

void TFrm_Kart_Arama::execute(AppContext &context, QWidget *parent)
{
    (new TFrm_Kart_Arama(context, parent))->exec();
}

// The card the grid stands on becomes the selected card; a filter that leaves no row leaves the
// selection as it was.
void TFrm_Kart_Arama::selectCard(int row)
{
    if (row < 0)
        return;
    const QVariant id = m_cards.value(row, m_cards.fieldIndex(Column::Id));
    ActionGuard::run(this, [&] { m_dm.Tbl_Kredi_Karti.locate(Column::Id, id); });
}
