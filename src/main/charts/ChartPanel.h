#pragma once

#include "ChartSettings.h"
#include "data/Settings.h"

#include <QPointer>
#include <QWidget>

class Dataset;
class QAction;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The frame the main window's charts share: a header button with the chart's title that hides
// or shows the chart, and under it the chart (scrolled when the room left is less than its legend
// needs) or, when there is nothing to draw, a short text. It
// follows a dataset: a read, a close, a filter and a row added, removed or changed draw the chart
// again, at once while it is shown and when it is next shown otherwise. Whether it is shown is read
// from Acilis.ini when it is built, and the user's choice written back.
class ChartPanel : public QWidget
{
    Q_OBJECT

public:
    ~ChartPanel() override;

    bool isChartShown() const { return m_shown; }
    // Shows or hides the chart without writing the choice; the button and the menu do both.
    void setChartShown(bool shown);
    // Whether the empty text stands where the chart would be.
    bool isEmpty() const;

    QToolButton *Btn_Grafik;  // the title; its tooltip "Grafiği Gizle" or "Grafiği Göster"
    QScrollArea *View_Grafik; // holds the chart, whose context menu holds "Grafiği Gizle"
    QLabel *Lbl_Bos;          // the empty text
    QAction *Act_Gizle;       // "Grafiği Gizle"

signals:
    void chartShownChanged(bool shown);

protected:
    // The dataset must outlive the panel, or the panel shows an empty chart from then on.
    ChartPanel(Dataset &dataset, const Settings &settings, ChartSettings::Chart which,
               const QString &title, const QString &emptyText, QWidget *parent);

    // Puts the chart widget in its place; a derived class calls it once, before redraw().
    void setChart(QWidget *chart);
    // Draws the dataset's rows into the chart, replacing what it showed; returns false, with
    // the chart cleared, when there is nothing to draw (the dataset closed, no rows, the wrong
    // columns).
    virtual bool draw(const Dataset &dataset) = 0;
    // Draws the chart now (or when next shown); a derived class calls it once it is built.
    void redraw();

private:
    void chooseByUser(bool shown);
    void updateButton();

    QPointer<Dataset> m_dataset;
    Settings m_settings;
    ChartSettings::Chart m_which;
    QStackedWidget *m_body;
    bool m_shown = true;
    bool m_stale = true; // the dataset changed while the chart was hidden
};
