/*
 * Checks how StyleSheet assembles a widget's style sheet. kitStyleSheet joins the kit's component
 * and frame sheets from resources, ownStyleSheet returns main.qss followed by an optional theme
 * file, and compose and apply put kit, own and extra text together in that order. Theme paths that
 * are not ordinary readable sheet files are skipped with a warning. The last test shows that a
 * theme really changes a shown widget. Each test gets a fresh temporary folder from init(), where
 * writeTheme puts theme files.
 */
#include "stylesheet.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <sys/stat.h>

class TestStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void kitSheetsInOrder();
    void ownSheet_data();
    void ownSheet();
    void themeThatIsNoSheetFile_data();
    void themeThatIsNoSheetFile();
    void composeOrder();
    void themeTurnsButtonTextRed();

private:
    // Writes theme.qss into the test's folder, overwriting any earlier one, and returns its path,
    // or an empty string if the file cannot be opened. The QFile closes when the function returns,
    // so the text is flushed before the caller reads it.
    QString writeTheme(const QByteArray &text);

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestStyleSheet::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString TestStyleSheet::writeTheme(const QByteArray &text)
{
    const QString path = m_dir->filePath(QStringLiteral("theme.qss"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text);
    return path;
}

void TestStyleSheet::kitSheetsInOrder()
{
    const QString component = StyleSheet::readSheet(QStringLiteral(":/qss/Resource/qss/CustomComponent.qss"));
    const QString frame = StyleSheet::readSheet(QStringLiteral(":/qss/Resource/qss/FramelessWindow.qss"));
    QVERIFY(!component.isEmpty());
    QVERIFY(!frame.isEmpty());
    // Component first, frame second: for rules of equal specificity the later sheet wins, so the
    // order is part of the result.
    QCOMPARE(StyleSheet::kitStyleSheet(), component + frame);
}

void TestStyleSheet::ownSheet_data()
{
    QTest::addColumn<QByteArray>("themeText"); // null: no theme named
    QTest::addColumn<bool>("themeExists");
    QTest::addColumn<QString>("expectedTail");
    const QByteArray theme("QLabel { color: #ffcc00; }\n");
    // A missing theme file adds nothing. A byte-order mark is dropped and the rest decoded as
    // UTF-8, so both theme rows end with the same text.
    QTest::newRow("no theme") << QByteArray() << false << QString();
    QTest::newRow("theme missing") << theme << false << QString();
    QTest::newRow("theme") << theme << true << QString::fromUtf8(theme);
    QTest::newRow("theme with byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + theme << true << QString::fromUtf8(theme);
    QTest::newRow("theme in UTF-8") << QByteArray("/* Gr\xC3\xBC\xC3\x9F */\n") << true
                                    << QStringLiteral("/* Gr\u00fc\u00df */\n");
}

void TestStyleSheet::ownSheet()
{
    QFETCH(QByteArray, themeText);
    QFETCH(bool, themeExists);
    QFETCH(QString, expectedTail);

    const QString own = StyleSheet::ownStyleSheet(QString());
    QVERIFY(own.contains(QLatin1String("QGroupBox")));
    QCOMPARE(own, StyleSheet::readSheet(QStringLiteral(":/qss/Resource/qss/main.qss")));

    QString themePath;
    // A null themeText leaves the path empty. themeExists false names a file in the folder that
    // was never written.
    if (!themeText.isNull())
        themePath = themeExists ? writeTheme(themeText) : m_dir->filePath(QStringLiteral("absent.qss"));
    const QString result = StyleSheet::ownStyleSheet(themePath);
    QCOMPARE(result, own + expectedTail);
    // No U+FEFF may survive anywhere, not just at the start.
    QVERIFY(!result.contains(QChar(0xFEFF)));
}

void TestStyleSheet::themeThatIsNoSheetFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("endless device") << "/dev/zero";
    QTest::newRow("FIFO without writer") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("oversized file") << "oversized";
}

// Each of these once froze or aborted start-up; now it is skipped with one log line.
void TestStyleSheet::themeThatIsNoSheetFile()
{
    QFETCH(QString, kind);
    // Plain kinds are used as the path itself, as with /dev/zero. The fifo has no writer, the
    // folder is the test's own folder, and the oversized file is 23 bytes repeated 100000 times,
    // 2300000 bytes.
    QString path = kind;
    if (kind == QLatin1String("fifo")) {
        path = m_dir->filePath(QStringLiteral("theme.fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        path = m_dir->path();
    } else if (kind == QLatin1String("oversized")) {
        path = writeTheme(QByteArray("QLabel { color: red; }\n").repeated(100000));
    }
    // ignoreMessage also makes the test fail if no matching warning is emitted. The path is
    // escaped because it may hold regular-expression characters.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("^Theme ignored.*") + QRegularExpression::escape(path)));
    const QString own = StyleSheet::ownStyleSheet(path);
    QCOMPARE(own, StyleSheet::readSheet(QStringLiteral(":/qss/Resource/qss/main.qss")));
}

void TestStyleSheet::composeOrder()
{
    const QString kit = StyleSheet::kitStyleSheet();
    const QString own = QStringLiteral("QFrame { border: none; }\n");
    const QString extra = QStringLiteral("QLabel { color: white; }\n");
    // With no extra text, compose gives kit + own and nothing more.
    QCOMPARE(StyleSheet::compose(own, extra), kit + own + extra);
    QCOMPARE(StyleSheet::compose(own), kit + own);

    QWidget target;
    StyleSheet::apply(&target, own, extra);
    QCOMPARE(target.styleSheet(), kit + own + extra);
}

void TestStyleSheet::themeTurnsButtonTextRed()
{
    const QString theme = writeTheme("QPushButton { color: #ff0000; }\n");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new QPushButton(QStringLiteral("Go"));
    layout->addWidget(button);
    StyleSheet::apply(&window, StyleSheet::ownStyleSheet(theme));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // ensurePolished applies the style sheet to the button now, so its palette shows the theme's
    // color before it is read.
    button->ensurePolished();
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(0xff, 0, 0));

    QWidget plain;
    auto *plainLayout = new QVBoxLayout(&plain);
    auto *plainButton = new QPushButton(QStringLiteral("Go"));
    plainLayout->addWidget(plainButton);
    // The absent theme file leaves only main.qss, which must not turn the button text red.
    StyleSheet::apply(&plain, StyleSheet::ownStyleSheet(m_dir->filePath(QStringLiteral("absent.qss"))));
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    plainButton->ensurePolished();
    QVERIFY(plainButton->palette().color(QPalette::ButtonText) != QColor(0xff, 0, 0));
}

QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
