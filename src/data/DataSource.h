#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class Dataset;
class QItemSelectionModel;

// The item model over a dataset (the Ds_ of a Tbl_): one row per row readers see, one column
// per field, named by the horizontal header. Edits go through the dataset (edit, then the
// value; posting is the window's save). A bound selection model and the dataset's current row
// follow each other both ways.
class DataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataSource(Dataset &dataset, QObject *parent = nullptr);

    Dataset &dataset() const { return *m_dataset; }
    // Shows times as hours and minutes instead of hours, minutes and seconds.
    void setShortTimes(bool shortTimes) { m_shortTimes = shortTimes; }
    void bindSelection(QItemSelectionModel *selection);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A database error while the view moved or edited a row: the dataset kept its row and the
    // selection went back to it. The window layer shows the text.
    void failed(const QString &text);

private:
    void currentRowChanged(int row);

    Dataset *m_dataset; // Not owned.
    QPointer<QItemSelectionModel> m_selection;
    bool m_shortTimes = false;
    bool m_syncing = false; // the dataset and the selection are being brought in step
    int m_columns = 0;
};
