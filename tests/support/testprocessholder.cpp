// Starts a program as a TestProcess, prints its process id and waits: a test
// kills this holder and checks that the program ends with it.
//   testprocess_holder <program> [arguments...]
#include "testprocess.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    TestProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(args.takeFirst(), args);
    if (!child.waitForStarted())
        return 1;
    std::printf("%lld\n", child.processId());
    std::fflush(stdout);
    return app.exec();
}
