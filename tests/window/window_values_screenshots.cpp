// Renders, in both languages, what the operator sees of values typed and of
// paused monitoring: the Motion page after typing into its boxes, the status
// and alarm lamps while "Read Data" is stopped and an alarm is raised, the
// TCP connection page, the charts, and the save dialog the window opens:
//   QT_QPA_PLATFORM=offscreen window_values_screenshots <folder> [width height | default]
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "panelfixture.h"
#include "screenshotsize.h"
#include "simdrive.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace PanelFixture;

// Sets up the connection page, connects to the simulated drive, types into the Motion page and
// starts a move, pauses and resumes reading with an alarm raised, then opens the save dialog,
// taking each picture in English and again in Chinese.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_values_screenshots <folder> [width height | default]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QSize size = screenshotSize(argc, argv, 2);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    // The run starts in English (index 1), the language every save() also returns to.
    AppSettings::instance()->setLanguage(1);
    AppTranslator::instance()->load(1);

    SimDrive drive;
    if (!drive.start())
        return 1;
    // Stroke 0..20 mm; the drive enabled so that Go moves it and the charts draw the move.
    drive.ok(QStringLiteral("put 0x0404 0 0 0 2000"));
    drive.ok(QStringLiteral("put 0x0100 1"));

    AXOControlWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    // Key events reach only the active window, so typing depends on it. A window that does not
    // become active is only reported, and the pictures are still taken.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "window not active; typing may go astray\n");
    // Goes through the language combo box and its Set button as an operator would, so the window
    // retranslates itself the usual way.
    const auto switchLanguage = [&](int index) {
        auto *languages = child<QComboBox>(&window, "cBoxLanguage");
        languages->setCurrentIndex(languages->findData(index));
        button(&window, "btnLanguageSet")->click();
    };
    const auto shoot = [&](QWidget *widget, const QString &name, const QString &suffix) {
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
        widget->grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };
    const auto save = [&](const QString &name) {
        // The English picture keeps the bare name and the Chinese one gets "_zh_CN"; switching
        // back to English afterwards keeps every later step in English.
        for (const QString &suffix : { QString(), QStringLiteral("_zh_CN") }) {
            switchLanguage(suffix.isEmpty() ? 1 : 0);
            shoot(&window, name, suffix);
        }
        switchLanguage(1);
    };
    auto *mainTabs = child<QTabWidget>(&window, "tabWidgetMain");

    fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    mainTabs->setCurrentIndex(0);
    // Taken before connecting, so it shows the filled-in TCP fields of the connection page.
    save(QStringLiteral("connection_tcp"));

    button(&window, "btnConnect")->click();
    if (!waitFor([&] { return connected(&window); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    QTest::qWait(500);

    mainTabs->setCurrentIndex(1);
    child<QTabWidget>(&window, "tabWidgetControl")->setCurrentIndex(0);
    // Ctrl+A selects the box's text so what follows replaces it rather than being added to it, and
    // Tab moves the focus away so the spin box takes the typed value.
    const auto type = [&](const char *name, const QString &text) {
        auto *box = child<QAbstractSpinBox>(&window, name);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    type("dSBoxPosition", QStringLiteral("12.35"));
    type("sBoxSpeed", QStringLiteral("55"));
    type("sBoxForce", QStringLiteral("150"));
    button(&window, "btnGo")->click();
    // Gives the move started by Go time to run, so the charts draw it.
    QTest::qWait(1500);
    save(QStringLiteral("motion_typed"));

    // The first click stops "Read Data", so the alarm is raised while monitoring is paused; the
    // second click resumes it for the live picture.
    button(&window, "btnChartRead")->click();
    drive.ok(QStringLiteral("set alarm 0x21"));
    QTest::qWait(400);
    save(QStringLiteral("monitoring_paused"));
    button(&window, "btnChartRead")->click();
    QTest::qWait(600);
    save(QStringLiteral("monitoring_live_alarm"));

    for (const QString &suffix : { QString(), QStringLiteral("_zh_CN") }) {
        switchLanguage(suffix.isEmpty() ? 1 : 0);
        // Built anew for each language, so tr() gives the title in the language just set. It opens
        // in the temporary folder, and it is shown without exec() so the code can grab it and then
        // close it.
        QFileDialog dialog(&window, AXOControlWindow::tr("Save File"), work.path(),
                           QStringLiteral("AXO Config(*.cfg)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        QTest::qWait(300);
        shoot(&dialog, QStringLiteral("save_dialog"), suffix);
        dialog.reject();
    }
    window.close();
    return 0;
}
