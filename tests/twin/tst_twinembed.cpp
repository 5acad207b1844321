// The twin view with our twin program on a real X server: the twin is started
// once with its two arguments, its window lives inside the view and follows
// its size, and it ends with the control window, with the view, or with the
// program when that is sent SIGTERM.
//
// Another suite's twin may still be ending while this one starts: every check
// here looks only at the twins this test started.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "nativewindow.h"
#include "processlist.h"
#include "unitywindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <csignal>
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

QString twinProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Unity/AXOModel.exe");
}

QList<qint64> twinsBesides(const QList<qint64> &known)
{
    QList<qint64> found;
    for (qint64 pid : Processes::findByName(twinName)) {
        if (!known.contains(pid))
            found.append(pid);
    }
    return found;
}

} // namespace

class TestTwinEmbed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void opensWideEnoughForPagesAndTwin();
    void embedsOneTwinThatFollowsTheView();
    void closingEndsEveryTwin();
    void twinEndsWithItsView();
    void missingProgramLeavesGreyView();
    void terminatedProgramEndsItsTwin();

private:
    UnityWindow *openTwinWindow();

    QTemporaryDir folder;
    std::unique_ptr<AXOControlWindow> window;
    // Every twin this test started, to end at cleanup.
    QList<qint64> ownTwins;
};

void TestTwinEmbed::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    AppSettings::instance()->setBootMode(false);
    QVERIFY2(QFile::exists(twinProgram()), "the twin program is not built");
}

void TestTwinEmbed::cleanup()
{
    if (window)
        window->close();
    window.reset();
    for (qint64 pid : qAsConst(ownTwins)) {
        if (Processes::isRunning(pid))
            Processes::kill(pid);
    }
    ownTwins.clear();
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
    if (view)
        ownTwins.append(view->startedProcess());
    if (view && !QTest::qWaitFor([view] { return view->childWindow() != 0; }, 15000))
        return nullptr;
    return view;
}

// First, while the settings hold no size yet: the window at the size it opens at.
void TestTwinEmbed::opensWideEnoughForPagesAndTwin()
{
    AppSettings::instance()->setRuntimeMode(1);
    window = std::make_unique<AXOControlWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *view = window->findChild<UnityWindow *>();
    QVERIFY(view);
    ownTwins.append(view->startedProcess());
    QTRY_VERIFY_WITH_TIMEOUT(view->childWindow() != 0, 15000);

    auto *control = window->findChild<QWidget *>(QStringLiteral("layoutWidget"));
    QVERIFY2(
        control->width() >= control->minimumSizeHint().width(),
        qPrintable(QStringLiteral("%1 of %2").arg(control->width()).arg(control->minimumSizeHint().width())));
    QVERIFY2(view->width() >= 480, qPrintable(QString::number(view->width())));
}

void TestTwinEmbed::embedsOneTwinThatFollowsTheView()
{
    UnityWindow *view = openTwinWindow();
    QVERIFY2(view, "the twin's window never turned up in the view");

    const qint64 twin = view->startedProcess();
    QVERIFY(Processes::findByName(twinName).contains(twin));
    const QStringList arguments = commandLine(twin);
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
    qint64 leftOver = 0;
    QVERIFY(QProcess::startDetached(twinProgram(), {}, QString(), &leftOver));
    ownTwins.append(leftOver);
    QTRY_VERIFY(Processes::findByName(twinName).contains(leftOver));

    UnityWindow *view = openTwinWindow();
    QVERIFY(view);
    const qint64 started = view->startedProcess();
    QVERIFY(Processes::findByName(twinName).contains(started));
    window->close();
    QVERIFY(!window->findChild<UnityWindow *>());
    QTRY_VERIFY_WITH_TIMEOUT(!Processes::isRunning(leftOver) && !Processes::isRunning(started), 2000);
}

void TestTwinEmbed::twinEndsWithItsView()
{
    auto *view = new UnityWindow(AppFiles::twinProgram);
    view->resize(480, 360);
    view->show();
    QTRY_VERIFY_WITH_TIMEOUT(view->childWindow() != 0, 15000);
    const qint64 twin = view->startedProcess();
    ownTwins.append(twin);
    QVERIFY(Processes::isRunning(twin));
    const QList<qint64> before = Processes::findByName(twinName);

    // Hidden and shown again, the view starts no second twin.
    view->hide();
    view->show();
    QTest::qWait(200);
    QCOMPARE(view->startedProcess(), twin);
    QCOMPARE(twinsBesides(before), QList<qint64>());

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

// The program itself in twin mode, ended by SIGTERM as a service manager or a
// session logout ends it: its twin is gone by the time the program is.
void TestTwinEmbed::terminatedProgramEndsItsTwin()
{
    QTemporaryDir work;
    {
        QSettings file(QDir(work.path()).filePath(QStringLiteral("Settings.ini")), QSettings::IniFormat);
        file.setValue(QStringLiteral("AppSettings/RuntimeMode"), 1);
        file.setValue(QStringLiteral("AppSettings/BootMode"), 0);
        file.setValue(QStringLiteral("AppSettings/Language"), QStringLiteral("en_GB"));
    }
    const QList<qint64> before = Processes::findByName(twinName);
    QProcess program;
    program.setWorkingDirectory(work.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/Clampdesk"), {});
    QVERIFY(program.waitForStarted());
    QList<qint64> started;
    QVERIFY(QTest::qWaitFor([&] { return !(started = twinsBesides(before)).isEmpty(); }, 15000));
    ownTwins += started;
    QCOMPARE(started.size(), 1);
    const QStringList arguments = commandLine(started.first());
    QCOMPARE(arguments.value(1), QStringLiteral("-parentHWND"));
    const quintptr view = arguments.value(2).toULongLong();
    QVERIFY(QTest::qWaitFor([view] { return NativeWindow::firstChild(view) != 0; }, 15000));

    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(!Processes::isRunning(started.first()), "the twin outlived the program");
}

QTEST_MAIN(TestTwinEmbed)
#include "tst_twinembed.moc"
