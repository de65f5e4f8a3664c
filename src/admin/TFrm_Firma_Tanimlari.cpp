#include "TFrm_Firma_Tanimlari.h"

#include "data/DataFolder.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Error.h"
#include "ui/ActionGuard.h"
#include "ui/BandedGrid.h"
#include "ui/Messages.h"
#include "ui/Pictograms.h"
#include "ui/VerticalGrid.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using Band = GridColumn::Band;
using Kind = VerticalRow::Kind;

TFrm_Firma_Tanimlari::TFrm_Firma_Tanimlari(TFrm_DataModule_Firma &dm, const Settings &settings,
                                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_dm(dm)
    , m_settings(settings)
{
    setWindowTitle(QStringLiteral("Firma Bilgisi"));
    setModal(true);
    setFixedSize(404, 258);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    // First tab: the list and its buttons.
    auto *listPage = new QWidget(PageControl);
    auto *listLayout = new QVBoxLayout(listPage);
    Grid_Firma = new BandedGrid(listPage);
    Grid_Firma->setFilterRowVisible(false);
    Grid_Firma->setFooterVisible(false);
    Grid_Firma->setEvenRowColor(QColor(234, 244, 234));
    Grid_Firma->setDataSource(m_dm.Ds_Firma_Tanim,
                              {
                                  {.caption = QString(),
                                   .band = Band::Left,
                                   .width = 22,
                                   .sortable = false,
                                   .readOnly = true,
                                   .icon = Pictograms::company()},
                                  {.caption = QStringLiteral("Firma Kodu"),
                                   .field = QStringLiteral("FIRMA_KODU"),
                                   .width = 80,
                                   .readOnly = true},
                                  {.caption = QStringLiteral("Firma Ünvanı"),
                                   .field = QStringLiteral("UNVANI"),
                                   .width = 150,
                                   .readOnly = true},
                                  {.caption = QStringLiteral("Veri Tabanı Adı"),
                                   .field = QStringLiteral("DATA_YOL"),
                                   .width = 110,
                                   .readOnly = true},
                              });
    listLayout->addWidget(Grid_Firma);
    auto *listButtons = new QHBoxLayout;
    Btn_Firma_Ekle = new QPushButton(QStringLiteral("Firma Ekle"), listPage);
    Btn_Firma_Degistir = new QPushButton(QStringLiteral("Firma Değiştir"), listPage);
    Btn_Kapat = new QPushButton(QStringLiteral("Kapat"), listPage);
    listButtons->addWidget(Btn_Firma_Ekle);
    listButtons->addWidget(Btn_Firma_Degistir);
    listButtons->addStretch();
    listButtons->addWidget(Btn_Kapat);
    listLayout->addLayout(listButtons);
    PageControl->addTab(listPage, QStringLiteral("Firma Listesi"));

    // Second tab: the current company, one row per field.
    auto *editPage = new QWidget(PageControl);
    auto *editLayout = new QVBoxLayout(editPage);
    Grid_Firma_Tanim = new VerticalGrid(editPage);
    Grid_Firma_Tanim->setRows(
        m_dm.Tbl_Firma_Tanim,
        {
            {.kind = Kind::Title, .caption = QStringLiteral("FİRMA BİLGİLERİ ")},
            {.caption = QStringLiteral("Firma Kodu"), .field = QStringLiteral("FIRMA_KODU")},
            {.caption = QStringLiteral("Firma Ünvanı"), .field = QStringLiteral("UNVANI")},
            // The file stem is set by the program only; a read-only editor never changes it.
            {.caption = QStringLiteral("Veri Tabanı Adı"),
             .field = QStringLiteral("DATA_YOL"),
             .editor =
                 [](QWidget *parent) {
                     auto *editor = new QLineEdit(parent);
                     editor->setReadOnly(true);
                     return editor;
                 }},
        });
    Grid_Firma_Tanim->setCaptionWidth(110);
    editLayout->addWidget(Grid_Firma_Tanim);
    Lbl_Uyari = new QLabel(QStringLiteral("Uyarı : Firma Kodunu boş bırakmayınız."), editPage);
    editLayout->addWidget(Lbl_Uyari);
    editLayout->addStretch();
    auto *editButtons = new QHBoxLayout;
    Btn_Tamam = new QPushButton(QStringLiteral("Tamam"), editPage);
    Btn_Iptal = new QPushButton(QStringLiteral("İptal"), editPage);
    editButtons->addStretch();
    editButtons->addWidget(Btn_Tamam);
    editButtons->addWidget(Btn_Iptal);
    editLayout->addLayout(editButtons);
    PageControl->addTab(editPage, QStringLiteral("Firma Tanımları"));

    // No button is the default: Enter belongs to the editor grid.
    for (QPushButton *button :
         {Btn_Firma_Ekle, Btn_Firma_Degistir, Btn_Kapat, Btn_Tamam, Btn_Iptal}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Btn_Firma_Ekle, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { firmaEkle(); }));
    connect(Btn_Firma_Degistir, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { firmaDegistir(); }));
    connect(Btn_Tamam, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { tamam(); }));
    connect(Btn_Iptal, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { iptal(); }));
    connect(Btn_Kapat, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { kapat(); }));
    connect(&m_dm.Ds_Firma_Tanim, &DataSource::failed, this,
            [this](const QString &text) { Messages::failure(this, text); });

    m_dm.Tbl_Firma_Tanim.open();
    Grid_Firma->sortByColumn(Grid_Firma->columnOf(QStringLiteral("UNVANI")), Qt::AscendingOrder);
    endEditing();
}

TFrm_Firma_Tanimlari::~TFrm_Firma_Tanimlari() = default;

void TFrm_Firma_Tanimlari::execute(TFrm_DataModule_Firma &dm, const Settings &settings,
                                   QWidget *parent)
{
    auto *window = new TFrm_Firma_Tanimlari(dm, settings, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

void TFrm_Firma_Tanimlari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    m_dataFolder = m_settings.dataFolder();
    Grid_Firma->setFocus();
}

void TFrm_Firma_Tanimlari::firmaEkle()
{
    m_editMode = EditMode::Add;
    beginEditing();
    m_dm.Tbl_Firma_Tanim.append();
    m_dm.Tbl_Firma_Tanim.post();
}

void TFrm_Firma_Tanimlari::firmaDegistir()
{
    if (m_dm.Tbl_Firma_Tanim.isEmpty()) {
        Messages::information(this, QStringLiteral("Değiştirilecek firma kaydı bulunamadı !"));
        return;
    }
    m_editMode = EditMode::Change;
    beginEditing();
}

void TFrm_Firma_Tanimlari::tamam()
{
    Grid_Firma_Tanim->closeOpenEditor(true);
    Dataset &companies = m_dm.Tbl_Firma_Tanim;
    if (companies.value(QStringLiteral("FIRMA_KODU")).toString().isEmpty()) {
        Messages::plain(this, QStringLiteral("Firma Kodu boş bırakılamaz"));
        return;
    }
    if (m_editMode == EditMode::Add) {
        const QString stem = copyTemplate();
        companies.edit();
        companies.setValue(QStringLiteral("DATA_YOL"), stem);
        companies.post();
    }
    companies.applyUpdates();
    m_dm.IBDatabase.commitRetaining();
    reopen();
    endEditing();
}

void TFrm_Firma_Tanimlari::iptal()
{
    m_dm.Tbl_Firma_Tanim.cancel();
    m_dm.IBDatabase.rollbackRetaining();
    reopen();
    endEditing();
}

void TFrm_Firma_Tanimlari::kapat()
{
    Grid_Firma_Tanim->closeOpenEditor(true);
    Dataset &companies = m_dm.Tbl_Firma_Tanim;
    if (companies.state() == Dataset::State::Edit || companies.state() == Dataset::State::Insert) {
        if (Messages::question(
                this, QStringLiteral("Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"))) {
            companies.applyUpdates();
            m_dm.IBDatabase.commitRetaining();
        } else {
            companies.cancel();
            m_dm.IBDatabase.rollbackRetaining();
        }
        reopen();
    }
    companies.close();
    done(QDialog::Rejected);
}

void TFrm_Firma_Tanimlari::beginEditing()
{
    PageControl->setCurrentIndex(1);
    Grid_Firma_Tanim->setEnabled(true);
    Btn_Tamam->setEnabled(true);
    Btn_Iptal->setEnabled(true);
    Grid_Firma_Tanim->focusRow(Grid_Firma_Tanim->rowOf(QStringLiteral("FIRMA_KODU")));
}

void TFrm_Firma_Tanimlari::endEditing()
{
    Grid_Firma_Tanim->setEnabled(false);
    Btn_Tamam->setEnabled(false);
    Btn_Iptal->setEnabled(false);
    PageControl->setCurrentIndex(0);
}

void TFrm_Firma_Tanimlari::reopen()
{
    m_dm.Tbl_Firma_Tanim.fullRefresh();
}

// Copies the template database to a new file named by the current date and time. The stem is
// recorded even when the copy fails, as the company is saved either way; the failure is shown
// so that the missing database is known now rather than at the first login to the company.
QString TFrm_Firma_Tanimlari::copyTemplate()
{
    const QDateTime now = QDateTime::currentDateTime();
    try {
        return DataFolder(m_dataFolder).copyTemplate(now);
    } catch (const fb::Error &error) {
        Messages::warning(
            this, QStringLiteral("Firma veri tabanı oluşturulamadı:\n%1").arg(error.displayText()));
        // The company is saved all the same, under a name no other company's database has.
        return DataFolder(m_dataFolder).freeStem(now);
    }
}
