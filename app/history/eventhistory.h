#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class AppDatabase;
class QIODevice;

// One row of the event history.
struct HistoryEvent
{
    qint64 id = 0;
    QDateTime time; // UTC
    QString kind; // one of EventHistory::kinds(), in English
    QVariant unit; // the drive's unit id; null when not known
    QString product; // the product identifier; empty when not known
    QString detail;
};

// What happened to the drive and the connection, with its time, in the
// product database's "eventHistory" table. Kinds are stored as stable English
// keys and shown translated. The table keeps the newest keptRows rows; older
// ones are trimmed in one statement every trimInterval records.
class EventHistory : public QObject
{
    Q_OBJECT

public:
    static const QString alarmRaised;
    static const QString alarmCleared;
    static const QString connected;
    static const QString disconnected;
    static const QString linkLost;
    static const QString enabled;
    static const QString disabled;
    static const QString store;
    static const QString restart;
    static const QString restore;
    static const QString calibrate;
    static const QString firmwareUpdate;
    static const QString writeRefused;

    static constexpr int keptRows = 100000;
    static constexpr int trimInterval = 1000;

    // Every kind, in the order the view lists them.
    static const QStringList &kinds();
    // The kind in the program's language; an unknown key as it is.
    static QString kindText(const QString &kind);

    // Without a database the program's instance is used at each call.
    explicit EventHistory(AppDatabase *database = nullptr, QObject *parent = nullptr);

    // The new row's id, 0 when the database did not take it.
    qint64 record(const QString &kind, const QString &detail, const QVariant &unit = QVariant(),
                  const QString &product = QString());
    // Replaces the detail of a row recorded earlier, once its outcome is known.
    bool amend(qint64 id, const QString &detail);
    // Names the product on the rows from fromId on that were recorded before
    // the drive told who it is.
    bool fillProduct(qint64 fromId, const QString &product);

    // Up to limit rows, newest first, older than beforeId (0: from the newest);
    // kind empty for every kind; rows holds only these. False when the
    // database failed.
    bool events(QList<HistoryEvent> &rows, const QString &kind = QString(), qint64 beforeId = 0,
                int limit = 1000) const;

    // Every row of a kind (empty: all), newest first, as CSV (RFC 4180, UTF-8,
    // comma separated, CRLF line ends) into a file written whole or not at all.
    // False with the reason in error.
    bool exportCsv(const QString &path, const QString &kind, QString *error) const;

    // Keeps the newest keptRows rows.
    bool trim();

signals:
    void recorded(const HistoryEvent &event);

private:
    AppDatabase *db() const;

    AppDatabase *m_database;
    // The first record of a run trims too: a program that records less than
    // trimInterval rows per run would otherwise never trim.
    int m_sinceTrim = trimInterval - 1;
};

Q_DECLARE_METATYPE(HistoryEvent)
