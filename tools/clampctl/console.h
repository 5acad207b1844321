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

    void out(const QString &text);
    void err(const QString &text);

    // A bar on a terminal, nothing when standard error is piped or a file.
    void progress(const QString &label, int done, int total);
    void endProgress();

private:
    std::FILE *m_err = nullptr;
    bool m_errIsTerminal = false;
    bool m_barShown = false;
};
