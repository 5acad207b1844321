/*
 * Tests AppSettings, the INI-backed settings object: defaults written on first read, the stored
 * forms of language and boot mode, immediate saving, the administrator password record, and files
 * that are corrupt or cannot be written. Each test gets a fresh temporary folder in init, and
 * writeFile and readFile handle the raw bytes around the object so tests can compare the file
 * exactly. iniEntries parses those bytes without QSettings, so the checks see what is on disk
 * rather than what QSettings reads back. cleanup clears any immutable flag before the folder is
 * removed.
 */
#include "appsettings.h"
#include "passwordrecord.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// The default password comes from a build-time macro; tests compare against it but never expect it
// in the file or in the program.
const QString defaultPassword = QStringLiteral(DEFAULT_ADMIN_PASSWORD);

// Root ignores permission bits, so a read-only file also gets the immutable
// flag when the tests run as root.
bool setImmutable(const QString &path, bool on)
{
#ifdef Q_OS_LINUX
    // Opened read-only: the flags are read and set through the descriptor, which needs no write
    // access.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // false also when the file system has no such flags or the process may not set them; the
    // caller then skips.
    return ok;
#else
    // Other systems have no immutable flag here, so the caller skips.
    Q_UNUSED(path)
    Q_UNUSED(on)
    return false;
#endif
}

// group/key -> raw text, as the file holds it.
QMap<QString, QString> iniEntries(const QByteArray &text)
{
    // Lines are trimmed; a [name] line starts a group, and each line with = adds group/key with
    // everything after the first = as value, so under [Permission] the line Password=a=b gives
    // Permission/Password mapped to a=b.
    QMap<QString, QString> entries;
    // Keys before any header get an empty group, for example /Key.
    QString group;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            group = line.mid(1, line.size() - 2);
        else if (line.contains(QLatin1Char('=')))
            entries.insert(group + QLatin1Char('/') + line.section(QLatin1Char('='), 0, 0),
                           line.section(QLatin1Char('='), 1));
    }
    return entries;
}

} // namespace

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshFileGetsDefaults();
    void language_data();
    void language();
    void setLanguage();
    void emptyWindowTexts();
    void bootMode_data();
    void bootMode();
    void settersReachFileAtOnce();
    void defaultPasswordIsStoredHashed_data();
    void defaultPasswordIsStoredHashed();
    void handWrittenPlainPassword();
    void pastedHashRecord();
    void programHoldsNoClearDefaultPassword();
    void unreadableFileIsKept();
    void readOnlyFile_data();
    void readOnlyFile();
    void singletonUsesWorkingFolder();

private:
    QString filePath() const { return m_dir->filePath(QStringLiteral("Settings.ini")); }
    void writeFile(const QByteArray &text) const;
    QByteArray readFile() const;

    QScopedPointer<QTemporaryDir> m_dir;
    // The path that got the immutable flag, kept so cleanup can clear it.
    QString m_immutable;
};

void TestAppSettings::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestAppSettings::cleanup()
{
    // An immutable file cannot be deleted even by root, so the flag is cleared before
    // QTemporaryDir removes the folder.
    if (!m_immutable.isEmpty())
        setImmutable(m_immutable, false);
    m_immutable.clear();
    m_dir.reset();
}

void TestAppSettings::writeFile(const QByteArray &text) const
{
    QFile file(filePath());
    // Truncate replaces earlier content; the QFile closes and flushes when it goes out of scope.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray TestAppSettings::readFile() const
{
    QFile file(filePath());
    // A missing or unreadable file reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A new object on a missing file answers defaults and writes them all at once, Theme as an empty
// key too, and later reads leave the disk unchanged.
void TestAppSettings::freshFileGetsDefaults()
{
    AppSettings settings(filePath());
    QCOMPARE(settings.runtimeMode(), 0);
    QCOMPARE(settings.bootMode(), true);
    QCOMPARE(settings.language(), 0);
    QCOMPARE(settings.title(), QStringLiteral("AXO Controller"));
    QVERIFY(!settings.footer().isEmpty());
    QVERIFY(!settings.footer().contains(QLatin1Char('\n')));
    QCOMPARE(settings.theme(), QString());

    // Read while the object lives: the defaults must already be on disk.
    const QByteArray text = readFile();
    const QMap<QString, QString> entries = iniEntries(text);
    QCOMPARE(entries.value(QStringLiteral("AppSettings/RuntimeMode")), QStringLiteral("0"));
    QCOMPARE(entries.value(QStringLiteral("AppSettings/BootMode")), QStringLiteral("1"));
    QCOMPARE(entries.value(QStringLiteral("AppSettings/Language")), QStringLiteral("0"));
    QCOMPARE(entries.value(QStringLiteral("AppWindow/Title")), QStringLiteral("AXO Controller"));
    // Compared to the getter rather than a literal; only its single-line form is fixed above.
    QCOMPARE(entries.value(QStringLiteral("AppWindow/Footer")), settings.footer());
    QVERIFY(entries.contains(QStringLiteral("AppWindow/Theme")));
    QCOMPARE(entries.value(QStringLiteral("AppWindow/Theme")), QString());

    // Reading again neither changes the values nor the file.
    QCOMPARE(settings.language(), 0);
    QCOMPARE(settings.title(), QStringLiteral("AXO Controller"));
    QCOMPARE(readFile(), text);
}

// Only exact locale names map to an index: en_GB is 1, and everything else, EN_GB, the integer 1
// and empty included, gives 0.
void TestAppSettings::language_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("en_GB") << QByteArray("en_GB") << 1;
    QTest::newRow("zh_CN") << QByteArray("zh_CN") << 0;
    QTest::newRow("case differs") << QByteArray("EN_GB") << 0;
    QTest::newRow("integer default") << QByteArray("0") << 0;
    QTest::newRow("integer 1 is no locale") << QByteArray("1") << 0;
    QTest::newRow("unknown locale") << QByteArray("fr_FR") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestAppSettings::language()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, index);
    writeFile("[AppSettings]\nLanguage=" + stored + "\n");
    AppSettings settings(filePath());
    QCOMPARE(settings.language(), index);
    // Reading never rewrites the stored text, even when it is no known locale.
    QVERIFY(readFile().contains("Language=" + stored + "\n"));
}

// setLanguage stores the locale name, not the index; out-of-range indexes return false and leave
// file and value unchanged.
void TestAppSettings::setLanguage()
{
    AppSettings settings(filePath());
    QVERIFY(settings.setLanguage(1));
    QVERIFY(readFile().contains("Language=en_GB\n"));
    QCOMPARE(settings.language(), 1);

    QVERIFY(settings.setLanguage(0));
    QVERIFY(readFile().contains("Language=zh_CN\n"));

    const QByteArray before = readFile();
    QVERIFY(!settings.setLanguage(2));
    QVERIFY(!settings.setLanguage(-1));
    QCOMPARE(readFile(), before);
    QCOMPARE(settings.language(), 0);
}

void TestAppSettings::emptyWindowTexts()
{
    writeFile("[AppWindow]\nTitle=\nFooter=\nTheme=\n");
    AppSettings settings(filePath());
    // An empty title falls back to the built-in title, while an empty footer and theme stay empty.
    QCOMPARE(settings.title(), QStringLiteral("AXO Controller"));
    QCOMPARE(settings.footer(), QString());
    QCOMPARE(settings.theme(), QString());
    // An empty value is a value: nothing is written back.
    QCOMPARE(readFile(), QByteArray("[AppWindow]\nTitle=\nFooter=\nTheme=\n"));
}

// Any non-zero integer is on; text that is not a number reads as 0 and so off.
void TestAppSettings::bootMode_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("2 counts as on") << QByteArray("2") << true;
    QTest::newRow("not a number") << QByteArray("yes") << false;
}

void TestAppSettings::bootMode()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, on);
    writeFile("[AppSettings]\nBootMode=" + stored + "\n");
    AppSettings settings(filePath());
    QCOMPARE(settings.bootMode(), on);
}

// Setters save at once, with no sync or destruction needed, since the file is read while settings
// still lives.
void TestAppSettings::settersReachFileAtOnce()
{
    AppSettings settings(filePath());
    settings.setBootMode(false);
    settings.setRuntimeMode(1);
    const QByteArray text = readFile();
    QVERIFY(text.contains("BootMode=0\n"));
    QVERIFY(text.contains("RuntimeMode=1\n"));

    // A second object (another run of the program) sees the saved choices.
    AppSettings again(filePath());
    QCOMPARE(again.bootMode(), false);
    QCOMPARE(again.runtimeMode(), 1);
}

// Both an absent key and an empty value get the built-in hash record.
void TestAppSettings::defaultPasswordIsStoredHashed_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::newRow("missing key") << QByteArray();
    QTest::newRow("empty value") << QByteArray("[Permission]\nPassword=\n");
}

void TestAppSettings::defaultPasswordIsStoredHashed()
{
    QFETCH(QByteArray, initial);
    if (!initial.isEmpty())
        writeFile(initial);
    AppSettings settings(filePath());
    const QString stored = settings.adminPasswordRecord();
    QVERIFY(Paneware::isPasswordHash(stored));

    const QByteArray text = readFile();
    // The file holds the record with its scheme prefix, and the clear default password appears
    // nowhere in it.
    QVERIFY(text.contains("[Permission]\nPassword=pbkdf2-sha256$"));
    QVERIFY(!text.contains(defaultPassword.toUtf8()));

    // Built with the default iteration count; the password checks true, a shortened form of it
    // false, and the record itself is not accepted as a password.
    QCOMPARE(Paneware::passwordHashIterations(stored), Paneware::defaultHashIterations);
    QVERIFY(settings.checkAdminPassword(defaultPassword));
    QVERIFY(!settings.checkAdminPassword(defaultPassword.left(9)));
    QVERIFY(!settings.checkAdminPassword(stored));

    // The hash is written once, not salted anew on every read.
    QCOMPARE(settings.adminPasswordRecord(), stored);
    QCOMPARE(readFile(), text);

    // The record is the one the build made: no file gets a fresh hash at start-up.
    AppSettings other(m_dir->filePath(QStringLiteral("Other.ini")));
    QCOMPARE(other.adminPasswordRecord(), stored);
}

// A plain password typed into the file is kept as written and compared exactly, case included; the
// default no longer works and an empty attempt fails.
void TestAppSettings::handWrittenPlainPassword()
{
    writeFile("[Permission]\nPassword=gr1pper!\n");
    AppSettings settings(filePath());
    QCOMPARE(settings.adminPasswordRecord(), QStringLiteral("gr1pper!"));
    QVERIFY(settings.checkAdminPassword(QStringLiteral("gr1pper!")));
    QVERIFY(!settings.checkAdminPassword(QStringLiteral("gr1pper")));
    QVERIFY(!settings.checkAdminPassword(QStringLiteral("GR1PPER!")));
    QVERIFY(!settings.checkAdminPassword(defaultPassword));
    QVERIFY(!settings.checkAdminPassword(QString()));
}

void TestAppSettings::pastedHashRecord()
{
    // An administrator may paste a record into the file; it survives the INI round trip.
    const QString password = QStringLiteral("Zangen-\u00e9\u5939\u722a$=;\"");
    // 1000 iterations, below the default, must still verify, so the count is taken from the
    // record.
    const QString record = Paneware::hashPassword(password, 1000);
    writeFile("[Permission]\nPassword=" + record.toUtf8() + "\n");
    AppSettings settings(filePath());
    QCOMPARE(settings.adminPasswordRecord(), record);
    QVERIFY(settings.checkAdminPassword(password));
    QVERIFY(!settings.checkAdminPassword(defaultPassword));
    QVERIFY(!settings.checkAdminPassword(record));
}

// Scans the built program's bytes for the default password as UTF-8 and as UTF-16; the size check
// guards against reading some tiny wrong file.
void TestAppSettings::programHoldsNoClearDefaultPassword()
{
    QFile program(QStringLiteral(CLAMPDESK_PROGRAM));
    QVERIFY2(program.open(QIODevice::ReadOnly), qPrintable(program.fileName()));
    const QByteArray image = program.readAll();
    QVERIFY(image.size() > 100000);
    const auto utf16 = [](const QString &text) {
        // UTF-16 in host byte order, two bytes per code unit, the form QString literal data takes
        // in the binary.
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    };
    QVERIFY(!image.contains(defaultPassword.toUtf8()));
    QVERIFY(!image.contains(utf16(defaultPassword)));
    // What it holds instead is the record the settings file gets.
    AppSettings settings(filePath());
    // The record stored in the binary is the one a fresh settings file receives.
    QVERIFY(image.contains(utf16(settings.adminPasswordRecord())));
}

// A file QSettings cannot parse is copied aside as .bad with its bytes intact, defaults are used,
// and the next write replaces the original.
void TestAppSettings::unreadableFileIsKept()
{
    // An unclosed group header followed by every byte value from 0 to 255 makes the file
    // unparseable.
    QByteArray garbage = "[AppSettings\nLanguage=en_GB\n";
    for (int i = 0; i < 256; ++i)
        garbage.append(char(i));
    writeFile(garbage);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("could not be read; kept as .*\\.bad")));
    AppSettings settings(filePath());
    QCOMPARE(settings.unreadableCopy(), filePath() + QStringLiteral(".bad"));
    QCOMPARE(settings.bootMode(), true);
    settings.setBootMode(false);

    QFile copy(settings.unreadableCopy());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), garbage);
    QVERIFY(readFile() != garbage);

    // A readable file is nobody's business.
    AppSettings again(filePath());
    // An object on a parseable file makes no copy and reports an empty path.
    QVERIFY(again.unreadableCopy().isEmpty());
    QCOMPARE(again.bootMode(), false);
}

// Two unwritable cases: a read-only file, and a path whose parent is a plain file so no folder can
// exist.
void TestAppSettings::readOnlyFile_data()
{
    QTest::addColumn<bool>("parentIsFile");
    QTest::newRow("read-only file") << false;
    QTest::newRow("folder cannot exist") << true;
}

void TestAppSettings::readOnlyFile()
{
    QFETCH(bool, parentIsFile);
    QString path = filePath();
    QByteArray before = "[AppSettings]\nLanguage=en_GB\n\n[AppWindow]\nTitle=Line 3\n";
    if (parentIsFile) {
        // Settings.ini itself becomes a plain file and is then used as a folder in the path.
        writeFile("not a folder");
        path = filePath() + QStringLiteral("/Settings.ini");
        before = "not a folder";
    } else {
        writeFile(before);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Still writable after chmod means the tests run as root; the immutable flag then makes
        // the file truly unwritable.
        if (QFileInfo(path).isWritable()) {
            if (!setImmutable(path, true))
                QSKIP("running as root on a file system without the immutable flag");
            m_immutable = path;
        }
    }

    AppSettings settings(path);
    // settings() is the underlying QSettings, not writable in either case.
    QVERIFY(!settings.settings()->isWritable());
    // Getters still answer: stored values where the file has them, defaults elsewhere.
    QCOMPARE(settings.language(), parentIsFile ? 0 : 1);
    QCOMPARE(settings.title(), parentIsFile ? QStringLiteral("AXO Controller") : QStringLiteral("Line 3"));
    QCOMPARE(settings.bootMode(), true);
    QVERIFY(settings.checkAdminPassword(defaultPassword));
    // A setter on an unwritable file keeps the value in memory for this object only, while the
    // file bytes stay the same.
    settings.setBootMode(false);
    QCOMPARE(settings.bootMode(), false);
    QCOMPARE(readFile(), before);
}

// instance() uses Settings.ini in the working folder at its first call; the folder is restored
// before reading, so the path was fixed at that call.
void TestAppSettings::singletonUsesWorkingFolder()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    AppSettings *settings = AppSettings::instance();
    QCOMPARE(AppSettings::instance(), settings);
    settings->setLanguage(1);
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(readFile().contains("Language=en_GB\n"));
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
