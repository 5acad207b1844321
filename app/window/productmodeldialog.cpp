/*
 * Dialog for picking a product model from ProductRunData's model names in a combo box. Ok closes
 * with QMessageBox::Yes, Cancel with QMessageBox::Cancel, and selectedModel reads the combo box's
 * current text afterwards.
 */
#include "productmodeldialog.h"

#include "framelesshelper.h"
#include "productrundata.h"
#include "ui_productmodeldialog.h"

#include <QMessageBox>

ProductModelDialog::ProductModelDialog(QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::ProductModelDialog)
{
    ui->setupUi(contentWidget());
    framelessHelper()->setWidgetResizable(false);
    // Clears any items the form itself carries, so the list holds only the model names.
    ui->cBoxProductModel->clear();
    ui->cBoxProductModel->addItems(ProductRunData::modelNames());
    connect(ui->btnOk, &QAbstractButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(ui->btnCancel, &QAbstractButton::clicked, this, [this] { done(QMessageBox::Cancel); });
}

ProductModelDialog::~ProductModelDialog()
{
    // The dialog owns the generated form object.
    delete ui;
}

void ProductModelDialog::selectModel(const QString &name)
{
    const int index = ui->cBoxProductModel->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        ui->cBoxProductModel->setCurrentIndex(index);
}

QString ProductModelDialog::selectedModel() const
{
    // Empty when the model list is empty.
    return ui->cBoxProductModel->currentText();
}
