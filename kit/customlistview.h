#pragma once

#include "paneware_global.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class CustomListItem;
class QGridLayout;

// Shows list items in a grid, filled row by row.
class PANEWARE_EXPORT CustomListView : public QFrame
{
    Q_OBJECT

public:
    explicit CustomListView(QWidget *parent = nullptr);

    // Replaces the shown items; the view takes ownership of them and deletes the old ones.
    // A column count below one is taken as one.
    void updateValues(int columns, const QList<CustomListItem *> &items);

    int columnCount() const { return m_columns; }
    // The shown items still alive.
    QList<CustomListItem *> items() const;

private:
    QGridLayout *m_grid;
    int m_columns = 1;
    QList<QPointer<CustomListItem>> m_items;
};
