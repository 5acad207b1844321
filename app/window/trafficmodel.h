#pragma once

#include "traffictap.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QPair>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

// The frames the traffic view shows, oldest first, the newest `capacity` of
// them: a batch that would overflow removes the oldest rows in one step, so
// the view never resets while it runs. Cells are built only when the view asks
// for them. GUI thread only.
class TrafficModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        TimeColumn,
        DirectionColumn,
        UnitColumn,
        FunctionColumn,
        AddressColumn,
        CountColumn,
        ExceptionColumn,
        CrcColumn,
        ErrorColumn,
        GapColumn,
        BytesColumn,
        ColumnCount
    };

    explicit TrafficModel(int capacity = 100000, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void append(const QVector<TrafficFrame> &frames);
    void clear();
    const TrafficFrame &frame(int row) const;
    // Nanoseconds since the previous frame; negative for the first one seen.
    qint64 gapNs(int row) const;
    QVector<TrafficFrame> frames() const;
    int capacity() const { return m_capacity; }
    // Units and function codes (without the exception bit) ever shown since the last clear.
    QSet<int> unitsSeen() const { return m_units; }
    QSet<int> functionsSeen() const { return m_functions; }

    static bool isError(const TrafficFrame &frame);
    static QString functionName(int function);
    static QString exceptionName(int code);
    static QString errorName(const TrafficFrame &frame);
    // The frame's bytes field by field, as label and value.
    static QVector<QPair<QString, QString>> fields(const TrafficFrame &frame);

signals:
    // A unit or function code appeared for the first time.
    void choicesGrew();

private:
    struct Row
    {
        TrafficFrame frame;
        qint64 gapNs;
    };
    const Row &at(int row) const { return m_rows.at((m_first + row) % m_rows.size()); }

    const int m_capacity;
    QVector<Row> m_rows; // a circular buffer once full
    int m_first = 0; // the oldest row's place in m_rows
    int m_count = 0;
    qint64 m_originNs = -1;
    qint64 m_previousNs = -1;
    QSet<int> m_units;
    QSet<int> m_functions;
};

// Unit, function and "errors only" over a TrafficModel; -1 takes every unit or function.
class TrafficFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setUnit(int unit);
    void setFunction(int function);
    void setErrorsOnly(bool errorsOnly);
    bool filtering() const { return m_unit >= 0 || m_function >= 0 || m_errorsOnly; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_unit = -1;
    int m_function = -1;
    bool m_errorsOnly = false;
};
