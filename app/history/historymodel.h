#pragma once

#include "eventhistory.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the event history, newest first, loaded a chunk at a time as
// the view scrolls down (canFetchMore/fetchMore), so a full table never
// stalls the window. A row recorded while shown comes in at the top.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        TimeColumn,
        KindColumn,
        UnitColumn,
        ProductColumn,
        DetailColumn,
        ColumnCount
    };
    static constexpr int chunkRows = 1000;

    explicit HistoryModel(EventHistory *history, QObject *parent = nullptr);

    // Empty for every kind.
    void setKind(const QString &kind);
    QString kind() const { return m_kind; }
    // Loads the newest chunk again; false when the database failed.
    bool reload();
    const HistoryEvent &event(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void prepend(const HistoryEvent &event);

    EventHistory *m_history;
    QString m_kind;
    QList<HistoryEvent> m_rows;
    bool m_more = false;
};
