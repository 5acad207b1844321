/*
 * Applies the stylesheet of the stored theme and switches the interface language while the program
 * runs. The chosen translator is loaded and stored, and then the form and each panel set their
 * texts again.
 */
#include "apppaths.h"
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "connectionpanel.h"
#include "identitypanel.h"
#include "motionpanel.h"
#include "multipositionpanel.h"
#include "parameterpanel.h"
#include "recordpanel.h"
#include "statuspanel.h"
#include "stylesheet.h"
#include "twinpanel.h"
#include "ui_axocontrolwindow.h"

#include <QLabel>
#include <QStatusBar>

void AXOControlWindow::setUpStyle()
{
    StyleSheet::apply(this, StyleSheet::ownStyleSheet(AppPaths::themeFile(AppSettings::instance()->theme())));
}

void AXOControlWindow::on_btnLanguageSet_clicked()
{
    // The language is taken from the item's user data, not its position in the list.
    const int index = static_cast<int>(ui->cBoxLanguage->currentData(Qt::UserRole).toUInt());
    AppTranslator::instance()->load(index);
    AppSettings::instance()->setLanguage(index);

    // retranslateUi resets every text of the form, so the panels that set texts from their own
    // state must run after it to put those texts back.
    ui->retranslateUi(this);
    connectionPanel->retranslate();
    // Translated tab titles change width, so the tab bar is resized to fit them.
    ui->tabWidgetMain->tabBar()->updateSize();

    retranslateStateTexts();
    statusPanel->retranslate();
    multiPositionPanel->retranslate();
    parameterPanel->retranslate();
    recordPanel->retranslate();
}

void AXOControlWindow::retranslateStateTexts()
{
    motionPanel->retranslate();
    identityPanel->retranslate();
    twinPanel->retranslate();
    // The label is found by object name; if none is named labelVersion, nothing changes.
    if (auto *version = statusBar()->findChild<QLabel *>(QStringLiteral("labelVersion")))
        version->setText(tr("Version: %1 ").arg(versionText()));
}
