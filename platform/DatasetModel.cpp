/*
 * Puts a Dataset behind Qt's table model interface, so a view can show its records and, when
 * editing is allowed, write to them. The dataset's signals drive the refresh: opening, closing and
 * rows coming or going reset the whole model, while a changed field or record repaints a single
 * row. A record being inserted is not yet counted by the dataset, so it appears as one extra row
 * at the end, and reads and writes treat that row separately. Cell edits go to the dataset's
 * current record, which is moved first where needed.
 */
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include "platform/Money.h"
#include <QWidget>

namespace ktv {

DatasetModel::DatasetModel(Dataset *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds)
{
    connect(ds, &Dataset::opened, this, &DatasetModel::reset);
    connect(ds, &Dataset::closed, this, &DatasetModel::reset);
    connect(ds, &Dataset::rowChanged, this, [this](int r) {
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
    connect(ds, &Dataset::rowInserted, this, &DatasetModel::reset);
    connect(ds, &Dataset::rowRemoved, this, &DatasetModel::reset);
    connect(ds, &Dataset::stateChanged, this, [this] {
        // Resets only when an insert begins or ends, since that alone changes the row count here;
        // other state changes keep the view's selection and scroll position.
        if (m_inserting != (m_ds && m_ds->state() == Dataset::Insert)) reset();
    });
    connect(ds, &Dataset::fieldChanged, this, [this] {
        if (!m_ds) return;
        // Record numbers start at 1 and rows at 0, so recNo 3 is row 2; with 5 records, an insert
        // in progress is row 5.
        const int r = m_ds->state() == Dataset::Insert ? m_ds->recordCount() : m_ds->recNo() - 1;
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
}

void DatasetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void DatasetModel::reset()
{
    beginResetModel();
    // Changed between begin and end because rowCount depends on it.
    m_inserting = m_ds && m_ds->state() == Dataset::Insert;
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount() + (m_inserting ? 1 : 0);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid()) f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_ds || !m_editable || role != Qt::EditRole || !index.isValid()) return false;
    const bool insertRow = m_inserting && index.row() == m_ds->recordCount();
    try {
        // The row being inserted has no record number to move to, and a move to the row already
        // current is skipped.
        if (!insertRow && m_ds->recNo() - 1 != index.row()) m_ds->setRecNo(index.row() + 1);
        m_ds->setValue(fieldAt(index.column()), value);
    } catch (const InputRefused &refused) {
        // The cell shows the record's value again.
        const auto *view = qobject_cast<const QWidget *>(QObject::parent());
        QWidget *window = view ? view->window() : nullptr;
        dlg::showMessage(window, refused.message(), window ? window->windowTitle() : QString(), MsgIcon::Warning);
        return false;
    }
    return true;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds) return 0;
    return m_columns.isEmpty() ? m_ds->fieldCount() : int(m_columns.size());
}

QString DatasetModel::fieldAt(int column) const
{
    if (!m_columns.isEmpty()) return m_columns.value(column).field;
    return m_ds ? m_ds->fieldNames().value(column) : QString();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString f = fieldAt(index.column());
        const bool insertRow = m_inserting && index.row() == m_ds->recordCount();
        // valueAt reaches stored records only, so the inserted row is read through the current
        // record; a column naming an unknown field stays blank there.
        const QVariant v = insertRow ? (m_ds->fieldIndex(f) < 0 ? QVariant() : m_ds->value(f)) : m_ds->valueAt(index.row(), f);
        // Ticks and money text are for display only: an editor asks for EditRole and gets the raw
        // value.
        if (role == Qt::DisplayRole && m_flags.contains(f)) return v.toInt() != 0 ? QStringLiteral("√") : QString();
        if (role == Qt::DisplayRole && m_money.contains(f) && !v.isNull()) return Money::fromVariant(v).toString();
        return v.isNull() ? QVariant(QString()) : v;
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    if (!m_columns.isEmpty()) {
        // value() gives an empty Column for a section out of range, so the header is blank then.
        const Column c = m_columns.value(section);
        return c.caption.isEmpty() ? c.field : c.caption;
    }
    return fieldAt(section);
}

} // namespace ktv
