/*
 * Holds the history rows in memory, newest first. reload fetches the newest chunkRows rows of the
 * chosen kind, and fetchMore appends the next chunk, older than the last row's id. Rows announced
 * by EventHistory::recorded go in at the top when they match the kind. m_more records whether the
 * last fetch came back full, which is the only hint that older rows may remain.
 */
#include "historymodel.h"

HistoryModel::HistoryModel(EventHistory *history, QObject *parent)
    : QAbstractTableModel(parent)
    , m_history(history)
{
    connect(history, &EventHistory::recorded, this, &HistoryModel::prepend);
}

void HistoryModel::setKind(const QString &kind)
{
    m_kind = kind;
    reload();
}

bool HistoryModel::reload()
{
    QList<HistoryEvent> rows;
    // Fetched before the reset begins, so the view keeps its old rows while the query runs.
    const bool ok = m_history->events(rows, m_kind, 0, chunkRows);
    beginResetModel();
    m_rows = rows;
    // A full chunk only suggests more. With exactly 1000 rows in all, the next fetchMore gets none
    // and clears the flag.
    m_more = ok && rows.size() == chunkRows;
    endResetModel();
    return ok;
}

void HistoryModel::prepend(const HistoryEvent &event)
{
    // An empty kind shows every row.
    if (!m_kind.isEmpty() && event.kind != m_kind)
        return;
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(event);
    endInsertRows();
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int HistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const HistoryEvent &event = m_rows.at(index.row());
    // Detail and product get tooltips because the product column is kept narrow and long details
    // may be cut.
    if (role == Qt::ToolTipRole && index.column() == DetailColumn)
        return event.detail;
    if (role == Qt::ToolTipRole && index.column() == ProductColumn)
        return event.product;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case TimeColumn:
        // Stored in UTC and shown in local time with milliseconds.
        return event.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case KindColumn:
        return EventHistory::kindText(event.kind);
    case UnitColumn:
        // A null unit leaves the cell empty.
        return event.unit.isNull() ? QVariant() : QVariant(event.unit.toInt());
    case ProductColumn:
        return event.product;
    case DetailColumn:
        return event.detail;
    default:
        return QVariant();
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn:
        return tr("Time");
    case KindColumn:
        return tr("Kind");
    case UnitColumn:
        return tr("Unit");
    case ProductColumn:
        return tr("Product");
    case DetailColumn:
        return tr("Detail");
    default:
        return QVariant();
    }
}

bool HistoryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more;
}

void HistoryModel::fetchMore(const QModelIndex &parent)
{
    // Without rows there is no last id to continue from.
    if (parent.isValid() || m_rows.isEmpty())
        return;
    QList<HistoryEvent> rows;
    // The last row is the oldest one shown, so its id bounds the next, older chunk. Rows prepended
    // at the top do not move it.
    if (!m_history->events(rows, m_kind, m_rows.last().id, chunkRows)) {
        // After a failed fetch, canFetchMore stays false, so the view stops retrying on each
        // scroll.
        m_more = false;
        return;
    }
    m_more = rows.size() == chunkRows;
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + rows.size() - 1);
    m_rows.append(rows);
    endInsertRows();
}
