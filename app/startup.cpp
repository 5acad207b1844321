#include "startup.h"

#include "appdatabase.h"
#include "apppaths.h"
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "framelessmessagebox.h"
#include "startuptexts.h"
#include "stylesheet.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QSharedMemory>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QSystemSemaphore>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

const QString semaphoreKey = QStringLiteral("ProgramKey");
const QString sharedMemoryKey = QStringLiteral("AXO Controller");

int askOperator(const StartupHooks &hooks, const char *text, const char *informative)
{
    FramelessMessageBox box;
    box.setStyleSheet(StyleSheet::kitStyleSheet());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QObject::tr(StartupTexts::warningTitle));
    box.setText(QObject::tr(text));
    box.setInformativeText(QObject::tr(informative));
    return hooks.answerMessageBox ? hooks.answerMessageBox(box) : box.exec();
}

// A System V segment outlives a copy that was killed; the last detach removes
// it, so attaching and detaching once clears a segment nobody holds any more.
void dropOrphanedSegment()
{
#ifdef Q_OS_UNIX
    QSharedMemory probe(sharedMemoryKey);
    if (probe.attach())
        probe.detach();
#endif
}

void playBootAnimation(const StartupHooks &hooks)
{
    auto *movie = new QMovie(AppPaths::bootAnimationFile(), QByteArray(), nullptr);
    movie->setCacheMode(QMovie::CacheAll);
    movie->setSpeed(400);

    auto *label = new QLabel(nullptr, Qt::WindowFlags());
    label->setWindowOpacity(1.0);
    label->setWindowFlag(Qt::FramelessWindowHint);
    label->resize(720, 405);
    if (QScreen *screen = label->screen())
        label->move(screen->availableGeometry().center() - label->rect().center());

    label->setMovie(movie);
    QObject::connect(movie, &QMovie::frameChanged, label, [movie, label](int frame) {
        if (frame >= movie->frameCount() - 1) {
            movie->stop();
            label->close();
        }
    });
    movie->start();
    label->show();
    if (movie->state() == QMovie::Running && hooks.bootAnimationStarted)
        hooks.bootAnimationStarted();
    while (movie->state() == QMovie::Running)
        QCoreApplication::processEvents();

    delete label;
    delete movie;
}

#ifdef Q_OS_UNIX
int terminationPipe[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}
#endif

// SIGTERM and SIGINT end the event loop as closing the window does, so the
// twin-mode segment and the database are let go on the way out.
void quitOnTerminationSignals(QObject *context)
{
#ifdef Q_OS_UNIX
    if (terminationPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, terminationPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(terminationPipe[0], &byte, 1);
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A log line to a terminal or pipe that has gone must not end the program
    // halfway through closing (the twin-mode segment would be left behind).
    ::signal(SIGPIPE, SIG_IGN);
#else
    Q_UNUSED(context)
#endif
}

} // namespace

int runStartup(QApplication &app, const StartupHooks &hooks)
{
    AppDatabase::instance();
    AppSettings *settings = AppSettings::instance();
    AppTranslator::instance();
    AppTranslator::instance()->load(settings->language());
    FramelessMessageBox::setDefaultPasswordVerifier(
        [](const QString &entry) { return AppSettings::instance()->checkAdminPassword(entry); });

    if (!settings->settings()->isWritable()) {
        const int answer
            = askOperator(hooks, StartupTexts::notWritableText, StartupTexts::notWritableInformative);
        if (answer == QMessageBox::Yes)
            return 1;
    }

    // Before the segment exists: a signal that comes while the window is
    // being built must still end the program through the event loop.
    quitOnTerminationSignals(&app);
    QSystemSemaphore semaphore(semaphoreKey, 1, QSystemSemaphore::Open);
    semaphore.acquire();
    QSharedMemory sharedMemory(sharedMemoryKey);
    if (settings->runtimeMode() == 1) {
        dropOrphanedSegment();
        if (sharedMemory.attach(QSharedMemory::ReadWrite)) {
            askOperator(hooks, StartupTexts::alreadyRunningText, StartupTexts::alreadyRunningInformative);
            semaphore.release(1);
            return 0;
        }
        sharedMemory.create(1, QSharedMemory::ReadWrite);
    }
    semaphore.release(1);

    if (settings->bootMode())
        playBootAnimation(hooks);

    auto *window = new AXOControlWindow(nullptr);
    window->show();
    if (!AppDatabase::instance()->isAvailable())
        window->statusBar()->showMessage(QObject::tr(StartupTexts::databaseUnavailable));
    if (hooks.windowShown)
        hooks.windowShown(*window);
    const int result = app.exec();
    // A termination signal ends the loop with the window still open: close it
    // now, so the twin and the threads end as when the operator closes it.
    if (window->isVisible())
        window->close();

    if (result == restartExitCode) {
        sharedMemory.detach();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList());
    } else {
        AppDatabase::instance()->close();
    }
    delete window;
    return 0;
}
