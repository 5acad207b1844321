#pragma once

// A child process that ends with the test which started it, also when the
// test is killed or crashes: the child asks the kernel for SIGTERM when its
// parent dies (Linux parent-death signal). SIGTERM lets the child shut down
// in order, so machine-wide things it holds (shared memory) go with it.

#include <QProcess>

class TestProcess : public QProcess
{
    Q_OBJECT

public:
    explicit TestProcess(QObject *parent = nullptr);

protected:
    void setupChildProcess() override;

private:
    qint64 m_parentPid;
};
