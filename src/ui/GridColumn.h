#pragma once

#include "CheckValue.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>

class Dataset;
class QWidget;

// One column of a banded grid, declared in code by the window:
//
//     {.caption = "İşlem Tutarı", .field = "HARCAMA", .band = GridColumn::Band::Right,
//      .width = 100, .alignment = Qt::AlignRight, .pattern = "#,##0.00", .color = Qt::red,
//      .footer = GridColumn::Footer::Sum, .footerBold = true, .footerColor = Qt::red}
//
// A running balance names no field but the two it sums: each cell is the sum of
// (balancePlus - balanceMinus) from the first row of the view down to its own.
struct GridColumn
{
    enum class Band
    {
        Left,
        Middle,
        Right
    };
    enum class Footer
    {
        None,
        Sum,
        Count
    };

    QString caption{};
    QString field{};
    Band band = Band::Middle;
    int width = 100; // in pixels
    Qt::Alignment alignment = Qt::AlignLeft;
    QString pattern{}; // display pattern (DisplayFormat)
    QColor color{};    // text colour; the view's own when invalid
    bool visible = true;
    Footer footer = Footer::None;
    QString footerPattern{}; // ",0.00" for sums and "0" for counts when empty
    bool footerBold = false;
    QColor footerColor{};
    bool sortable = true;
    bool headerFilter = false; // a drop-down of the values present in the header
    bool readOnly = false;
    // Shown as a check box: 1 ticked, 0 greyed and empty unticked; or with text storage ticked
    // for exactly "True" and unticked otherwise. Edited with a CheckEdit of that storage
    // unless `editor` says otherwise.
    bool checkBox = false;
    CheckStorage checkStorage = CheckStorage::Integer;
    QIcon icon{}; // shown in every cell of the column, before its text if any
    // A text colour per row, from the row's values (a count red at 0, blue above); `color`
    // where it gives an invalid colour.
    std::function<QColor(const Dataset &dataset, int datasetRow)> colorOf{};
    QString balancePlus{};
    QString balanceMinus{};
    // The editor of the in-place editing mode; one by the stored value's type when empty.
    std::function<QWidget *(QWidget *parent)> editor{};

    bool isRunningBalance() const { return !balancePlus.isEmpty(); }
};
