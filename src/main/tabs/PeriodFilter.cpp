#include "PeriodFilter.h"

#include "ui/Editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

PeriodFilter::PeriodFilter(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
    auto *layout = new QHBoxLayout(this);
    Edt_Baslangic = new DateEdit(this);
    Edt_Bitis = new DateEdit(this);
    for (DateEdit *box : {Edt_Baslangic, Edt_Bitis})
        box->setMinimumWidth(box->sizeHint().width());
    Btn_Sorgula = new QPushButton(QStringLiteral("Sorgula"), this);
    Btn_Tumunu_Listele = new QPushButton(QStringLiteral("Tümünü Listele"), this);
    layout->addWidget(Edt_Baslangic);
    layout->addWidget(new QLabel(QStringLiteral("ile"), this));
    layout->addWidget(Edt_Bitis);
    layout->addWidget(new QLabel(QStringLiteral("arasında"), this));
    layout->addWidget(Btn_Sorgula);
    layout->addWidget(Btn_Tumunu_Listele);
    layout->addStretch(1);

    connect(Btn_Sorgula, &QPushButton::clicked, this, [this] { emit queryRequested(period()); });
    connect(Btn_Tumunu_Listele, &QPushButton::clicked, this, &PeriodFilter::allRequested);
    // Escape answers as "Sorgula" while the tab holding the group shows.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), parent);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, Btn_Sorgula, &QPushButton::click);
}

void PeriodFilter::setPeriod(const std::optional<StatementCalendar::Period> &period)
{
    Edt_Baslangic->setValue(period ? QVariant(period->from) : QVariant());
    Edt_Bitis->setValue(period ? QVariant(period->to) : QVariant());
}

StatementCalendar::Period PeriodFilter::period() const
{
    return {Edt_Baslangic->value().toDate(), Edt_Bitis->value().toDate()};
}
