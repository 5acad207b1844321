/*
 * Runs the two built programs with --version and --help. It checks the lines they print and their
 * exit code, and that each run left its working folder and its home folder empty. The data rows
 * pair each program's name with its path and the lines it must print. Each run gets a stripped
 * environment and new temporary folders.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// --version and --help are answered before anything starts: no window (there
// is no display to open one on), no settings, no database, nothing written.
class TestVersionOption : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutStartingAnything_data();
    void answersWithoutStartingAnything();
};

void TestVersionOption::answersWithoutStartingAnything_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("expectedLines");

    // qVersion() is the Qt this test runs against, and the programs' --version output must name
    // the same version.
    const QString qt = QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()));
    for (const auto &[name, path] :
         { std::pair { "Clampdesk", CLAMPDESK_PROGRAM }, std::pair { "drivesim", DRIVESIM_PROGRAM } }) {
        const QString program = QString::fromUtf8(path);
        const QString version
            = QStringLiteral("%1 %2").arg(QLatin1String(name), QStringLiteral(PROJECT_VERSION));
        QTest::addRow("%s --version", name) << program << QStringLiteral("--version")
                                            << QStringList { version, qt, QStringLiteral("libmodbus 3.1.") };
        QTest::addRow("%s --help", name)
            << program << QStringLiteral("--help")
            << QStringList { QStringLiteral("Usage: %1").arg(QLatin1String(name)),
                             QStringLiteral("--version") };
    }
}

void TestVersionOption::answersWithoutStartingAnything()
{
    QFETCH(QString, program);
    QFETCH(QString, argument);
    QFETCH(QStringList, expectedLines);

    QTemporaryDir work;
    QTemporaryDir home;
    QVERIFY(work.isValid() && home.isValid());
    // With DISPLAY and WAYLAND_DISPLAY removed and the xcb platform forced, any attempt to open a
    // window would fail. HOME points at an empty folder and the XDG config and data variables are
    // removed, so default settings and data paths fall under that folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));

    QProcess process;
    process.setWorkingDirectory(work.path());
    process.setProcessEnvironment(environment);
    process.start(program, { argument });
    QVERIFY2(process.waitForFinished(30000), qPrintable(program));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, qPrintable(err));
    for (const QString &expected : expectedLines)
        QVERIFY2(out.contains(expected), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(expected, out)));

    // Hidden and system entries count too, so even a leftover dot-file fails the test.
    const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(work.path()).entryList(filter), QStringList());
    QCOMPARE(QDir(home.path()).entryList(filter), QStringList());
}

QTEST_GUILESS_MAIN(TestVersionOption)
#include "tst_versionoption.moc"
