#pragma once

#include "framelessdialog.h"

#include <QList>

class CustomListItem;

namespace Ui {
class ConfigPreview;
}

// Shows every value of a configuration export, one tab per region, before it
// is written. Closes with QMessageBox::Yes on "Ok" and QMessageBox::Cancel on
// "Cancel".
class ConfigPreview : public FramelessDialog
{
    Q_OBJECT

public:
    explicit ConfigPreview(QWidget *parent = nullptr);
    ~ConfigPreview() override;

    // The page takes ownership of the items.
    void addRegionPage(const QString &title, int columns, const QList<CustomListItem *> &items);

private:
    Ui::ConfigPreview *ui;
};
