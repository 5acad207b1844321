/*
 * Saves and restores the window geometry and the connection settings, and keeps named connection
 * profiles. A single field list pairs each settings key with its widget: fieldValue reads a widget
 * into a QVariant and setFieldValue writes a stored value back. Saving on close, restoring at
 * start, saving a profile and choosing one therefore all use the same keys. Profiles are stored in
 * AppSettings by name and listed in cBoxConnectProfile, which fillProfileCombo refills after a
 * save or delete.
 */
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "axoframemodbusrtusettings.h"
#include "axoframemodbustcpsettings.h"
#include "communicationthread.h"
#include "connectionpanel.h"
#include "twinpanel.h"
#include "ui_axocontrolwindow.h"
#include "ui_axoframemodbusrtusettings.h"
#include "ui_axoframemodbustcpsettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QValidator>

// What the window keeps across runs and the twin-mode restart: its geometry
// and the connection panel's fields, written when it closes.

namespace {

// Pairs a settings key with the form widget that holds its value; the widget belongs to the form,
// not to this entry.
struct RememberedField
{
    QString key;
    QWidget *widget;
};

// A field as it is kept: a spin box by its value; a fixed list by its item's
// data where it has some (those texts are translated), else by its text; an
// editable box by what it shows.
QVariant fieldValue(const QWidget *widget)
{
    // Only QSpinBox matches here; any other widget that is not a QComboBox gives an invalid
    // QVariant.
    if (const auto *spin = qobject_cast<const QSpinBox *>(widget))
        return spin->value();
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    if (!combo)
        return {};
    // A fixed list keeps its item data when the item has some, so the value still matches after
    // its text is translated; an editable box keeps the typed text even when no item has it.
    if (!combo->isEditable() && combo->currentData().isValid())
        return combo->currentData();
    return combo->currentText();
}

// The stored text comes from a hand-editable file: a value the field could
// not hold itself is left out, and the field keeps what it shows.
void setFieldValue(QWidget *widget, const QVariant &value)
{
    const QString text = value.toString();
    if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        bool number = false;
        // Example: a stored "abc", or "300" for a box whose range is 0 to 255, leaves the box as
        // it is.
        const int stored = text.toInt(&number);
        if (number && stored >= spin->minimum() && stored <= spin->maximum())
            spin->setValue(stored);
        return;
    }
    auto *combo = qobject_cast<QComboBox *>(widget);
    if (!combo)
        return;
    if (combo->isEditable()) {
        // validate needs a modifiable string and position, hence the copies; the original text,
        // not candidate, is what gets set.
        int position = 0;
        QString candidate = text;
        const QValidator *validator = combo->validator();
        // A box without a validator takes any text; with one, text judged Intermediate or Invalid
        // is refused.
        if (!validator || validator->validate(candidate, position) == QValidator::Acceptable)
            combo->setCurrentText(text);
        return;
    }
    // Each item is compared by its data as text, or by its item text when it has no data; the
    // first match wins, and with none the box keeps its current item.
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if ((data.isValid() ? data.toString() : combo->itemText(i)) == text) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

QVector<RememberedField> rememberedConnectionFields(Ui::AXOControlWindow *ui,
                                                    const Ui::AXOFrameModbusRTUSettings *rtu,
                                                    const Ui::AXOFrameModbusTCPSettings *tcp)
{
    // A device ID of 0 resets the device number, so the ID comes first.
    return {
        { QStringLiteral("Mode"), ui->cBoxConnectMode },
        { QStringLiteral("RtuPort"), rtu->cBoxRtuName },
        { QStringLiteral("RtuBaud"), rtu->cBoxBaud },
        { QStringLiteral("RtuDataBits"), rtu->cBoxDataBits },
        { QStringLiteral("RtuParity"), rtu->cBoxParity },
        { QStringLiteral("RtuStopBits"), rtu->cBoxStopBits },
        { QStringLiteral("RtuDeviceID"), rtu->sBoxDeviceID },
        { QStringLiteral("RtuDeviceNum"), rtu->sBoxDeviceNum },
        { QStringLiteral("TcpServerIP"), tcp->cBoxServerIP },
        { QStringLiteral("TcpPort"), tcp->sBoxPort },
        { QStringLiteral("TcpDeviceID"), tcp->sBoxDeviceID },
        { QStringLiteral("TcpDeviceNum"), tcp->sBoxDeviceNum },
        { QStringLiteral("TcpTimeout"), tcp->sBoxTimeout },
    };
}

} // namespace

void AXOControlWindow::restoreRemembered()
{
    AppSettings *settings = AppSettings::instance();
    const QByteArray geometry = settings->windowGeometry();
    // An empty geometry, as on a first run, leaves the window at its default size.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // Fitted after the geometry is restored, so the split between control area and twin uses the
    // restored window width.
    if (twinPanel->isTwinMode())
        twinPanel->fitTwinPanel();

    // Listed first, so a remembered port that is still there stays chosen
    // when the tick timer refreshes the list.
    connectionPanel->rtuFrame()->refreshPortList();
    const QVariantMap fields = settings->connectionFields();
    for (const RememberedField &field : rememberedConnectionFields(ui, connectionPanel->rtuFrame()->form(),
                                                                   connectionPanel->tcpFrame()->form())) {
        // A key missing from the stored map leaves its field untouched, so a partial map restores
        // only what it holds.
        if (fields.contains(field.key))
            setFieldValue(field.widget, fields.value(field.key));
    }
}

void AXOControlWindow::rememberOnClose()
{
    AppSettings *settings = AppSettings::instance();
    settings->setWindowGeometry(saveGeometry());
    QVariantMap fields;
    for (const RememberedField &field : rememberedConnectionFields(ui, connectionPanel->rtuFrame()->form(),
                                                                   connectionPanel->tcpFrame()->form()))
        fields.insert(field.key, fieldValue(field.widget));
    settings->setConnectionFields(fields);
}

void AXOControlWindow::wireConnectionProfiles()
{
    fillProfileCombo(QString());
    connect(ui->btnProfileSave, &QAbstractButton::clicked, this, &AXOControlWindow::saveConnectionProfile);
    connect(ui->btnProfileDelete, &QAbstractButton::clicked, this,
            &AXOControlWindow::deleteConnectionProfile);
    // activated fires only on an operator's choice and not on changes made in code, so refilling
    // the list never applies a profile.
    connect(ui->cBoxConnectProfile, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { chooseConnectionProfile(ui->cBoxConnectProfile->itemText(index)); });
}

void AXOControlWindow::fillProfileCombo(const QString &current)
{
    // Blocks the box's change signals while it is cleared and refilled, so other listeners see no
    // passing index or text changes.
    const QSignalBlocker quiet(ui->cBoxConnectProfile);
    ui->cBoxConnectProfile->clear();
    ui->cBoxConnectProfile->addItems(AppSettings::instance()->connectionProfileNames());
    // findText gives -1 for an unknown or empty name, which clears the selection; setCurrentText
    // then puts the name into the editable text. After a delete, fillProfileCombo(QString())
    // leaves no item chosen and the text empty.
    ui->cBoxConnectProfile->setCurrentIndex(ui->cBoxConnectProfile->findText(current));
    ui->cBoxConnectProfile->setCurrentText(current);
}

void AXOControlWindow::saveConnectionProfile()
{
    // Surrounding spaces are dropped, so "  Lab " is saved as "Lab".
    const QString name = ui->cBoxConnectProfile->currentText().trimmed();
    if (name.isEmpty()) {
        statusBar()->showMessage(tr("Type a name for the connection, then press Save."), 5000);
        return;
    }
    QVariantMap fields;
    for (const RememberedField &field : rememberedConnectionFields(ui, connectionPanel->rtuFrame()->form(),
                                                                   connectionPanel->tcpFrame()->form()))
        fields.insert(field.key, fieldValue(field.widget));
    // When the store reports failure, the list and its text stay as they were.
    if (!AppSettings::instance()->setConnectionProfile(name, fields)) {
        statusBar()->showMessage(
            tr("The connection \"%1\" was not saved: a name cannot hold / or \\, and Settings.ini must be "
               "writable.")
                .arg(name),
            8000);
        return;
    }
    // Refilled with the name so the new profile appears in the list and stays shown.
    fillProfileCombo(name);
    statusBar()->showMessage(tr("Connection \"%1\" saved.").arg(name), 5000);
}

void AXOControlWindow::deleteConnectionProfile()
{
    const QString name = ui->cBoxConnectProfile->currentText().trimmed();
    // Text that names no stored profile deletes nothing and shows no message.
    if (!AppSettings::instance()->connectionProfileNames().contains(name))
        return;
    AppSettings::instance()->removeConnectionProfile(name);
    fillProfileCombo(QString());
    statusBar()->showMessage(tr("Connection \"%1\" deleted.").arg(name), 5000);
}

void AXOControlWindow::chooseConnectionProfile(const QString &name)
{
    const QVariantMap fields = AppSettings::instance()->connectionProfile(name);
    // An unknown name and an empty stored profile both give an empty map, and then nothing
    // happens.
    if (fields.isEmpty())
        return;
    // The settings are locked while connected; a saved line applies to the next connection.
    if (commThread->communicationStatus()) {
        statusBar()->showMessage(tr("Disconnect first to use the connection \"%1\".").arg(name), 5000);
        return;
    }
    // Refreshed first so that a stored port which is present now is in the list when its value is
    // set.
    connectionPanel->rtuFrame()->refreshPortList();
    for (const RememberedField &field : rememberedConnectionFields(ui, connectionPanel->rtuFrame()->form(),
                                                                   connectionPanel->tcpFrame()->form())) {
        if (fields.contains(field.key))
            setFieldValue(field.widget, fields.value(field.key));
    }
    statusBar()->showMessage(tr("Connection \"%1\" chosen.").arg(name), 5000);
}
