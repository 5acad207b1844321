#pragma once

#include "configcompare.h"
#include "configfile.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class CommunicationThread;
class ConfigCompareDialog;
class ParameterPanel;
class QStatusBar;
class QWidget;
struct RequestRefusal;

// "Import" of the Config Manager: a configuration file is read, the drive's
// values of every setting in it are read, and the compare dialog shows the
// difference; what the operator ticks there is written one setting at a
// time and read back. The panel is the requester of all these reads and
// writes; the window hands it its own results and refusals and tells it of
// a lost link.
class ConfigImportPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(ConfigImportPanel)

public:
    ConfigImportPanel(QWidget *window, QStatusBar *statusBar, CommunicationThread *commThread,
                      ParameterPanel *parameterPanel);

    // Asks for a path to open, starting in folder; empty when the operator cancels.
    using FileChooser = std::function<QString(QWidget *parent, const QString &folder)>;
    void setFileChooser(FileChooser chooser) { chooseFile = std::move(chooser); }

    void importConfig(const QString &folder, int unit);
    // The same with the file already chosen: the backup taken before an update.
    void importFile(const QString &chosen, int unit);
    bool isBusy() const { return phase != Phase::Idle; }

    void takeOwnWords(int address, const QVector<quint16> &words);
    void ownRequestRefused(const RequestRefusal &refusal);
    void linkLost();

private:
    enum class Phase
    {
        Idle,
        Reading, // the drive's values of the file's settings
        Writing, // one checked row after the other
        Verifying, // the rows written, read back
    };
    struct PendingRead
    {
        int address = 0;
        int remaining = 0; // words still to come: the thread splits long reads
    };

    void tell(const QString &text, const QString &detail);
    void queueRead(int address, int count);
    // The words or the refusal of the oldest read still out; false when none was.
    bool answerRead(int address, int count);
    void readingDone();
    void showDialog();
    void writeChecked();
    void writeNext();
    void verify();
    void stopWriting(const QString &why);
    void finishWriting();
    QString outcomeLine() const;
    void refreshPages();

    QWidget *window;
    QStatusBar *statusBar;
    CommunicationThread *commThread;
    ParameterPanel *parameterPanel;
    FileChooser chooseFile;

    Phase phase = Phase::Idle;
    QList<PendingRead> reads;
    int readsQueued = 0;
    QString path;
    ConfigFile::Contents file;
    ConfigCompare::DriveWords driveWords;
    QPointer<ConfigCompareDialog> dialog;
    QList<ConfigCompare::Write> writes;
    int nextWrite = 0;
    QString stoppedBecause;
};
