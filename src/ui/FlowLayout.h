#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right at their size hints and starts a new row below when the next
// item does not fit the width, so that a strip of groups and buttons reads whole in a narrow
// window instead of squeezing its items over each other. Items of a row stand on a common
// bottom line. Its height follows its width (heightForWidth).
//
//     auto *strip = new FlowLayout;
//     strip->addWidget(operations);
//     strip->addWidget(importButton);
//     strip->addWidget(period);
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 6);
    ~FlowLayout() override;

    // Places a widget at `index` of the order (-1: last).
    void insertWidget(int index, QWidget *widget);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int spacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in `rect` (only measures when `apply` is false); returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
};
