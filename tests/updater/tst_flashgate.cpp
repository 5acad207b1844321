/*
 * Tests the Flashgate update window end to end against a simulated boot loader on a
 * pseudo-terminal, with a fresh simulator and window for each test. Tests type a port path and a
 * firmware file path into the window's widgets, click its buttons, and read back its status bar,
 * LEDs, hint label and dialogs. DialogWatch polls for the active modal widget every few
 * milliseconds, recording and confirming message boxes and following the progress dialog's bar,
 * while the window's own event loop keeps running. The simulator's report lines and poll count
 * show what actually reached the boot loader.
 */
#include "customled.h"
#include "filesenderthread.h"
#include "firmwareimage.h"
#include "flashgate.h"
#include "framelessmessagebox.h"
#include "framelessprogressdialog.h"
#include "lockeddevice.h"
#include "simdrive.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The generator is seeded with the size, so equal sizes give equal, reproducible bytes.
QByteArray randomImage(int size)
{
    QByteArray image(size, '\0');
    QRandomGenerator generator { quint32(size) };
    for (char &c : image)
        c = char(generator.bounded(256));
    return image;
}

// How many descriptors of this process are open on path.
int openDescriptors(const QString &path)
{
    // Counts the entries of /proc/self/fd whose link target equals path, so a port the window has
    // really closed counts zero. This works on Linux only.
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
        count += QFileInfo(fds.filePath(fd)).symLinkTarget() == path;
    return count;
}

// Watches the modal dialogs the window opens: the progress values of the
// transfer dialog and the texts of every message box, which it confirms.
class DialogWatch : public QObject
{
public:
    DialogWatch()
    {
        // Modal dialogs run their own event loop, and a timer still fires inside it; that is how
        // boxes shown by exec() get seen and answered.
        connect(&timer, &QTimer::timeout, this, [this] { look(); });
        timer.start(5);
    }
    QList<int> progress;
    QStringList boxes;
    // The update LED's style while each box was up, when led is set.
    QPointer<CustomLED> led;
    // One style value per recorded box, kept only while led is set, so its entries line up with
    // boxes by index.
    QList<int> ledAtBoxes;
    QPointer<FramelessProgressDialog> dialog;
    // When set, the first change of the progress bar cancels the dialog, so a transfer stops after
    // its first reported block.
    bool cancelAfterFirstBlock = false;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<FramelessMessageBox *>(modal)) {
            // Each box is recorded as "title|text|informative text" and then answered Yes, which
            // lets the window's code after it run on.
            boxes << box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|')
                    + box->informativeText();
            if (led)
                ledAtBoxes << led->ledStatusStyle();
            box->done(QMessageBox::Yes);
        } else if (auto *progressDialog = qobject_cast<FramelessProgressDialog *>(modal)) {
            // The dialog pointer remembers the bar already connected, so later timer ticks add no
            // second connection that would log each value twice.
            if (progressDialog == dialog)
                return;
            dialog = progressDialog;
            auto *bar = progressDialog->findChild<QProgressBar *>();
            connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
                progress << value;
                if (cancelAfterFirstBlock && dialog)
                    dialog->cancel();
            });
        }
    }
    QTimer timer;
};

} // namespace

class TestFlashgate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fixedSizeAndTitle();
    void imageSentThroughTheWindowArrivesWhole();
    void updateButtonNeedsOpenPortAndDigest();
    void secondClickStopsPollingThirdStartsIt();
    void silentBootLoaderIsShown();
    void cancelLeavesTheRestUnsent();
    void missingPortIsReported();
    void closingStopsThreadAndClosesPort_data();
    void closingStopsThreadAndClosesPort();
    void fileThatCannotBeSentLeavesUpdateDisabled_data();
    void fileThatCannotBeSentLeavesUpdateDisabled();
    void matchingChecksumFileIsNamed_data();
    void matchingChecksumFileIsNamed();
    void bootModeAtOpeningOffersRecovery();
    void silentLineOffersNoRecovery();
    void openingsAloneNeverSend();
    void transferOutcomeIsTold_data();
    void transferOutcomeIsTold();
    // Last: the locked device takes this process's power to override file
    // permissions for good.
    void lockedPortNamesItsGroup();

private:
    // Widgets are found by object name inside the window; a wrong name gives null.
    template<typename T> T *child(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return child<QPushButton>(name); }
    int checkLED() { return child<CustomLED>("LEDCheck")->ledStatusStyle(); }
    QString status() { return window->statusBar()->currentMessage(); }
    QString bootCommand(const QString &line) { return sim->command(QStringLiteral("boot ") + line); }
    // The simulator answers "ok N", and section from field 1 onward yields N; for "ok 5" this
    // gives 5.
    int polls() { return bootCommand(QStringLiteral("polls")).section(QLatin1Char(' '), 1).toInt(); }
    void loadFirmware(const QByteArray &image);
    bool openPort();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SimDrive> sim;
    QPointer<Flashgate> window;
};

// The window lives behind a QPointer, so a window that deletes itself on close leaves a null
// pointer rather than a dangling one.
void TestFlashgate::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    sim = std::make_unique<SimDrive>(QStringList { QStringLiteral("--bootloader"), QStringLiteral("pty"),
                                                   QStringLiteral("--quiet"), QStringLiteral("800") });
    QVERIFY(sim->start());
    window = new Flashgate;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestFlashgate::cleanup()
{
    // Deleting a null QPointer does nothing, so this holds after a self-deleting window too. The
    // window goes before the simulator whose port it may hold.
    delete window;
    sim.reset();
    dir.reset();
}

// QVERIFY in this void helper only returns from the helper, and the calling test carries on.
// Setting the path text is what makes the window take the file up.
void TestFlashgate::loadFirmware(const QByteArray &image)
{
    const QString path = dir->filePath(QStringLiteral("fw.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();
    child<QTextEdit>("textEditFilePath")->setPlainText(path);
}

// The port counts as open only when the button reads "Close" and LEDConnect shows style 1.
bool TestFlashgate::openPort()
{
    child<QComboBox>("cBoxDevicePort")->setEditText(sim->bootloaderPath());
    QTest::mouseClick(button("btnOpen"), Qt::LeftButton);
    return QTest::qWaitFor([this] { return button("btnOpen")->text() == QLatin1String("Close"); }, 3000)
        && child<CustomLED>("LEDConnect")->ledStatusStyle() == 1;
}

// Update starts disabled, because neither a port nor a file has been chosen yet.
void TestFlashgate::fixedSizeAndTitle()
{
    QCOMPARE(window->size(), QSize(400, 300));
    QCOMPARE(window->minimumSize(), QSize(400, 300));
    QCOMPARE(window->maximumSize(), QSize(400, 300));
    QCOMPARE(window->windowTitle(), QStringLiteral("Flashgate"));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!button("btnUpdate")->isEnabled());
}

void TestFlashgate::imageSentThroughTheWindowArrivesWhole()
{
    // 2500 bytes make three blocks, so the progress bar should read 33, 66 and 100.
    const QByteArray image = randomImage(2500);
    loadFirmware(image);
    QVERIFY(openPort());
    QVERIFY(button("btnUpdate")->isEnabled());
    DialogWatch watch;
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);

    // SimDrive's waits block this thread; the window needs its event loop until the end.
    QTRY_COMPARE_WITH_TIMEOUT(watch.boxes, QStringList { "Tip|Finished|Remote update succeeded!" }, 15000);
    QCOMPARE(watch.progress, (QList<int> { 33, 66, 100 }));
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());
    QCOMPARE(sim->waitForLine(QStringLiteral("image")), QStringLiteral("image 2500 ") + md5);
    // The check LED must return to 0 once the success pulse ends.
    QTRY_COMPARE(checkLED(), 0); // the success pulse has ended
}

// Update is enabled only with both an open port and a readable loaded file. Pointing at a missing
// file, or closing the port, disables it again.
void TestFlashgate::updateButtonNeedsOpenPortAndDigest()
{
    QPushButton *update = button("btnUpdate");
    loadFirmware("fw");
    QVERIFY(!update->isEnabled());
    QVERIFY(openPort());
    QVERIFY(update->isEnabled());
    child<QTextEdit>("textEditFilePath")->setPlainText(dir->filePath(QStringLiteral("missing.bin")));
    QVERIFY(!update->isEnabled());
    loadFirmware("fw");
    QVERIFY(update->isEnabled());
    QTest::mouseClick(button("btnOpen"), Qt::LeftButton);
    QTRY_COMPARE(button("btnOpen")->text(), QStringLiteral("Open"));
    QVERIFY(!update->isEnabled());
}

void TestFlashgate::secondClickStopsPollingThirdStartsIt()
{
    // Scripting 100000 not-ready answers keeps polling going for the whole test, so only the
    // clicks can stop it.
    QVERIFY(bootCommand(QStringLiteral("answers 00*100000")) == QLatin1String("ok"));
    loadFirmware("fw");
    QVERIFY(openPort());
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QTRY_VERIFY(polls() >= 3);
    QTRY_COMPARE(status(), QStringLiteral("Checking"));

    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QTest::qWait(300); // a pass under way may still send its poll
    // The count is taken after the pause, and it must stay flat for the 400 ms that follow.
    const int stoppedAt = polls();
    QTest::qWait(400);
    QCOMPARE(polls(), stoppedAt);
    QCOMPARE(checkLED(), 0);

    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QTRY_VERIFY(polls() >= stoppedAt + 3);
}

void TestFlashgate::silentBootLoaderIsShown()
{
    // Scripting silence for every poll makes the status report the missing answer.
    QVERIFY(bootCommand(QStringLiteral("answers -*100000")) == QLatin1String("ok"));
    loadFirmware("fw");
    QVERIFY(openPort());
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);
    QTRY_VERIFY(status().startsWith(QLatin1String("Checking: no answer to ")));
}

void TestFlashgate::cancelLeavesTheRestUnsent()
{
    // 30 KiB is 30 blocks; cancelling at the first progress value leaves most of them unsent.
    loadFirmware(randomImage(30 * 1024));
    QVERIFY(openPort());
    DialogWatch watch;
    watch.cancelAfterFirstBlock = true;
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Cancelled by user"), 10000);
    // Style 3 shows while the cancellation is reported, and style 0 comes back after the box is
    // closed.
    QCOMPARE(checkLED(), 3);
    const QString line = sim->waitForLine(QStringLiteral("image"));
    const int received = line.section(QLatin1Char(' '), 1, 1).toInt();
    QVERIFY2(received < 30 * 1024, qPrintable(line));
    // No success; what went out is told until the operator closes it.
    QTRY_COMPARE(watch.boxes,
                 QStringList { QStringLiteral("Warning|Update not completed|The update was cancelled.\n"
                                              "%1 of 30720 bytes sent.\n"
                                              "The drive did not get the whole firmware.")
                                   .arg(received) });
    QTRY_COMPARE(checkLED(), 0);
}

void TestFlashgate::missingPortIsReported()
{
    // A path in the temporary folder that does not exist should give DeviceNotFound, shown as
    // "Device not found".
    child<QComboBox>("cBoxDevicePort")->setEditText(dir->filePath(QStringLiteral("ttyNone")));
    QTest::mouseClick(button("btnOpen"), Qt::LeftButton);
    QTRY_COMPARE(status(), QStringLiteral("Device not found"));
    QCOMPARE(button("btnOpen")->text(), QStringLiteral("Open"));
    QCOMPARE(child<CustomLED>("LEDConnect")->ledStatusStyle(), 0);
}

void TestFlashgate::closingStopsThreadAndClosesPort_data()
{
    QTest::addColumn<bool>("deleteOnClose");
    QTest::newRow("kept") << false;
    QTest::newRow("deleted on close, as the program opens it") << true;
}

// Exactly one descriptor is open on the pseudo-terminal while the port is open. Closing the window
// must bring it to zero, whether or not the window deletes itself.
void TestFlashgate::closingStopsThreadAndClosesPort()
{
    QFETCH(bool, deleteOnClose);
    window->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    QVERIFY(openPort());
    QCOMPARE(openDescriptors(sim->bootloaderPath()), 1);
    window->close();
    if (deleteOnClose)
        QTRY_VERIFY(window.isNull());
    else
        QTRY_COMPARE(button("btnOpen")->text(), QStringLiteral("Open"));
    QTRY_COMPARE(openDescriptors(sim->bootloaderPath()), 0);
}

void TestFlashgate::fileThatCannotBeSentLeavesUpdateDisabled_data()
{
    // A reason reads "long|short" when the hint differs from the full text: the part before '|' is
    // the tooltip and box text, and the part after is the hint. Without '|', section(-1) returns
    // the whole string for both.
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("md5File"); // beside it as bad.md5; none when null
    QTest::addColumn<QString>("reason");
    const QByteArray image = randomImage(3000);
    const QString sum = FirmwareImage::md5Of(image);
    const QString otherSum = FirmwareImage::md5Of("other");
    QTest::newRow("empty file") << false << QByteArray("") << QByteArray()
                                << "The file is empty: there is nothing to send.";
    QTest::newRow("a folder") << true << QByteArray() << QByteArray()
                              << "This is a folder, not a firmware file.";
    // One byte over the limit: MaxBytes + 1 gives the 1048577 of the message.
    QTest::newRow("over 1 MiB") << false << QByteArray(int(FirmwareImage::MaxBytes + 1), 'b') << QByteArray()
                                << "Too large: 1048577 bytes (a drive holds 1048576).";
    // The window is small: the hint is short, the whole refusal is in the tooltip and a box.
    QTest::newRow("checksum file names another sum")
        << false << image << otherSum.toLatin1()
        << QStringLiteral("MD5 mismatch: the file's sum is %1, bad.md5 says %2. The file is damaged or not "
                          "the one the sum was made for.|MD5 mismatch with bad.md5")
               .arg(sum, otherSum);
    QTest::newRow("checksum file holds no sum")
        << false << image << QByteArray("not a sum") << "The checksum file bad.md5 holds no MD5 sum.";
    // These three rows are files this program writes itself; each is recognised by its content and
    // refused by name.
    QTest::newRow("configuration export")
        << false << QByteArray("{\n    \"About\": {},\n    \"Region 1\": {\"P\": [1536, [1]]}\n}\n")
        << QByteArray() << "This is a configuration file written by this program, not firmware.";
    QTest::newRow("settings") << false << QByteArray("[General]\nlanguage=en\n") << QByteArray()
                              << "This is a settings file written by this program, not firmware.";
    QTest::newRow("recording") << false << QByteArray("# Clampdesk recording; model=AXO; unit=1\ntime,pos\n")
                               << QByteArray()
                               << "This is a recording written by this program, not firmware.";
}

void TestFlashgate::fileThatCannotBeSentLeavesUpdateDisabled()
{
    QFETCH(bool, folder);
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, md5File);
    QFETCH(QString, reason);
    QPushButton *update = button("btnUpdate");
    auto *hint = child<QLabel>("labelUpdateHint");
    QVERIFY(openPort());
    loadFirmware("fw");
    QVERIFY(update->isEnabled());
    // The two-byte file "fw" is acceptable, and the hint shows only its size.
    QCOMPARE(hint->text(), QStringLiteral("2 bytes"));

    QString path = dir->filePath(QStringLiteral("folder"));
    if (folder) {
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
    } else {
        path = dir->filePath(QStringLiteral("bad.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    if (!md5File.isNull()) {
        QFile sumFile(dir->filePath(QStringLiteral("bad.md5")));
        QVERIFY(sumFile.open(QIODevice::WriteOnly));
        sumFile.write(md5File);
    }
    child<QTextEdit>("textEditFilePath")->setPlainText(path);
    QVERIFY(!update->isEnabled());
    const QString shortReason = reason.section(QLatin1Char('|'), -1);
    reason = reason.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(hint->text(), shortReason);
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->toolTip(), reason);
    QCOMPARE(update->toolTip(), reason);
    // The mismatch box is expected only in rows that write a checksum file, and its informative
    // text is the long reason.
    auto *box = window->findChild<FramelessMessageBox *>(QStringLiteral("md5MismatchBox"));
    QCOMPARE(box && box->isVisible() ? box->informativeText() : QString(),
             md5File.isNull() ? QString() : reason);
    const int pollsBefore = polls(); // the one sent when the port opened
    // Clicking a disabled button must send no poll, so the count stays at its value from opening.
    QTest::mouseClick(update, Qt::LeftButton);
    QTest::qWait(300);
    QCOMPARE(polls(), pollsBefore);

    // Loading a good file again clears the refusal, re-enabling Update and restoring the size
    // hint.
    loadFirmware("fw");
    QVERIFY(update->isEnabled());
    QCOMPARE(hint->text(), QStringLiteral("2 bytes"));
}

void TestFlashgate::matchingChecksumFileIsNamed_data()
{
    // Both namings of a checksum file are accepted: the image's base name with .md5 holding a bare
    // sum, or the full name plus .md5 in md5sum's "sum  name" form. The sum is written in upper
    // case, so the comparison must ignore case.
    QTest::addColumn<QString>("md5Name");
    QTest::addColumn<QString>("format");
    QTest::newRow("the MD5 tool's bare sum, fw.md5") << "fw.md5"
                                                     << "%1";
    QTest::newRow("md5sum's line, fw.bin.md5") << "fw.bin.md5"
                                               << "%1  fw.bin\n";
}

void TestFlashgate::matchingChecksumFileIsNamed()
{
    QFETCH(QString, md5Name);
    QFETCH(QString, format);
    const QByteArray image = randomImage(2500);
    QFile sumFile(dir->filePath(md5Name));
    QVERIFY(sumFile.open(QIODevice::WriteOnly));
    sumFile.write(format.arg(FirmwareImage::md5Of(image).toUpper()).toLatin1());
    sumFile.close();
    QVERIFY(openPort());
    loadFirmware(image);
    QVERIFY(button("btnUpdate")->isEnabled());
    // The hint names whichever checksum file matched.
    QCOMPARE(child<QLabel>("labelUpdateHint")->text(), QStringLiteral("2500 bytes, MD5 matches ") + md5Name);
}

// Opening the port polls the boot loader once. A ready answer brings up a box that offers to send
// the loaded firmware straight away.
void TestFlashgate::bootModeAtOpeningOffersRecovery()
{
    const QByteArray image = randomImage(1500);
    loadFirmware(image);
    // The status line lasts two seconds; a slow run may look after it is gone.
    QSignalSpy messages(window->statusBar(), &QStatusBar::messageChanged);
    QVERIFY(openPort());
    FramelessMessageBox *box = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] { return (box = window->findChild<FramelessMessageBox *>()) && box->isVisible(); }));
    QCOMPARE(box->text(), QStringLiteral("The drive is in boot mode"));
    QCOMPARE(
        box->informativeText(),
        QStringLiteral("The boot loader on %1 answers: the drive waits for firmware, perhaps after an update "
                       "that did not complete.\nOk sends the loaded firmware now.")
            .arg(sim->bootloaderPath()));
    // Any of the recorded status messages may carry the boot-mode text, so passing does not depend
    // on it still being shown.
    QVERIFY(std::any_of(messages.cbegin(), messages.cend(), [](const QList<QVariant> &args) {
        return args.at(0).toString() == QLatin1String("Boot loader answers: the drive is in boot mode");
    }));

    DialogWatch watch;
    // Yes on the recovery box starts the transfer, so the same success box and whole image must
    // follow.
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("btnYes")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(watch.boxes, QStringList { "Tip|Finished|Remote update succeeded!" }, 15000);
    QCOMPARE(sim->waitForLine(QStringLiteral("image")),
             QStringLiteral("image 1500 ") + FirmwareImage::md5Of(image));
}

void TestFlashgate::silentLineOffersNoRecovery()
{
    // A single silent answer: the opening poll goes out, but no recovery box may follow.
    QVERIFY(bootCommand(QStringLiteral("answers -")) == QLatin1String("ok"));
    loadFirmware("fw");
    QVERIFY(openPort());
    QTRY_COMPARE(polls(), 1);
    QTest::qWait(700); // past the wait for the answer
    QVERIFY(!window->findChild<FramelessMessageBox *>());
}

// Every opening asks the boot loader once, and the ready answers add up over
// the process: enough openings must still not start an update nobody asked for.
void TestFlashgate::openingsAloneNeverSend()
{
    // ReadyAnswersNeeded openings, each with one answered poll, followed by one more opening, give
    // the process enough ready answers in total; none of them may start a transfer on its own.
    loadFirmware(randomImage(1500));
    // An update that does start is recorded and cancelled, so the test fails rather than hangs.
    bool updateStarted = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<FramelessProgressDialog *>(modal)) {
            updateStarted = true;
            dialog->cancel();
        } else if (auto *box = qobject_cast<FramelessMessageBox *>(modal)) {
            box->done(QMessageBox::Ok);
        }
    });
    watch.start(20);
    for (int opening = 1; opening <= FileSenderThread::ReadyAnswersNeeded; ++opening) {
        QVERIFY(openPort());
        // The simulator's poll count runs across openings, so after opening n it must read exactly
        // n.
        QTRY_COMPARE(polls(), opening);
        QTest::mouseClick(button("btnOpen"), Qt::LeftButton);
        QTRY_COMPARE(button("btnOpen")->text(), QStringLiteral("Open"));
    }
    QVERIFY(openPort());
    QTest::qWait(2500); // past the pause before the first block
    QVERIFY(!updateStarted);
    // No image line within a second means nothing reached the boot loader.
    QCOMPARE(sim->waitForLine(QStringLiteral("image"), 1000), QString());
}

void TestFlashgate::transferOutcomeIsTold_data()
{
    // fewestSent is -1 for the success row. arrived is -1 when the line vanishes, since then no
    // image line is written.
    QTest::addColumn<QString>("bootCommand"); // before the transfer
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("changeAfterLoading");
    QTest::addColumn<QString>("box"); // a pattern; its number, when it has one, is the bytes sent
    QTest::addColumn<int>("fewestSent");
    QTest::addColumn<int>("arrived"); // image bytes the boot loader reports; -1 when its line went away
    const QString notWhole = QStringLiteral("\nThe drive did not get the whole firmware.$");
    // A 300000-byte image meets a boot loader that stops reading after 4096 bytes. The box reports
    // at least 4096 bytes sent, and the simulator keeps exactly the first 4096.
    QTest::newRow("deaf boot loader after 4 KiB") << "deaf-after 4096" << 300000 << false
                                                  << "^Error\\|Update not completed\\|The serial line "
                                                     "stopped taking data.\n(\\d+) of 300000 bytes sent."
            + notWhole << 4096 << 4096;
    QTest::newRow("line closed mid-transfer")
        << "vanish-after 3000" << 20 * 1024
        << false
        // A pseudo-terminal whose far end is gone reads as a read error.
        << "^Error\\|Update not completed\\|The serial (?:line went away|port failed: Read error)\\.\n"
           "(\\d+) of 20480 bytes sent."
            + notWhole
        << 3000 << -1;
    // The file is rewritten with 2501 bytes after loading, yet the success row expects 2500 bytes
    // matching the image as loaded.
    QTest::newRow("file changed after loading")
        << QString() << 2500 << true << "^Tip\\|Finished\\|Remote update succeeded!$" << -1 << 2500;
}

void TestFlashgate::transferOutcomeIsTold()
{
    QFETCH(QString, bootCommand);
    QFETCH(int, size);
    QFETCH(bool, changeAfterLoading);
    QFETCH(QString, box);
    QFETCH(int, fewestSent);
    QFETCH(int, arrived);
    if (!bootCommand.isEmpty())
        QCOMPARE(this->bootCommand(bootCommand), QStringLiteral("ok"));
    const QByteArray image = randomImage(size);
    loadFirmware(image);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex());
    // The MD5 field shows the loaded image's lowercase hex sum.
    QCOMPARE(child<QLineEdit>("lEditMD5")->text(), md5);
    if (changeAfterLoading) {
        QFile file(dir->filePath(QStringLiteral("fw.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(randomImage(size + 1));
    }
    QVERIFY(openPort());
    DialogWatch watch;
    watch.led = child<CustomLED>("LEDCheck");
    QTest::mouseClick(button("btnUpdate"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(watch.boxes.size(), 1, 60000);
    const QRegularExpressionMatch match = QRegularExpression(box).match(watch.boxes.first());
    QVERIFY2(match.hasMatch(), qPrintable(watch.boxes.first()));
    // LED style while the box is up: 1 after success, 3 after a failed transfer.
    QCOMPARE(watch.ledAtBoxes.first(), fewestSent < 0 ? 1 : 3);
    if (fewestSent >= 0) {
        const int sent = match.captured(1).toInt();
        QVERIFY2(sent >= fewestSent && sent < size, qPrintable(watch.boxes.first()));
        // A failed transfer must never show 100 on the progress bar.
        QVERIFY(!watch.progress.contains(100));
    }
    if (arrived < 0) {
        // When the line went away, the window must return to Open and hold no descriptor on the
        // port.
        QVERIFY(!sim->waitForLine(QStringLiteral("vanished")).isEmpty());
        QTRY_COMPARE(button("btnOpen")->text(), QStringLiteral("Open"));
        QCOMPARE(openDescriptors(sim->bootloaderPath()), 0);
    } else {
        const QByteArray part = image.left(arrived);
        QCOMPARE(
            sim->waitForLine(QStringLiteral("image")),
            QStringLiteral("image %1 %2")
                .arg(arrived)
                .arg(QString::fromLatin1(QCryptographicHash::hash(part, QCryptographicHash::Md5).toHex())));
    }
    // After a further wait there must still be just one box, so the outcome is told only once.
    QTest::qWait(300);
    QCOMPARE(watch.boxes.size(), 1);
    QTRY_VERIFY(!watch.dialog || !watch.dialog->isVisible());
}

// LockedDevice gives a device the process may not open. The box must name its path and the usermod
// command to join its group.
void TestFlashgate::lockedPortNamesItsGroup()
{
    LockedDevice device;
    QVERIFY2(device.isValid(), qPrintable(device.error()));
    DialogWatch watch;
    child<QComboBox>("cBoxDevicePort")->setEditText(device.path());
    QTest::mouseClick(button("btnOpen"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(watch.boxes.size(), 1, 5000);
    const QString joinCommand = QStringLiteral("sudo usermod -aG %1 $USER").arg(device.group());
    QVERIFY2(watch.boxes.first().contains(joinCommand), qPrintable(watch.boxes.first()));
    QVERIFY(watch.boxes.first().contains(device.path()));
    QTRY_COMPARE(button("btnOpen")->text(), QStringLiteral("Open"));
    QCOMPARE(child<CustomLED>("LEDConnect")->ledStatusStyle(), 0);
}

QTEST_MAIN(TestFlashgate)
#include "tst_flashgate.moc"
