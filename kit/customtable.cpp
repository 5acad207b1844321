/*
 * Implements the kit's table model, which centres every cell that lacks its own alignment, and the
 * table view's one-off look setup in initUI.
 */
#include "customtablemodel.h"
#include "customtableview.h"

#include <QHeaderView>

CustomTableModel::CustomTableModel(QObject *parent)
    : QStandardItemModel(parent)
{
}

CustomTableModel::CustomTableModel(int rows, int columns, QObject *parent)
    : QStandardItemModel(rows, columns, parent)
{
}

QVariant CustomTableModel::data(const QModelIndex &index, int role) const
{
    const QVariant value = QStandardItemModel::data(index, role);
    // Only an unset alignment is replaced; one stored on an item is returned as is.
    if (role == Qt::TextAlignmentRole && !value.isValid())
        return QVariant(Qt::AlignCenter);
    return value;
}

CustomTableView::CustomTableView(QWidget *parent)
    : QTableView(parent)
{
}

void CustomTableView::initUI()
{
    setAlternatingRowColors(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    QHeaderView *h = horizontalHeader();
    h->setDefaultAlignment(Qt::AlignCenter);
    h->setHighlightSections(false);
    h->setMinimumSectionSize(48);

    QHeaderView *v = verticalHeader();
    v->setDefaultAlignment(Qt::AlignCenter);
    v->setHighlightSections(false);
    v->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows 16 pixels taller than a text line, e.g. 32 for a 16-pixel font.
    v->setDefaultSectionSize(fontMetrics().height() + 16);
}
