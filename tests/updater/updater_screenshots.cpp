// Renders the firmware updater, opened from the control window's System page
// as the operator opens it, against the simulated boot loader, in Chinese and
// in English: port open with a firmware loaded, the transfer under way, the
// finish box; a file it will not send; a boot loader that stops taking the
// image; a port that is not there.
//   QT_QPA_PLATFORM=offscreen updater_screenshots <folder>
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "customled.h"
#include "flashgate.h"
#include "framelessmessagebox.h"
#include "framelessprogressdialog.h"
#include "simdrive.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

// Pending events are run first so that layout and repaints from the last step appear in the grab.
// Each path is printed so that a caller can collect the images.
void save(QWidget *widget, const QString &folder, const QString &name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

bool shoot(const QString &folder, const QString &language, const QString &firmware)
{
    // Starts the simulated drive in boot loader mode on a pseudo-terminal; bootloaderPath later
    // supplies the port name typed into the combo box.
    SimDrive sim({ QStringLiteral("--bootloader"), QStringLiteral("pty"), QStringLiteral("--quiet"),
                   QStringLiteral("300") });
    if (!sim.start())
        return false;
    AXOControlWindow window;
    window.resize(1280, 800);
    window.show();
    // Captures the System page group that holds the updater button before anything is opened.
    save(window.findChild<QWidget *>(QStringLiteral("groupBox_37")), folder,
         language + QStringLiteral("_system_updater_group"));
    window.findChild<QPushButton *>(QStringLiteral("btnFlashgateShow"))->click();
    auto *updater = window.findChild<Flashgate *>();
    if (!updater)
        return false;
    if (!QTest::qWaitForWindowExposed(updater))
        return false;
    // The path and the port are set by editing the widgets directly, not through dialogs.
    updater->findChild<QTextEdit *>(QStringLiteral("textEditFilePath"))->setPlainText(firmware);
    updater->findChild<QComboBox *>(QStringLiteral("cBoxDevicePort"))->setEditText(sim.bootloaderPath());
    auto *open = updater->findChild<QPushButton *>(QStringLiteral("btnOpen"));
    open->click();
    auto *connected = updater->findChild<CustomLED *>(QStringLiteral("LEDConnect"));
    // The port counts as open once the connection LED lights; after three seconds the run is
    // treated as failed.
    if (!QTest::qWaitFor([connected] { return connected->isLighted(); }, 3000))
        return false;
    QTest::qWait(300);
    // The boot loader answered the poll sent at opening: the recovery offer.
    if (auto *offer = updater->findChild<FramelessMessageBox *>()) {
        save(offer, folder, language + QStringLiteral("_updater_recovery_offer"));
        offer->reject();
        QTest::qWait(100);
    }
    save(updater, folder, language + QStringLiteral("_updater_open"));

    // The progress dialog and the finish box run their own event loops deep
    // inside the window's slots: only a timer reaches them.
    bool progressShot = false;
    bool finishShot = false;
    // Polls every 20 ms for the active modal widget, since the code here is blocked while those
    // nested loops run.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *progress = qobject_cast<FramelessProgressDialog *>(modal)) {
            // Waiting for a progress value of 30 makes the shot show a transfer under way rather
            // than an empty bar; the flags ensure each pair of images is saved once.
            if (!progressShot && progress->value() >= 30) {
                progressShot = true;
                save(progress, folder, language + QStringLiteral("_updater_progress"));
                save(updater, folder, language + QStringLiteral("_updater_sending"));
            }
        } else if (auto *box = qobject_cast<FramelessMessageBox *>(modal)) {
            if (!finishShot) {
                finishShot = true;
                save(box, folder, language + QStringLiteral("_updater_finished"));
                save(updater, folder, language + QStringLiteral("_updater_after"));
                // Answering the finish box ends its loop and lets the update slot return.
                box->done(QMessageBox::Yes);
            }
        }
    });
    watch.start(20);
    updater->findChild<QPushButton *>(QStringLiteral("btnUpdate"))->click();
    QTest::qWait(400);
    save(updater, folder, language + QStringLiteral("_updater_checking"));
    // Fails if the finish box never appears within 30 s, or if it appears without the progress
    // dialog having reached 30.
    if (!QTest::qWaitFor([&] { return finishShot; }, 30000) || !progressShot)
        return false;
    QTest::qWait(1200);
    save(updater, folder, language + QStringLiteral("_updater_done"));

    // A file the updater will not send: Update stays disabled, the reason beside it.
    auto *path = updater->findChild<QTextEdit *>(QStringLiteral("textEditFilePath"));
    const QString empty = QDir::current().filePath(QStringLiteral("empty.bin"));
    // Opening for writing creates a zero-length file, and the temporary QFile closes it at once.
    QFile(empty).open(QIODevice::WriteOnly);
    path->setPlainText(empty);
    QTest::qWait(100);
    save(updater, folder, language + QStringLiteral("_updater_empty_file"));
    const QString big = QDir::current().filePath(QStringLiteral("gripper_fw_2MiB.bin"));
    QFile bigFile(big);
    if (bigFile.open(QIODevice::WriteOnly))
        bigFile.write(QByteArray(2 * 1024 * 1024, '\x11'));
    bigFile.close();
    path->setPlainText(big);
    QTest::qWait(100);
    save(updater, folder, language + QStringLiteral("_updater_too_large"));
    const QString summed = QDir::current().filePath(QStringLiteral("gripper_fw_v3.bin"));
    QFile summedFile(summed);
    if (summedFile.open(QIODevice::WriteOnly))
        summedFile.write(QByteArray(4000, '\x33'));
    summedFile.close();
    // The .md5 file has the same base name as the firmware beside it and holds a 32-digit hex
    // digest for the shot named md5 mismatch.
    QFile sumFile(QDir::current().filePath(QStringLiteral("gripper_fw_v3.md5")));
    if (sumFile.open(QIODevice::WriteOnly))
        sumFile.write("00112233445566778899aabbccddeeff");
    sumFile.close();
    path->setPlainText(summed);
    QTest::qWait(100);
    save(updater, folder, language + QStringLiteral("_updater_md5_mismatch"));
    // The refusal box is saved only if a child with that object name exists.
    if (auto *refusal = updater->findChild<QWidget *>(QStringLiteral("md5MismatchBox")))
        save(refusal, folder, language + QStringLiteral("_updater_md5_mismatch_box"));
    const QString settings = QDir::current().filePath(QStringLiteral("Settings.ini"));
    QFile settingsFile(settings);
    // Writes a Settings.ini in the working folder with one INI group and a language key, then
    // points the path at it.
    if (settingsFile.open(QIODevice::WriteOnly))
        settingsFile.write("[General]\nlanguage=0\n");
    settingsFile.close();
    path->setPlainText(settings);
    QTest::qWait(100);
    save(updater, folder, language + QStringLiteral("_updater_own_file"));

    // A boot loader that stops taking the image after 4 KiB.
    const QString large = QDir::current().filePath(QStringLiteral("gripper_fw_300k.bin"));
    QFile largeFile(large);
    if (largeFile.open(QIODevice::WriteOnly))
        largeFile.write(QByteArray(300000, '\x22'));
    largeFile.close();
    path->setPlainText(large);
    // Sends a text command to the simulator that arms the boot loader to stop after 4096 bytes; a
    // false result ends the run.
    if (!sim.ok(QStringLiteral("boot deaf-after 4096")))
        return false;
    bool failureShot = false;
    // Drops the first handler, whose captured flags already read done, before attaching one that
    // waits only for the failure box.
    QObject::disconnect(&watch, nullptr, nullptr, nullptr);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<FramelessMessageBox *>(QApplication::activeModalWidget())) {
            if (!failureShot) {
                failureShot = true;
                save(box, folder, language + QStringLiteral("_updater_failed"));
                save(updater, folder, language + QStringLiteral("_updater_failed_window"));
                box->done(QMessageBox::Yes);
            }
        }
    });
    updater->findChild<QPushButton *>(QStringLiteral("btnUpdate"))->click();
    // Allows up to 60 s for the failure box to appear.
    if (!QTest::qWaitFor([&] { return failureShot; }, 60000))
        return false;
    QTest::qWait(300);

    // A port that is not there.
    open->click();
    if (!QTest::qWaitFor([connected] { return !connected->isLighted(); }, 3000))
        return false;
    updater->findChild<QComboBox *>(QStringLiteral("cBoxDevicePort"))
        ->setEditText(QStringLiteral("/dev/ttyUSB-not-there"));
    open->click();
    QTest::qWait(300);
    save(updater, folder, language + QStringLiteral("_updater_no_device"));
    // Closed before returning; sim and window are destroyed when the function's scope ends, so the
    // next language starts from new ones.
    updater->close();
    QApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Without an output folder the exit code is 2, distinct from 1 for a failed run.
    if (argc < 2) {
        std::fprintf(stderr, "usage: updater_screenshots <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    QTemporaryDir work;
    // Working inside a temporary folder means every file made through QDir::current, Settings.ini
    // included, lands there and is removed with work when main returns.
    QDir::setCurrent(work.path());
    const QString firmware = QDir(work.path()).filePath(QStringLiteral("gripper_fw.v2.bin"));
    QFile file(firmware);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QByteArray(5000, '\x5A'));
    file.close();

    // Created once before the loop so both passes share the same instance.
    AppSettings::instance();
    for (int index : { 0, 1 }) {
        // The language is stored and the translator loaded before shoot builds the window, so the
        // window's texts come up translated; localeName supplies the file-name prefix.
        AppSettings::instance()->setLanguage(index);
        AppTranslator::instance()->load(index);
        if (!shoot(folder, AppSettings::localeName(index), firmware)) {
            std::fprintf(stderr, "updater_screenshots: the update did not go through\n");
            return 1;
        }
    }
    return 0;
}
