/*
 * Carries the parameter pages' traffic with the drive. refresh queues a group's block read. set
 * first checks the pages' code combo boxes, then queues the block write and a read-back of it.
 * showParameters hands the answer's words to ParameterPages. Each queuing method returns without a
 * word when communicationStatus reports no link. The digital I/O words last shown are kept so that
 * retranslate can rewrite their code texts after a language change.
 */
#include "parameterpanel.h"

#include "axoregiondata.h"
#include "communicationthread.h"
#include "controlpanellogic.h"
#include "regionrecords.h"
#include "registermap.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

using Parameters::Group;

ParameterPanel::ParameterPanel(QWidget *window, QStatusBar *statusBar, CommunicationThread *commThread)
    : QObject(window)
    , statusBar(statusBar)
    , commThread(commThread)
    , pages(std::make_unique<ParameterPages>(window))
{
    // Ranges and code lists go into the widgets once, before any result can fill them.
    pages->setUp();
}

ParameterPanel::~ParameterPanel() = default;

void ParameterPanel::setConnected(bool connected)
{
    // Only a loss clears widgets; a reconnect leaves them as they are until the next results fill
    // them.
    if (connected)
        return;
    for (const QString &name : ControlPanelLogic::choiceIndicatorsReset()) {
        if (auto *box = parent()->findChild<QAbstractButton *>(name))
            box->setChecked(false);
    }
    for (const QString &name : ControlPanelLogic::digitalIoFieldsCleared()) {
        if (auto *edit = parent()->findChild<QLineEdit *>(name))
            edit->clear();
    }
    // Comes after the clearing so the fields just emptied lose their factory marks too.
    pages->unmarkEmptyFields();
}

void ParameterPanel::refresh(Group group)
{
    if (!commThread->communicationStatus())
        return;
    const RegisterMap::Block read = Parameters::blockOf(group).read;
    commThread->enqueueCommandInfoRead(nullptr, read.address, read.count);
}

void ParameterPanel::writeGroup(Group group, const QList<int> &words)
{
    if (!commThread->communicationStatus())
        return;
    const int address = Parameters::blockOf(group).write.address;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, address, words);
    // The read-back uses the write's address and the number of words written, so it covers exactly
    // what was written rather than the group's read block.
    commThread->enqueueCommandInfoRead(nullptr, address, words.size());
}

namespace {

// The text of the label on the same grid row as the field, as the operator reads it.
QString rowLabel(QWidget *field)
{
    // A field with no parent has no grid to search, so its object name stands in for the label.
    if (!field->parentWidget())
        return field->objectName();
    for (QGridLayout *grid : field->parentWidget()->findChildren<QGridLayout *>()) {
        const int index = grid->indexOf(field);
        if (index < 0)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // The first QLabel met on the row, scanning columns from the left, gives the name.
        for (int c = 0; c < grid->columnCount(); ++c) {
            QLayoutItem *item = grid->itemAtPosition(row, c);
            if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                return label->text();
        }
    }
    return field->objectName();
}

} // namespace

void ParameterPanel::set(Group group)
{
    if (!commThread->communicationStatus())
        return;
    // An unchosen combo box would give a made-up word, so nothing is written; each such field is
    // named by its row label, e.g. two fields give "A", "B" in the message.
    const QList<QWidget *> unchosen = pages->unchosenCodes(group);
    if (!unchosen.isEmpty()) {
        QStringList names;
        for (QWidget *field : unchosen)
            names.append(rowLabel(field));
        statusBar->showMessage(
            tr("Nothing was written: \"%1\" shows no value (the drive reported a code this "
               "list does not carry). Choose one, then press Set again.")
                .arg(names.join(QStringLiteral("\", \""))));
        return;
    }
    writeGroup(group, pages->blockWords(group));
}

QVector<unsigned short> ParameterPanel::parameterWords(int region, const AXORegionData *data)
{
    switch (region) {
    case RegisterMap::Region::Pid:
    case RegisterMap::Region::Motor:
    case RegisterMap::Region::Commands:
    case RegisterMap::Region::DigitalIo:
    case RegisterMap::Region::Serial:
        // Only these five regions have parameter pages; any other region gives an empty vector,
        // which showParameters then ignores.
        return recordWords(region, data);
    default:
        return {};
    }
}

void ParameterPanel::showParameters(int region, const QVector<unsigned short> &words)
{
    // Kept even when empty, before the check below, so retranslate works from the last digital I/O
    // result.
    if (region == RegisterMap::Region::DigitalIo)
        digitalIoWords = words;
    if (!words.isEmpty())
        pages->fill(region, words.constData());
}

void ParameterPanel::retranslate()
{
    pages->retranslateCombos();
    QVector<unsigned short> words = digitalIoWords;
    // Pads with zero words to a full region, so refillCodeTexts can read any offset even before a
    // first result; it only rewrites fields that already show something.
    words.resize(RegisterMap::RegionWords);
    pages->refillCodeTexts(RegisterMap::Region::DigitalIo, words.constData());
    pages->retranslateMarks();
}
