#include "TFrm_Kullanici.h"

#include "Rights.h"
#include "data/PasswordHash.h"
#include "data/TFrm_DataModule_Firma.h"
#include "ui/ActionGuard.h"
#include "ui/BandedGrid.h"
#include "ui/EditorDelegate.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/Pictograms.h"
#include "ui/VerticalGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString maskText = QStringLiteral("******");

// The password editor: starts empty and gives back the stored hash until something is typed;
// a typed password is given back as its Argon2id hash, so the plain text never reaches the
// dataset.
class PasswordEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue USER true)

public:
    explicit PasswordEdit(QWidget *parent = nullptr)
        : QLineEdit(parent)
    {
        setEchoMode(QLineEdit::Password);
    }

    QVariant value() const
    {
        if (text().isEmpty())
            return m_stored;
        // Hashing is slow on purpose; the delegate may read the value more than once.
        if (m_hashedText != text()) {
            m_hashedText = text();
            m_hash = PasswordHash::hash(m_hashedText);
        }
        return m_hash;
    }
    void setValue(const QVariant &value)
    {
        m_stored = value;
        clear();
    }

private:
    QVariant m_stored;
    mutable QString m_hashedText;
    mutable QString m_hash;
};

// Shows a stored password as asterisks (never the hash) in the value column.
class MaskedDelegate : public EditorDelegate
{
public:
    MaskedDelegate(int valueColumn, QObject *parent)
        : EditorDelegate(parent)
        , m_valueColumn(valueColumn)
    {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        EditorDelegate::initStyleOption(option, index);
        if (index.column() == m_valueColumn && !option->text.isEmpty())
            option->text = maskText;
    }

private:
    int m_valueColumn;
};

using Kind = VerticalRow::Kind;

} // namespace

TFrm_Kullanici::TFrm_Kullanici(TFrm_DataModule_Firma &module, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , dm(module)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Kullanıcı Bilgisi"));
    setFixedSize(404, 296);

    Pc_Kullanici = new QTabWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Pc_Kullanici);

    // First tab: the list.
    auto *listPage = new QWidget;
    auto *listLayout = new QVBoxLayout(listPage);
    Grd_Kullanici_Listesi = new BandedGrid(listPage);
    Grd_Kullanici_Listesi->setDataSource(
        dm.Ds_Kullanici,
        {
            {.caption = QString(), .width = 22, .sortable = false, .icon = Pictograms::user()},
            {.caption = QStringLiteral("Kullanıcı Adı"),
             .field = QStringLiteral("KULLANICI_ADI"),
             .width = 180},
            {.caption = QStringLiteral("Şifre"), .field = QStringLiteral("SIFRE"), .width = 120},
        });
    Grd_Kullanici_Listesi->setEvenRowColor(QColor(234, 244, 234));
    Grd_Kullanici_Listesi->setFilterRowVisible(false);
    Grd_Kullanici_Listesi->setFooterVisible(false);
    const int passwordColumn = Grd_Kullanici_Listesi->columnOf(QStringLiteral("SIFRE"));
    Grd_Kullanici_Listesi->viewOf(passwordColumn)
        ->setItemDelegateForColumn(passwordColumn,
                                   new MaskedDelegate(passwordColumn, Grd_Kullanici_Listesi));
    listLayout->addWidget(Grd_Kullanici_Listesi);
    auto *listButtons = new QHBoxLayout;
    Btn_Kullanici_Ekle = new QPushButton(QStringLiteral("Kullanıcı Ekle"), listPage);
    Btn_Kullanici_Degistir = new QPushButton(QStringLiteral("Kullanıcı Değiştir"), listPage);
    Btn_Kullanici_Sil = new QPushButton(QStringLiteral("Kullanıcı Sil"), listPage);
    Btn_Kapat = new QPushButton(QStringLiteral("Kapat"), listPage);
    listButtons->addWidget(Btn_Kullanici_Ekle);
    listButtons->addWidget(Btn_Kullanici_Degistir);
    listButtons->addWidget(Btn_Kullanici_Sil);
    listButtons->addStretch();
    listButtons->addWidget(Btn_Kapat);
    listLayout->addLayout(listButtons);
    Pc_Kullanici->addTab(listPage, QStringLiteral("Kullanıcı Listesi"));

    // Second tab: the form of the current user.
    auto *formPage = new QWidget;
    auto *formLayout = new QVBoxLayout(formPage);
    Grd_Kullanici_Tanimlari = new VerticalGrid(formPage);
    auto rightRow = [](Right right) {
        return VerticalRow{.caption = QString::fromUtf16(Rights::entry(right).caption),
                           .field = Rights::column(right),
                           .editor = [](QWidget *parent) {
                               return new CheckEdit(CheckEdit::Storage::Text, parent);
                           }};
    };
    Grd_Kullanici_Tanimlari->setRows(
        dm.Tbl_Kullanici,
        {
            {.kind = Kind::Category, .caption = QStringLiteral("KULLANICI TANIMLARI ")},
            {.caption = QStringLiteral("Kullanıcı Adı"), .field = QStringLiteral("KULLANICI_ADI")},
            {.caption = QStringLiteral("Şifre"), .field = QStringLiteral("SIFRE")},
            {.kind = Kind::Category, .caption = QStringLiteral("KULLANICI HAKLARI")},
            rightRow(Right::Ekle),
            rightRow(Right::Degistir),
            rightRow(Right::Sil),
            rightRow(Right::Incele),
            rightRow(Right::Yazdir),
            rightRow(Right::Gonderim),
            rightRow(Right::Yonetici),
        });
    Grd_Kullanici_Tanimlari->setCaptionWidth(120);
    Grd_Kullanici_Tanimlari->setRowVisible(
        Grd_Kullanici_Tanimlari->rowOf(Rights::column(Right::Incele)), false);
    // The password row masks its value and edits through the password editor; Enter and Tab
    // still move on through the form.
    const int passwordRow = Grd_Kullanici_Tanimlari->rowOf(QStringLiteral("SIFRE"));
    auto *passwordDelegate = new MaskedDelegate(1, Grd_Kullanici_Tanimlari);
    passwordDelegate->setFactory(
        [](QWidget *parent, const QModelIndex &) { return new PasswordEdit(parent); });
    connect(passwordDelegate, &EditorDelegate::moveRequested, this,
            [this, passwordRow](bool backward) {
                Grd_Kullanici_Tanimlari->focusRow(
                    backward ? Grd_Kullanici_Tanimlari->rowOf(QStringLiteral("KULLANICI_ADI"))
                             : passwordRow + 2);
            });
    Grd_Kullanici_Tanimlari->setItemDelegateForRow(passwordRow, passwordDelegate);
    formLayout->addWidget(Grd_Kullanici_Tanimlari);
    Lbl_Not =
        new QLabel(QStringLiteral("Not: Haklara erişim  için yöneticiyi işaratleyiniz."), formPage);
    formLayout->addWidget(Lbl_Not);
    auto *formButtons = new QHBoxLayout;
    Btn_Tamam = new QPushButton(QStringLiteral("Tamam"), formPage);
    Btn_Iptal = new QPushButton(QStringLiteral("İptal"), formPage);
    formButtons->addStretch();
    formButtons->addWidget(Btn_Tamam);
    formButtons->addWidget(Btn_Iptal);
    formLayout->addLayout(formButtons);
    Pc_Kullanici->addTab(formPage, QStringLiteral("Kullanıcı Tanımları"));

    connect(Btn_Kullanici_Ekle, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { kullaniciEkle(); }));
    connect(Btn_Kullanici_Degistir, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { kullaniciDegistir(); }));
    connect(Btn_Kullanici_Sil, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { kullaniciSil(); }));
    connect(Btn_Tamam, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { tamam(); }));
    connect(Btn_Iptal, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { iptal(); }));
    connect(Btn_Kapat, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { kapat(); }));
    connect(&dm.Ds_Kullanici, &DataSource::failed, this,
            [this](const QString &text) { Messages::failure(this, text); });

    endEditing();
    // A list that cannot be read leaves the constructor: the caller's guard reports it and no
    // window opens that could not be closed.
    dm.Tbl_Kullanici.open();
}

TFrm_Kullanici::~TFrm_Kullanici()
{
    // Closing the dataset reads nothing and writes nothing; pending work stays in the
    // transaction until the next save or cancel on the registry connection.
    dm.Tbl_Kullanici.close();
}

bool TFrm_Kullanici::isEditing() const
{
    return Btn_Tamam->isEnabled();
}

void TFrm_Kullanici::reject() {}

void TFrm_Kullanici::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Grd_Kullanici_Listesi->setFocus();
}

void TFrm_Kullanici::kullaniciEkle()
{
    beginEditing();
    dm.Tbl_Kullanici.append();
    dm.Tbl_Kullanici.post();
    Grd_Kullanici_Tanimlari->focusRow(
        Grd_Kullanici_Tanimlari->rowOf(QStringLiteral("KULLANICI_ADI")));
}

void TFrm_Kullanici::kullaniciDegistir()
{
    if (dm.Tbl_Kullanici.isEmpty()) {
        Messages::information(this, QStringLiteral("Değiştirilecek kullanici kaydı bulunamadı !"));
        return;
    }
    beginEditing();
    Grd_Kullanici_Tanimlari->focusRow(
        Grd_Kullanici_Tanimlari->rowOf(QStringLiteral("KULLANICI_ADI")));
}

void TFrm_Kullanici::kullaniciSil()
{
    if (dm.Tbl_Kullanici.isEmpty()) {
        Messages::information(this, QStringLiteral("Silinecek kullanıcı kaydı bulunamadı !"));
        return;
    }
    if (Messages::confirm(this, QStringLiteral("Bilgi"),
                          QStringLiteral("Kullanıcı kaydını silmek istiyor musunuz ?")))
        dm.Tbl_Kullanici.remove();
}

void TFrm_Kullanici::tamam()
{
    Grd_Kullanici_Tanimlari->closeOpenEditor(true);
    Dataset &users = dm.Tbl_Kullanici;
    if (users.value(QStringLiteral("KULLANICI_ADI")).toString().isEmpty()) {
        Messages::plain(this, QStringLiteral("Kullanıcı Adı boş bırakılamaz"));
        return;
    }
    if (users.value(QStringLiteral("SIFRE")).toString().isEmpty()) {
        Messages::plain(this, QStringLiteral("Şifre boş bırakılamaz"));
        return;
    }
    users.applyUpdates();
    dm.IBDatabase.commitRetaining();
    users.refresh();
    refreshLoggedInUser();
    endEditing();
}

void TFrm_Kullanici::iptal()
{
    Grd_Kullanici_Tanimlari->closeOpenEditor(false);
    Dataset &users = dm.Tbl_Kullanici;
    if (users.state() == Dataset::State::Edit || users.state() == Dataset::State::Insert)
        users.cancel();
    dm.IBDatabase.rollbackRetaining();
    reopenUsers();
    endEditing();
}

void TFrm_Kullanici::kapat()
{
    Grd_Kullanici_Tanimlari->closeOpenEditor(true);
    Dataset &users = dm.Tbl_Kullanici;
    if (users.isEmpty()) {
        Messages::plain(this, QStringLiteral("Kullanıcı ekleyiniz"));
        return;
    }
    if (users.state() == Dataset::State::Edit || users.state() == Dataset::State::Insert) {
        if (Messages::question(
                this, QStringLiteral("Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"))) {
            users.applyUpdates();
            dm.IBDatabase.commitRetaining();
            refreshLoggedInUser();
        } else {
            users.cancel();
            dm.IBDatabase.rollbackRetaining();
        }
        reopenUsers();
    }
    endEditing();
    accept();
}

void TFrm_Kullanici::beginEditing()
{
    Pc_Kullanici->setCurrentIndex(1);
    Grd_Kullanici_Tanimlari->setEnabled(true);
    Btn_Tamam->setEnabled(true);
    Btn_Iptal->setEnabled(true);
}

void TFrm_Kullanici::endEditing()
{
    Grd_Kullanici_Tanimlari->setEnabled(false);
    Btn_Tamam->setEnabled(false);
    Btn_Iptal->setEnabled(false);
    Pc_Kullanici->setCurrentIndex(0);
}

// A value still in the form's open editor goes into the row before it is checked or stored,
// as when the focus leaves the editor for a button; a cancel drops it instead.
void TFrm_Kullanici::reopenUsers()
{
    dm.Tbl_Kullanici.refresh();
    dm.Tbl_Kullanici.close();
    dm.Tbl_Kullanici.open();
}

// The logged-in user stays current, so a changed right of their own applies at the next check.
void TFrm_Kullanici::refreshLoggedInUser()
{
    Dataset &loggedIn = dm.Tbl_Kullanicilar;
    if (!loggedIn.isOpen())
        return;
    const QVariant id =
        loggedIn.currentRow() >= 0 ? loggedIn.value(QStringLiteral("ID")) : QVariant();
    loggedIn.close();
    loggedIn.open();
    // A logged-in user whose row is gone (deleted here or by another copy of the program) keeps
    // no rights: the list is left closed rather than on someone else's row.
    if (id.isNull() || !loggedIn.locate(QStringLiteral("ID"), id))
        loggedIn.close();
}

#include "TFrm_Kullanici.moc"
