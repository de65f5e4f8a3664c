#include "TFRMHAKKINDA.h"

#include "ui/Product.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFRMHAKKINDA::TFRMHAKKINDA(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Hakkında"));

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    Lbl_Urun = new QLabel(Product::name(), this);
    QFont title = Lbl_Urun->font();
    title.setPointSizeF(title.pointSizeF() * 1.8);
    title.setBold(true);
    Lbl_Urun->setFont(title);
    Lbl_Surum = new QLabel(QStringLiteral("Sürüm %1").arg(Product::version()), this);
    auto *purpose =
        new QLabel(QStringLiteral("Kredi kartı harcama, ödeme ve hesap kesim takibi"), this);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    Lbl_Firma = new QLabel(Product::maker(), this);
    QFont bold = Lbl_Firma->font();
    bold.setBold(true);
    Lbl_Firma->setFont(bold);
    Lbl_Web = Product::webLabel(this);
    Lbl_Mail = Product::mailLabel(this);

    auto *texts = new QVBoxLayout;
    texts->addWidget(Lbl_Urun);
    texts->addWidget(Lbl_Surum);
    texts->addWidget(purpose);
    texts->addSpacing(8);
    texts->addWidget(line);
    texts->addWidget(Lbl_Firma);
    texts->addWidget(Lbl_Web);
    texts->addWidget(Lbl_Mail);

    auto *body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(texts, 1);

    auto *buttons = new QDialogButtonBox(this);
    Btn_Tamam = buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    Btn_Tamam->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFRMHAKKINDA::execute(QWidget *parent)
{
    TFRMHAKKINDA box(parent);
    box.exec();
}
