/*
 * Keeps the outline as a flat list of entries plus, for each entry, the list positions of its
 * children and its row under its parent, and serves them to views as a one-column tree. Every
 * model index carries its entry's position in the flat list as its internal id, so parent,
 * rowCount and data find the entry directly. update either appends the entries past those already
 * held or resets the model and rebuilds it from the new list.
 */
#include "OutlineModel.h"

namespace Reports {

namespace {

// update compares only the last entry it already holds with the entry at the same position in the
// new list.
bool sameEntry(const OutlineEntry &a, const OutlineEntry &b)
{
    return a.text == b.text && a.page == b.page && a.top == b.top && a.parent == b.parent;
}

} // namespace

OutlineModel::OutlineModel(QObject *parent)
    : QAbstractItemModel(parent)
{}

void OutlineModel::update(const std::vector<OutlineEntry> &entries)
{
    const size_t known = m_entries.size();
    // E.g. with 3 entries held and 5 arriving whose entries[2] equals the held one, only entries 3
    // and 4 are appended; an empty model always counts as extended.
    const bool extends = entries.size() >= known &&
                         (known == 0 || sameEntry(entries[known - 1], m_entries[known - 1]));
    if (!extends) {
        beginResetModel();
        m_entries.clear();
        m_children.clear();
        m_roots.clear();
        m_rows.clear();
        endResetModel();
    }
    for (size_t i = m_entries.size(); i < entries.size(); ++i) {
        OutlineEntry entry = entries[i];
        // A parent must come before its child, so a parent index at or past the entry's own turns
        // it into a root; any negative parent also makes a root.
        if (entry.parent >= int(i))
            entry.parent = -1;
        std::vector<int> &siblings = entry.parent < 0 ? m_roots : m_children[size_t(entry.parent)];
        const int row = int(siblings.size());
        // The insert is announced under the parent's index, which indexOf builds from the parent's
        // row already stored in m_rows.
        beginInsertRows(indexOf(entry.parent), row, row);
        siblings.push_back(int(i));
        m_rows.push_back(row);
        // Each entry gets an empty child list at its own position, keeping m_entries, m_children
        // and m_rows the same length.
        m_children.emplace_back();
        m_entries.push_back(std::move(entry));
        endInsertRows();
    }
}

QModelIndex OutlineModel::indexOf(int entry) const
{
    // A negative entry stands for the invisible root.
    return entry < 0 ? QModelIndex() : createIndex(m_rows[size_t(entry)], 0, quintptr(entry));
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    const std::vector<int> &siblings =
        parent.isValid() ? m_children[size_t(parent.internalId())] : m_roots;
    if (column != 0 || row < 0 || row >= int(siblings.size()))
        return {};
    return createIndex(row, 0, quintptr(siblings[size_t(row)]));
}

QModelIndex OutlineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(m_entries[size_t(child.internalId())].parent);
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? m_children[size_t(parent.internalId())].size() : m_roots.size());
}

int OutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const OutlineEntry &entry = m_entries[size_t(index.internalId())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.text;
    case Qt::ToolTipRole:
        // The page is shown one-based, so page 0 reads "sayfa 1".
        return QStringLiteral("%1 (sayfa %2)").arg(entry.text).arg(entry.page + 1);
    case PageRole:
        return entry.page;
    case TopRole:
        return entry.top;
    default:
        return {};
    }
}

} // namespace Reports
