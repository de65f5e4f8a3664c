/*
 * Shows the focused row's entry and update stamps from the given dataset as a read-only, four-row
 * vertical grid with a single "Tamam" button. The grid is fixed to the height of its contents, and
 * the window is fixed to its designed size or to what the layout needs. execute runs it modally on
 * the stack, so each opening builds a fresh window.
 */
#include "TFrm_Kayit_Bilgisi.h"

#include "data/Columns.h"
#include "ui/Dialogs.h"
#include "ui/VerticalGrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_Kayit_Bilgisi::TFrm_Kayit_Bilgisi(Dataset &source, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
{
    setWindowTitle(QStringLiteral("Kullanıcı Kayıt Bilgisi"));
    setModal(true);
    Grd_Kayit_Bilgisi = new VerticalGrid(this);
    // Wide enough for the longest caption, "Güncelleyen Kullanıcı".
    Grd_Kayit_Bilgisi->setCaptionWidth(119);
    Grd_Kayit_Bilgisi->setShowGrid(true);
    // One display pattern serves both timestamp rows.
    const QString stamp = QStringLiteral("dd.mm.yyyy hh:nn:ss");
    Grd_Kayit_Bilgisi->setRows(
        source,
        {
            {.caption = QStringLiteral("Ekleme Tarihi"),
             .field = Column::EklemeTarih,
             .pattern = stamp},
            {.caption = QStringLiteral("Ekleyen Kullanıcı"), .field = Column::Ekleyen},
            {.caption = QStringLiteral("Güncelleme Tarihi"),
             .field = Column::DuzenlemeTarih,
             .pattern = stamp},
            {.caption = QStringLiteral("Güncelleyen Kullanıcı"), .field = Column::Duzenleyen},
        });
    Grd_Kayit_Bilgisi->setReadOnly(true);
    // Without focus the grid cannot take keys, so Enter reaches the default "Tamam".
    Grd_Kayit_Bilgisi->setFocusPolicy(Qt::NoFocus);
    // Fixing the grid to its content height shows all four rows with no scroll bar; the stretch
    // below takes any spare room.
    Grd_Kayit_Bilgisi->setFixedHeight(Grd_Kayit_Bilgisi->contentHeight());

    Btn_Tamam = new QPushButton(QStringLiteral("Tamam"), this);
    Btn_Tamam->setDefault(true);
    connect(Btn_Tamam, &QPushButton::clicked, this, &QDialog::accept);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_Tamam);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Grd_Kayit_Bilgisi);
    layout->addStretch(1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The designed size of 358×167 grows only where the layout's minimum is larger, for example
    // with a bigger font.
    setFixedSize(QSize(358, 167).expandedTo(layout->totalMinimumSize()));
}

void TFrm_Kayit_Bilgisi::execute(Dataset &source, QWidget *parent)
{
    // A stack window: exec blocks until "Tamam" or Escape, and the window is destroyed on return.
    TFrm_Kayit_Bilgisi window(source, parent);
    window.exec();
}

void TFrm_Kayit_Bilgisi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set after the base handler has run, so the button ends up holding the focus once the window
    // is shown.
    Btn_Tamam->setFocus();
}
