#include "TFrm_Giris.h"

#include "Login.h"
#include "Program.h"
#include "data/ConnectionSettings.h"
#include "data/Settings.h"
#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "main/TFRMANAFORM.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/Product.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A credit card with a padlock over its corner, drawn at the screen's pixel ratio.
QPixmap loginPicture(qreal pixelRatio)
{
    const QSize size(96, 104);
    QPixmap picture(size * pixelRatio);
    picture.setDevicePixelRatio(pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient cardFill(0, 10, 0, 64);
    cardFill.setColorAt(0, QColor(52, 104, 178));
    cardFill.setColorAt(1, QColor(22, 52, 112));
    painter.setPen(QPen(QColor(16, 38, 84), 1));
    painter.setBrush(cardFill);
    painter.drawRoundedRect(QRectF(2.5, 10.5, 86, 56), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(226, 190, 96));
    painter.drawRoundedRect(QRectF(12, 22, 17, 13), 2, 2);
    painter.setBrush(QColor(255, 255, 255, 210));
    for (int group = 0; group < 4; ++group)
        painter.drawRoundedRect(QRectF(12 + group * 18, 44, 14, 4), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(12, 54, 30, 3), 1.5, 1.5);

    QPainterPath shackle;
    shackle.moveTo(58, 74);
    shackle.lineTo(58, 64);
    shackle.arcTo(QRectF(58, 52, 24, 24), 180, -180);
    shackle.lineTo(82, 74);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(120, 124, 132), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(shackle);
    QLinearGradient bodyFill(0, 72, 0, 100);
    bodyFill.setColorAt(0, QColor(244, 206, 96));
    bodyFill.setColorAt(1, QColor(196, 148, 40));
    painter.setPen(QPen(QColor(140, 100, 20), 1));
    painter.setBrush(bodyFill);
    painter.drawRoundedRect(QRectF(50.5, 72.5, 40, 29), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 50, 10));
    painter.drawEllipse(QPointF(70.5, 84), 3.5, 3.5);
    painter.drawRect(QRectF(69, 85, 3, 8));
    return picture;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TFrm_Giris::TFrm_Giris(Program &program, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , m_program(program)
{
    setWindowTitle(Product::loginCaption());
    buildControls();
    adjustSize();
    setFixedSize(size());
    move(screen()->availableGeometry().center() - rect().center());

    Settings::clearStoredAliases();
    m_program.createModules();
}

TFrm_Giris::~TFrm_Giris() = default;

void TFrm_Giris::buildControls()
{
    Grp_Giris = new QGroupBox(QStringLiteral(" Kullanıcı Girişi "), this);
    Img_Giris = new QLabel(Grp_Giris);
    Img_Giris->setPixmap(loginPicture(devicePixelRatioF()));
    Img_Giris->setAlignment(Qt::AlignCenter);

    Cmb_Firma_Kodu = new QComboBox(Grp_Giris);
    Cmb_Firma_Kodu->setEditable(true);
    // Enter moves on; it must not add the typed text to the list.
    Cmb_Firma_Kodu->setInsertPolicy(QComboBox::NoInsert);
    // Codes are matched exactly: the box's completer and the match it makes when the focus
    // leaves must not turn a typed "abc" into the listed "ABC".
    Cmb_Firma_Kodu->completer()->setCaseSensitivity(Qt::CaseSensitive);
    Cmb_Firma_Kodu->setMinimumWidth(170);
    Edt_Kullanici_Adi = new QLineEdit(Grp_Giris);
    Edt_Sifre = new QLineEdit(Grp_Giris);
    Edt_Sifre->setEchoMode(QLineEdit::Password);
    Chk_Animsa = new QCheckBox(QStringLiteral("Kullanıcı Bilgilerini Anımsa "), Grp_Giris);
    Chk_Animsa->setLayoutDirection(Qt::RightToLeft); // the text left of the box
    Btn_Tamam = new QPushButton(QStringLiteral("&Tamam"), Grp_Giris);
    Btn_Iptal = new QPushButton(QStringLiteral("İ&ptal"), Grp_Giris);
    // Enter is handled per control (eventFilter); no button is the dialog's default.
    for (QPushButton *button : {Btn_Tamam, Btn_Iptal}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Firma Kodu :"), Grp_Giris), 0, 0);
    fields->addWidget(Cmb_Firma_Kodu, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Kullanıcı Adı:"), Grp_Giris), 1, 0);
    fields->addWidget(Edt_Kullanici_Adi, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Şifre           :"), Grp_Giris), 2, 0);
    fields->addWidget(Edt_Sifre, 2, 1);
    fields->addWidget(Chk_Animsa, 3, 0, 1, 2, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Btn_Tamam);
    buttons->addWidget(Btn_Iptal);
    fields->addLayout(buttons, 4, 0, 1, 2);

    auto *group = new QHBoxLayout(Grp_Giris);
    group->addWidget(Img_Giris, 0, Qt::AlignTop);
    group->addSpacing(6);
    group->addLayout(fields);

    Lbl_Yapimci = new QLabel(Product::maker(), this);
    QFont bold = Lbl_Yapimci->font();
    bold.setBold(true);
    Lbl_Yapimci->setFont(bold);
    Lbl_Web = Product::webLabel(this);
    Lbl_Mail = Product::mailLabel(this);
    auto *maker = new QHBoxLayout;
    maker->addWidget(Lbl_Yapimci);
    maker->addStretch();
    maker->addWidget(Lbl_Web);
    maker->addSpacing(12);
    maker->addWidget(Lbl_Mail);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grp_Giris);
    layout->addLayout(maker);

    setTabOrder(Cmb_Firma_Kodu, Edt_Kullanici_Adi);
    setTabOrder(Edt_Kullanici_Adi, Edt_Sifre);
    setTabOrder(Edt_Sifre, Chk_Animsa);
    setTabOrder(Chk_Animsa, Btn_Tamam);
    setTabOrder(Btn_Tamam, Btn_Iptal);

    // The editable box keeps the focus itself, but its line edit may still see a key first.
    for (QObject *watched :
         std::initializer_list<QObject *>{Cmb_Firma_Kodu, Cmb_Firma_Kodu->lineEdit(),
                                          Edt_Kullanici_Adi, Edt_Sifre, Chk_Animsa, Btn_Tamam})
        watched->installEventFilter(this);

    connect(Btn_Tamam, &QPushButton::clicked, this, [this] { tamam(); });
    connect(Btn_Iptal, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_Giris::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    fillOnShow();
}

// Reads the data folder, opens the registry and lists its companies, then puts in the
// remembered login. When the registry cannot be opened the error is shown and the window
// opens empty.
void TFrm_Giris::fillOnShow()
{
    const Settings &settings = m_program.settings();
    m_program.setDataFolder(settings.dataFolder());
    Login login(m_program.registry());
    const bool opened = ActionGuard::run(this, [&] {
        login.openRegistry(m_program.dataFolder(), settings);
        Cmb_Firma_Kodu->addItems(login.companyCodes());
    });
    // Filling the list selects its first code; the box starts with the remembered one or empty.
    Cmb_Firma_Kodu->setCurrentIndex(-1);
    if (opened) {
        const Settings::RememberedLogin remembered = settings.readRememberedLogin();
        Chk_Animsa->setChecked(remembered.remember);
        Cmb_Firma_Kodu->setEditText(remembered.company);
        Edt_Kullanici_Adi->setText(remembered.user);
        Edt_Sifre->setText(remembered.password);
    }
    if (Chk_Animsa->isChecked())
        Btn_Tamam->setFocus();
    else
        Cmb_Firma_Kodu->setFocus();
}

bool TFrm_Giris::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    QWidget *next = nullptr;
    if (watched == Cmb_Firma_Kodu || watched == Cmb_Firma_Kodu->lineEdit()) {
        if (isEnter(key))
            next = Edt_Kullanici_Adi;
    } else if (watched == Edt_Kullanici_Adi) {
        if (isEnter(key) || key == Qt::Key_Down)
            next = Edt_Sifre;
        else if (key == Qt::Key_Up)
            next = Cmb_Firma_Kodu;
    } else if (watched == Edt_Sifre) {
        if (key == Qt::Key_Up) {
            next = Edt_Kullanici_Adi;
        } else if (isEnter(key)) {
            tamam();
            return true;
        }
    } else if ((watched == Btn_Tamam || watched == Chk_Animsa) && isEnter(key)) {
        // On the remember box, the last field before the buttons, Enter logs in as it does
        // from the password; Space ticks the box.
        tamam();
        return true;
    }
    if (!next)
        return QDialog::eventFilter(watched, event);
    next->setFocus();
    return true;
}

void TFrm_Giris::tamam()
{
    ActionGuard::run(this, [this] { logIn(); });
}

void TFrm_Giris::logIn()
{
    Login login(m_program.registry());
    const Login::Credentials typed{Cmb_Firma_Kodu->currentText(), Edt_Kullanici_Adi->text(),
                                   Edt_Sifre->text()};
    switch (login.check(typed)) {
    case Login::Result::NoCompany:
    case Login::Result::MissingInput:
        return;
    case Login::Result::WrongUser:
        Messages::error(this, QStringLiteral("Yanlış Kullanıcı Adı"));
        Edt_Kullanici_Adi->setFocus();
        return;
    case Login::Result::WrongPassword:
        Messages::error(this, QStringLiteral("Yanlış Şifre"));
        Edt_Sifre->setFocus();
        return;
    case Login::Result::Accepted:
        break;
    }

    const Settings &settings = m_program.settings();
    const Login::ChosenCompany chosen = login.chosenCompany();
    Login::openCompany(m_program.dm().Database, m_program.dataFolder(), chosen,
                       settings.connection());
    AppContext &context = m_program.context();
    context.setUser(User::fromCurrentRow(m_program.registry().Tbl_Kullanicilar));
    context.setOpenCompany({chosen.code, chosen.title});
    try {
        TFRMANAFORM::startUp(context);
    } catch (...) {
        // A main window left behind by a failed start-up would outlive a cancelled login.
        delete context.mainWindow();
        throw;
    }

    // The login has succeeded whatever happens to the settings file: a failed write is shown
    // and the main window stays.
    Settings::RememberedLogin remembered;
    if (Chk_Animsa->isChecked())
        remembered = {.remember = true,
                      .company = typed.company,
                      .user = typed.user,
                      .password = typed.password};
    ActionGuard::run(this, [&] { settings.writeRememberedLogin(remembered); });
    accept();
}
