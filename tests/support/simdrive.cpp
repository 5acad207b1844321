/*
 * Runs the drivesim program as a child and talks to it line by line over its standard input and
 * output. start launches it and reads output until a "ready" line arrives. readLines splits the
 * output into lines, and takeLine files "ok" or "error" lines as replies and keeps all other
 * lines, picking up announced ports and paths from them. command discards earlier replies, writes
 * one line and waits for the next reply; ok, get and requests parse that reply. Every wait blocks
 * the calling thread with its own deadline.
 */
#include "simdrive.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

// The default arguments "--tcp 0" are passed to drivesim unchanged.
SimDrive::SimDrive(QStringList args)
    : arguments(std::move(args))
{
    // Its standard error reaches the test's output, sanitizer reports included.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Plain reads and waitForReadyRead then concern the child's standard output.
    process.setReadChannel(QProcess::StandardOutput);
}

SimDrive::~SimDrive()
{
    stop();
}

QString SimDrive::binaryPath()
{
    // A set CLAMPDESK_BIN_DIR wins, even when it names a directory without the program.
    const QString dir = qEnvironmentVariableIsSet("CLAMPDESK_BIN_DIR")
        ? qEnvironmentVariable("CLAMPDESK_BIN_DIR")
        : QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("drivesim"));
}

bool SimDrive::start(int timeoutMs)
{
    const QString program = binaryPath();
    // Checking first gives a clear warning instead of a generic start failure.
    if (!QFileInfo(program).isExecutable()) {
        qWarning() << "SimDrive: no drivesim program at" << program;
        return false;
    }
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        qWarning() << "SimDrive: cannot start" << program << process.errorString();
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    // A true readLines means new data was taken, so sawReady is checked again before waiting.
    while (!sawReady) {
        if (readLines())
            continue;
        if (deadline.hasExpired() || process.state() != QProcess::Running) {
            qWarning() << "SimDrive: drivesim did not get ready";
            stop();
            return false;
        }
        // remainingTime() can be 0, or -1 for a deadline that never expires; clamping to 1 ms
        // keeps each wait short and never unbounded.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

void SimDrive::stop()
{
    // Returns at once when no child is running, so calling it again from the destructor after an
    // explicit stop is harmless.
    if (process.state() == QProcess::NotRunning)
        return;
    // "quit" followed by end of input asks the child to exit by itself; it is killed only if it
    // has not finished within 3 seconds.
    process.write("quit\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    // Collects the last output printed before exit, so output() is complete after stop.
    readLines();
}

bool SimDrive::readLines()
{
    const QByteArray data = process.readAllStandardOutput();
    if (data.isEmpty())
        return false;
    // pending keeps a partial line between reads; for example, "tcp 50" followed by "2\n" is taken
    // as the single line "tcp 502".
    pending += data;
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
        // The newline is not part of the line, but a '\r' before it would be.
        takeLine(pending.left(end));
        pending.remove(0, end + 1);
    }
    return true;
}

void SimDrive::takeLine(const QByteArray &line)
{
    // Replies are kept apart from other lines so that command and waitForLine each see only their
    // own kind.
    if (line.startsWith("ok") || line.startsWith("error")) {
        replies.append(line);
        return;
    }
    other += line + '\n';
    lines.append(line);
    // Announcements are split on single spaces; a port that does not parse as a number gives 0.
    const QList<QByteArray> words = line.split(' ');
    if (line == "ready")
        sawReady = true;
    else if (words.value(0) == "tcp" && words.size() == 3)
        tcp = quint16(words.at(2).toUInt());
    else if (words.value(0) == "gateway" && words.size() == 3)
        gateway = quint16(words.at(2).toUInt());
    else if (words.value(0) == "control" && words.size() == 3)
        control = quint16(words.at(2).toUInt());
    else if (words.value(0) == "rtu" && words.size() == 2 && rtu.isEmpty())
        rtu = QString::fromUtf8(words.at(1));
    else if (words.value(0) == "bootloader" && words.size() == 2)
        bootloader = QString::fromUtf8(words.at(1));
}

QString SimDrive::command(const QString &line, int timeoutMs)
{
    if (process.state() != QProcess::Running)
        return QString();
    // Output that is already waiting is read first and its replies are discarded, so a late reply
    // to an earlier command is not taken as the answer to this one.
    readLines();
    replies.clear();
    process.write(line.toUtf8() + '\n');
    process.waitForBytesWritten(timeoutMs);
    QDeadlineTimer deadline(timeoutMs);
    while (replies.isEmpty() && !deadline.hasExpired()) {
        if (!readLines())
            process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    if (replies.isEmpty()) {
        qWarning() << "SimDrive: no reply to" << line;
        return QString();
    }
    // The earliest reply is returned; any further replies stay until the next command clears them.
    return QString::fromUtf8(replies.takeFirst());
}

bool SimDrive::ok(const QString &line)
{
    return command(line).startsWith(QLatin1String("ok"));
}

QList<int> SimDrive::get(int address, int count, int unit)
{
    // For example, get(100, 2) sends "get 100 2 1", and a reply of "ok 5 7" gives {5, 7}.
    const QString reply = command(QStringLiteral("get %1 %2 %3").arg(address).arg(count).arg(unit));
    QList<int> values;
    if (!reply.startsWith(QLatin1String("ok")))
        return values;
    const QStringList words = reply.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 1; i < words.size(); ++i)
        values.append(words.at(i).toInt());
    return values;
}

QStringList SimDrive::requests()
{
    // The words after "ok" are returned; an error reply or no reply gives an empty list.
    QStringList entries = command(QStringLiteral("requests")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!entries.isEmpty() && entries.first() == QLatin1String("ok"))
        entries.removeFirst();
    else
        entries.clear();
    return entries;
}

QString SimDrive::waitForLine(const QString &prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const QByteArray wanted = prefix.toUtf8();
    forever
    {
        readLines();
        for (int i = 0; i < lines.size(); ++i) {
            // The matching line is removed, so a later call with the same prefix waits for a new
            // line.
            if (lines.at(i).startsWith(wanted))
                return QString::fromUtf8(lines.takeAt(i));
        }
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return QString();
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}
