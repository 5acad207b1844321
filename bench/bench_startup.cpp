// Start-up time of the program to a shown window (boot animation off), from
// process start to the window's first show, against a baseline program that
// only creates the application and shows an empty main window.
//   bench_startup [runs]
// It starts itself as the child process for both measurements. Runs on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void announceShown()
{
    std::printf("shown\n");
    std::fflush(stdout);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
}

int runChild(QApplication &app, bool baseline)
{
    if (baseline) {
        QMainWindow window;
        window.show();
        announceShown();
        return app.exec();
    }
    StartupHooks hooks;
    hooks.windowShown = [](AXOControlWindow &) {
        announceShown();
    };
    return runStartup(app, hooks);
}

// Milliseconds from starting the child to its "shown" line; -1 on failure.
double measure(const QString &mode, const QString &folder)
{
    QProcess child;
    child.setWorkingDirectory(folder);
    child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), { mode });
    double shownMs = -1;
    while (child.waitForReadyRead(20000)) {
        if (child.readAll().contains("shown")) {
            shownMs = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    child.waitForFinished(20000);
    return shownMs;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // The children inherit it; under xvfb-run -a set QT_QPA_PLATFORM=xcb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && (qstrcmp(argv[1], "--child") == 0 || qstrcmp(argv[1], "--baseline") == 0)) {
        QApplication app(argc, argv);
        return runChild(app, qstrcmp(argv[1], "--baseline") == 0);
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;

    QTemporaryDir folder;
    QFile settings(QDir(folder.path()).filePath(QStringLiteral("Settings.ini")));
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    settings.write("[AppSettings]\nRuntimeMode=0\nBootMode=0\nLanguage=zh_CN\n");
    settings.close();

    // One untimed start of each warms the file cache and creates the database.
    measure(QStringLiteral("--baseline"), folder.path());
    measure(QStringLiteral("--child"), folder.path());

    std::vector<double> program, baseline;
    for (int i = 0; i < runs; ++i) {
        baseline.push_back(measure(QStringLiteral("--baseline"), folder.path()));
        program.push_back(measure(QStringLiteral("--child"), folder.path()));
    }
    if (std::count(program.begin(), program.end(), -1.0)
        || std::count(baseline.begin(), baseline.end(), -1.0)) {
        std::fprintf(stderr, "a start did not reach its window\n");
        return 1;
    }
    const double programMs = median(program);
    const double baselineMs = median(baseline);
    std::printf("start-up to shown window, %d runs (medians):\n", runs);
    std::printf("  baseline (empty main window): %8.1f ms\n", baselineMs);
    std::printf("  Clampdesk control window:     %8.1f ms  (%.2f x baseline, %+.1f ms)\n", programMs,
                programMs / baselineMs, programMs - baselineMs);
    std::printf("  Clampdesk min / max:          %8.1f / %.1f ms\n",
                *std::min_element(program.begin(), program.end()),
                *std::max_element(program.begin(), program.end()));
    return 0;
}
