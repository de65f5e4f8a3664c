#pragma once

#include <QFrame>

class Dataset;
class QLabel;

// The strip across the top of the spending and payment windows: the card picture and the card
// the entry is for (the current row of the card list), its description in bold, its type and its
// number. The card cannot change while an entry window is open, so the texts are read once.
class CardHeader : public QFrame
{
    Q_OBJECT

public:
    CardHeader(const Dataset &cards, QWidget *parent);

    QLabel *Lbl_Kart_Aciklama = nullptr;
    QLabel *Lbl_Kart_Turu = nullptr;
    QLabel *Lbl_Kart_No = nullptr;
};
