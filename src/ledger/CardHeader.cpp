/*
 * Builds the card strip from the card list's current row, with a picture on the left and three
 * labels stacked on the right. The texts are read once, at construction, and are empty when the
 * list is closed or has no current row.
 */
#include "CardHeader.h"

#include "data/Columns.h"
#include "data/Dataset.h"
#include "ui/Pictograms.h"
#include "ui/TextMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CardHeader::CardHeader(const Dataset &cards, QWidget *parent)
    : QFrame(parent)
{
    // Without auto-fill the frame does not paint its palette's window colour, so the white would
    // not show.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFrameShape(QFrame::StyledPanel);

    const bool onCard = cards.isOpen() && cards.currentRow() >= 0;
    const auto text = [&](const QString &field) {
        return onCard ? cards.value(field).toString() : QString();
    };
    auto *picture = new QLabel(this);
    picture->setPixmap(
        Pictograms::tile(QColor(0x2f, 0x6d, 0xb5), QStringLiteral("KK")).pixmap(36, 36));
    Lbl_Kart_Aciklama = new QLabel(text(Column::KartAciklama), this);
    QFont bold = Lbl_Kart_Aciklama->font();
    bold.setBold(true);
    Lbl_Kart_Aciklama->setFont(bold);
    Lbl_Kart_Turu = new QLabel(text(Column::KartTuru), this);
    Lbl_Kart_No = new QLabel(text(Column::KartNo), this);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    for (QLabel *label : {Lbl_Kart_Aciklama, Lbl_Kart_Turu, Lbl_Kart_No}) {
        // Keeps each label one line high even when its text is empty.
        label->setMinimumHeight(TextMetrics::lineHeight(label->font()));
        texts->addWidget(label);
    }
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(10);
    layout->addWidget(picture, 0, Qt::AlignVCenter);
    // Stretch 1 gives the text column all spare width; the picture keeps its pixmap size.
    layout->addLayout(texts, 1);
}
