#include "TFrm_Acilis_Uyari.h"

#include "data/TFrm_DataModule.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QPointer<TFrm_Acilis_Uyari> openWindow;
}

// Placeholder until the window is built: a closable dialog with the check box.
TFrm_Acilis_Uyari::TFrm_Acilis_Uyari(TFrm_DataModule &, const Settings &, QWidget *parent, const QDate &)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Hesap Kesim ve Son Ödeme Günü Gelen Kartlar"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    Chk_Acilis = new QCheckBox(this);
    Btn_Kapat = new QPushButton(QStringLiteral("Kapat"), this);
    layout->addWidget(PageControl);
    layout->addWidget(Chk_Acilis);
    layout->addWidget(Btn_Kapat);
    connect(Btn_Kapat, &QPushButton::clicked, this, &QDialog::accept);
    openWindow = this;
}

TFrm_Acilis_Uyari::~TFrm_Acilis_Uyari() = default;

void TFrm_Acilis_Uyari::execute(TFrm_DataModule &dm, const Settings &settings, QWidget *parent, const QDate &today)
{
    TFrm_Acilis_Uyari window(dm, settings, parent, today);
    window.exec();
}

TFrm_Acilis_Uyari *TFrm_Acilis_Uyari::instance()
{
    return openWindow;
}
