#pragma once

#include <QString>
#include <QWidget>

#include <memory>

template<typename T> class QFutureWatcher;

// The side-panel view that holds the twin program's window. Showing it starts
// the twin with our native window as its parent and looks for the window the
// twin makes inside it; from then on the twin's window follows our size.
class UnityWindow : public QWidget
{
    Q_OBJECT

public:
    UnityWindow(const QString &programPath, QWidget *parent = nullptr);
    ~UnityWindow() override;

    // The twin's window once found, else 0.
    WId childWindow() const;
    // The twin process this view started, or 0; ending the twin asks it first.
    qint64 startedProcess() const { return processId; }

    // Pause between two looks for the twin's window.
    static constexpr int searchPauseMs = 100;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    struct Search;
    void startTwin();
    void stopSearch();

    // Shared with the search task, which may outlive this view by one pause.
    std::shared_ptr<Search> search;
    QString programPath;
    qint64 processId = 0;
    bool started = false;
    QFutureWatcher<void> *searchWatcher;
};
