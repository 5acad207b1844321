#pragma once

#include "framelessdialog.h"
#include "pointtable.h"

#include <QList>

namespace Ui {
class AXOPointTeachDialog;
}

// Sets one point of the table from the drive's current motion command. It
// never talks to the drive: "Ok" closes with QMessageBox::Yes and the caller
// writes teachValues().
class AXOPointTeachDialog : public FramelessDialog
{
    Q_OBJECT

public:
    explicit AXOPointTeachDialog(QWidget *parent = nullptr);
    ~AXOPointTeachDialog() override;

    // The range goes first, so a position outside the stroke shows clamped to it.
    void setTeachData(const PointTeachData &data);

    // Position high word, low word (hundredths of a millimetre), speed, force,
    // acceleration, deceleration.
    QList<int> teachValues() const;

private:
    Ui::AXOPointTeachDialog *ui;
};
