/*
 * Builds the operations group in one row: a drop-down add button, then the update, delete and
 * "Kayıt Bilgisi" push buttons. The add button's menu lists the given kinds in order, with each
 * empty text becoming a separator. It connects nothing; the owning tab wires the buttons and the
 * menu's actions.
 */
#include "OperationsGroup.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

OperationsGroup::OperationsGroup(const QString &addCaption, const QStringList &kinds,
                                 const QString &updateCaption, const QString &deleteCaption,
                                 QWidget *parent)
    : QGroupBox(QStringLiteral(" İşlemler "), parent)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(4);
    Btn_Ekle = new QToolButton(this);
    Btn_Ekle->setText(addCaption);
    Btn_Ekle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // InstantPopup opens the menu on any press, since the add button has no action of its own.
    Btn_Ekle->setPopupMode(QToolButton::InstantPopup);
    Menu_Ekle = new QMenu(Btn_Ekle);
    for (const QString &kind : kinds) {
        if (kind.isEmpty())
            Menu_Ekle->addSeparator();
        else
            Menu_Ekle->addAction(kind);
    }
    Btn_Ekle->setMenu(Menu_Ekle);
    Btn_Guncelle = new QPushButton(updateCaption, this);
    Btn_Sil = new QPushButton(deleteCaption, this);
    Btn_Kayit_Bilgisi = new QPushButton(QStringLiteral("Kayıt Bilgisi"), this);
    // The drop-down as high as the push buttons beside it.
    Btn_Ekle->setMinimumHeight(Btn_Guncelle->sizeHint().height());
    layout->addWidget(Btn_Ekle);
    layout->addWidget(Btn_Guncelle);
    layout->addWidget(Btn_Sil);
    layout->addWidget(Btn_Kayit_Bilgisi);
}
