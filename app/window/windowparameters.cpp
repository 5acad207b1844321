/*
 * Reads and writes the parameter groups block by block through the communication thread, and fills
 * the parameter pages from the replies. refreshGroup queues a read of the group's read block.
 * setGroup first checks that no code field on the page is blank; writeGroup then writes the words
 * and reads the same span back, so the page shows what the drive kept. When region data arrives,
 * parameterWords copies the word array out of the matching region record and showParameters hands
 * it to the pages. retranslateDigitalIoFields copies the digital I/O region under the protocol's
 * region lock before refilling its texts.
 */
#include "applogging.h"
#include "axocontrolwindow.h"
#include "axoprotocol.h"
#include "axoregiondata.h"
#include "communicationthread.h"
#include "parameterpages.h"
#include "ui_axocontrolwindow.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QStatusBar>

#include <iterator>

// The parameter pages: every "Refresh" reads its group's block, every "Set"
// writes the group's block from the widgets and reads it back; the read-back
// fills the page through showParameters. What a group holds is in the
// parameter table.

using Parameters::Group;

void AXOControlWindow::refreshGroup(Group group)
{
    if (!commThread->communicationStatus())
        return;
    // A group's read block can differ from its write block: a refresh uses blockOf(group).read,
    // while a set uses .write.
    const RegisterMap::Block read = Parameters::blockOf(group).read;
    commThread->enqueueCommandInfoRead(nullptr, read.address, read.count);
}

void AXOControlWindow::writeGroup(Group group, const QList<int> &words)
{
    if (!commThread->communicationStatus())
        return;
    const int address = Parameters::blockOf(group).write.address;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, address, words);
    // The read-back starts at the write address and covers exactly the words written, so five
    // words written come back as a five-word read.
    commThread->enqueueCommandInfoRead(nullptr, address, words.size());
}

namespace {

// The text of the label on the same grid row as the field, as the operator reads it.
QString rowLabel(QWidget *field)
{
    // A field without a parent has no grid to search, so its object name is used instead of a
    // label.
    if (!field->parentWidget())
        return field->objectName();
    // Each grid layout under the parent is tried until one holds the field; indexOf gives -1 for
    // the others.
    for (QGridLayout *grid : field->parentWidget()->findChildren<QGridLayout *>()) {
        const int index = grid->indexOf(field);
        if (index < 0)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // The field's row is scanned from column 0, and the first QLabel found supplies the text.
        // Empty cells give a null item and are passed over.
        for (int c = 0; c < grid->columnCount(); ++c) {
            QLayoutItem *item = grid->itemAtPosition(row, c);
            if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                return label->text();
        }
    }
    return field->objectName();
}

} // namespace

void AXOControlWindow::setGroup(Group group)
{
    if (!commThread->communicationStatus())
        return;
    // One field that shows no value blocks the whole write. Such a field appears when the drive
    // reported a code missing from its list, and its label goes into the message so the operator
    // knows which one to set.
    const QList<QWidget *> unchosen = parameterPages->unchosenCodes(group);
    if (!unchosen.isEmpty()) {
        QStringList names;
        for (QWidget *field : unchosen)
            names.append(rowLabel(field));
        statusBar()->showMessage(
            tr("Nothing was written: \"%1\" shows no value (the drive reported a code this "
               "list does not carry). Choose one, then press Set again.")
                .arg(names.join(QStringLiteral("\", \""))));
        return;
    }
    // blockWords builds the whole group from the widgets, so one Set writes every field of the
    // page at once.
    writeGroup(group, parameterPages->blockWords(group));
}

void AXOControlWindow::motorDirection_changed(int direction)
{
    writeGroup(Group::MotorDirection, { direction });
}

void AXOControlWindow::motorZeroAuto_changed(int mode)
{
    writeGroup(Group::ZeroAuto, { mode });
}

void AXOControlWindow::motorMovementMode_changed(int mode)
{
    writeGroup(Group::MovementMode, { mode });
}

void AXOControlWindow::motorLockedRotorHandeler_changed(int mode)
{
    writeGroup(Group::LockRotorMode, { mode });
}

void AXOControlWindow::motorZeroMode_changed(int mode)
{
    writeGroup(Group::ZeroMode, { mode });
}

void AXOControlWindow::refreshPID_clicked()
{
    refreshGroup(Group::Pid);
}

void AXOControlWindow::setPID_clicked()
{
    setGroup(Group::Pid);
}

void AXOControlWindow::on_btnModbusConfigRefresh_clicked()
{
    refreshGroup(Group::ModbusConfig);
}

void AXOControlWindow::on_btnModbusConfigSet_clicked()
{
    setGroup(Group::ModbusConfig);
}

void AXOControlWindow::on_btnStrokeMappingRefresh_clicked()
{
    refreshGroup(Group::StrokeMapping);
}

void AXOControlWindow::on_btnStrokeMappingSet_clicked()
{
    setGroup(Group::StrokeMapping);
}

void AXOControlWindow::on_btnMotorParamRefresh_clicked()
{
    qCDebug(lcWindow) << "refresh";
    refreshGroup(Group::MotorLimits);
}

void AXOControlWindow::on_btnMotorParamSet_clicked()
{
    qCDebug(lcWindow) << "set" << ui->btnMotorParamSet->objectName();
    setGroup(Group::MotorLimits);
}

void AXOControlWindow::on_btnZeroParamRefresh_clicked()
{
    qCDebug(lcWindow) << "refresh";
    refreshGroup(Group::Homing);
}

void AXOControlWindow::on_btnZeroParamSet_clicked()
{
    setGroup(Group::Homing);
}

void AXOControlWindow::on_btnErrorPrecisionRefresh_clicked()
{
    refreshGroup(Group::ErrorPrecision);
}

void AXOControlWindow::on_btnErrorPrecisionSet_clicked()
{
    setGroup(Group::ErrorPrecision);
}

void AXOControlWindow::on_btnOffsetCompensationRefresh_clicked()
{
    refreshGroup(Group::OffsetCompensation);
}

void AXOControlWindow::on_btnOffsetCompensationSet_clicked()
{
    setGroup(Group::OffsetCompensation);
}

void AXOControlWindow::on_btnDIOParamRefresh_clicked()
{
    refreshGroup(Group::DigitalIoTiming);
}

void AXOControlWindow::on_btnDIOParamSet_clicked()
{
    setGroup(Group::DigitalIoTiming);
}

void AXOControlWindow::on_btnDeviceParamRefresh_clicked()
{
    refreshGroup(Group::DeviceParameters);
}

void AXOControlWindow::on_btnDeviceParamSet_clicked()
{
    setGroup(Group::DeviceParameters);
}

void AXOControlWindow::on_btnBuildInDemoRefresh_clicked()
{
    qCDebug(lcWindow) << "refresh";
    refreshGroup(Group::BuiltInDemo);
}

void AXOControlWindow::on_btnBuildInDemoSet_clicked()
{
    setGroup(Group::BuiltInDemo);
}

void AXOControlWindow::on_btnOtherParamRefresh_clicked()
{
    refreshGroup(Group::OtherParameters);
}

void AXOControlWindow::on_btnOtherParamSet_clicked()
{
    setGroup(Group::OtherParameters);
}

namespace {
template<typename Record> QVector<unsigned short> wordsOf(const AXORegionData *data)
{
    // Precondition: data must point to a Record. The switch in parameterWords pairs each region
    // with its record type.
    const auto &words = static_cast<const Record *>(data)->words;
    return QVector<unsigned short>(std::begin(words), std::end(words));
}
} // namespace

QVector<unsigned short> AXOControlWindow::parameterWords(int region, const AXORegionData *data)
{
    switch (region) {
    case RegisterMap::Region::Pid:
        return wordsOf<AXORegionData02>(data);
    case RegisterMap::Region::Motor:
        return wordsOf<AXORegionData03>(data);
    case RegisterMap::Region::Commands:
        return wordsOf<AXORegionData04>(data);
    case RegisterMap::Region::DigitalIo:
        return wordsOf<AXORegionData05>(data);
    case RegisterMap::Region::Serial:
        return wordsOf<AXORegionData07>(data);
    // Regions without a parameter record give an empty vector, which showParameters then leaves
    // unused.
    default:
        return {};
    }
}

void AXOControlWindow::showParameters(int region, const QVector<unsigned short> &words)
{
    if (!words.isEmpty())
        parameterPages->fill(region, words.constData());
}

// The digital I/O texts follow a language change; fields never filled stay empty.
void AXOControlWindow::retranslateDigitalIoFields()
{
    parameterPages->retranslateCombos();
    AXOProtocol *protocol = commThread->getProtocol();
    // Without a protocol there is no region data to copy; the combo texts have still been
    // retranslated above.
    if (!protocol)
        return;
    AXORegionData05 digitalIo;
    {
        // The lock lives only in this block, long enough to copy the region; the refill below
        // works on the copy.
        auto lock = protocol->lockRegion(RegisterMap::Region::DigitalIo);
        digitalIo = *protocol->regionData05;
    }
    parameterPages->refillCodeTexts(RegisterMap::Region::DigitalIo, digitalIo.words);
}
