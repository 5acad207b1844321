#pragma once

#include "paneware_global.h"

#include <QTableView>

class PANEWARE_EXPORT CustomTableView : public QTableView
{
    Q_OBJECT

public:
    explicit CustomTableView(QWidget *parent = nullptr);

    // Sets the kit's table look: header alignment, row height from the font, alternating rows.
    // Call it before the rows are built; selection and scrolling settings are left as they are.
    void initUI();
};
