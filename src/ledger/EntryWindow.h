#pragma once

#include "data/Rights.h"
#include "ui/VerticalGrid.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppContext;
class CardHeader;
class Dataset;
class Ledger;
class QPushButton;

// The frame the spending and payment windows share: the card strip on top, the entry's row in
// a vertical grid, "&Tamam" and "İ&ptal" at the bottom. The entry (a row begun, or the focused
// row in update mode) is open in the ledger when the window is made; the window only edits it,
// and is left through its two buttons alone: "&Tamam" confirms the entry and closes, a database
// error keeping the window open; "İ&ptal" rolls the entry back and closes. Escape does not
// close the window. Which rows show, and how high the window is, follow the entry kind.
class EntryWindow : public QDialog
{
    Q_OBJECT

public:
    ~EntryWindow() override;

    CardHeader *Pnl_Kart = nullptr;
    VerticalGrid *Grd_Giris = nullptr;
    QPushButton *Btn_Tamam = nullptr;
    QPushButton *Btn_Iptal = nullptr;

    int rowOf(const QString &field) const { return Grd_Giris->rowOf(field); }
    // The title row's caption, "Hareket Tipi : " and the entry's movement type.
    QString title() const;

    // The first steps of an add command: the user's right for `action`, then an active card to
    // add to; false, after the refusal was shown, when either is missing.
    static bool mayBegin(AppContext &context, GuardedAction action, QWidget *parent);
    // The first steps of a delete command: the user's right for `action`, a row in `list`
    // ("Silinecek kayıt bulunumadı !" when there is none) and Evet to the question.
    static bool mayDelete(AppContext &context, GuardedAction action, const Dataset &list,
                          QWidget *parent);

    // Runs the window `make` creates modally over the entry the ledger has begun; when it
    // cannot be made (a list it shows cannot be read), the entry is rolled back before the
    // error goes on to the caller's guard.
    static void run(Ledger &ledger, const std::function<std::unique_ptr<EntryWindow>()> &make);

public slots:
    void reject() override;

protected:
    // A row of the grid and the entry kinds it shows for; no kinds: every kind.
    struct Row
    {
        VerticalRow row;
        QList<int> kinds{};
    };
    struct Geometry
    {
        QSize designedClient;          // the client area with every row shown
        std::map<int, int> heightOf{}; // window height by entry kind, title bar included
    };

    // `entry` is the dataset whose current row is the entry; `lookups` are the lists the grid's
    // drop-downs show, opened here when closed and then closed again when the window is
    // destroyed. Throws when a list cannot be read; the caller then cancels the entry.
    EntryWindow(AppContext &context, Ledger &ledger, Dataset &entry, std::vector<Dataset *> lookups,
                const QString &caption, QWidget *parent);
    // Lays the rows out, shows those of the entry kind and sizes the window.
    void setRows(std::vector<Row> rows, const Geometry &geometry);
    // The ledger's confirmation of this kind of entry.
    virtual void confirmEntry() = 0;

    void showEvent(QShowEvent *event) override;

    AppContext &m_context;
    Ledger &m_ledger;
    Dataset &m_entry;

private:
    void tamam();
    void iptal();
    void fitHeight();

    std::vector<Dataset *> m_opened; // the look-up lists this window opened
    Geometry m_geometry;
    bool m_focused = false;
};
