// Renders the compare dialog of Import against the simulated drive, in one
// language: with differences, after the write, with a file of another model,
// and after a write the drive refused part of.
//   QT_QPA_PLATFORM=offscreen configimport_screenshots <folder> <0 zh_CN | 1 en_GB>
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "configcomparedialog.h"
#include "panelfixture.h"
#include "parametertable.h"
#include "registermap.h"
#include "screenshotrun.h"
#include "simdrive.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include <cstdio>

using namespace PanelFixture;

namespace {

// Assumes widget is a QFileDialog with a child named fileNameEdit; neither lookup is checked
// before use, so any other dialog would crash here.
void typePath(QWidget *widget, const QString &path)
{
    auto *dialog = qobject_cast<QFileDialog *>(widget);
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
    static_cast<QDialog *>(dialog)->accept();
}

// Imports path and hands the compare dialog to look, which may write.
void importAndLook(AXOControlWindow *window, const QString &path,
                   const std::function<void(ConfigCompareDialog *)> &look)
{
    // Only the second step sets done, after look returned and the compare dialog was closed; the
    // wait gives up after 20 seconds.
    bool done = false;
    // Import opens the file dialog first and the compare dialog second, so the order of the two
    // steps must match.
    answerDialogsDuring({ [&](QWidget *dialog) { typePath(dialog, path); },
                          [&](QWidget *dialog) {
                              look(qobject_cast<ConfigCompareDialog *>(dialog));
                              dialog->close();
                              done = true;
                          } },
                        [&] {
                            button(window, "btnConfigImport")->click();
                            waitFor([&] { return done; }, 20000);
                        });
}

} // namespace

// Exits with 2 on a rejected command line, with 1 when the drive does not start or the lamp stays
// dark for 5 seconds, and otherwise prints the seven image paths in the order they were taken.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ScreenshotRun run;
    if (!run.start(argc, argv))
        return 2;
    const QDir folder(run.folder);
    const int language = run.language;
    const QString locale = AppSettings::localeName(language);

    SimDrive drive;
    if (!drive.start())
        return 1;
    AXOControlWindow window;
    window.show();
    fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    button(&window, "btnConnect")->click();
    if (!waitFor([&] { return connected(&window); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    // This request ends the connect reads, so the export below holds the values the drive reports
    // rather than the window's defaults.
    waitFor([&] { return drive.requests().contains(QStringLiteral("03:0x0700:48:1")); }, 5000);

    // The exported file goes in the working folder, not the image folder. It is imported twice
    // more below, so all three imports compare against the same saved values.
    const QString saved = QDir::current().absoluteFilePath(QStringLiteral("line3.cfg"));
    // Export opens two dialogs that are answered with OK, then the file dialog that receives the
    // target path; the steps must stay in that order.
    answerDialogsDuring({ [](QWidget *dialog) { button(dialog, "btnOk")->click(); },
                          [](QWidget *dialog) { button(dialog, "btnOk")->click(); },
                          [&](QWidget *dialog) {
                              typePath(dialog, saved);
                          } },
                        [&] { button(&window, "btnConfigExport")->click(); });

    // Someone tuned the gripper since: the PID gains and two points differ.
    drive.ok(QStringLiteral("put 0x0200 300 30 7"));
    drive.ok(QStringLiteral("put 0x0127 0 2500"));
    drive.ok(QStringLiteral("put 0x012e 0 4000"));
    const QString differences
        = folder.filePath(QStringLiteral("configimport_differences_%1.png").arg(locale));
    const QString written = folder.filePath(QStringLiteral("configimport_written_%1.png").arg(locale));
    // One import does two shots: the differences before writing, then the rows after the write has
    // finished.
    importAndLook(&window, saved, [&](ConfigCompareDialog *dialog) {
        QTest::qWait(200);
        dialog->grab().save(differences);
        button(dialog, "btnCompareWrite")->click();
        // Close is enabled again once the write is over; the wait gives up after 10 seconds.
        waitFor([&] { return button(dialog, "btnCompareClose")->isEnabled(); }, 10000);
        QTest::qWait(200);
        dialog->grab().save(written);
    });

    QFile file(saved);
    file.open(QIODevice::ReadOnly);
    // The exported file is JSON, so the copy is built by replacing one entry of the object named
    // Region 8 and writing the whole object back.
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject identity = root.value(QStringLiteral("Region 8")).toObject();
    QJsonArray model;
    // encodeText packs the model text into ProductModelWords register words. The new entry is an
    // array of the model's address followed by that word array.
    for (int word : Parameters::encodeText(QStringLiteral("MX-9"), RegisterMap::ProductModelWords))
        model << word;
    identity.insert(QStringLiteral("Product Model"), QJsonArray({ RegisterMap::ProductModel, model }));
    root.insert(QStringLiteral("Region 8"), identity);
    const QString other = QDir::current().absoluteFilePath(QStringLiteral("mx9.cfg"));
    QFile otherFile(other);
    otherFile.open(QIODevice::WriteOnly);
    otherFile.write(QJsonDocument(root).toJson());
    otherFile.close();
    // The drive is changed once more after the first write, so it again differs from the file
    // besides the model.
    drive.ok(QStringLiteral("put 0x0201 40"));
    const QString warning = folder.filePath(QStringLiteral("configimport_model_warning_%1.png").arg(locale));
    // This look only grabs and does not write; importAndLook closes the dialog afterwards.
    importAndLook(&window, other, [&](ConfigCompareDialog *dialog) {
        QTest::qWait(200);
        dialog->grab().save(warning);
    });
    // The drive refuses the second of three writes: the rows say how far it went.
    drive.ok(QStringLiteral("put 0x0200 300 30 7"));
    drive.ok(QStringLiteral("fault exception 4 0x0201 0x0201 writes"));
    const QString failed = folder.filePath(QStringLiteral("configimport_write_failed_%1.png").arg(locale));
    importAndLook(&window, saved, [&](ConfigCompareDialog *dialog) {
        button(dialog, "btnCompareWrite")->click();
        waitFor([&] { return button(dialog, "btnCompareClose")->isEnabled(); }, 10000);
        QTest::qWait(200);
        dialog->grab().save(failed);
    });
    // The fault is cleared before the updater part, so later writes are not refused.
    drive.ok(QStringLiteral("fault none"));

    // The updater opened while connected: the backup offer, and after it
    // closes the restore offer and the compare dialog fed with the backup.
    const QString backupOffer = folder.filePath(QStringLiteral("update_backup_offer_%1.png").arg(locale));
    const QString restoreOffer = folder.filePath(QStringLiteral("update_restore_offer_%1.png").arg(locale));
    const QString restoreCompare
        = folder.filePath(QStringLiteral("update_restore_compare_%1.png").arg(locale));
    // Opening the updater while connected brings the backup offer first; it is grabbed and then
    // answered Yes.
    answerDialogsDuring({ [&](QWidget *box) {
                            box->grab().save(backupOffer);
                            button(box, "btnYes")->click();
                        } },
                        [&] { button(&window, "btnFlashgateShow")->click(); });
    // The drive is changed after the backup, so the restore compare has a difference to show.
    drive.ok(QStringLiteral("put 0x0200 100 10 1"));
    bool compared = false;
    // Closing the updater brings the restore offer and then the compare dialog. compared is set
    // only once the compare dialog has been grabbed.
    answerDialogsDuring({ [&](QWidget *box) {
                             box->grab().save(restoreOffer);
                             button(box, "btnYes")->click();
                         },
                          [&](QWidget *dialog) {
                              QTest::qWait(200);
                              dialog->grab().save(restoreCompare);
                              compared = true;
                              button(dialog, "btnCompareClose")->click();
                          } },
                        [&] {
                            // When no child is named Flashgate, nothing is closed and the wait
                            // below runs out after 10 seconds.
                            if (auto *updater = window.findChild<QWidget *>(QStringLiteral("Flashgate")))
                                updater->close();
                            waitFor([&] { return compared; }, 10000);
                        });
    std::printf("%s\n%s\n%s\n%s\n%s\n%s\n%s\n", qPrintable(differences), qPrintable(written),
                qPrintable(warning), qPrintable(failed), qPrintable(backupOffer), qPrintable(restoreOffer),
                qPrintable(restoreCompare));
    window.close();
    return 0;
}
