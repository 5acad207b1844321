#include "axotableview.h"

AXOTableView::AXOTableView(QWidget *parent)
    : CustomTableView(parent)
{
}

void AXOTableView::retranslateTable() { }
