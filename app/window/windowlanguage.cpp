#include "apppaths.h"
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "axoframemodbusrtusettings.h"
#include "axoframemodbustcpsettings.h"
#include "communicationthread.h"
#include "identitypanel.h"
#include "motionpanel.h"
#include "multipositionpanel.h"
#include "parameterpanel.h"
#include "statuspanel.h"
#include "stylesheet.h"
#include "twinpanel.h"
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
    multiPositionPanel->retranslate();
    parameterPanel->retranslate();
}

void AXOControlWindow::retranslateStateTexts()
{
    const bool connected = commThread->communicationStatus();
    ui->btnConnect->setText(connected ? tr("Disconnect") : tr("Connect"));
    motionPanel->retranslate();
    identityPanel->retranslate();
    twinPanel->retranslate();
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
