// Renders the settings pages connected to the simulated drive, the value
// dialog and the password boxes, in one language:
//   QT_QPA_PLATFORM=offscreen parameter_screenshots <folder> <0 zh_CN | 1 en_GB> [width height | default]
// "default" shows the window at the size it opens at.
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "axovaluedialog.h"
#include "customdoubleclicklineedit.h"
#include "panelfixture.h"
#include "screenshotsize.h"
#include "simdrive.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace PanelFixture;

namespace {

QString folder;
QString suffix;

void save(QWidget *widget, const QString &name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// Grabs the first visible top-level T that action opens, then lets finish close it.
template<typename T>
void grabDuring(const QString &name, const std::function<void(T *)> &finish,
                const std::function<void()> &action)
{
    QTimer watcher;
    watcher.setInterval(50);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *shown = qobject_cast<T *>(widget);
            if (shown && shown->isVisible()) {
                QTest::qWait(100);
                save(shown, name);
                finish(shown);
                return;
            }
        }
    });
    watcher.start();
    action();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: parameter_screenshots <folder> <0|1> [width height | default]\n");
        return 2;
    }
    folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const int language = atoi(argv[2]);
    suffix = QLatin1Char('_') + AppSettings::localeName(language);
    const QSize size = screenshotSize(argc, argv, 3);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings::instance()->setLanguage(language);
    AppTranslator::instance()->load(language);
    FramelessMessageBox::setDefaultPasswordVerifier(
        [](const QString &entry) { return AppSettings::instance()->checkAdminPassword(entry); });

    SimDrive drive;
    if (!drive.start())
        return 1;

    AXOControlWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
    button(&window, "btnConnect")->click();
    if (!waitFor([&] { return connected(&window); }, 5000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    QTest::qWait(800);

    auto *main = child<QTabWidget>(&window, "tabWidgetMain");
    main->setCurrentWidget(child<QWidget>(&window, "tabSettings"));
    auto *settings = child<QTabWidget>(&window, "tabWidgetSettings");
    for (int index = 0; index < settings->count(); ++index) {
        settings->setCurrentIndex(index);
        QTest::qWait(150);
        save(&window, QStringLiteral("settings_") + settings->widget(index)->objectName());
    }

    const int digitalIo = settings->indexOf(child<QWidget>(&window, "tabDigitalIO"));
    settings->setCurrentIndex(digitalIo);
    grabDuring<FramelessMessageBox>(
        QStringLiteral("password_box"),
        [](FramelessMessageBox *box) {
            child<QLineEdit>(box, "lEditPassword")->setText(QStringLiteral("wrong"));
            button(box, "btnYes")->click();
        },
        [&] { emit settings->tabBar()->tabBarDoubleClicked(digitalIo); });
    // The error box follows the wrong entry.
    grabDuring<FramelessMessageBox>(
        QStringLiteral("password_error"), [](FramelessMessageBox *box) { box->reject(); },
        [] { QTest::qWait(400); });

    grabDuring<FramelessMessageBox>(
        QStringLiteral("password_unlock"),
        [](FramelessMessageBox *box) {
            child<QLineEdit>(box, "lEditPassword")->setText(QStringLiteral(ADMIN_PASSWORD));
            button(box, "btnYes")->click();
        },
        [&] { emit settings->tabBar()->tabBarDoubleClicked(digitalIo); });

    const auto dialogOf = [&](const char *field, const QString &name) {
        grabDuring<AXOValueDialog>(
            name, [](AXOValueDialog *dialog) { dialog->reject(); },
            [&] { QTest::mouseDClick(child<QWidget>(&window, field), Qt::LeftButton); });
    };
    dialogOf("dclEditFuncDI2", QStringLiteral("value_dialog_list"));
    dialogOf("dclEditHardwareVer", QStringLiteral("value_dialog_text"));
    dialogOf("dclEditRunCycleNum", QStringLiteral("value_dialog_number"));
    window.close();
    return 0;
}
