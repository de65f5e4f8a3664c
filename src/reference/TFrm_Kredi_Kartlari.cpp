/*
 * Builds the card definitions dialog and routes its five buttons through a RecordEditing object on
 * Tbl_Kredi_Karti_Kayit, the list the tree edits in place. The constructor reads the list again,
 * builds the tree (which also sums the column widths the window size is taken from), lays out the
 * buttons and wires each one through ActionGuard. Adding checks the user's right, starts a record
 * and opens its description cell. Before a commit descriptionsGiven may refuse it; after one, the
 * main window's active card list is read again if it is open.
 */
#include "TFrm_Kredi_Kartlari.h"

#include "CardDefinitions.h"
#include "data/Columns.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Rights.h"
#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedTree.h"
#include "ui/Dialogs.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/RecordEditing.h"
#include "ui/RightsCheck.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

using Band = GridColumn::Band;

TFrm_Kredi_Kartlari::TFrm_Kredi_Kartlari(AppContext &context, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , m_context(context)
    , m_dm(context.company())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Kredi Kartı : Kart Giriş"));
    // The list stays open between openings; it is read again so that the window shows what the
    // database holds now, another user's changes included. A list that cannot be read leaves
    // the constructor: the caller's guard reports it.
    Dataset &cards = m_dm.Tbl_Kredi_Karti_Kayit;
    cards.fullRefresh();

    // Must come before the layout and setForm below, which use Tree_Kart, and before the size
    // calculation, which reads the m_columnsWidth it sets.
    buildTree();
    Btn_Asil_Kart_Ekle = new QPushButton(QStringLiteral("Asıl Kart Ekle"), this);
    Btn_Ek_Kart_Ekle = new QPushButton(QStringLiteral("Ek Kart Ekle"), this);
    Btn_Kart_Sil = new QPushButton(QStringLiteral("Kart Sil"), this);
    Btn_Tamam = new QPushButton(QStringLiteral("&Tamam"), this);
    Btn_Iptal = new QPushButton(QStringLiteral("İ&ptal"), this);
    auto *buttons = new QHBoxLayout;
    // None of the buttons becomes the dialog's default, so Return pressed while editing a cell
    // does not click one.
    for (QPushButton *button :
         {Btn_Asil_Kart_Ekle, Btn_Ek_Kart_Ekle, Btn_Kart_Sil, Btn_Tamam, Btn_Iptal}) {
        button->setAutoDefault(false);
        // The stretch placed before "&Tamam" keeps the three card buttons on the left and "&Tamam"
        // and "İ&ptal" on the right.
        if (button == Btn_Tamam)
            buttons->addStretch();
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(Tree_Kart, 1);
    layout->addLayout(buttons);

    // Parented to the window, so it is deleted with it. The check it is given answers false while
    // any card lacks a description, after moving the list to that card.
    m_editing = new RecordEditing(cards, this);
    m_editing->setForm(Tree_Kart);
    m_editing->setCheck([this] { return descriptionsGiven(); });
    // The main window shows the active cards as they are now; its selected-card change
    // follows from the list's move.
    m_editing->setAfterCommit([this] {
        // A main-window list that is not open is left closed rather than opened here.
        if (m_dm.Tbl_Kredi_Karti.isOpen())
            m_dm.Tbl_Kredi_Karti.fullRefresh();
    });

    connect(Btn_Asil_Kart_Ekle, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { asilKartEkle(); }));
    connect(Btn_Ek_Kart_Ekle, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { ekKartEkle(); }));
    connect(Btn_Kart_Sil, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { kartSil(); }));
    connect(Btn_Tamam, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { tamam(); }));
    connect(Btn_Iptal, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { iptal(); }));
    // Failures reported by the tree's data source are shown over this window.
    connect(&m_dm.Ds_Kredi_Karti_Kayit, &DataSource::failed, this,
            [this](const QString &text) { Messages::failure(this, text); });

    // Wide enough for every column where the screen has room ("Kart Adı" and "Kart Sahibi"
    // whole without scrolling sideways), never narrower than designed.
    // The columns, the tree's vertical bar and the frames and margins around the three bands.
    const int columns = m_columnsWidth + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 40;
    // Without a screen the room equals the wanted width, so only the 1000 floor applies. With the
    // designed widths (1198) and, say, a 16-pixel bar, the wish is 1254. A 1920-wide screen gives
    // all of it, a 1280-wide one caps it at 1240, and a 1024-wide one still gets 1000. The
    // sizeHint can only widen the result.
    const int room = screen() ? screen()->availableGeometry().width() - 40 : columns;
    setFixedSize(
        QSize(std::clamp(columns, 1000, std::max(1000, room)), 460).expandedTo(sizeHint()));
}

void TFrm_Kredi_Kartlari::execute(AppContext &context, QWidget *parent)
{
    (new TFrm_Kredi_Kartlari(context, parent))->exec();
}

void TFrm_Kredi_Kartlari::buildTree()
{
    const Dataset &cards = m_dm.Tbl_Kredi_Karti_Kayit;
    // Each call makes an editor factory for one field of the card list; the field name is copied
    // into the factory, and the list is referred to.
    const auto text = [&cards](const QString &field) {
        return [&cards, field](QWidget *parent) -> QWidget * {
            return Editors::textEditor(cards, field, parent);
        };
    };
    const auto day = [](QWidget *parent) -> QWidget * {
        // Shared by both day columns. The message attached through explainRefusedKeys says the day
        // must be 1 or more.
        auto *editor = new SpinEdit(1, parent);
        editor->setAlignment(Qt::AlignRight);
        Editors::explainRefusedKeys(editor,
                                    QStringLiteral("Gün 1 veya daha büyük bir sayı olmalıdır."));
        return editor;
    };
    Tree_Kart = new BandedTree(this);
    std::vector<GridColumn> columns{
        {.caption = QStringLiteral("Kredi Kartı Açıklama"),
         .field = Column::KartAciklama,
         .band = Band::Left,
         .width = 230,
         .editor = text(Column::KartAciklama)},
        {.caption = QStringLiteral("Kart Türü"),
         .field = Column::KartTuru,
         .width = 100,
         .editor = text(Column::KartTuru)},
        {.caption = QStringLiteral("Kart No"),
         .field = Column::KartNo,
         .width = 150,
         .editor = [](QWidget *parent) -> QWidget * {
             // The cell is edited through MaskEdit::cardNumberMask(). The attached message says
             // that only the first and last four digits are typed, as in 1234-XXXX-XXXX-5678.
             auto *editor = new MaskEdit(MaskEdit::cardNumberMask(), parent);
             Editors::explainRefusedKeys(
                 editor, QStringLiteral("Kart numarasının ilk ve son dört hanesine "
                                        "yalnızca rakam girilir: 1234-XXXX-XXXX-5678"));
             return editor;
         }},
        {.caption = QStringLiteral("Banka Adı"),
         .field = Column::BankaAdi,
         .width = 130,
         .editor = text(Column::BankaAdi)},
        {.caption = QStringLiteral("Kart Adı"),
         .field = Column::KartAdi,
         .width = 130,
         .editor = text(Column::KartAdi)},
        {.caption = QStringLiteral("Kart Sahibi"),
         .field = Column::KartSahibi,
         .width = 140,
         .editor = text(Column::KartSahibi)},
        {.caption = QStringLiteral("Hesap\nKesim"),
         .field = Column::HesapKesimTarihi,
         .band = Band::Right,
         .width = 62,
         .alignment = Qt::AlignRight,
         .editor = day},
        {.caption = QStringLiteral("Son\nÖdeme "),
         .field = Column::SonOdemeTarihi,
         .band = Band::Right,
         .width = 62,
         .alignment = Qt::AlignRight,
         .editor = day},
        {.caption = QStringLiteral("Kart Limiti"),
         .field = Column::KartLimiti,
         .band = Band::Right,
         .width = 110,
         .alignment = Qt::AlignRight,
         .pattern = QStringLiteral(",0.00  ;-,0.00 "),
         .editor = [](QWidget *parent) -> QWidget * {
             auto *editor = new AmountEdit(parent);
             // The limit editor stops at zero, matching its message that a limit is zero or more,
             // as in 12.500,00.
             editor->setMinimum(0.0);
             editor->setAlignment(Qt::AlignRight);
             Editors::explainRefusedKeys(
                 editor, QStringLiteral("Kart limitine sıfır veya daha büyük bir tutar "
                                        "giriniz: 12.500,00"));
             return editor;
         }},
        {.caption = QStringLiteral("Aktif/Pasif"),
         .field = Column::Aktif,
         .band = Band::Right,
         .width = 84,
         .checkBox = true},
    };
    // Only the declared widths are summed: 1198 pixels for the ten columns above, which the
    // constructor turns into the window width.
    m_columnsWidth = 0;
    for (const GridColumn &column : columns)
        m_columnsWidth += column.width;
    // A card whose EkKartId equals another card's Id is shown under that card; the tree finds
    // parents through these two fields.
    Tree_Kart->setDataSource(m_dm.Ds_Kredi_Karti_Kayit,
                             {.key = Column::Id, .parent = Column::EkKartId}, columns);
}

// The "&Tamam" and "İ&ptal" handlers call done() directly, which does not pass through this
// override.
void TFrm_Kredi_Kartlari::reject() {}

void TFrm_Kredi_Kartlari::asilKartEkle()
{
    // Every add and delete first asks RightsCheck for the user's right and stops when it is
    // refused.
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::AsilKartEkle))
        return;
    // begin() gets no preset values, unlike ekKartEkle, which presets EkKartId; the description
    // cell of the new card is opened next.
    m_editing->begin();
    editDescription();
}

void TFrm_Kredi_Kartlari::ekKartEkle()
{
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::EkKartEkle))
        return;
    Dataset &cards = m_dm.Tbl_Kredi_Karti_Kayit;
    // A supplementary card needs a card to hang under.
    if (cards.currentRow() < 0) {
        Messages::warning(this, QStringLiteral("Ek kart eklemek için önce asıl kart ekleyiniz !"));
        return;
    }
    // The current card's Id becomes the new card's EkKartId: standing on card 7, the new card
    // hangs under 7. The current card may itself be supplementary, so cards nest to any depth.
    FParentValue = cards.value(Column::Id);
    m_editing->begin({{Column::EkKartId, FParentValue}});
    editDescription();
}

void TFrm_Kredi_Kartlari::kartSil()
{
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::KartSil))
        return;
    Dataset &cards = m_dm.Tbl_Kredi_Karti_Kayit;
    // With no current card there is nothing to delete, and no message is shown.
    if (cards.currentRow() < 0)
        return;
    // Only a card with no supplementary cards under it reaches the question; the user must delete
    // those first.
    if (CardDefinitions::hasSupplementaryCards(m_dm, cards.value(Column::Id))) {
        Messages::information(this, QStringLiteral("Uyarı"),
                              QStringLiteral("Önce ek kartları siliniz !"));
        return;
    }
    // The company database deletes the card's spendings and payments with it.
    m_editing->remove(RecordEditing::NothingBox::Warning, {}, QStringLiteral("Dikkat"),
                      QStringLiteral("Bu kaydı silmek istiyor musunuz?\n"
                                     "Tüm harcamalar ve ödemeler silinecek"));
}

void TFrm_Kredi_Kartlari::tamam()
{
    // A refused confirm() leaves the window open with the edits kept.
    if (m_editing->confirm())
        done(QDialog::Accepted);
}

void TFrm_Kredi_Kartlari::iptal()
{
    // cancel() runs before done(), so the list is rolled back while the window and its tree still
    // exist.
    m_editing->cancel();
    done(QDialog::Rejected);
}

// Every card needs its description, the name it is shown under everywhere else.
bool TFrm_Kredi_Kartlari::descriptionsGiven()
{
    // Yields the Id of the first card found without a description, or nothing when every card has
    // one.
    const std::optional<QVariant> missing =
        CardDefinitions::firstWithoutDescription(m_dm.Tbl_Kredi_Karti_Kayit);
    if (!missing)
        return true;
    // The list is moved to that card first because editDescription opens the cell on the list's
    // current row; the warning then appears with the cell already open.
    m_dm.Tbl_Kredi_Karti_Kayit.locate(Column::Id, *missing);
    editDescription();
    Messages::warning(this, QStringLiteral("Kredi Kartı Açıklama boş bırakılamaz !"));
    return false;
}

void TFrm_Kredi_Kartlari::editDescription()
{
    // The list's current row is taken as the tree's row for the description column.
    Tree_Kart->editCell(m_dm.Tbl_Kredi_Karti_Kayit.currentRow(),
                        Tree_Kart->columnOf(Column::KartAciklama));
}
