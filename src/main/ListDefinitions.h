#pragma once

#include "ui/GridColumn.h"

#include <QColor>
#include <QString>
#include <vector>

class BandedGrid;
class DataSource;

// The nine lists of the main window that can leave it as a spreadsheet. One definition per
// list: the grid of its tab and the command line's `liste` show and write the same columns,
// captions, formats, colours and footers.
enum class ListKind
{
    Harcama,     // "Harcama Listesi": the selected card's spendings
    Odeme,       // "Ödeme Listesi": the selected card's payments
    KartHareket, // "Seçili Kart Hareketler": the selected card's movements, running balance
    KalanTaksit, // "Seçili Kart Kalan Taksit": the selected card's spendings from a date on
    HesapKesim,  // "Kart Hesap Kesim-Son Ödeme": the statement table
    KartToplam,  // "Kart Toplam Raporu": totals per active card
    Hareketler,  // "Kart Hareketleri Tümü": movements of every active card
    Harcamalar,  // "Kart Harcamaları Tümü": spendings of every active card
    Taksit,      // "Kart Taksit Raporu": a year's instalments by month
};

struct ListDefinition
{
    ListKind kind;
    QString name;    // the list's name on the command line ("harcama")
    QString caption; // the caption of its tab
    std::vector<GridColumn> columns;
    // The tint of even rows; invalid for the system's tooltip background.
    QColor evenRowColor{};
    bool filterRow = true;
    bool headerBold = false;
    // Columns share the grid's width (one band) instead of fitting their content.
    bool stretchColumns = false;

    QColor evenRowTint() const;
};

namespace ListDefinitions {

const ListDefinition &of(ListKind kind);
// The definition with this command-line name; null when there is none.
const ListDefinition *byName(const QString &name);
// Every list, in the order of the main window's pages.
const std::vector<ListDefinition> &all();
// The command-line names, comma separated, for help and error texts.
QString names();

// Gives `grid` the list's columns over `source`, with its look: even-row tint, filter row,
// header, and columns fitted to their content (or stretched).
void apply(BandedGrid &grid, DataSource &source, ListKind kind);

} // namespace ListDefinitions
