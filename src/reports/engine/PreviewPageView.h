#pragma once

#include "PreparedReport.h"

#include <QRectF>
#include <QWidget>
#include <memory>

namespace Reports {

// One prepared page painted at the preview's zoom on a grey desk, with the preview's search
// marked: every text that holds it, and the current match framed.
class PreviewPageView : public QWidget
{
public:
    explicit PreviewPageView(QWidget *parent = nullptr);

    void setPage(std::shared_ptr<const PreparedPage> page);
    const PreparedPage *page() const { return m_page.get(); }
    void setZoom(double zoom);
    void setSearch(const QString &text, Qt::CaseSensitivity cs, int currentItem);
    // Widget coordinates of a point of the page (96-dpi pixels).
    QPointF toWidget(const QPointF &pagePoint) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF sheet() const;

    std::shared_ptr<const PreparedPage> m_page;
    double m_zoom = 1;
    QString m_found;
    Qt::CaseSensitivity m_case = Qt::CaseInsensitive;
    int m_currentItem = -1;
};

} // namespace Reports
