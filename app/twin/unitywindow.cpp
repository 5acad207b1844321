#include "unitywindow.h"

#include "applogging.h"
#include "nativewindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPainter>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <condition_variable>
#include <mutex>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace NativeWindow = Platform::NativeWindow;

// What the search task and the view share. The task writes child once; the
// view writes the size on every resize. Either the task sees the new size or
// the view sees the child, so the twin's window always ends at our size.
struct UnityWindow::Search
{
    std::atomic<quintptr> child { 0 };
    std::atomic<int> width { 0 };
    std::atomic<int> height { 0 };
    std::atomic<bool> stop { false };
    std::mutex mutex;
    std::condition_variable wake;

    void requestStop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
    }
};

UnityWindow::UnityWindow(const QString &programPath, QWidget *parent)
    : QWidget(parent)
    , search(std::make_shared<Search>())
    , programPath(programPath)
    , searchWatcher(new QFutureWatcher<void>(this))
{
    // Only this view needs a window of its own for the twin to live in; its
    // ancestors keep being drawn as part of the main window.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    connect(searchWatcher, &QFutureWatcher<void>::finished, this, [this] {
        const quintptr child = search->child;
        if (!child)
            return;
        NativeWindow::move(child, 0, 0, width(), height());
        qCDebug(lcWindow).noquote() << QStringLiteral("Unity场景绑定完成");
    });
    // The program may end while the twin never showed a window.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &UnityWindow::stopSearch);
}

UnityWindow::~UnityWindow()
{
    stopSearch();
    qCDebug(lcWindow).noquote() << "~UnityWindow";
}

WId UnityWindow::childWindow() const
{
    return WId(search->child.load());
}

void UnityWindow::stopSearch()
{
    search->requestStop();
}

void UnityWindow::mousePressEvent(QMouseEvent *) { }

void UnityWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(68, 68, 68));
}

void UnityWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    search->width = width();
    search->height = height();
    if (const quintptr child = search->child)
        NativeWindow::move(child, 0, 0, width(), height());
}

void UnityWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again (after a hide or a minimise) the twin is already on its way.
    if (search->child || started)
        return;
    started = true;
    startTwin();
}

void UnityWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (const quintptr child = search->child)
        NativeWindow::sendActivate(child, false);
}

bool UnityWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
#ifdef Q_OS_WIN
    // A click into the twin's window reaches us as a parent notification.
    if (eventType == "windows_generic_MSG" && static_cast<MSG *>(message)->message == WM_PARENTNOTIFY) {
        if (const quintptr child = search->child)
            NativeWindow::sendActivate(child, true);
        if (!hasFocus())
            setFocus(Qt::OtherFocusReason);
    }
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

void UnityWindow::startTwin()
{
    const QString program
        = QFileInfo(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(programPath))
              .canonicalFilePath();
    const quintptr parent = winId();
    search->width = width();
    search->height = height();
    // A missing program leaves the view grey; the search goes on until we end.
    QProcess::startDetached(program, { QStringLiteral("-parentHWND"), QString::number(parent) }, QString(),
                            &processId);

    // Runs on the global thread pool until the twin's window turns up or the
    // view stops it; a stop wakes the pause at once, so the pool never keeps
    // the program from ending.
    const std::shared_ptr<Search> state = search;
    searchWatcher->setFuture(QtConcurrent::run([state, parent] {
        std::unique_lock<std::mutex> lock(state->mutex);
        while (!state->stop) {
            lock.unlock();
            if (const quintptr child = NativeWindow::firstChild(parent)) {
                state->child = child;
                NativeWindow::detachInput(parent, child);
                NativeWindow::sendActivate(child, true);
                NativeWindow::move(child, 0, 0, state->width, state->height);
                return;
            }
            lock.lock();
            state->wake.wait_for(lock, std::chrono::milliseconds(searchPauseMs),
                                 [&] { return state->stop.load(); });
        }
    }));
}
