/*
 * Shows the value dialog for a double-clicked field and writes the chosen value to the register
 * stored in the field's "addr" property. showValueDialog reads that address and drops it unless
 * valueDialogTitle names it and the parameter table knows it. prepareValueDialog then picks a
 * combo box, line edit or spin box for it. After Yes, a write is queued, followed by a read of the
 * same registers.
 */
#include "axocontrolwindow.h"
#include "axovaluedialog.h"
#include "communicationthread.h"
#include "customdoubleclicklineedit.h"
#include "parameterpages.h"
#include "ui_axocontrolwindow.h"

#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QStandardItemModel>

// The value dialog of the double-click fields: the multi-position settings,
// the digital I/O codes and the hardware version. Each field carries its
// register in the property "addr"; what it offers comes from the parameter
// table.

namespace R = RegisterMap;

QString AXOControlWindow::valueDialogTitle(int address) const
{
    switch (address) {
    case R::MposUpdateMode:
        return tr("Update Mode");
    case R::MposRunMode:
        return tr("Run Mode");
    case R::MposStartSelect:
        return tr("Select Start");
    case R::MposEndSelect:
        return tr("Select End");
    case R::MposResumeMode:
        return tr("Resume Mode");
    case R::MposRunCycleNum:
        return tr("Cycle Num");
    case R::MposMovementMode:
        return tr("Movement Mode");
    case R::MposRunSelect:
        return tr("Run Select");
    case R::DigitalIoMode:
        return tr("Update DIO Mode");
    case R::HardwareVersion:
        return tr("Hardware Version");
    default:
        break;
    }
    const int lastChannel = R::DigitalChannels - 1;
    if (address >= R::funcDi(0) && address <= R::logicDi(lastChannel)) {
        // Function and logic registers alternate per channel from the block start. An offset of 3
        // gives channel 3/2+1 = 2, and being odd, the logic register.
        const int channel = (address - R::FuncDiStart) / 2 + 1;
        return (address - R::FuncDiStart) % 2 == 0 ? tr("Update DI%1 Func").arg(channel)
                                                   : tr("Update DI%1 Logic").arg(channel);
    }
    if (address >= R::funcDo(0) && address <= R::logicDo(lastChannel)) {
        const int channel = (address - R::FuncDoStart) / 2 + 1;
        return (address - R::FuncDoStart) % 2 == 0 ? tr("Update DO%1 Func").arg(channel)
                                                   : tr("Update DO%1 Logic").arg(channel);
    }
    return QString();
}

void AXOControlWindow::prepareValueDialog(AXOValueDialog &dialog, int address, const QString &current) const
{
    // Precondition: the address is in the parameter table; showValueDialog checks byAddress before
    // calling this.
    const Parameters::Parameter &parameter = *Parameters::byAddress(address);
    if (address == R::MposStartSelect || address == R::MposEndSelect || address == R::MposRunSelect) {
        // A run goes from start to end: neither may pass the other. A field
        // that shows no number yet limits nothing.
        bool bounded = false;
        // Start reads the end field, while End and Run Select read the start field. toInt leaves
        // bounded false when the text is no number, and only Start and End ever disable entries.
        const int other = (address == R::MposStartSelect ? ui->dclEditEndSelect : ui->dclEditStartSelect)
                              ->text()
                              .toInt(&bounded);
        auto *model = qobject_cast<QStandardItemModel *>(dialog.comboBox()->model());
        for (int point = 1; point <= R::PointCount; ++point) {
            dialog.comboBox()->addItem(QString::number(point), point);
            // With end at 5, choosing start disables points 6 and up. With start at 3, choosing
            // end disables points 1 and 2.
            const bool excluded = bounded
                && ((address == R::MposStartSelect && point > other)
                    || (address == R::MposEndSelect && point < other));
            if (excluded && model)
                model->item(point - 1)->setEnabled(false);
        }
        dialog.setComponent(AXOValueDialog::ComponentType_Combobox, current);
    } else if (parameter.codes != Parameters::CodeList::None) {
        for (const Parameters::Code &code : Parameters::choices(parameter.codes))
            dialog.comboBox()->addItem(ParameterPages::codeText(code), code.code);
        dialog.setComponent(AXOValueDialog::ComponentType_Combobox, current);
    } else if (parameter.encoding == Parameters::Encoding::Text) {
        dialog.setComponent(AXOValueDialog::ComponentType_LineEdit, current);
    } else {
        // Plain numbers get a spin box limited to the parameter's minimum and maximum.
        dialog.spinBox()->setRange(parameter.minimum, parameter.maximum);
        dialog.setComponent(AXOValueDialog::ComponentType_Spin, current);
    }
}

void AXOControlWindow::showValueDialog()
{
    auto *field = qobject_cast<CustomDoubleClickLineEdit *>(sender());
    if (!field)
        return;
    const int address = field->property("addr").toInt();
    const QString title = valueDialogTitle(address);
    if (title.isEmpty() || !Parameters::byAddress(address))
        return;

    AXOValueDialog dialog(this);
    prepareValueDialog(dialog, address, field->text());
    dialog.setWindowTitle(title);
    if (dialog.exec() != QMessageBox::Yes)
        return;
    QList<int> words;
    dialog.values(words);
    // Nothing is sent when the dialog yields no words or the link dropped while it was open.
    if (words.isEmpty() || !commThread->communicationStatus())
        return;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, address, words);
    commThread->enqueueCommandInfoRead(nullptr, address, words.size());
}
