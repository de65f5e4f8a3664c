/*
 * Builds a strip with the year box and "Listele" above the instalment grid. It lists the chosen
 * year by running SP_TAKSIT_AYLIK into Tbl_Rapor. The button and Enter in the box list inside the
 * action guard. Showing the tab sets the box to today's year, then lists without the guard.
 */
#include "InstalmentReportTab.h"

#include "data/TFrm_DataModule.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/BandedGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

InstalmentReportTab::InstalmentReportTab(AppContext &context, QWidget *parent)
    : MainWindowTab(context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *strip = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Yıl Seçiniz : "), this);
    Edt_Yil = new QSpinBox(this);
    // Any four-digit year from 1900 is accepted. The spin arrows are hidden, so the year is typed.
    Edt_Yil->setRange(1900, 9999);
    Edt_Yil->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Edt_Yil->setAlignment(Qt::AlignRight);
    label->setBuddy(Edt_Yil);
    Btn_Listele = new QPushButton(QStringLiteral("Listele"), this);
    strip->addWidget(label);
    strip->addWidget(Edt_Yil);
    strip->addWidget(Btn_Listele);
    strip->addStretch(1);
    layout->addLayout(strip);
    layout->addWidget(makeGrid(ListKind::Taksit, context.company().Ds_Rapor), 1);

    connect(Btn_Listele, &QPushButton::clicked, this,
            ActionGuard::wrap(this, [this] { listele(); }));
    // Enter in the year box lists as the button does.
    connect(Edt_Yil, &QSpinBox::editingFinished, this, [this] {
        // editingFinished also fires when the box loses focus. Only a box still holding the focus,
        // as after Enter, lists, so clicking away does not run the report.
        if (Edt_Yil->hasFocus())
            ActionGuard::run(this, [this] { listele(); });
    });
}

QString InstalmentReportTab::caption() const
{
    return QStringLiteral("Kart Taksit Raporu");
}

void InstalmentReportTab::shown()
{
    Edt_Yil->setValue(m_context.today().year());
    listele();
}

void InstalmentReportTab::listele()
{
    Dataset &report = m_context.company().Tbl_Rapor;
    // Closed before the SQL and parameter change, since other features may have left Tbl_Rapor
    // open on their own query.
    report.close();
    report.setSelectSql({QStringLiteral("select * from SP_TAKSIT_AYLIK(:p1)")});
    report.setParameter(QStringLiteral("p1"), Edt_Yil->value());
    report.prepare();
    report.open();
}
