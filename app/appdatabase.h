#pragma once

#include <QList>
#include <QPair>
#include <QScopedPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QTimer;

// The one SQLite connection of the program (the default connection). Every
// statement is logged as "[SQL] ..."; values always travel as bound
// parameters ('?' placeholders), never spliced into the statement text.
//
// Statements run on the GUI thread, so they wait only a short moment for a
// file another program holds; a database that cannot be used (held, not a
// database, not openable) is reported through isAvailable() and never
// replaced or rewritten.
class AppDatabase
{
public:
    static AppDatabase *instance();

    // The first object constructed becomes the instance. The folder is
    // relative to the working folder unless absolute.
    explicit AppDatabase(const QString &folder = QStringLiteral("./database"));
    ~AppDatabase();
    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;

    bool execute(const QString &statement, const QVariantList &values = {});
    bool query(const QString &statement, QList<QVariantMap> &records, const QVariantList &values = {});
    void close();

    bool isOpen() const;
    // Open and its tables in place. The tables are tried again before each
    // statement until they are, so a database held at start-up comes into use
    // once it is free.
    bool isAvailable() const;

    // For work that can wait (the run count): a statement that finds the file
    // held by another program is kept and run again every few seconds, in
    // order, until it goes through. Returns whether it ran at once.
    bool executeWhenFree(const QString &statement, const QVariantList &values = {});
    int pendingStatements() const { return m_pending.size(); }
    QString filePath() const { return m_path; }

    // Statements of the product run counter and model list.
    static const QString selectRunData; // ? = uuid
    static const QString createRunData; // ? = uuid
    static const QString addRunData; // ? = uuid, initial count, increment
    static const QString resetRunData; // ? = count, uuid
    static const QString selectModels;

    // The schema version this program writes (PRAGMA user_version). Version 1
    // adds the event history; the three product tables above are version 0.
    static constexpr int schemaVersion = 1;

    // How long a statement waits for a file another program holds.
    static constexpr int busyTimeoutMs = 300;
    static constexpr int retryIntervalMs = 3000;

private:
    bool ensureTables();
    bool createTables();
    bool migrate();
    void retryPending();
    void fillProductModels();
    bool run(const QString &statement, const QVariantList &values, QList<QVariantMap> *records);

    QSqlDatabase m_database;
    QString m_path;
    bool m_tablesReady = false;
    bool m_creatingTables = false;
    bool m_lastFailureBusy = false;
    QList<QPair<QString, QVariantList>> m_pending;
    QScopedPointer<QTimer> m_retryTimer;
    static AppDatabase *s_instance;
};
