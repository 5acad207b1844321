/*
 * Centres every cell's text and makes every valid cell editable except those of column 7, which
 * are made unselectable; all other roles come from CustomTableModel.
 */
#include "axotablemodel.h"

namespace {
// Must equal AXOTableView::COLUMN_FUNCTION.
constexpr int FunctionColumn = 7;
}

AXOTableModel::AXOTableModel(QObject *parent)
    : CustomTableModel(parent)
{
}

QVariant AXOTableModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return CustomTableModel::data(index, role);
}

Qt::ItemFlags AXOTableModel::flags(const QModelIndex &index) const
{
    // Item-level flags are not consulted: the columns decide.
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (!index.isValid())
        return flags;
    if (index.column() == FunctionColumn)
        flags &= ~Qt::ItemIsSelectable;
    else
        flags |= Qt::ItemIsEditable;
    return flags;
}
