#include "applogging.h"
#include "axocontrolwindow.h"
#include "axoprotocol.h"
#include "communicationthread.h"
#include "framelessmessagebox.h"
#include "identitylogic.h"
#include "productmodeldialog.h"
#include "productrundata.h"
#include "registermap.h"
#include "ui_axocontrolwindow.h"

#include <QDebug>

#include <climits>

// The About tab: who the connected gripper is, its product model, and how many
// demo strokes this product has made. Strokes counted by the demo wait in
// demoMoveCount until a flush adds them to the product's stored count; a flush
// that fails keeps them for the next one.

void AXOControlWindow::showIdentity(const AXORegionData08 &identity)
{
    ui->lEditDriverVer->setText(QString::fromLocal8Bit(identity.driverVersion));
    ui->dclEditHardwareVer->setText(QString::fromLocal8Bit(identity.hardwareVersion));
    ui->lEditProductModel->setText(QString::fromLocal8Bit(identity.productModel));
    ui->lEditProductID->setText(QString::fromLocal8Bit(identity.productId));
    showRunCount(ProductRunData::readCount(ui->lEditProductID->text()).value_or(0));
    sendTwinProductModel(ui->lEditProductModel->text());
}

void AXOControlWindow::showRunCount(qint64 count)
{
    ui->sBoxRunCount->setValue(int(qBound<qint64>(0, count, INT_MAX)));
}

// Read and write phases alternate; a phase that could not reach the database is
// tried again at the next due tick instead of giving its turn away.
void AXOControlWindow::runCountPhase()
{
    const QString productId = ui->lEditProductID->text();
    if (productId.isEmpty())
        return;
    bool done = true;
    if (runCountReadPhase) {
        qCDebug(lcWindow, "read");
        const std::optional<qint64> count = ProductRunData::readCount(productId);
        if (count)
            showRunCount(*count);
        done = count.has_value();
    } else if (isDemoRunning() && ui->checkBoxRecordData->isChecked()) {
        qCDebug(lcWindow) << "write" << demoMoveCount;
        done = flushRunCount(productId);
    }
    if (done)
        runCountReadPhase = !runCountReadPhase;
}

bool AXOControlWindow::flushRunCount(const QString &productId)
{
    if (productId.isEmpty() || !ProductRunData::addCount(productId, demoMoveCount))
        return false;
    demoMoveCount = 0;
    return true;
}

QString AXOControlWindow::productIdOfDrive() const
{
    const AXOProtocol *protocol = commThread->getProtocol();
    if (!protocol)
        return QString();
    const auto lock = protocol->lockRegion(RegisterMap::Region::Identity);
    return QString::fromLocal8Bit(protocol->getProductId());
}

void AXOControlWindow::on_btnRunCountClear_clicked()
{
    const QString productId = ui->lEditProductID->text();
    if (productId.isEmpty())
        return;
    FramelessMessageBox box(this);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tr("Tip"));
    box.setText(tr("Clear the current product run count"));
    box.setInformativeText(tr("Are you sure to clear now?"));
    if (box.exec() != QMessageBox::Yes)
        return;
    if (ProductRunData::resetCount(productId))
        ui->sBoxRunCount->clear();
}

void AXOControlWindow::on_btnProductModelChange_clicked()
{
    ProductModelDialog dialog(this);
    dialog.setWindowTitle(tr("Model Update"));
    dialog.selectModel(ui->lEditProductModel->text());
    if (dialog.exec() != QMessageBox::Yes || !commThread->communicationStatus())
        return;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, RegisterMap::ProductModel,
                                                IdentityLogic::productModelWords(dialog.selectedModel()));
    commThread->enqueueCommandInfoRead(nullptr, RegisterMap::ProductModel, RegisterMap::ProductModelWords);
}
