#pragma once
// A table model over a Dataset for grids: one row per record, columns are
// the dataset's fields (or a chosen list with captions).
#include "platform/Dataset.h"
#include <QAbstractTableModel>
#include <QPointer>

namespace ktv {

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column { QString field; QString caption; int width = 0; };
    explicit DatasetModel(Dataset *ds, QObject *parent = nullptr);
    void setColumns(const QList<Column> &columns);
    // Editable: a cell typed into writes its field (moving the dataset to
    // the cell's row first). The row being inserted shows as the last row.
    void setEditable(bool editable) { m_editable = editable; }
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Fields shown as a tick when not 0, and money with two places.
    void setFlagFields(const QStringList &fields) { m_flags = fields; }
    void setMoneyFields(const QStringList &fields) { m_money = fields; }
    QStringList moneyFields() const { return m_money; }
    Dataset *dataset() const { return m_ds; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    QString fieldAt(int column) const;

private:
    void reset();
    QPointer<Dataset> m_ds;
    QList<Column> m_columns;
    bool m_editable = false;
    bool m_inserting = false;
    QStringList m_flags, m_money;
};

} // namespace ktv
