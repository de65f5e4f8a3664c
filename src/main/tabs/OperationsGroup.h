#pragma once

#include <QGroupBox>
#include <QStringList>

class QMenu;
class QPushButton;
class QToolButton;

// The group " İşlemler " above the spending and payment lists: a drop-down button that adds a
// record of the kind chosen from its menu, then "… Güncelle", "… Sil" and "Kayıt Bilgisi".
// The tab connects the buttons and the menu's actions to the entry windows' commands.
class OperationsGroup : public QGroupBox
{
    Q_OBJECT

public:
    // `kinds` are the menu's items in order, an empty text for a separator.
    OperationsGroup(const QString &addCaption, const QStringList &kinds,
                    const QString &updateCaption, const QString &deleteCaption, QWidget *parent);

    QToolButton *Btn_Ekle = nullptr;
    QMenu *Menu_Ekle = nullptr;
    QPushButton *Btn_Guncelle = nullptr;
    QPushButton *Btn_Sil = nullptr;
    QPushButton *Btn_Kayit_Bilgisi = nullptr;
};
