#pragma once

// Driving the control window's connection panel as an operator would, for the
// suites that run the window against the simulated drive.

#include "axocontrolwindow.h"
#include "axoregiondata.h"
#include "communicationthread.h"
#include "framelessmessagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFrame>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace PanelFixture {

enum Mode
{
    RTU = 0,
    TCP = 1,
    PassThrough = 2,
    CAN = 3,
};

template<typename T> T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

inline QFrame *rtuFrame(QWidget *window)
{
    return child<QFrame>(window, "AXOFrameModbusRTUSettings");
}

inline QFrame *tcpFrame(QWidget *window)
{
    return child<QFrame>(window, "AXOFrameModbusTCPSettings");
}

inline QAbstractButton *button(QWidget *window, const char *name)
{
    return child<QAbstractButton>(window, name);
}

inline void chooseMode(QWidget *window, Mode mode)
{
    auto *modes = child<QComboBox>(window, "cBoxConnectMode");
    modes->setCurrentIndex(modes->findData(int(mode)));
}

// Fills the page of the mode; target is a device path (RTU) or "host:port".
inline void fillSettings(QWidget *window, Mode mode, const QString &host, int port = 0)
{
    chooseMode(window, mode);
    if (mode == RTU) {
        child<QComboBox>(rtuFrame(window), "cBoxRtuName")->setEditText(host);
    } else if (mode == TCP || mode == PassThrough) {
        child<QComboBox>(tcpFrame(window), "cBoxServerIP")->setEditText(host);
        child<QSpinBox>(tcpFrame(window), "sBoxPort")->setValue(port);
        child<QSpinBox>(tcpFrame(window), "sBoxTimeout")->setValue(1000);
    }
}

// The connection lamp, lit by the same slot that turns "Connect" into
// "Disconnect"; unlike the button's text it reads the same in every language.
inline bool connected(QWidget *window)
{
    return button(window, "statusBoxConnect")->isChecked();
}

// Waits until the worker has ended, so the next case starts from a stopped thread.
inline bool threadEnded(int timeoutMs = 5000)
{
    return CommunicationThread::getCommunicationThreadHandler()->wait(timeoutMs);
}

// The message box a press opens: its text and informative text, after closing it.
struct SeenBox
{
    QString title;
    QString text;
    QString informativeText;
    int count = 0;
};

inline void dismissBoxesDuring(SeenBox *seen, const std::function<void()> &action)
{
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [seen] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<FramelessMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->informativeText = box->informativeText();
            ++seen->count;
            box->reject();
        }
    });
    watcher.start();
    action();
    QTest::qWait(50);
}

// Queues a read of a register block and waits until the window's thread has
// the region's result. Results are counted in this thread: a signal spy would
// fill its list from the worker while the test reads it. A result already
// posted when we stop listening may still be delivered, so the flag outlives
// this call.
inline bool readRegion(CommunicationThread *thread, int address, int count, int timeoutMs = 5000)
{
    const int region = address >> 8;
    auto arrived = std::make_shared<bool>(false);
    QObject receiver;
    QObject::connect(
        thread, &CommunicationThread::readInterfaceResultSignal, &receiver,
        [arrived, region](QObject *, int resultRegion, AXORegionData *) {
            *arrived = *arrived || resultRegion == region;
        },
        Qt::QueuedConnection);
    thread->enqueueCommandInfoRead(nullptr, address, count);
    return QTest::qWaitFor([&] { return *arrived; }, timeoutMs);
}

// Waits, processing events, until condition holds; false when it did not in time.
inline bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

// Runs action while answering the modal dialogs it opens, in order: each step
// gets the next dialog that becomes the active modal widget and closes it (by
// clicking a button, accepting, ...). Returns the number of steps used.
inline int answerDialogsDuring(const QList<std::function<void(QWidget *)>> &steps,
                               const std::function<void()> &action)
{
    int next = 0;
    QPointer<QWidget> handled;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == handled || next >= steps.size())
            return;
        handled = modal;
        steps.at(next++)(modal);
    });
    watcher.start();
    action();
    QTest::qWait(50);
    return next;
}

// Requests of the drive's log apart from the periodic status read.
inline QStringList withoutStatusReads(const QStringList &requests)
{
    QStringList kept;
    for (const QString &entry : requests) {
        if (!entry.startsWith(QLatin1String("03:0x0600:32:")))
            kept.append(entry);
    }
    return kept;
}

} // namespace PanelFixture
