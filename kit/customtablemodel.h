#pragma once

#include "paneware_global.h"

#include <QStandardItemModel>

// Item model of the kit's tables; cells without an alignment of their own are centred.
class PANEWARE_EXPORT CustomTableModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit CustomTableModel(QObject *parent = nullptr);
    CustomTableModel(int rows, int columns, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
