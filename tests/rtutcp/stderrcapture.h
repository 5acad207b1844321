#pragma once

// Collects what is written to file descriptor 2 between construction and
// text(), so that tests can check the fixed error lines exactly.

#include <QByteArray>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

class StderrCapture
{
public:
    StderrCapture()
    {
        QByteArray path = QDir::tempPath().toLocal8Bit() + "/stderr-XXXXXX";
        m_fd = ::mkstemp(path.data());
        ::unlink(path.constData());
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_fd, 2);
    }

    ~StderrCapture() { text(); }

    // Stops the capture and releases its descriptors, so that descriptor
    // counts taken around it stay comparable.
    QByteArray text()
    {
        if (m_saved < 0)
            return m_text;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
        ::lseek(m_fd, 0, SEEK_SET);
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof(buffer))) > 0;)
            m_text.append(buffer, static_cast<int>(n));
        ::close(m_fd);
        return m_text;
    }

private:
    QByteArray m_text;
    int m_fd = -1;
    int m_saved = -1;
};
