/*
 * Edits one taught point. setTeachData fills the position box, with its range, and the speed,
 * force, acc and dec boxes. teachValues turns the boxes back into register words, with the
 * position first through PointTable::positionWords. Ok closes with QMessageBox::Yes and Cancel
 * closes with QMessageBox::Cancel as the result code.
 */
#include "axopointteachdialog.h"

#include "applogging.h"
#include "ui_axopointteachdialog.h"

#include <QDebug>
#include <QMessageBox>

#include <initializer_list>

AXOPointTeachDialog::AXOPointTeachDialog(QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::AXOPointTeachDialog)
{
    ui->setupUi(contentWidget());
    ui->dsBoxPosition->setSingleStep(0.01);
    // Values outside 1 to 100 that setTeachData passes in are clamped by QSpinBox.
    for (QSpinBox *box : { ui->sBoxSpeed, ui->sBoxForce, ui->sBoxAcc, ui->sBoxDec })
        box->setRange(1, 100);
    connect(ui->btnOk, &QAbstractButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(ui->btnCancel, &QAbstractButton::clicked, this, [this] { done(QMessageBox::Cancel); });
    setFocus();
}

AXOPointTeachDialog::~AXOPointTeachDialog()
{
    delete ui;
}

void AXOPointTeachDialog::setTeachData(const PointTeachData &data)
{
    // The range is set before the value, so the value is not clamped to the box's previous range.
    ui->dsBoxPosition->setRange(data.positionMin, data.positionMax);
    ui->dsBoxPosition->setValue(data.position);
    ui->sBoxSpeed->setValue(data.speed);
    ui->sBoxForce->setValue(data.force);
    ui->sBoxAcc->setValue(data.acc);
    ui->sBoxDec->setValue(data.dec);
}

QList<int> AXOPointTeachDialog::teachValues() const
{
    // Text still being typed counts, past a limit as the limit.
    for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *> {
             ui->dsBoxPosition, ui->sBoxSpeed, ui->sBoxForce, ui->sBoxAcc, ui->sBoxDec })
        box->interpretText();
    const double position = ui->dsBoxPosition->value();
    qCDebug(lcWindow) << "teach position" << position << PointTable::toHundredths(position);
    // The position words come first, followed by speed, force, acc and dec in that order.
    return PointTable::positionWords(position)
        << ui->sBoxSpeed->value() << ui->sBoxForce->value() << ui->sBoxAcc->value() << ui->sBoxDec->value();
}
