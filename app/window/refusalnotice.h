#pragma once

#include <QObject>
#include <QString>

class QStatusBar;
struct RequestRefusal;

// Tells the operator in the status bar which registers the drive refused and
// why. The message stays until the operator's next command to the drive, that
// is the next request queued other than the periodic status read; another
// status-bar message may replace it sooner.
class RefusalNotice : public QObject
{
    Q_OBJECT

public:
    explicit RefusalNotice(QStatusBar *statusBar, QObject *parent = nullptr);

    // The Modbus exception code in plain words.
    static QString exceptionText(int code);
    // withUnit names the drive by its unit id, for a line with several drives.
    static QString message(const RequestRefusal &refusal, bool withUnit);

    void show(const RequestRefusal &refusal, bool withUnit);
    void requestQueued(int address, int count);

private:
    QStatusBar *m_statusBar;
    QString m_shown;
};
