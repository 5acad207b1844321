#pragma once

// Where clampctl writes: results to standard output, messages and the
// progress bar to standard error. The libraries' own error lines and debug
// output would bury the plain-words message, so unless --verbose they go to
// /dev/null and only this class writes to the real standard error.

#include <QString>

#include <cstdio>

class Console
{
public:
    explicit Console(bool verbose);
    ~Console();
    Console(const Console &) = delete;
    Console &operator=(const Console &) = delete;

    // Standard output is line-buffered even into a file or a pipe, so a run
    // that is killed leaves every line it printed.
    void out(const QString &text);
    void err(const QString &text);
    // The real standard error, for lines written there by others (--trace -).
    int errDescriptor() const { return fileno(m_err); }

    // Flushes standard output; false when some output could not be written
    // (a full disk, a closed pipe with SIGPIPE ignored), with the system's reason.
    bool finishOutput(QString &why);

    // Text from a file or a drive as a terminal may show it: control
    // characters become \xNN (and a backslash \\), so a key or a model name
    // cannot move the cursor, clear the screen or fake a line.
    static QString safe(const QString &text);

    // A bar on a terminal, nothing when standard error is piped or a file.
    void progress(const QString &label, int done, int total);
    void endProgress();

private:
    std::FILE *m_err = nullptr;
    bool m_errIsTerminal = false;
    bool m_barShown = false;
    int m_outErrno = 0;
};
