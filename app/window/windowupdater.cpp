#include "axocontrolwindow.h"
#include "flashgate.h"
#include "historyrecorder.h"

void AXOControlWindow::on_btnFlashgateShow_clicked()
{
    auto *updater = new Flashgate(this);
    updater->setWindowModality(Qt::WindowModal);
    updater->setAttribute(Qt::WA_DeleteOnClose);
    updater->show();
    // The updater tells no result of its own; the history notes when it was open.
    historyRecorder->updaterOpened();
    connect(updater, &QObject::destroyed, this, [this] { historyRecorder->updaterClosed(); });
}
