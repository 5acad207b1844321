#pragma once

#include "framelessdialog.h"
#include "traffictap.h"

#include <QTimer>
#include <QVector>

#include <atomic>

class CommunicationThread;
class QStatusBar;
class TrafficFilter;
class TrafficModel;

namespace Ui {
class TrafficDialog;
}

// "Traffic…": every Modbus frame of the connection, newest at the bottom,
// with a filter, a pause, the clicked frame field by field and "Save
// Traffic…". The connection hands frames to a ring only while this view is
// shown; a timer at display rate moves them into the table in one batch, so a
// busy line costs the window one model update per tick. Not modal; closing
// hides it and keeps the rows.
class TrafficDialog : public FramelessDialog
{
    Q_OBJECT

public:
    TrafficDialog(CommunicationThread *commThread, QStatusBar *statusBar, QWidget *parent = nullptr,
                  int capacity = 100000);
    ~TrafficDialog() override;

    TrafficModel *model() const { return m_model; }
    TrafficFilter *filter() const { return m_filter; }
    // Frames taken from the connection while paused, not yet in the table.
    int waitingCount() const { return m_waiting.size(); }
    // What the table holds (and what waits behind a pause) as pcapng or text;
    // false with the reason in the status bar.
    bool saveTo(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitColumns();
    void attach();
    void detach();
    void takeFrames();
    void appendToView(const QVector<TrafficFrame> &frames);
    void pauseToggled(bool paused);
    void clear();
    void fillChoices();
    void filterChosen();
    void showDetail();
    void showCounts();
    void saveChosen();

    Ui::TrafficDialog *ui;
    CommunicationThread *m_commThread;
    QStatusBar *m_statusBar;
    TrafficRing m_ring;
    TrafficModel *m_model;
    TrafficFilter *m_filter;
    QTimer m_takeTimer;
    // Read by the communication thread when it starts a connection.
    std::atomic_bool m_shown { false };
    bool m_paused = false;
    QVector<TrafficFrame> m_waiting;
    qint64 m_dropped = 0; // frames that fell out of the ring or the pause unseen
};
