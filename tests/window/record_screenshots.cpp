// Renders the control window recording the simulated drive: at the status
// rate, fast, after the link was lost, and the message of a recording that
// could not write, each in both languages, the whole window and the charts'
// tool row:
//   QT_QPA_PLATFORM=offscreen record_screenshots <folder> [width height | default]
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "framelessmessagebox.h"
#include "panelfixture.h"
#include "screenshotsize.h"
#include "simdrive.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace PanelFixture;

namespace {

// Presses "Record" and answers its save dialog with path.
void recordTo(QWidget *window, const QString &path)
{
    // The timer is a local, so it answers only dialogs that become modal while the click at the
    // end of this function is still being handled; it polls every 20 ms, the active modal widget
    // being the only way to reach a dialog that the click opens.
    QTimer answer;
    answer.setInterval(20);
    // Set once the file dialog is filled, so that the same dialog is not filled and accepted again
    // on later ticks while its queued accept is still waiting.
    bool named = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !named) {
            named = true;
            // The name field is found by its object name; if it is absent, the dialog is still
            // accepted with whatever name it shows.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            // Queued, so that the accept runs from the event loop after this timeout handler has
            // returned.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            // Any message box that becomes modal after the file dialog is answered Yes; a box
            // without a Yes button is left open.
            if (QAbstractButton *yes = question->button(QMessageBox::Yes))
                yes->click();
        }
    });
    answer.start();
    // The save dialog has to open and be answered inside this click, while the timer above still
    // exists.
    button(window, "btnRecord")->click();
}

// The tool row above the charts, with a little room around it.
QRect toolRow(QWidget *window)
{
    // An empty rectangle united with another gives that other one, so the first widget starts the
    // bounding box.
    QRect row;
    for (const char *name : { "btnChartPause", "btnRecord", "labelRecordRate", "checkBoxRecordFast" }) {
        auto *widget = window->findChild<QWidget *>(QLatin1String(name));
        // Each widget's rectangle is moved into window coordinates before the union, because the
        // four widgets can sit under different parents.
        row |= QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }
    // 8 px are added left and right and 6 px above and below: a row from (100,50) to (500,80)
    // becomes (92,44) to (508,86).
    return row.adjusted(-8, -6, 8, 6);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: record_screenshots <folder> [width height | default]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    // The optional size starts at argv[2], just after the folder.
    const QSize size = screenshotSize(argc, argv, 2);

    // The settings the window writes go into a scratch folder, which is deleted when work goes out
    // of scope at the end of main.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings::instance()->setLanguage(1);
    AppTranslator::instance()->load(1);

    SimDrive drive;
    if (!drive.start())
        return 1;
    // Set in the simulated drive before the window connects, so that the first reads already find
    // it.
    drive.ok(QStringLiteral("put 0x0100 1"));

    AXOControlWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    // Entries are found by their data, not their text: 1 is English and 0 is Chinese, as the save
    // lambda uses them.
    const auto switchLanguage = [&](int index) {
        auto *languages = child<QComboBox>(&window, "cBoxLanguage");
        languages->setCurrentIndex(languages->findData(index));
        button(&window, "btnLanguageSet")->click();
    };
    // English as <name>.png and <name>_row.png, then the same moment in Chinese.
    const auto save = [&](const QString &name) {
        for (const QString &suffix : { QString(), QStringLiteral("_zh_CN") }) {
            switchLanguage(suffix.isEmpty() ? 1 : 0);
            QTest::qWait(300); // the rate label follows within its period
            // Each name gives four files, for example record_idle.png, record_idle_row.png,
            // record_idle_zh_CN.png and record_idle_row_zh_CN.png.
            const QString path = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
            window.grab().save(path);
            const QString rowPath
                = QDir(folder).filePath(name + QStringLiteral("_row") + suffix + QStringLiteral(".png"));
            window.grab(toolRow(&window)).save(rowPath);
            std::printf("%s\n%s\n", qPrintable(path), qPrintable(rowPath));
        }
        // Back to English, so that every step after a save starts out in English.
        switchLanguage(1);
    };

    fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    button(&window, "btnConnect")->click();
    if (!waitFor([&] { return connected(&window); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    QTest::qWait(500);
    window.findChild<QTabWidget *>(QStringLiteral("tabWidgetMain"))->setCurrentIndex(0);
    save(QStringLiteral("record_idle"));

    // Both recordings are written into the scratch folder, so they are deleted when the program
    // ends.
    recordTo(&window, QDir(work.path()).filePath(QStringLiteral("MA-2_unit1_status.csv")));
    button(&window, "btnJogForward")->click();
    QTest::qWait(1500);
    save(QStringLiteral("recording_status"));
    // A second press ends the recording at the status rate before the fast one begins.
    button(&window, "btnRecord")->click();

    // Ticked before Record is pressed, so the new recording starts at the fast rate.
    child<QCheckBox>(&window, "checkBoxRecordFast")->setChecked(true);
    recordTo(&window, QDir(work.path()).filePath(QStringLiteral("MA-2_unit1_fast.csv")));
    button(&window, "btnJogBack")->click();
    QTest::qWait(1500);
    save(QStringLiteral("recording_fast"));

    // The simulated drive drops the link; the recording is still running when the picture is
    // taken, and only the press below ends it.
    drive.ok(QStringLiteral("fault close-after 1"));
    waitFor([&] { return !connected(&window); }, 5000);
    QTest::qWait(300);
    save(QStringLiteral("recording_link_lost"));
    button(&window, "btnRecord")->click();
    // The fault is cleared so that the reconnect below can succeed; the result of that wait is not
    // checked.
    drive.ok(QStringLiteral("fault none"));

    // The message of a recording that could not write, in both languages.
    button(&window, "btnConnect")->click();
    waitFor([&] { return connected(&window); }, 5000);
    QTest::qWait(300);
    for (const int language : { 1, 0 }) {
        switchLanguage(language);
        // On Linux, /dev/full opens for writing but every write fails for lack of space, which
        // makes the recording fail.
        recordTo(&window, QStringLiteral("/dev/full"));
        QTest::qWait(300);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<FramelessMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            const QString path = QDir(folder).filePath(
                QStringLiteral("record_failed_%1.png").arg(language == 0 ? "zh_CN" : "en_GB"));
            box->grab().save(path);
            std::printf("%s\n", qPrintable(path));
            box->close();
        }
    }
    window.close();
    return 0;
}
