// Runs the program's start-up sequence with test hooks, as a real process in
// the working folder it is started in. Every step it sees goes to events.log:
//   start <pid> | box <text> | animation | shown <title>|<footer> | status <message> | exit <code>
// Options: --answer yes|cancel (how start-up message boxes are answered,
// default cancel), --quit <code> (end the event loop with that code once the
// window is shown), --shot <file> (a picture of the window, half a second after
// it is shown and before --quit ends it). A restarted copy gets no options and
// keeps running.
#include "axocontrolwindow.h"
#include "framelessmessagebox.h"
#include "startup.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

static void logEvent(const QString &line)
{
    QFile file(QStringLiteral("events.log"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int answer = QMessageBox::Cancel;
    int quitCode = -1;
    QString shotFile;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--answer"))
            answer = args.at(i + 1) == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::Cancel;
        if (args.at(i) == QLatin1String("--quit"))
            quitCode = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--shot"))
            shotFile = args.at(i + 1);
    }
    logEvent(QStringLiteral("start %1").arg(QCoreApplication::applicationPid()));

    StartupHooks hooks;
    hooks.answerMessageBox = [answer](FramelessMessageBox &box) {
        logEvent(QStringLiteral("box ") + box.text());
        return answer;
    };
    hooks.bootAnimationStarted = [] {
        logEvent(QStringLiteral("animation"));
    };
    hooks.windowShown = [quitCode, shotFile](AXOControlWindow &window) {
        auto *footer = window.findChild<QLabel *>(QStringLiteral("labelFooter"));
        logEvent(QStringLiteral("shown ") + window.windowTitle() + QLatin1Char('|')
                 + (footer ? footer->text() : QString()));
        logEvent(QStringLiteral("status ") + window.statusBar()->currentMessage());
        const auto quit = [quitCode] {
            if (quitCode >= 0)
                QCoreApplication::exit(quitCode);
        };
        if (shotFile.isEmpty()) {
            QTimer::singleShot(0, quit);
            return;
        }
        QTimer::singleShot(500, &window, [&window, shotFile, quit] {
            window.grab().save(shotFile);
            quit();
        });
    };
    const int code = runStartup(app, hooks);
    logEvent(QStringLiteral("exit %1").arg(code));
    return code;
}
