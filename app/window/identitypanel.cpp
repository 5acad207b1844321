/*
 * Runs the About tab. It shows the identity region, keeps a per-product run count through
 * ProductRunData keyed by the product ID, writes a new model name to the drive, and paces a demo.
 * Each demo signal queues a jog on MotionPanel and adds one to demoMoveCount. runCountPhase,
 * demoFinished and endDemo flush that count into the database. runCountPhase alternates between a
 * read turn and a write turn.
 */
#include "identitypanel.h"

#include "applogging.h"
#include "axodemothread.h"
#include "axoregiondata.h"
#include "communicationthread.h"
#include "framelessmessagebox.h"
#include "identitylogic.h"
#include "motionpanel.h"
#include "parametertable.h"
#include "productmodeldialog.h"
#include "productrundata.h"
#include "registermap.h"
#include "twinpanel.h"
#include "ui_axocontrolwindow.h"

#include <QDebug>

#include <climits>

namespace {

// Register texts are read the way they are written: UTF-8, up to the first zero byte.
QString registerText(const AXORegionData08 &identity, RegisterMap::Address address, int words)
{
    // offsetOf gives the word index of the register within the identity region.
    return Parameters::decodeText(&identity.words[RegisterMap::offsetOf(address)], words);
}

} // namespace

IdentityPanel::IdentityPanel(Ui::AXOControlWindow *ui, QWidget *window, CommunicationThread *commThread,
                             MotionPanel *motion, TwinPanel *twin)
    : QObject(window)
    , ui(ui)
    , window(window)
    , commThread(commThread)
    , motion(motion)
    , twin(twin)
    , demoThread(new AXODemoThread)
{
    // The wait boxes step by 10 per click.
    ui->sBoxDemoForwardWait->setSingleStep(10);
    ui->sBoxDemoBackWait->setSingleStep(10);
    // The demo thread only paces; the moves are queued here, and every move
    // counts one stroke for the product's run count.
    connect(demoThread, &QThread::started, this, &IdentityPanel::demoStarted);
    connect(demoThread, &QThread::finished, this, &IdentityPanel::demoFinished);
    connect(demoThread, &AXODemoThread::demoBackSignal, this, [this] {
        this->motion->jogBack();
        ++demoMoveCount;
    });
    connect(demoThread, &AXODemoThread::demoForwardSignal, this, [this] {
        this->motion->jogForward();
        ++demoMoveCount;
    });
}

IdentityPanel::~IdentityPanel()
{
    // Stopped and waited for at close; a window never shown stops it here.
    demoThread->requestStop();
    demoThread->wait();
    delete demoThread;
}

void IdentityPanel::setConnected(bool connected)
{
    if (connected) {
        ui->btnDemoRun->setEnabled(true);
        return;
    }
    // A disconnection stops the demo and clears every identity field.
    stopDemo();
    ui->btnDemoRun->setText(tr("Run"));
    ui->btnDemoRun->setEnabled(false);
    for (QLineEdit *edit :
         { static_cast<QLineEdit *>(ui->lEditDriverVer), static_cast<QLineEdit *>(ui->dclEditHardwareVer),
           static_cast<QLineEdit *>(ui->lEditProductModel), static_cast<QLineEdit *>(ui->lEditProductID) })
        edit->clear();
    ui->sBoxRunCount->clear();
}

void IdentityPanel::showIdentity(const AXORegionData08 &identity)
{
    // The ID is also kept apart from the field, because setConnected(false) clears the field while
    // demoFinished and endDemo still flush under this ID.
    productIdOfDrive = QString::fromLatin1(identity.productId);
    ui->lEditDriverVer->setText(
        registerText(identity, RegisterMap::DriverVersion, RegisterMap::DriverVersionWords));
    ui->dclEditHardwareVer->setText(
        registerText(identity, RegisterMap::HardwareVersion, RegisterMap::HardwareVersionWords));
    ui->lEditProductModel->setText(
        registerText(identity, RegisterMap::ProductModel, RegisterMap::ProductModelWords));
    ui->lEditProductID->setText(productIdOfDrive);
    // A product with no stored count shows 0.
    showRunCount(ProductRunData::readCount(ui->lEditProductID->text()).value_or(0));
    twin->sendTwinProductModel(ui->lEditProductModel->text());
}

void IdentityPanel::showRunCount(qint64 count)
{
    // Clamped to 0..INT_MAX because the spin box holds an int.
    ui->sBoxRunCount->setValue(int(qBound<qint64>(0, count, INT_MAX)));
}

// A phase that could not reach the database is tried again at the next due
// tick instead of giving its turn away.
void IdentityPanel::runCountPhase()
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
        // A failed read leaves done false, so the next tick reads again.
        done = count.has_value();
    } else if (isDemoRunning() && ui->checkBoxRecordData->isChecked()) {
        qCDebug(lcWindow) << "write" << demoMoveCount;
        // When the demo is not running or recording is off, done stays true and the turn passes
        // back to reading.
        done = flushRunCount(productId);
    }
    if (done)
        runCountReadPhase = !runCountReadPhase;
}

bool IdentityPanel::flushRunCount(const QString &productId)
{
    // On failure the count is kept and added to at the next flush.
    if (productId.isEmpty() || !ProductRunData::addCount(productId, demoMoveCount))
        return false;
    demoMoveCount = 0;
    return true;
}

void IdentityPanel::clearRunCount()
{
    const QString productId = ui->lEditProductID->text();
    if (productId.isEmpty())
        return;
    FramelessMessageBox box(window);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tr("Tip"));
    box.setText(tr("Clear the current product run count"));
    box.setInformativeText(tr("Are you sure to clear now?"));
    if (box.exec() != QMessageBox::Yes)
        return;
    if (ProductRunData::resetCount(productId))
        ui->sBoxRunCount->clear();
}

void IdentityPanel::changeProductModel()
{
    ProductModelDialog dialog(window);
    dialog.setWindowTitle(tr("Model Update"));
    dialog.selectModel(ui->lEditProductModel->text());
    // A confirmed change is dropped when no connection is up.
    if (dialog.exec() != QMessageBox::Yes || !commThread->communicationStatus())
        return;
    commThread->enqueueCommandInfoWriteMultiple(nullptr, RegisterMap::ProductModel,
                                                IdentityLogic::productModelWords(dialog.selectedModel()));
    // The model is read back after the write so the field shows what the drive now holds.
    commThread->enqueueCommandInfoRead(nullptr, RegisterMap::ProductModel, RegisterMap::ProductModelWords);
}

void IdentityPanel::runOrStopDemo()
{
    // The branch follows the button text, which retranslate keeps in step with the thread.
    if (ui->btnDemoRun->text() == tr("Run")) {
        demoThread->setForwardWait(ui->sBoxDemoForwardWait->value());
        demoThread->setBackWait(ui->sBoxDemoBackWait->value());
        demoThread->start();
        ui->btnDemoRun->setText(tr("Stop"));
    } else {
        demoThread->requestStop();
        ui->btnDemoRun->setText(tr("Run"));
    }
}

void IdentityPanel::setDemoControlsEnabled(bool enabled)
{
    ui->sBoxDemoForwardWait->setEnabled(enabled);
    ui->sBoxDemoBackWait->setEnabled(enabled);
    ui->checkBoxRecordData->setEnabled(enabled);
}

void IdentityPanel::demoStarted()
{
    setDemoControlsEnabled(false);
}

void IdentityPanel::demoFinished()
{
    setDemoControlsEnabled(true);
    // Strokes not yet written are flushed when the demo ends.
    flushRunCount(productIdOfDrive);
}

bool IdentityPanel::isDemoRunning() const
{
    return demoThread->isRunning();
}

void IdentityPanel::stopDemo()
{
    demoThread->requestStop();
}

// At close: the last strokes reach the database before the program ends.
void IdentityPanel::endDemo()
{
    if (demoThread->isRunning()) {
        demoThread->requestStop();
        // Waiting here makes the last strokes counted before the flush below.
        demoThread->wait();
    }
    flushRunCount(productIdOfDrive);
}

void IdentityPanel::retranslate()
{
    ui->btnDemoRun->setText(isDemoRunning() ? tr("Stop") : tr("Run"));
}
