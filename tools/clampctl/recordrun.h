#pragma once

// clampctl record: polls one drive and writes what it reads with Wirehub's
// SampleRecorder, the same files the window's Record button writes. A lost
// link leaves a gap line and is retried each second; a stop signal ends the
// recording with everything flushed.

#include <QString>

#include <functional>

class DriveLink;
struct RecordSample;

class RecordRun
{
public:
    struct Options
    {
        QString path; // "-": standard output
        int unit = 1;
        bool fast = false;
        double rateHz = 0; // 0: the mode's default (status 10/s; fast 100/s on TCP, unpaced on a serial line)
        double durationS = 0; // 0: until a stop signal
        bool lineLimited = false; // RTU or RTU through a gateway: fast reads go back to back
        int rollOverSeconds = 3600;
    };

    enum class Outcome
    {
        Done, // the duration ran out or a stop signal came
        DriveFailed, // the drive did not answer at the start
        FileFailed, // the file could not be opened or written
    };

    RecordRun(DriveLink &link, Options options);

    // Status lines for a person (standard error).
    std::function<void(const QString &)> say;

    Outcome run();
    QString error() const { return m_error; }
    QString summary() const { return m_summary; }
    qint64 rows() const { return m_rows; }
    double achievedRate() const { return m_achieved; } // the last 50 periods over their span

    // Samples per second the mode asks for; 0 for back to back.
    static double pacedRate(const Options &options);

private:
    bool readSample(RecordSample &sample);
    void tell(const QString &line);

    DriveLink &m_link;
    Options m_options;
    QString m_error;
    QString m_summary;
    qint64 m_rows = 0;
    double m_achieved = 0;
};
