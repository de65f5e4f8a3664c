#pragma once

#include "calendar/StatementCalendar.h"

#include <QGroupBox>
#include <optional>

class DateEdit;
class QPushButton;

// The period group of a list: the from box, "ile", the to box, "arasında", then "Sorgula" and
// "Tümünü Listele". The boxes take dates only. "Sorgula" asks for the list of the period in the
// boxes, "Tümünü Listele" for the whole list; Escape answers as "Sorgula" whenever the tab that
// holds the group shows, wherever the focus is in the window.
class PeriodFilter : public QGroupBox
{
    Q_OBJECT

public:
    PeriodFilter(const QString &title, QWidget *parent);

    // Puts a period into the boxes; nothing empties them.
    void setPeriod(const std::optional<StatementCalendar::Period> &period);
    // The period in the boxes; either end may be invalid when its box is empty.
    StatementCalendar::Period period() const;

    DateEdit *Edt_Baslangic = nullptr;
    DateEdit *Edt_Bitis = nullptr;
    QPushButton *Btn_Sorgula = nullptr;
    QPushButton *Btn_Tumunu_Listele = nullptr;

signals:
    // "Sorgula" (or Escape): the list of the period in the boxes.
    void queryRequested(const StatementCalendar::Period &period);
    // "Tümünü Listele": the whole list.
    void allRequested();
};
