#include "testprocess.h"

#include <QCoreApplication>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

TestProcess::TestProcess(QObject *parent)
    : QProcess(parent)
    , m_parentPid(QCoreApplication::applicationPid())
{
}

// Runs in the child between fork and exec.
void TestProcess::setupChildProcess()
{
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The test may have died before the request took effect.
    if (static_cast<qint64>(::getppid()) != m_parentPid)
        ::_exit(1);
#endif
}
