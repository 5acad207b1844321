#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The one SQLite connection of the program (the default connection). Every
// statement is logged as "[SQL] ..."; values always travel as bound
// parameters ('?' placeholders), never spliced into the statement text.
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
    QString filePath() const { return m_path; }

    // Statements of the product run counter and model list.
    static const QString selectRunData; // ? = uuid
    static const QString createRunData; // ? = uuid
    static const QString addRunData; // ? = uuid, initial count, increment
    static const QString resetRunData; // ? = count, uuid
    static const QString selectModels;

private:
    void createTables();
    void fillProductModels();
    bool run(const QString &statement, const QVariantList &values, QList<QVariantMap> *records);

    QSqlDatabase m_database;
    QString m_path;
    static AppDatabase *s_instance;
};
