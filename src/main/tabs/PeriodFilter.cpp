#include "PeriodFilter.h"

#include "ui/Editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

PeriodFilter::PeriodFilter(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(4);
    Edt_Baslangic = new DateEdit(this);
    Edt_Bitis = new DateEdit(this);
    // Each box as wide as a date and its calendar button need, not a line edit's usual
    // seventeen characters: the strip above the spending list holds two groups and a button.
    // The box's own frame, margins and button are what its minimum size adds to one character.
    for (DateEdit *box : {Edt_Baslangic, Edt_Bitis}) {
        const QFontMetrics metrics = box->fontMetrics();
        const int chrome = box->minimumSizeHint().width() - metrics.maxWidth();
        const int text = std::max(metrics.horizontalAdvance(QStringLiteral("00.00.0000")),
                                  metrics.horizontalAdvance(QStringLiteral("__.__.____")));
        box->setFixedWidth(chrome + text + 6); // and the cursor beyond the last digit
    }
    Btn_Sorgula = new QPushButton(QStringLiteral("Sorgula"), this);
    Btn_Tumunu_Listele = new QPushButton(QStringLiteral("Tümünü Listele"), this);
    layout->addWidget(Edt_Baslangic);
    const auto word = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setContentsMargins(3, 0, 3, 0);
        return label;
    };
    layout->addWidget(word(QStringLiteral("ile")));
    layout->addWidget(Edt_Bitis);
    layout->addWidget(word(QStringLiteral("arasında")));
    layout->addWidget(Btn_Sorgula);
    layout->addWidget(Btn_Tumunu_Listele);
    layout->addStretch(1);

    connect(Btn_Sorgula, &QPushButton::clicked, this, [this] { emit queryRequested(period()); });
    connect(Btn_Tumunu_Listele, &QPushButton::clicked, this, &PeriodFilter::allRequested);
    // Escape answers as "Sorgula" while the tab holding the group shows, wherever the focus is
    // in the main window (the card tree, the other side's boxes): a hidden tab's shortcut is
    // not active.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), parent);
    escape->setContext(Qt::WindowShortcut);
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
