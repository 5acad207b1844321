/*
 * Lets the user pick the regions of an export with check boxes: each box's "addr" property names
 * its region, and the slot appends that region to m_selectedRegions or removes it as the box's
 * state changes.
 */
#include "configmanagerdialog.h"

#include "framelesshelper.h"
#include "ui_configmanagerdialog.h"

#include <QCheckBox>
#include <QMessageBox>

ConfigManagerDialog::ConfigManagerDialog(QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::ConfigManagerDialog)
{
    ui->setupUi(contentWidget());
    framelessHelper()->setWidgetResizable(false);
    connect(ui->btnOk, &QAbstractButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(ui->btnCancel, &QAbstractButton::clicked, this, [this] { done(QMessageBox::Cancel); });

    // The boxes come in the order the form creates them, which is the initial selection order.
    const QList<QCheckBox *> boxes = findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes)
        connect(box, &QCheckBox::stateChanged, this, &ConfigManagerDialog::checkBox_stateChanged);
    // The connections come first, so each setChecked(true) runs the slot and fills the list in box
    // order; a box already checked by the form sends no change and is not added.
    for (QCheckBox *box : boxes)
        box->setChecked(true);
}

ConfigManagerDialog::~ConfigManagerDialog()
{
    delete ui;
}

void ConfigManagerDialog::checkBox_stateChanged(int state)
{
    // Any state other than unchecked appends; removeOne drops only the first occurrence.
    const int region = sender()->property("addr").toInt();
    if (state != 0)
        m_selectedRegions.append(region);
    else
        m_selectedRegions.removeOne(region);
}
