#pragma once

#include <QMainWindow>
#include <QMargins>
#include <array>
#include <memory>
#include <vector>

class AppContext;
class BandedGrid;
class CategoryChart;
class DataTree;
class Dataset;
class MainWindowTab;
class PaymentListTab;
class PrintMenu;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TFrm_DataModule;
class SpendingListTab;

namespace Reports {
class Report;
}

// The main window: the active cards as a tree on the left with the selected card's spendings
// by category under it; on the right the selected card's details and lists, and the lists
// over every card, in tabs; a toolbar across the top opens the other windows. The window is
// the frame: each list is a tab class of its own (src/main/tabs), told by the frame when the
// selected card changes and when it is shown. Everything that depends on the selected card
// follows the current row of Tbl_Kredi_Karti, which the tree moves. One instance exists from
// the end of the login until the program ends; closing it ends the program.
class TFRMANAFORM : public QMainWindow
{
    Q_OBJECT

public:
    // The main tabs, in their order.
    enum MainTab
    {
        SeciliKartIslemleri = 0,
        HesapKesimSonOdeme = 1,
        KartToplamRaporu = 2,
        KartHareketleriTumu = 3,
        KartHarcamalariTumu = 4,
        KartTaksitRaporu = 5,
    };
    // The inner tabs of the first main tab.
    enum InnerTab
    {
        HarcamaListesi = 0,
        OdemeListesi = 1,
        SeciliKartHareketler = 2,
        SeciliKartKalanTaksit = 3,
    };

    // Fixes the program's number and date formats, reads the start-up warning switch and
    // becomes the context's main window. The context must outlive the window.
    explicit TFRMANAFORM(AppContext &context, QWidget *parent = nullptr);
    ~TFRMANAFORM() override;

    // The start-up the login runs once the company database is open: creates the window and
    // shows it; when Acilis.ini says the warnings open at start, opens the opening warnings
    // window modally and returns when it is closed. The window deletes itself when closed.
    static TFRMANAFORM *startUp(AppContext &context);

    // The exit command: asks, and on Evet closes the company connection and the window.
    void programdanCikis();
    // The selected-card change: date lines, list periods, spending list, distribution, totals.
    void selectedCardChanged();

    // "Excel'le Aktar": with the user's right, the grid of the tab showing (nothing when it has
    // none) goes to the workbook chosen in the save dialog.
    void excelleAktar();
    // The save dialog (the last file chosen offered again, no question before overwriting) and
    // the export of `grid`'s view, with a cancellable progress window for long lists.
    void excelleAktar(BandedGrid &grid);
    // "Yazdır" of the statement table: with the user's right, Kart_Uyari.fr3 in the window's
    // own report engine, its cross tables filled from `grid`'s view, in the preview.
    void kartUyariYazdir(BandedGrid &grid);

    // Toolbar, in its order.
    QToolBar *ToolBar = nullptr;
    QAction *Btn_Kredi_Kartlari = nullptr;
    QAction *Btn_Harcamalar = nullptr;
    QAction *Btn_Odemeler = nullptr;
    QAction *Btn_Kart_Arama = nullptr;
    QAction *Btn_Islemler = nullptr;
    QAction *Btn_Analiz = nullptr;
    QAction *Btn_Toplamlar = nullptr;
    QAction *Btn_Hareketler = nullptr;
    QAction *Btn_Excel = nullptr;
    QAction *Btn_Yazdir = nullptr;
    QAction *Btn_Uyari = nullptr;
    QAction *Btn_Tanimlar = nullptr;
    QAction *Btn_Hakkinda = nullptr;
    QAction *Btn_Cikis = nullptr;

    // Drop-down menus.
    PrintMenu *pm_yazdir = nullptr;
    QMenu *pm_tanimlar = nullptr;
    QAction *Mn_Nevi_Tanimlari = nullptr;
    QAction *Mn_Personel_Tanimlari = nullptr;
    QAction *Mn_Banka_Tanimlari = nullptr;
    QAction *Mn_Kullanici_Tanimlari = nullptr;
    QAction *Mn_Sirketim = nullptr;

    // Left panel.
    // Between the card panel and the right side; the panel's width is kept from run to run.
    QSplitter *Splitter = nullptr;
    // Between the card tree and the category donut.
    QSplitter *Splitter_Kart = nullptr;
    DataTree *Tree_Kart = nullptr;
    QMenu *pm_kart = nullptr;
    QAction *Mn_Kredi_Kartlari = nullptr;
    QAction *Mn_Ek_Kartlari_Gizle = nullptr;
    QAction *Mn_Tum_Kartlar = nullptr;
    BandedGrid *Grid_Dagilim = nullptr;
    CategoryChart *Chart_Kategori = nullptr;

    // Right side.
    QTabWidget *Pc_Ana = nullptr;
    QTabWidget *Pc_Kart = nullptr;

    // Detail panel.
    QLineEdit *Edt_Kart_Aciklama = nullptr;
    QLineEdit *Edt_Kart_Turu = nullptr;
    QLineEdit *Edt_Kart_No = nullptr;
    QLineEdit *Edt_Kart_Limiti = nullptr;
    QLabel *Lbl_Hesap_Kesim = nullptr;
    QLabel *Lbl_Hesap_Kesim_Kalan = nullptr;
    QLabel *Lbl_Son_Odeme = nullptr;
    QLabel *Lbl_Son_Odeme_Kalan = nullptr;
    QLineEdit *Edt_Harcamalar = nullptr;
    QLineEdit *Edt_Odemeler = nullptr;
    QLineEdit *Edt_Bakiye = nullptr;
    QLineEdit *Edt_Acik_Limit = nullptr;
    QLineEdit *Edt_Banka_Adi = nullptr;
    QLineEdit *Edt_Kart_Adi = nullptr;
    QLineEdit *Edt_Kart_Sahibi = nullptr;

    // The spending and payment lists; every tab is reached through innerTab() and mainTab().
    SpendingListTab *Tab_Harcama = nullptr;
    PaymentListTab *Tab_Odeme = nullptr;
    MainWindowTab *innerTab(InnerTab tab) const;
    // Null for SeciliKartIslemleri, the frame's own tab that holds the inner tabs.
    MainWindowTab *mainTab(MainTab tab) const;
    // The tab showing now: an inner tab while the first main tab shows.
    MainWindowTab *visibleTab() const;

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolBar();
    QWidget *buildLeftPanel();
    QWidget *buildRightSide();
    QWidget *buildDetailPanel();
    // The donut folded gives its height to the card tree; unfolded it takes back what it had.
    void fitChartFold(bool shown);
    void coverWorkArea();
    QMargins frameMargins() const;
    void fillDetailPanel();
    std::array<QLineEdit *, 11> detailBoxes() const;
    // The card list's details this window queries itself at every card change.
    std::array<Dataset *, 3> followedDetails() const;
    void showMainTab(int tab, int innerTab = -1);

    QString askExportFile();
    void kullaniciTanimlari();
    void sirketim();
    void uyari();
    void hakkinda();

    AppContext &m_context;
    TFrm_DataModule &m_dm;
    std::vector<MainWindowTab *> m_innerTabs; // in InnerTab order
    std::vector<MainWindowTab *> m_mainTabs;  // main tabs 1 to 5; tab 0 holds the inner tabs
    bool m_shownOnce = false;
    QString m_lastExportFile;                  // offered again by the next export
    std::unique_ptr<Reports::Report> m_report; // the statement table's print; keeps its template
    QMargins m_frame;              // the window manager's frame the size was last computed with
    int m_leftWidth = 0;           // the card panel's width, in pixels
    bool m_leftWidthMoved = false; // the user moved the splitter in this run
    int m_chartHeight = 200;       // the donut's height before it was folded, in pixels
};
