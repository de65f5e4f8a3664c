/*
 * Ties the three views of a banded widget to one shared vertical bar and one horizontal bar, and
 * computes where Enter and Tab go next among the editable cells. The middle view drives both bars'
 * ranges. Moves in either direction pass through the shared bar.
 */
#include "BandLinks.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace BandLinks {

void linkScrollBars(const std::array<QAbstractScrollArea *, 3> &views, QScrollBar *vertical,
                    QScrollBar *horizontal)
{
    QAbstractScrollArea *middle = views[1];
    // The shared bar takes its range and steps from the middle view only; the three views are
    // assumed to have the same rows and row heights.
    QObject::connect(middle->verticalScrollBar(), &QScrollBar::rangeChanged, vertical,
                     [middle, vertical](int minimum, int maximum) {
                         vertical->setRange(minimum, maximum);
                         vertical->setPageStep(middle->verticalScrollBar()->pageStep());
                         vertical->setSingleStep(middle->verticalScrollBar()->singleStep());
                     });
    // Setting each view's bar leads back to the shared bar through the connections below;
    // QScrollBar emits valueChanged only when the value actually changes, so the loop stops there.
    QObject::connect(vertical, &QScrollBar::valueChanged, middle, [views](int value) {
        for (QAbstractScrollArea *view : views)
            view->verticalScrollBar()->setValue(value);
    });
    for (QAbstractScrollArea *view : views)
        QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, vertical,
                         &QScrollBar::setValue);
    QObject::connect(middle->horizontalScrollBar(), &QScrollBar::rangeChanged, horizontal,
                     [middle, horizontal](int minimum, int maximum) {
                         horizontal->setRange(minimum, maximum);
                         horizontal->setPageStep(middle->horizontalScrollBar()->pageStep());
                         // The bar is hidden again as soon as the middle columns fit, e.g. a range
                         // of 0..0.
                         horizontal->setVisible(maximum > minimum);
                     });
    QObject::connect(horizontal, &QScrollBar::valueChanged, middle->horizontalScrollBar(),
                     &QScrollBar::setValue);
    QObject::connect(middle->horizontalScrollBar(), &QScrollBar::valueChanged, horizontal,
                     &QScrollBar::setValue);
    // Hidden until the first range change shows that the middle columns overflow.
    horizontal->hide();
}

// With order {2, 5, 7}: 5 forward gives {7, 0}; 7 forward gives {2, +1}; 2 backward gives {7, -1};
// 4 (not in the order) gives {2, 0}; an empty order gives {-1, 0}.
Step nextCell(const std::vector<int> &order, int column, bool backward)
{
    if (order.empty())
        return {};
    const auto position = std::find(order.begin(), order.end(), column);
    if (position == order.end())
        return {order.front(), 0};
    if (!backward)
        return std::next(position) != order.end() ? Step{*std::next(position), 0}
                                                  : Step{order.front(), +1};
    return position != order.begin() ? Step{*std::prev(position), 0} : Step{order.back(), -1};
}

} // namespace BandLinks
