#pragma once

#include "PreparedReport.h"

#include <QAbstractItemModel>
#include <vector>

namespace Reports {

// The outline of a prepared report as a tree for the preview's "Ana Hat" panel. Entries arrive
// while the report is prepared: `update` adds the new ones under their parents, or starts over
// when the outline was replaced.
class OutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles
    {
        PageRole = Qt::UserRole + 1, // 0-based page of the entry
        TopRole                      // px from the page's top
    };

    explicit OutlineModel(QObject *parent = nullptr);

    void update(const std::vector<OutlineEntry> &entries);
    int entryCount() const { return int(m_entries.size()); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QModelIndex indexOf(int entry) const;

    std::vector<OutlineEntry> m_entries;
    std::vector<std::vector<int>> m_children; // per entry
    std::vector<int> m_roots;
    std::vector<int> m_rows; // per entry: its row under its parent
};

} // namespace Reports
