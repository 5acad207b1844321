// The twin view with our twin program on a real X server: the twin is started
// once with its two arguments, its window lives inside the view and follows
// its size, and it ends with the control window or with the view.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "nativewindow.h"
#include "processlist.h"
#include "unitywindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace NativeWindow = Platform::NativeWindow;
namespace Processes = Platform::ProcessList;

namespace {

const QString twinName = QStringLiteral("AXOModel.exe");

QStringList commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each argument ends with a null byte.
    QStringList arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments.append(QString::fromLocal8Bit(argument));
    arguments.removeLast();
    return arguments;
}

QColor shownAt(QWidget *widget, QPoint point)
{
    return widget->screen()->grabWindow(widget->winId()).toImage().pixelColor(point);
}

QSize nativeSize(WId window)
{
    const NativeWindow::Size size = NativeWindow::size(window);
    return QSize(size.width, size.height);
}

} // namespace

class TestTwinEmbed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void embedsOneTwinThatFollowsTheView();
    void closingEndsEveryTwin();
    void twinEndsWithItsView();
    void missingProgramLeavesGreyView();

private:
    UnityWindow *openTwinWindow();

    QTemporaryDir folder;
    std::unique_ptr<AXOControlWindow> window;
};

void TestTwinEmbed::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance()->setBootMode(false);
    QVERIFY2(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Unity/AXOModel.exe")),
             "the twin program is not built");
    QCOMPARE(Processes::findByName(twinName), QList<qint64>());
}

void TestTwinEmbed::cleanup()
{
    if (window)
        window->close();
    window.reset();
    for (qint64 pid : Processes::findByName(twinName))
        Processes::kill(pid);
    AppSettings::instance()->setRuntimeMode(0);
}

UnityWindow *TestTwinEmbed::openTwinWindow()
{
    AppSettings::instance()->setRuntimeMode(1);
    window = std::make_unique<AXOControlWindow>();
    window->resize(1200, 760);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    auto *view = window->findChild<UnityWindow *>();
    if (view && !QTest::qWaitFor([view] { return view->childWindow() != 0; }, 15000))
        return nullptr;
    return view;
}

void TestTwinEmbed::embedsOneTwinThatFollowsTheView()
{
    UnityWindow *view = openTwinWindow();
    QVERIFY2(view, "the twin's window never turned up in the view");

    const QList<qint64> twins = Processes::findByName(twinName);
    QCOMPARE(twins, QList<qint64> { view->startedProcess() });
    const QStringList arguments = commandLine(twins.first());
    QVERIFY2(arguments.value(0).endsWith(QStringLiteral("/Unity/AXOModel.exe")),
             qPrintable(arguments.value(0)));
    QCOMPARE(arguments.mid(1),
             (QStringList { QStringLiteral("-parentHWND"), QString::number(view->winId()) }));

    QCOMPARE(NativeWindow::firstChild(view->winId()), quintptr(view->childWindow()));
    QTRY_COMPARE(nativeSize(view->childWindow()), view->size());
    // The twin draws over the view's grey.
    const QPoint centre = view->rect().center();
    QTRY_VERIFY_WITH_TIMEOUT(shownAt(view, centre) != QColor(68, 68, 68), 5000);

    const QSize before = view->size();
    window->resize(window->width() + 240, window->height() + 120);
    QTRY_VERIFY(view->size() != before);
    QTRY_COMPARE(nativeSize(view->childWindow()), view->size());
}

void TestTwinEmbed::closingEndsEveryTwin()
{
    // One left over from an earlier run, on its own.
    QVERIFY(QProcess::startDetached(
        QCoreApplication::applicationDirPath() + QStringLiteral("/Unity/AXOModel.exe"), {}));
    QTRY_COMPARE(Processes::findByName(twinName).size(), 1);

    QVERIFY(openTwinWindow());
    QCOMPARE(Processes::findByName(twinName).size(), 2);
    window->close();
    QVERIFY(!window->findChild<UnityWindow *>());
    QTRY_COMPARE_WITH_TIMEOUT(Processes::findByName(twinName), QList<qint64>(), 2000);
}

void TestTwinEmbed::twinEndsWithItsView()
{
    auto *view = new UnityWindow(AppFiles::twinProgram);
    view->resize(480, 360);
    view->show();
    QTRY_VERIFY_WITH_TIMEOUT(view->childWindow() != 0, 15000);
    const qint64 twin = view->startedProcess();
    QVERIFY(Processes::isRunning(twin));

    // Hidden and shown again, the view starts no second twin.
    view->hide();
    view->show();
    QTest::qWait(200);
    QCOMPARE(Processes::findByName(twinName), QList<qint64> { twin });

    delete view;
    QTRY_VERIFY_WITH_TIMEOUT(!Processes::isRunning(twin), 5000);
}

void TestTwinEmbed::missingProgramLeavesGreyView()
{
    {
        UnityWindow view(QStringLiteral("Unity/NoSuchTwin.exe"));
        view.resize(320, 240);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(3 * UnityWindow::searchPauseMs);
        QCOMPARE(view.childWindow(), WId(0));
        QCOMPARE(view.startedProcess(), qint64(0));
        QTRY_COMPARE(shownAt(&view, QPoint(160, 120)), QColor(68, 68, 68));
    }
    // The search ends with the view; nothing is left to hold the program open.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(1000));
}

QTEST_MAIN(TestTwinEmbed)
#include "tst_twinembed.moc"
