#pragma once

#include "configfile.h"
#include "parametertable.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// A configuration file beside what it would replace: the drive's words, a
// second file, or the parameter table's factory values. One row per setting
// of the file with both values raw and in their units, what a write would do
// with it, and after a write what became of it. Reading and writing the
// drive is the caller's: plan() hands out the requests, markWritten() and
// takeReadBack() take the answers, so the same rules serve clampctl, which
// asks the drive in line, and the window, whose communication thread does.
class ConfigCompare
{
    Q_DECLARE_TR_FUNCTIONS(ConfigCompare)

public:
    enum class Status
    {
        Changed, // writable, differs: written unless unchecked
        Unchanged,
        ReadOnly, // the drive does not take it, or identity / communication: not written by default
        NotOnDrive, // the other side has no value for it
        OutOfRange, // the table would not let the drive take the file's value
    };
    static constexpr int StatusCount = 5;

    enum class Outcome
    {
        NotAttempted,
        Written, // the drive took it; not yet (or not) read back
        WriteFailed,
        Verified, // written and read back as written
        VerifyDiffers, // written, but reads back otherwise
        Unanswered, // sent, but no answer came: the drive may or may not hold it
    };
    static constexpr int OutcomeCount = 6;

    struct Row
    {
        const Parameters::Parameter *parameter = nullptr; // never null: the reader refuses unknown keys
        QString key;
        int address = 0;
        QVector<quint16> file;
        QVector<quint16> drive; // empty: NotOnDrive
        QString fileShown; // "12.50 mm", "Absolute", "MA-2"
        QString driveShown;
        Status status = Status::Unchanged;
        bool differs = false; // the two sides' words differ
        bool checked = false; // to be written
        Outcome outcome = Outcome::NotAttempted;
        QVector<quint16> readBack; // after verification
    };

    // The drive's registers by address; a register missing is not on this drive.
    using DriveWords = QHash<int, quint16>;

    struct Identity
    {
        QString model;
        QString hardware;
    };

    // Identity and communication settings are written too (clampctl --include-identity).
    enum class IdentityRows
    {
        Skipped,
        Written,
    };

    // The file against the drive's words.
    static ConfigCompare withDrive(const ConfigFile::Contents &file, const DriveWords &drive,
                                   IdentityRows identity = IdentityRows::Skipped);
    // The file against a second one: what loading the first over the second would change.
    static ConfigCompare withFile(const ConfigFile::Contents &file, const ConfigFile::Contents &other);
    // The file against the parameter table's factory values.
    static ConfigCompare withFactory(const ConfigFile::Contents &file);

    // The read requests that cover every setting of the file: one per region,
    // from its first to its last setting.
    struct Block
    {
        int address = 0;
        int count = 0;
    };
    static QList<Block> readBlocks(const QList<ConfigFileEntry> &entries);
    // The words the window keeps per region (index 0 at the region's first
    // register) by address.
    static DriveWords wordsOfRegions(const QMap<int, QVector<quint16>> &regions);
    // The identity registers the model warning compares.
    static QList<Block> identityBlocks();
    static Identity identityOf(const DriveWords &words);
    // A file's model and hardware from its identity settings, else from its "About" member.
    static Identity identityOf(const ConfigFile::Contents &file);
    // A parameter's factory value as register words.
    static QVector<quint16> factoryWords(const Parameters::Parameter &parameter);
    // A setting in the unit the operator sees: "12.50 mm", a code's name, a text.
    // Files keep the code names untranslated, so that a file reads the same
    // whichever language wrote it.
    enum class Texts
    {
        Translated,
        Source,
    };
    static QString shown(const Parameters::Parameter &parameter, const QVector<quint16> &words,
                         Texts texts = Texts::Translated);
    // The title of the page group that shows the parameter, as the window shows it.
    static QString groupName(Parameters::Group group);
    static QString statusName(Status status);
    static QString outcomeName(Outcome outcome);

    const QList<Row> &rows() const { return m_rows; }
    int count(Status status) const;
    // "changed 2, unchanged 170, read-only 2, not on this drive 0, out of range 0"
    QString countsLine() const;

    // Ticks or unticks a row; false for a row that cannot be written
    // (unchanged, read-only by the drive, not on it, out of range).
    bool setChecked(int row, bool checked);
    bool isCheckable(int row) const;

    Identity fileIdentity() const { return m_fileIdentity; }
    Identity driveIdentity() const { return m_driveIdentity; }
    void setDriveIdentity(const Identity &identity) { m_driveIdentity = identity; }
    bool modelDiffers() const;
    bool hardwareDiffers() const;
    // Empty when both agree or one side does not say.
    QString identityWarning() const;

    // Why nothing may be written: one line per value out of range, in the
    // words of the parameter table ("P (0x0200): 1001 is outside 0..1000").
    QStringList refusals() const;
    // The checked rows as write requests in the parameter table's order (the
    // register order), one request per setting; none while refusals() has any.
    struct Write
    {
        int row = 0;
        int address = 0;
        QVector<quint16> words;
    };
    QList<Write> plan() const;
    // The answer to a write request; a row written is verified by the read-back.
    void markWritten(int row, bool ok);
    // A write that went out and was never answered (the link went).
    void markUnanswered(int row);
    // The read requests that verify the rows written.
    QList<Block> verifyBlocks() const;
    // The words read back from address on: rows written within them become
    // Verified or VerifyDiffers.
    void takeReadBack(int address, const QVector<quint16> &words);
    int count(Outcome outcome) const;

private:
    static ConfigCompare build(const ConfigFile::Contents &file,
                               const std::function<bool(const ConfigFileEntry &, QVector<quint16> &)> &other,
                               bool identityWritten);
    bool writtenByDefault(const Parameters::Parameter &parameter) const;

    QList<Row> m_rows;
    Identity m_fileIdentity;
    Identity m_driveIdentity;
    bool m_identityWritten = false;
};
