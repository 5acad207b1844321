#pragma once

#include "customtableview.h"

// The 16-point table of the multi-position page.
class AXOTableView : public CustomTableView
{
    Q_OBJECT

public:
    explicit AXOTableView(QWidget *parent = nullptr);

    // Sets the header and button texts again after a language change.
    void retranslateTable();
};
