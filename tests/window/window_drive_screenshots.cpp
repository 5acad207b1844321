// Renders the control window connected to the simulated drive while a move
// runs, again after the drive has dropped the connection, and the warning for
// units a connection cannot address, each in both languages:
//   QT_QPA_PLATFORM=offscreen window_drive_screenshots <folder> [width height | default]
// (or under xvfb-run -a without the platform variable). "default" shows the
// window at the size it opens at.
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "framelessmessagebox.h"
#include "panelfixture.h"
#include "screenshotsize.h"
#include "simdrive.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace PanelFixture;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_drive_screenshots <folder> [width height | default]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QSize size = screenshotSize(argc, argv, 2);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings::instance()->setLanguage(1);
    AppTranslator::instance()->load(1);

    SimDrive drive;
    if (!drive.start())
        return 1;
    drive.ok(QStringLiteral("put 0x0100 1"));

    AXOControlWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    // Switched as the operator does, on the "Advanced" tab.
    const auto switchLanguage = [&](int index) {
        auto *languages = child<QComboBox>(&window, "cBoxLanguage");
        languages->setCurrentIndex(languages->findData(index));
        button(&window, "btnLanguageSet")->click();
    };
    // English as <name>.png, then the same moment in Chinese.
    const auto save = [&](const QString &name) {
        for (const QString &suffix : { QString(), QStringLiteral("_zh_CN") }) {
            switchLanguage(suffix.isEmpty() ? 1 : 0);
            QApplication::processEvents();
            const QString path = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
            window.grab().save(path);
            std::printf("%s\n", qPrintable(path));
        }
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
    child<QSpinBox>(&window, "sBoxSpeed")->setValue(30);
    button(&window, "btnJogForward")->click();
    // Mid-move: under way, the target not reached yet.
    waitFor([&] { return drive.get(0x060B).value(0) != 0; }, 3000);
    QTest::qWait(250);
    save(QStringLiteral("connected_moving"));

    drive.ok(QStringLiteral("set alarm 0x21"));
    QTest::qWait(400);
    save(QStringLiteral("connected_alarm"));

    drive.ok(QStringLiteral("fault close-after 1"));
    waitFor([&] { return !connected(&window); }, 5000);
    QTest::qWait(300);
    save(QStringLiteral("connection_dropped"));

    child<QSpinBox>(tcpFrame(&window), "sBoxDeviceID")->setValue(240);
    child<QSpinBox>(tcpFrame(&window), "sBoxDeviceNum")->setValue(10);
    for (const int language : { 1, 0 }) {
        AppTranslator::instance()->load(language);
        QTimer::singleShot(300, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<FramelessMessageBox *>(widget);
                if (!box || !box->isVisible())
                    continue;
                const QString path = QDir(folder).filePath(
                    QStringLiteral("units_out_of_reach_%1.png").arg(language == 0 ? "zh_CN" : "en_GB"));
                box->grab().save(path);
                std::printf("%s\n", qPrintable(path));
                box->reject();
            }
        });
        button(&window, "btnConnect")->click();
    }
    window.close();
    return 0;
}
