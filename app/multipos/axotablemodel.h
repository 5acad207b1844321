#pragma once

#include "customtablemodel.h"

// The point table's cells: every cell centred; all columns editable except
// the Function column, which is not selectable either.
class AXOTableModel : public CustomTableModel
{
    Q_OBJECT

public:
    explicit AXOTableModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
};
