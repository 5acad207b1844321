#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

class EventHistory;

// Turns what the window sees of the drive into history rows: alarm bits that
// came and went between two status results, the operator's commands and the
// drive's answers to them, connections made and lost. It is told everything
// the window receives, whether or not the history view is open.
class HistoryRecorder
{
    Q_DECLARE_TR_FUNCTIONS(HistoryRecorder)

public:
    explicit HistoryRecorder(EventHistory *history);

    static constexpr int alarmBits = 6; // the alarm bits the status display shows
    // The indicator's text of an alarm bit, in the program's language.
    static QString alarmName(int bit);

    // The drive's identity arrived; rows of this connection recorded before it
    // get the product too.
    void setProduct(const QString &product);

    // unit: the drive's unit id; target: where the link goes, as the panel says.
    void connected(int unit, const QString &target);
    // cause empty: the operator ended the connection; else what the panel said.
    void disconnected(const QString &cause);
    // The window closes while connected; the loss its worker reports after
    // this is no news.
    void programClosing();

    // Every status result: alarm bits on and off, and whether the drive holds
    // its parameters for power-off.
    void statusArrived(quint16 alarmFlags, bool powerOffStored);
    // Every motion result: whether the drive is enabled. A change nobody asked
    // for here is recorded as the drive's.
    void enableArrived(bool enabled);
    void enableRequested(bool enable);
    // The read-back of the enable register after the operator's command: a
    // state other than the one asked for is recorded as the drive's answer.
    void enableReadBack(bool enabled);

    // A command register written (store, restart, restore, calibrate).
    void commandSent(const QString &kind, int address);
    // The drive answered the reads that follow a restart, restore or calibration.
    void rereadAnswered();
    // A write the drive refused, with the message the status bar shows.
    void writeRefused(int unit, int function, int address, int count, const QString &message);

    void updaterOpened();
    void updaterClosed();

private:
    void record(const QString &kind, const QString &detail, const QVariant &unit = QVariant());
    void endConnection(const QString &kind, const QString &detail);
    void settleCommand(const QString &kind, const QString &detail);

    EventHistory *m_history;
    bool m_connected = false;
    qint64 m_connectedRow = 0;
    QVariant m_unit;
    QString m_product;
    std::optional<quint16> m_alarms; // unknown until the first status after connecting
    std::optional<bool> m_enabled;
    std::optional<bool> m_enableAsked;
    std::optional<bool> m_powerOffStored;
    struct Pending
    {
        qint64 id = 0;
        int address = 0;
    };
    QHash<QString, Pending> m_pending; // commands waiting for their outcome, by kind
};
