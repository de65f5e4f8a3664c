#pragma once

#include <QDialog>
#include <QVariant>

class AppContext;
class BandedTree;
class QPushButton;
class RecordEditing;
class TFrm_DataModule;

// The card definitions window ("Kredi Kartı : Kart Giriş"): every card of the company, active
// or not, in a tree edited in place, main cards on top and supplementary cards under the card
// they hang on, at any depth. "Asıl Kart Ekle" and "Ek Kart Ekle" store a new card at once and
// put the cursor in its description; "Kart Sil" deletes a card without supplementary cards,
// with its spendings and payments, after a question. Everything stays in the company
// transaction until "&Tamam" commits it (and the main window reads its card list again) or
// "İ&ptal" rolls it back. The window has no close box; it is destroyed when it closes, and the
// list it edits (Tbl_Kredi_Karti_Kayit) stays open.
class TFrm_Kredi_Kartlari : public QDialog
{
    Q_OBJECT

public:
    // Opens Tbl_Kredi_Karti_Kayit, or reads it again; throws when it cannot be read, and no
    // window opens.
    explicit TFrm_Kredi_Kartlari(AppContext &context, QWidget *parent = nullptr);

    // Creates the window and shows it modally over `parent`; it deletes itself when closed.
    static void execute(AppContext &context, QWidget *parent);

    BandedTree *Tree_Kart = nullptr;
    QPushButton *Btn_Asil_Kart_Ekle = nullptr;
    QPushButton *Btn_Ek_Kart_Ekle = nullptr;
    QPushButton *Btn_Kart_Sil = nullptr;
    QPushButton *Btn_Tamam = nullptr;
    QPushButton *Btn_Iptal = nullptr;

public slots:
    // Escape and the window manager do not close the window: only "&Tamam" and "İ&ptal" do.
    void reject() override;

private:
    void buildTree();
    void asilKartEkle();
    void ekKartEkle();
    void kartSil();
    void tamam();
    void iptal();
    bool descriptionsGiven();
    void editDescription();

    AppContext &m_context;
    TFrm_DataModule &m_dm;
    RecordEditing *m_editing = nullptr;
    int m_columnsWidth = 0; // the declared widths of the tree's columns, in pixels
    QVariant FParentValue;  // the card the last supplementary card was added under
};
