#include "axocontrolwindow.h"
#include "flashgate.h"

void AXOControlWindow::on_btnFlashgateShow_clicked()
{
    auto *updater = new Flashgate(this);
    updater->setWindowModality(Qt::WindowModal);
    updater->setAttribute(Qt::WA_DeleteOnClose);
    updater->show();
}
