#pragma once

#include "framelessdialog.h"

namespace Ui {
class ProductModelDialog;
}

// Picks a product model from the database's model list. Closes with
// QMessageBox::Yes on "Ok" and QMessageBox::Cancel on "Cancel".
class ProductModelDialog : public FramelessDialog
{
    Q_OBJECT

public:
    explicit ProductModelDialog(QWidget *parent = nullptr);
    ~ProductModelDialog() override;

    // Selects the entry named exactly name; nothing changes when there is none.
    void selectModel(const QString &name);
    QString selectedModel() const;

private:
    Ui::ProductModelDialog *ui;
};
