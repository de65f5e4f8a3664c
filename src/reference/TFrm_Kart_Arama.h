#pragma once

#include "data/DataSource.h"
#include "data/Dataset.h"

#include <QDialog>

class AppContext;
class BandedGrid;
class QPushButton;
class TFrm_DataModule;

// The card search ("Kredi Kartı Arama Bölümü"): the active cards in a grid whose filter row
// narrows them as the user types parts of a description, type, name, holder or bank, Turkish
// letters matched as a Turkish reader expects. The row the grid stands on becomes the main
// window's selected card, with everything that follows a card change. The grid shows a copy of
// the main window's card list, so that its filter leaves the main window's card tree whole.
// "Kapat" and Escape close it.
class TFrm_Kart_Arama : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_Kart_Arama(AppContext &context, QWidget *parent = nullptr);
    ~TFrm_Kart_Arama() override;

    // Creates the window and shows it modally over `parent`; it deletes itself when closed.
    static void execute(AppContext &context, QWidget *parent);

    BandedGrid *Grid_Kart_Arama = nullptr;
    QPushButton *Btn_Kapat = nullptr;

private:
    void selectCard(int row);

    TFrm_DataModule &m_dm;
    // The active cards as the grid shows them: rows of the program's own, never written.
    Dataset m_cards;
    DataSource m_source{m_cards};
};
