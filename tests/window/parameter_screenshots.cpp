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
#include <QPainter>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>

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

// The window with the field's tooltip shown over it (a tooltip is a window of
// its own, which a grab of the main window leaves out).
void saveWithToolTip(QWidget *window, QWidget *field, const QString &name)
{
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), field->toolTip(), field);
    QTest::qWait(200);
    QPixmap shot = window->grab();
    // The offscreen screen is smaller than the window and would push the
    // tooltip aside: it is drawn where it shows on a real screen.
    for (QWidget *tip : QApplication::topLevelWidgets()) {
        if (tip->inherits("QTipLabel") && tip->isVisible()) {
            QPainter painter(&shot);
            QPoint at = field->mapTo(window, QPoint(field->width() / 2, field->height() + 4));
            at.setX(qMin(at.x(), window->width() - tip->width() - 4));
            painter.drawPixmap(at, tip->grab());
        }
    }
    QToolTip::hideText();
    const QString path = QDir(folder).filePath(name + suffix + QStringLiteral(".png"));
    shot.save(path);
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

    // Values off their factory values carry a mark; one field's tooltip is
    // drawn over its page the way the operator sees it on hovering.
    for (const char *put : { "put 0x0305 1500", "put 0x0314 2", "put 0x0406 0 3000", "put 0x0510 0",
                             "put 0x0523 0", "put 0x0702 3" })
        drive.ok(QLatin1String(put));
    for (const char *refresh : { "btnMotorParamRefresh", "btnStrokeMappingRefresh", "btnDIOParamRefresh",
                                 "btnModbusConfigRefresh" })
        button(&window, refresh)->click();
    QTest::qWait(800);
    for (const char *page : { "tabBase", "tabAuxiliary", "tabDigitalIO", "tabCommunication" }) {
        QWidget *shown = window.findChild<QWidget *>(QLatin1String(page));
        if (!shown)
            continue;
        settings->setCurrentWidget(shown);
        QTest::qWait(150);
        save(&window, QStringLiteral("factory_marks_") + QLatin1String(page));
    }
    settings->setCurrentWidget(child<QWidget>(&window, "tabBase"));
    QTest::qWait(150);
    saveWithToolTip(&window, child<QWidget>(&window, "sBoxMotorSpeedMax"),
                    QStringLiteral("factory_marks_tooltip"));
    // A choice is marked once, on its group box, further down the page.
    QWidget *lockRotor = child<QWidget>(&window, "statusBoxLRH1")->parentWidget();
    child<QScrollArea>(&window, "scrollAreaBase")->ensureWidgetVisible(lockRotor);
    QTest::qWait(150);
    saveWithToolTip(&window, lockRotor, QStringLiteral("factory_marks_tooltip_choice"));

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
