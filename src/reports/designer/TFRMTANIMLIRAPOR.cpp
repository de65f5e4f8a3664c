/*
 * Lets the user browse drives and folders for *.fr3 report templates and open the chosen one in
 * the report designer. The constructor builds the lists and wires them so that picking a drive or
 * activating a folder calls setFolder. setFolder stores the folder in m_folder, rebuilds the
 * folder and file lists and moves the drive box to match. Clicking a file only records its name in
 * m_chosen, which survives folder changes. design() joins the two into a path, links the selected
 * card to Fr_Rapor, and passes the path to the test opener or to the designer.
 */
#include "TFRMTANIMLIRAPOR.h"

#include "ReportDesigner.h"
#include "reports/TFrm_DataModule_Rapor.h"

#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

TFRMTANIMLIRAPOR::TFRMTANIMLIRAPOR(const QString &templateFolder, TFrm_DataModule_Rapor *reports,
                                   DataSource *selectedCard, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_reports(reports)
    , m_selectedCard(selectedCard)
    , m_drives(new QComboBox(this))
    , m_folders(new QListWidget(this))
    , m_folderLabel(new QLabel(this))
    , m_files(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Çıktı Tasarla"));
    setObjectName(QStringLiteral("TFRMTANIMLIRAPOR"));
    m_drives->setObjectName(QStringLiteral("suruculer"));
    m_drives->setToolTip(QStringLiteral("Sürücü: dosya sisteminin kökü ve bağlı birimler"));
    m_folders->setObjectName(QStringLiteral("klasorler"));
    m_folders->setToolTip(
        QStringLiteral("Klasöre girmek için çift tıklayın; \"..\" bir üst klasör"));
    m_folderLabel->setObjectName(QStringLiteral("klasorEtiketi"));
    m_folderLabel->setWordWrap(true);
    m_files->setObjectName(QStringLiteral("dosyalar"));
    m_files->setToolTip(QStringLiteral("Tasarlanacak rapor şablonunu seçin"));

    auto *left = new QVBoxLayout;
    left->addWidget(m_drives);
    left->addWidget(m_folders, 1);
    left->addWidget(m_folderLabel);
    auto *buttons = new QVBoxLayout;
    auto *design = new QPushButton(QStringLiteral("Çıktı Tasarla"), this);
    design->setObjectName(QStringLiteral("ciktiTasarla"));
    design->setToolTip(QStringLiteral("Seçili şablonu rapor tasarımcısında aç"));
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    close->setObjectName(QStringLiteral("kapat"));
    buttons->addWidget(design);
    buttons->addWidget(close);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_files, 1);
    layout->addLayout(buttons);

    // The drives are filled before the first setFolder so that it can select the matching drive
    // entry.
    fillDrives();
    connect(m_drives, &QComboBox::activated, this,
            [this](int index) { setFolder(m_drives->itemData(index).toString()); });
    connect(m_folders, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Each folder item keeps the name to enter in UserRole, ".." included; QDir::absolutePath
        // in setFolder removes the "..", so "/home/a/.." becomes "/home".
        setFolder(QDir(m_folder).absoluteFilePath(item->data(Qt::UserRole).toString()));
    });
    connect(m_files, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_chosen = item->text(); });
    connect(design, &QPushButton::clicked, this, &TFRMTANIMLIRAPOR::design);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    setFolder(templateFolder);
    setFixedSize(640, 380);
}

void TFRMTANIMLIRAPOR::open(const QString &templateFolder, TFrm_DataModule_Rapor *reports,
                            DataSource *selectedCard, QWidget *parent)
{
    TFRMTANIMLIRAPOR window(templateFolder, reports, selectedCard, parent);
    window.exec();
}

void TFRMTANIMLIRAPOR::fillDrives()
{
    // QDir::drives gives the drive roots, and mounted volumes add any root not yet listed, so each
    // root appears once. The item data keeps Qt's form of the root for setFolder, while the text
    // shows native separators.
    QStringList roots;
    for (const QFileInfo &drive : QDir::drives())
        roots << drive.absoluteFilePath();
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    std::sort(roots.begin(), roots.end());
    for (const QString &root : roots)
        m_drives->addItem(QDir::toNativeSeparators(root), root);
}

void TFRMTANIMLIRAPOR::setFolder(const QString &folder)
{
    const QDir dir(folder);
    // A folder that does not exist falls back to the file system root, so the lists are never
    // built from a missing folder.
    m_folder = dir.exists() ? dir.absolutePath() : QDir::rootPath();
    m_folderLabel->setText(QDir::toNativeSeparators(m_folder));

    // The drive box follows: the longest root the folder lies under.
    int best = -1;
    // Example: for "/mnt/usb/Rapor" with roots "/" and "/mnt/usb", both are prefixes and
    // "/mnt/usb" wins with length 8 against 1. If no root matches, the box keeps its current
    // entry.
    qsizetype bestLength = -1;
    for (int i = 0; i < m_drives->count(); ++i) {
        const QString root = m_drives->itemData(i).toString();
        if (m_folder.startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0)
        m_drives->setCurrentIndex(best);

    QFileIconProvider icons;
    m_folders->clear();
    const QDir current(m_folder);
    // At a root there is no parent, so the ".." entry is left out.
    if (!current.isRoot()) {
        auto *up = new QListWidgetItem(icons.icon(QFileIconProvider::Folder), QStringLiteral(".."));
        up->setData(Qt::UserRole, QStringLiteral(".."));
        m_folders->addItem(up);
    }
    for (const QFileInfo &info :
         current.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto *item = new QListWidgetItem(icons.icon(QFileIconProvider::Folder), info.fileName());
        item->setData(Qt::UserRole, info.fileName());
        m_folders->addItem(item);
    }
    m_files->clear();
    for (const QFileInfo &info : current.entryInfoList({QStringLiteral("*.fr3")}, QDir::Files,
                                                       QDir::Name | QDir::IgnoreCase))
        m_files->addItem(new QListWidgetItem(icons.icon(info), info.fileName()));
    // The chosen name stays when the folder changes (it is loaded from the folder shown);
    // where this folder has a file of that name, the list shows it chosen.
    const QList<QListWidgetItem *> chosen = m_files->findItems(m_chosen, Qt::MatchExactly);
    // The default "*.fr3" matches no item, so no file shows as chosen until one is clicked.
    m_files->setCurrentItem(chosen.isEmpty() ? nullptr : chosen.constFirst());
}

QString TFRMTANIMLIRAPOR::designPath() const
{
    return m_folder + QLatin1Char('/') + m_chosen;
}

void TFRMTANIMLIRAPOR::design()
{
    // The link is made only when both the module and the card are given, and it is made before
    // either opener runs.
    if (m_reports && m_selectedCard)
        m_reports->link(QStringLiteral("Fr_Rapor"), m_selectedCard);
    const QString path = designPath();
    // A set opener replaces the modal designer completely.
    if (m_opener) {
        m_opener(path);
        return;
    }
    try {
        Reports::Designer::ReportDesigner::openTemplate(path, m_reports, this);
    } catch (const Reports::ReportError &error) {
        // A template that cannot be read throws ReportError; it is shown as a warning and the
        // dialog stays open.
        QMessageBox::warning(this, QStringLiteral("Uyarı"), error.message());
    }
}
