#include "TFrm_Firma_Tanimlari.h"

#include "EditingPage.h"
#include "data/Columns.h"
#include "data/CompanyBackup.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Error.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/Pictograms.h"
#include "ui/RecordEditing.h"
#include "ui/RightsCheck.h"
#include "ui/VerticalGrid.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <optional>

using Band = GridColumn::Band;
using Kind = VerticalRow::Kind;

TFrm_Firma_Tanimlari::TFrm_Firma_Tanimlari(AppContext &context, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , m_context(context)
    , m_dm(context.registry())
{
    setWindowTitle(QStringLiteral("Firma Bilgisi"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);
    PageControl->addTab(buildListPage(), QStringLiteral("Firma Listesi"));
    PageControl->addTab(buildFormPage(), QStringLiteral("Firma Tanımları"));

    m_editing = new RecordEditing(m_dm.Tbl_Firma_Tanim, this);
    m_editing->setForm(Grid_Firma_Tanim);
    m_editing->setRequired({{Column::FirmaKodu, QStringLiteral("Firma Kodu boş bırakılamaz")}});
    connect(m_editing, &RecordEditing::editingChanged, this, &TFrm_Firma_Tanimlari::showEditing);

    // No button is the default: Enter belongs to the editor grid.
    for (QPushButton *button : {Btn_Firma_Ekle, Btn_Firma_Degistir, Btn_Yedekle, Btn_Geri_Yukle,
                                Btn_Kapat, Btn_Tamam, Btn_Iptal}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Btn_Firma_Ekle, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { firmaEkle(); }));
    connect(Btn_Firma_Degistir, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { firmaDegistir(); }));
    connect(Btn_Yedekle, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { yedekle(); }));
    connect(Btn_Geri_Yukle, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { geriYukle(); }));
    connect(Btn_Tamam, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { tamam(); }));
    connect(Btn_Iptal, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { m_editing->cancel(); }));
    connect(Btn_Kapat, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { kapat(); }));
    connect(&m_dm.Ds_Firma_Tanim, &DataSource::failed, this,
            [this](const QString &text) { Messages::failure(this, text); });

    showEditing(false);
    setFixedSize(QSize(404, 258).expandedTo(sizeHint()));
    m_dm.Tbl_Firma_Tanim.open();
    Grid_Firma->sortByColumn(Grid_Firma->columnOf(Column::Unvani), Qt::AscendingOrder);
}

TFrm_Firma_Tanimlari::~TFrm_Firma_Tanimlari()
{
    // However the window goes, its list is read anew by the next one. Closing reads and writes
    // nothing: pending work stays in the transaction until the next save or cancel.
    m_dm.Tbl_Firma_Tanim.close();
}

void TFrm_Firma_Tanimlari::execute(AppContext &context, QWidget *parent)
{
    auto *window = new TFrm_Firma_Tanimlari(context, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

QWidget *TFrm_Firma_Tanimlari::buildListPage()
{
    auto *page = new QWidget(PageControl);
    auto *layout = new QVBoxLayout(page);
    Grid_Firma = new BandedGrid(page);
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
                                   .field = Column::FirmaKodu,
                                   .width = 80,
                                   .readOnly = true},
                                  {.caption = QStringLiteral("Firma Ünvanı"),
                                   .field = Column::Unvani,
                                   .width = 150,
                                   .readOnly = true},
                                  {.caption = QStringLiteral("Veri Tabanı Adı"),
                                   .field = Column::DataYol,
                                   .width = 110,
                                   .readOnly = true},
                              });
    // Long company names are shown whole: the title takes what the other columns leave.
    Grid_Firma->setColumnsFitContent(true, Grid_Firma->columnOf(Column::Unvani));
    layout->addWidget(Grid_Firma);
    auto *buttons = new QHBoxLayout;
    Btn_Firma_Ekle = new QPushButton(QStringLiteral("Firma Ekle"), page);
    Btn_Firma_Degistir = new QPushButton(QStringLiteral("Firma Değiştir"), page);
    Btn_Kapat = new QPushButton(QStringLiteral("Kapat"), page);
    Btn_Yedekle = new QPushButton(QStringLiteral("Yedekle"), page);
    Btn_Geri_Yukle = new QPushButton(QStringLiteral("Geri Yükle"), page);
    buttons->addWidget(Btn_Firma_Ekle);
    buttons->addWidget(Btn_Firma_Degistir);
    buttons->addWidget(Btn_Yedekle);
    buttons->addWidget(Btn_Geri_Yukle);
    buttons->addStretch();
    buttons->addWidget(Btn_Kapat);
    layout->addLayout(buttons);
    return page;
}

QWidget *TFrm_Firma_Tanimlari::buildFormPage()
{
    Grid_Firma_Tanim = new VerticalGrid;
    Grid_Firma_Tanim->setRows(
        m_dm.Tbl_Firma_Tanim,
        {
            {.kind = Kind::Title, .caption = QStringLiteral("FİRMA BİLGİLERİ ")},
            {.caption = QStringLiteral("Firma Kodu"), .field = Column::FirmaKodu},
            {.caption = QStringLiteral("Firma Ünvanı"), .field = Column::Unvani},
            // The file stem is set by the program only.
            {.caption = QStringLiteral("Veri Tabanı Adı"),
             .field = Column::DataYol,
             .readOnly = true},
        });
    Grid_Firma_Tanim->setCaptionWidth(110);
    Lbl_Uyari = new QLabel(QStringLiteral("Uyarı : Firma Kodunu boş bırakmayınız."));
    const EditingPage::Page page = EditingPage::build(PageControl, Grid_Firma_Tanim, Lbl_Uyari);
    Btn_Tamam = page.ok;
    Btn_Iptal = page.cancel;
    return page.page;
}

bool TFrm_Firma_Tanimlari::isEditing() const
{
    return m_editing->isEditing();
}

void TFrm_Firma_Tanimlari::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    m_dataFolder = m_context.settings().dataFolder();
    widenToList();
    Grid_Firma->setFocus();
}

TFrm_Firma_Tanimlari::EditMode TFrm_Firma_Tanimlari::editMode() const
{
    return m_editing->isNewRow() ? EditMode::Add : EditMode::Change;
}

void TFrm_Firma_Tanimlari::firmaEkle()
{
    m_editing->begin();
}

void TFrm_Firma_Tanimlari::firmaDegistir()
{
    m_editing->change(QStringLiteral("Değiştirilecek firma kaydı bulunamadı !"));
}

// A company begun here gets its database before it is stored, whatever was pressed since; an
// existing one keeps its own, even when an add failed on the way.
//
// The new company's database is made under a pending name before the row is stored and gets its
// name after the row is committed; when storing fails it is removed (DataFolder::
// prepareCompany), so a killed program leaves neither a row without a database nor the reverse.
void TFrm_Firma_Tanimlari::tamam()
{
    QString pending;
    const DataFolder folder(m_dataFolder);
    const ConnectionSettings connection = m_context.settings().connection();
    try {
        const bool stored = m_editing->confirm([&] {
            if (m_editing->isNewRow())
                storeDatabaseStem(pending);
        });
        if (!pending.isEmpty()) {
            if (stored)
                folder.finishCompany(pending);
            else
                folder.abandonCompany(pending, connection);
        }
    } catch (...) {
        if (!pending.isEmpty())
            folder.abandonCompany(pending, connection);
        throw;
    }
}

void TFrm_Firma_Tanimlari::reject()
{
    ActionGuard::run(this, [this] { kapat(); });
}

void TFrm_Firma_Tanimlari::kapat()
{
    if (m_editing->close())
        done(QDialog::Rejected);
}

// A company title longer than the list has room for widens the window until the list shows
// every column whole, up to nine tenths of the screen; the window never narrows below its
// designed width.
void TFrm_Firma_Tanimlari::widenToList()
{
    const int missing = Grid_Firma->contentWidth() - Grid_Firma->width();
    if (missing <= 0)
        return;
    const int limit = screen() ? screen()->availableGeometry().width() * 9 / 10 : width() + missing;
    const int wider = std::max(width(), std::min(width() + missing, limit));
    // It grows to both sides, staying centred where it stood.
    const int grown = wider - width();
    setFixedWidth(wider);
    move(x() - grown / 2, y());
}

// Editing focuses the code row.
void TFrm_Firma_Tanimlari::showEditing(bool editing)
{
    EditingPage::show(PageControl, Grid_Firma_Tanim, Btn_Tamam, Btn_Iptal, editing);
    if (!editing && isVisible())
        widenToList();
    if (editing)
        Grid_Firma_Tanim->focusRow(Grid_Firma_Tanim->rowOf(Column::FirmaKodu));
}

// Makes the company's database, pending, under a stem named by the current date and time (a
// copy of the template, or through the server when the folder is on one) and records the stem.
// `pending` receives the pending stem as soon as there is one. The stem is recorded even when the
// database cannot be made, as the company is saved either way; the failure is shown so that the
// missing database is known now rather than at the first login to the company.
void TFrm_Firma_Tanimlari::storeDatabaseStem(QString &pending)
{
    const QDateTime now = QDateTime::currentDateTime();
    QString stem;
    try {
        stem = pending =
            DataFolder(m_dataFolder).prepareCompany(now, m_context.settings().connection());
    } catch (const fb::Error &error) {
        Messages::warning(
            this, QStringLiteral("Firma veri tabanı oluşturulamadı:\n%1").arg(error.displayText()));
        // The company is saved all the same, under a name no other company's database has.
        stem = DataFolder(m_dataFolder).freeStem(now);
    }
    Dataset &companies = m_dm.Tbl_Firma_Tanim;
    companies.edit();
    companies.setValue(Column::DataYol, stem);
    companies.post();
}

namespace {

// The progress of a backup or restore: the megabytes moved, and a bar when the whole is known.
class BackupProgress
{
public:
    BackupProgress(QWidget *parent, const QString &label)
        : m_dialog(label, QString(), 0, 0, parent)
        , m_label(label)
    {
        m_dialog.setWindowTitle(parent->windowTitle());
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setCancelButton(nullptr);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }
    void operator()(qint64 done, qint64 total)
    {
        constexpr double megabyte = 1024.0 * 1024.0;
        m_dialog.setLabelText(
            QStringLiteral("%1 %2 MB")
                .arg(m_label)
                .arg(QLocale(QLocale::Turkish).toString(double(done) / megabyte, 'f', 1)));
        if (total > 0) {
            m_dialog.setMaximum(1000);
            m_dialog.setValue(int(1000 * done / total));
        } else {
            m_dialog.setValue(0);
        }
    }

private:
    QProgressDialog m_dialog;
    QString m_label;
};

// Asks the code and title of the company a backup is restored as; nothing when cancelled. "Tamam"
// asks `refusal` first: a code in use (or an empty one) is said at once and the window stays for
// another, with what was typed.
std::optional<std::pair<QString, QString>> askNewCompany(
    QWidget *parent,
    const std::function<std::optional<QString>(const QString &, const QString &)> &refusal)
{
    QDialog dialog(parent, Dialogs::flags());
    dialog.setObjectName(QStringLiteral("Yeni_Firma"));
    dialog.setWindowTitle(QStringLiteral("Geri Yükle"));
    auto *layout = new QFormLayout(&dialog);
    auto *code = new QLineEdit(&dialog);
    code->setObjectName(QStringLiteral("Ed_Firma_Kodu"));
    code->setMaxLength(50);
    auto *title = new QLineEdit(&dialog);
    title->setObjectName(QStringLiteral("Ed_Firma_Unvani"));
    title->setMaxLength(250);
    title->setMinimumWidth(260);
    layout->addRow(new QLabel(QStringLiteral("Yedek yeni bir firma olarak eklenir.")));
    layout->addRow(QStringLiteral("Firma Kodu"), code);
    layout->addRow(QStringLiteral("Firma Ünvanı"), title);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("İptal"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        std::optional<QString> refused;
        if (!ActionGuard::run(&dialog, [&] { refused = refusal(code->text(), title->text()); }))
            return;
        if (!refused) {
            dialog.accept();
            return;
        }
        Messages::warning(&dialog, *refused);
        code->setFocus();
        code->selectAll();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    dialog.setFixedSize(dialog.sizeHint());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return std::make_pair(code->text(), title->text());
}

} // namespace

// Writes a backup of the company of the list's current row to a file the user chooses.
void TFrm_Firma_Tanimlari::yedekle()
{
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::Sirketim))
        return;
    Dataset &companies = m_dm.Tbl_Firma_Tanim;
    if (companies.isEmpty()) {
        Messages::information(this, QStringLiteral("Yedeklenecek firma kaydı bulunamadı !"));
        return;
    }
    const DataFolder::Company company{
        companies.value(Column::Id).toLongLong(), companies.value(Column::FirmaKodu).toString(),
        companies.value(Column::Unvani).toString(), companies.value(Column::DataYol).toString()};
    const QString file = Dialogs::saveFile(
        this, {.title = QStringLiteral("Yedekle"),
               .filters = {QStringLiteral("Firma yedeği (*.fbk)")},
               .defaultSuffix = QStringLiteral("fbk"),
               .folder = backupFolder(),
               .file = CompanyBackup::defaultFileName(company.code, QDateTime::currentDateTime())});
    if (file.isEmpty())
        return;
    rememberBackupFolder(file);

    {
        // The progress goes before the notice comes.
        BackupProgress progress(this, QStringLiteral("Yedekleniyor:"));
        CompanyBackup(DataFolder(m_dataFolder), m_context.settings().connection())
            .backup(company, file, std::ref(progress));
    }
    Messages::information(
        this, QStringLiteral("Yedekleme tamamlandı.\n%1").arg(QDir::toNativeSeparators(file)));
}

// Restores a backup file as a new company under the code and title the user gives, and shows
// it in the list.
void TFrm_Firma_Tanimlari::geriYukle()
{
    if (!RightsCheck::allows(this, m_context.user(), GuardedAction::Sirketim))
        return;
    // The list is read anew afterwards, which an edit in progress would not survive.
    if (isEditing()) {
        Messages::warning(this, QStringLiteral("Geri yüklemeden önce firma kaydını \"Tamam\" ya "
                                               "da \"İptal\" ile bitiriniz."));
        return;
    }
    const QString file = Dialogs::openFile(
        this,
        {.title = QStringLiteral("Geri Yükle"),
         .filters = {QStringLiteral("Firma yedeği (*.fbk)"), QStringLiteral("Tüm dosyalar (*)")},
         .folder = backupFolder()});
    if (file.isEmpty())
        return;
    rememberBackupFolder(file);
    const CompanyBackup backup(DataFolder(m_dataFolder), m_context.settings().connection());
    const auto company = askNewCompany(this, [&backup](const QString &code, const QString &title) {
        return backup.newCompanyRefusal(code, title);
    });
    if (!company)
        return;

    DataFolder::Company restored;
    {
        BackupProgress progress(this, QStringLiteral("Geri yükleniyor:"));
        restored = backup.restore(file, company->first, company->second,
                                  QDateTime::currentDateTime(), std::ref(progress));
    }
    Dataset &companies = m_dm.Tbl_Firma_Tanim;
    companies.close();
    companies.open();
    companies.locate(Column::Id, restored.id);
    widenToList();
    Messages::information(
        this, QStringLiteral("Geri yükleme tamamlandı: %1 firması eklendi.").arg(restored.code));
}

namespace {

const QString backupSection = QStringLiteral("YEDEK");
const QString backupFolderKey = QStringLiteral("KLASOR");

} // namespace

// The folder of the last backup written or restored here, or the home folder before the first.
QString TFrm_Firma_Tanimlari::backupFolder() const
{
    const QString folder =
        m_context.settings().readStartupValue(backupSection, backupFolderKey).value_or(QString());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// A settings file that cannot be written costs only the remembered folder: the backup goes on.
void TFrm_Firma_Tanimlari::rememberBackupFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    try {
        m_context.settings().writeStartupValue(backupSection, backupFolderKey, folder);
    } catch (const fb::Error &) {
    }
}
