#include "apppaths.h"
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "axoframemodbusrtusettings.h"
#include "axoframemodbustcpsettings.h"
#include "axoprotocol.h"
#include "axoregiondata.h"
#include "communicationthread.h"
#include "statuspanel.h"
#include "stylesheet.h"
#include "ui_axocontrolwindow.h"
#include "ui_axoframemodbusrtusettings.h"

#include <QLabel>
#include <QStatusBar>

void AXOControlWindow::setUpStyle()
{
    StyleSheet::apply(this, StyleSheet::ownStyleSheet(AppPaths::themeFile(AppSettings::instance()->theme())));
}

void AXOControlWindow::on_btnLanguageSet_clicked()
{
    const int index = static_cast<int>(ui->cBoxLanguage->currentData(Qt::UserRole).toUInt());
    AppTranslator::instance()->load(index);
    AppSettings::instance()->setLanguage(index);

    ui->retranslateUi(this);
    rtuSettingsFrame->retranslate();
    tcpSettingsFrame->retranslate();
    ui->tabWidgetMain->tabBar()->updateSize();

    retranslateStateTexts();
    statusPanel->retranslate();
    retranslateItemTexts();
    ui->pointTableView->retranslateTable();
    fillModeNames();
    retranslateValueFields();
}

void AXOControlWindow::retranslateStateTexts()
{
    const bool connected = commThread->communicationStatus();
    ui->btnConnect->setText(connected ? tr("Disconnect") : tr("Connect"));
    // The lamp shows what the drive last reported; the button offers the opposite.
    ui->btnEnable->setText(ui->statusBoxEnable->isChecked() ? tr("Disable") : tr("Enable"));
    ui->btnDemoRun->setText(isDemoRunning() ? tr("Stop") : tr("Run"));
    // The twin button compares its text with these same translations.
    ui->btnVisualization->setText(twinMode ? tr("Close", "Visualization Close")
                                           : tr("Open", "Visualization Open"));
    if (auto *version = statusBar()->findChild<QLabel *>(QStringLiteral("labelVersion")))
        version->setText(tr("Version: %1 ").arg(versionText()));
}

void AXOControlWindow::retranslateItemTexts()
{
    QComboBox *parity = rtuSettingsFrame->form()->cBoxParity;
    const QStringList parities = { tr("None"), tr("Odd"), tr("Even") };
    for (int i = 0; i < parities.size() && i < parity->count(); ++i)
        parity->setItemText(i, parities.at(i));
}

void AXOControlWindow::retranslateValueFields()
{
    AXOProtocol *protocol = commThread->getProtocol();
    if (!protocol)
        return;
    const auto record = protocol->copyRecord<AXORegionData01>(protocol->regionData01);
    const int update = record.mposUpdateMode;
    const int run = record.mposRunMode;
    const int movement = record.mposMovementMode;
    const int resume = record.mposResumeMode;
    const auto reshow = [](QLineEdit *field, const QMap<int, QString> &names, int value) {
        if (!field->text().isEmpty())
            field->setText(names.value(value));
    };
    reshow(ui->dclEditUpdateMode, updateModeNames, update);
    reshow(ui->dclEditRunMode, runModeNames, run);
    reshow(ui->dclEditMovementMode, movementModeNames, movement);
    reshow(ui->dclEditResumeMode, resumeModeNames, resume);
    retranslateDigitalIoFields();
}
