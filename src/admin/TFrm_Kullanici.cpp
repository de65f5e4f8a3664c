/*
 * Runs the users window of the registry. The list page and the form page show one dataset, and
 * RecordEditing switches between browsing the list and editing the form. The buttons reach
 * RecordEditing's begin, change, remove, confirm, cancel and close through ActionGuard. A commit
 * reloads the logged-in user from the context. Passwords reach the dataset only as hashes made by
 * a custom line edit. They are shown only as a fixed mask.
 */
#include "TFrm_Kullanici.h"

#include "EditingPage.h"
#include "data/Columns.h"
#include "data/PasswordHash.h"
#include "data/Rights.h"
#include "data/TFrm_DataModule_Firma.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"
#include "ui/Dialogs.h"
#include "ui/EditorDelegate.h"
#include "ui/Editors.h"
#include "ui/Messages.h"
#include "ui/Pictograms.h"
#include "ui/RecordEditing.h"
#include "ui/VerticalGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Always six characters, whatever the stored value, so the mask does not show how long the hash or
// the password is.
const QString maskText = QStringLiteral("******");

// The password editor: starts empty and gives back the stored hash until something is typed;
// a typed password is given back as its Argon2id hash, so the plain text never reaches the
// dataset.
class PasswordEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue USER true)

public:
    // A new editor is empty until the delegate calls setValue. An untouched editor then gives back
    // what was stored, so a change that leaves this field empty keeps the old hash.
    explicit PasswordEdit(QWidget *parent = nullptr)
        : QLineEdit(parent)
    {
        setEchoMode(QLineEdit::Password);
    }

    QVariant value() const
    {
        // Empty text means "keep what was stored". The stored value is given back as it came,
        // whether it is a hash or null.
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
        // Clearing here keeps the stored hash out of the visible text, so the user never edits the
        // hash itself.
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
        // An empty value stays blank rather than masked, so a user with no password can still be
        // told apart in the list.
        if (index.column() == m_valueColumn && !option->text.isEmpty())
            option->text = maskText;
    }

private:
    int m_valueColumn;
};

using Kind = VerticalRow::Kind;

} // namespace

TFrm_Kullanici::TFrm_Kullanici(AppContext &context, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , m_context(context)
    , m_dm(context.registry())
{
    // Together with execute, this makes the dialog own its own lifetime: closing it deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Kullanıcı Bilgisi"));

    Pc_Kullanici = new QTabWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Pc_Kullanici);
    Pc_Kullanici->addTab(buildListPage(), QStringLiteral("Kullanıcı Listesi"));
    Pc_Kullanici->addTab(buildFormPage(), QStringLiteral("Kullanıcı Tanımları"));

    // Created after both pages are built, because the form grid and the buttons it drives must
    // already exist. The required list makes confirm refuse an empty user name or password with
    // the given messages.
    m_editing = new RecordEditing(m_dm.Tbl_Kullanici, this);
    m_editing->setForm(Grd_Kullanici_Tanimlari);
    m_editing->setRequired({{Column::KullaniciAdi, QStringLiteral("Kullanıcı Adı boş bırakılamaz")},
                            {Column::Sifre, QStringLiteral("Şifre boş bırakılamaz")}});
    // The logged-in user's own rights may have changed.
    m_editing->setAfterCommit([this] { m_context.reloadUser(); });
    connect(m_editing, &RecordEditing::editingChanged, this, &TFrm_Kullanici::showEditing);

    // The buttons are created in buildListPage and buildFormPage, so these connections are only
    // valid after both pages have been added above.
    connect(Btn_Kullanici_Ekle, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { kullaniciEkle(); }));
    connect(Btn_Kullanici_Degistir, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { kullaniciDegistir(); }));
    connect(Btn_Kullanici_Sil, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { kullaniciSil(); }));
    connect(Btn_Tamam, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { m_editing->confirm(); }));
    connect(Btn_Iptal, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { m_editing->cancel(); }));
    connect(Btn_Kapat, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { kapat(); }));
    connect(&m_dm.Ds_Kullanici, &DataSource::failed, this,
            [this](const QString &text) { Messages::failure(this, text); });

    // Starts in browsing mode before the size is fixed, so the size hint is taken from the layout
    // the user first sees.
    showEditing(false);
    // The window is as large as its form needs, the rights rows, the note and the buttons
    // included, and no smaller than its designed size.
    setFixedSize(QSize(404, 296).expandedTo(sizeHint()));
    // A list that cannot be read leaves the constructor: the caller's guard reports it and no
    // window opens that could not be closed.
    m_dm.Tbl_Kullanici.open();
}

TFrm_Kullanici::~TFrm_Kullanici()
{
    // Closing the dataset reads nothing and writes nothing; pending work stays in the
    // transaction until the next save or cancel on the registry connection.
    m_dm.Tbl_Kullanici.close();
}

void TFrm_Kullanici::execute(AppContext &context, QWidget *parent)
{
    // The window deletes itself when it closes.
    auto *window = new TFrm_Kullanici(context, parent);
    // Blocks until the dialog closes. The window is deleted by WA_DeleteOnClose, not by this
    // function.
    window->exec();
}

QWidget *TFrm_Kullanici::buildListPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    Grd_Kullanici_Listesi = new BandedGrid(page);
    Grd_Kullanici_Listesi->setDataSource(
        m_dm.Ds_Kullanici,
        {
            {.caption = QString(), .width = 22, .sortable = false, .icon = Pictograms::user()},
            {.caption = QStringLiteral("Kullanıcı Adı"),
             .field = Column::KullaniciAdi,
             .width = 180},
            {.caption = QStringLiteral("Şifre"), .field = Column::Sifre, .width = 120},
        });
    Grd_Kullanici_Listesi->setEvenRowColor(QColor(234, 244, 234));
    Grd_Kullanici_Listesi->setFilterRowVisible(false);
    Grd_Kullanici_Listesi->setFooterVisible(false);
    // The delegate is set on the view that holds the password column. The column index is looked
    // up by field, so reordering the column list above does not break the mask.
    const int passwordColumn = Grd_Kullanici_Listesi->columnOf(Column::Sifre);
    Grd_Kullanici_Listesi->viewOf(passwordColumn)
        ->setItemDelegateForColumn(passwordColumn,
                                   new MaskedDelegate(passwordColumn, Grd_Kullanici_Listesi));
    layout->addWidget(Grd_Kullanici_Listesi);
    auto *buttons = new QHBoxLayout;
    Btn_Kullanici_Ekle = new QPushButton(QStringLiteral("Kullanıcı Ekle"), page);
    Btn_Kullanici_Degistir = new QPushButton(QStringLiteral("Kullanıcı Değiştir"), page);
    Btn_Kullanici_Sil = new QPushButton(QStringLiteral("Kullanıcı Sil"), page);
    Btn_Kapat = new QPushButton(QStringLiteral("Kapat"), page);
    buttons->addWidget(Btn_Kullanici_Ekle);
    buttons->addWidget(Btn_Kullanici_Degistir);
    buttons->addWidget(Btn_Kullanici_Sil);
    buttons->addStretch();
    buttons->addWidget(Btn_Kapat);
    layout->addLayout(buttons);
    return page;
}

QWidget *TFrm_Kullanici::buildFormPage()
{
    Grd_Kullanici_Tanimlari = new VerticalGrid;
    // Each right is stored as text in its own column and edited as a check box. The caption comes
    // from the same Rights table that drives the loop below.
    auto rightRow = [](Right right) {
        return VerticalRow{.caption = QString::fromUtf16(Rights::entry(right).caption),
                           .field = Rights::column(right),
                           .check = CheckStorage::Text};
    };
    std::vector<VerticalRow> rows{
        {.kind = Kind::Category, .caption = QStringLiteral("KULLANICI TANIMLARI ")},
        {.caption = QStringLiteral("Kullanıcı Adı"), .field = Column::KullaniciAdi},
        {.caption = QStringLiteral("Şifre"), .field = Column::Sifre},
        {.kind = Kind::Category, .caption = QStringLiteral("KULLANICI HAKLARI")},
    };
    for (const Rights::Entry &entry : Rights::table())
        rows.push_back(rightRow(entry.right));
    Grd_Kullanici_Tanimlari->setRows(m_dm.Tbl_Kullanici, std::move(rows));
    Grd_Kullanici_Tanimlari->setCaptionWidth(120);
    // "İncele" is stored and never tested: its row exists, hidden.
    Grd_Kullanici_Tanimlari->setRowVisible(
        Grd_Kullanici_Tanimlari->rowOf(Rights::column(Right::Incele)), false);
    // The password row masks its value and edits through the password editor; Enter and Tab
    // still move on through the form.
    const int passwordRow = Grd_Kullanici_Tanimlari->rowOf(Column::Sifre);
    // Column 1 is the value column of the vertical grid, so only values are masked and the caption
    // "Şifre" stays readable.
    auto *passwordDelegate = new MaskedDelegate(1, Grd_Kullanici_Tanimlari);
    passwordDelegate->setFactory(
        [](QWidget *parent, const QModelIndex &) { return new PasswordEdit(parent); });
    connect(
        passwordDelegate, &EditorDelegate::moveRequested, this, [this, passwordRow](bool backward) {
            Grd_Kullanici_Tanimlari->focusRow(
                backward ? Grd_Kullanici_Tanimlari->rowOf(Column::KullaniciAdi) : passwordRow + 2);
        });
    Grd_Kullanici_Tanimlari->setItemDelegateForRow(passwordRow, passwordDelegate);
    Lbl_Not = new QLabel(QStringLiteral("Not: Haklara erişim  için yöneticiyi işaratleyiniz."));
    const EditingPage::Page page =
        EditingPage::build(Pc_Kullanici, Grd_Kullanici_Tanimlari, Lbl_Not);
    Btn_Tamam = page.ok;
    Btn_Iptal = page.cancel;
    return page.page;
}

bool TFrm_Kullanici::isEditing() const
{
    return m_editing->isEditing();
}

// Left empty on purpose, so Escape and a window-manager close do nothing. The window is closed
// only through kapat().
void TFrm_Kullanici::reject() {}

void TFrm_Kullanici::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list gets the focus whenever the window is shown, so the keyboard starts on the users
    // rather than on the disabled form.
    Grd_Kullanici_Listesi->setFocus();
}

void TFrm_Kullanici::kullaniciEkle()
{
    m_editing->begin();
    Grd_Kullanici_Tanimlari->focusRow(Grd_Kullanici_Tanimlari->rowOf(Column::KullaniciAdi));
}

void TFrm_Kullanici::kullaniciDegistir()
{
    // The focus moves only when change reports that there is a row to change. Otherwise the given
    // message is shown and the list keeps the focus.
    if (m_editing->change(QStringLiteral("Değiştirilecek kullanici kaydı bulunamadı !")))
        Grd_Kullanici_Tanimlari->focusRow(Grd_Kullanici_Tanimlari->rowOf(Column::KullaniciAdi));
}

void TFrm_Kullanici::kullaniciSil()
{
    m_editing->remove(RecordEditing::NothingBox::Information,
                      QStringLiteral("Silinecek kullanıcı kaydı bulunamadı !"),
                      QStringLiteral("Bilgi"),
                      QStringLiteral("Kullanıcı kaydını silmek istiyor musunuz ?"));
}

void TFrm_Kullanici::kapat()
{
    // The registry must keep at least one user, so closing is refused until one is added.
    if (m_dm.Tbl_Kullanici.isEmpty()) {
        Messages::plain(this, QStringLiteral("Kullanıcı ekleyiniz"));
        return;
    }
    // close decides whether an open add or change may be left, and the dialog is accepted only
    // when it agrees.
    if (m_editing->close())
        accept();
}

void TFrm_Kullanici::showEditing(bool editing)
{
    EditingPage::show(Pc_Kullanici, Grd_Kullanici_Tanimlari, Btn_Tamam, Btn_Iptal, editing);
}

#include "TFrm_Kullanici.moc"
