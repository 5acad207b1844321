/*
 * Drives MD5Widget the way a user would and checks what it shows, emits and writes. Each test gets
 * a fresh temporary folder and a freshly shown widget from init, which finds the path QTextEdit
 * and the digest QLineEdit by object name; cleanup destroys the widget before the folder. load and
 * exportTo answer the widget's next file dialog with a chosen path and then click the Load or
 * Export button; an empty answer serves as a cancelled dialog. Editing the path text makes the
 * widget rehash at once, so the tests reach the same code either through the buttons or by typing.
 */
#include "filedialoganswer.h"
#include "md5widget.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {
const QString EmptyDigest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
}

class TestMD5Widget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadShowsDigestAndExportWritesIt_data();
    void loadShowsDigestAndExportWritesIt();
    void clearingThePathClearsTheDigest();
    void unreadablePathLeavesNoDigest_data();
    void unreadablePathLeavesNoDigest();
    void fileThatCannotBeSentSaysWhy_data();
    void fileThatCannotBeSentSaysWhy();
    void fileChangedAfterLoadingIsNotWhatIsSent();
    void typedPathIsHashedOnceComplete();
    void exportWithoutDigestWritesEmptyFile();
    void exportToUnwritablePlaceSaysSo();
    void cancelledDialogsChangeNothing();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    void load(const QString &path);
    QByteArray exportTo(const QString &path, QString *proposed = nullptr);

    // Held through unique_ptr so that cleanup decides the order of destruction: the widget goes
    // first, then the folder holding the files it read.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MD5Widget> panel;
    // These point into panel's children, so they are valid only between init and cleanup.
    QTextEdit *pathEdit = nullptr;
    QLineEdit *md5Edit = nullptr;
};

void TestMD5Widget::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    panel = std::make_unique<MD5Widget>();
    // The widget is shown so that keyboard focus and mouse clicks reach its children in the typing
    // and button tests.
    panel->show();
    pathEdit = panel->findChild<QTextEdit *>(QStringLiteral("textEditFilePath"));
    md5Edit = panel->findChild<QLineEdit *>(QStringLiteral("lEditMD5"));
    // Both object names must match the widget's form; if either child is renamed, every test stops
    // here.
    QVERIFY(pathEdit && md5Edit);
}

void TestMD5Widget::cleanup()
{
    panel.reset();
    dir.reset();
}

QString TestMD5Widget::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = dir->filePath(name);
    QFile file(path);
    // A failed write only warns, so a test that depends on the content fails later, at its own
    // comparison.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qWarning() << "cannot write" << path;
    return path;
}

void TestMD5Widget::load(const QString &path)
{
    // The answer is armed before the click because the dialog opens inside the click; seen
    // confirms that a dialog was opened at all.
    const auto answer = answerFileDialog(path);
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnLoad")), Qt::LeftButton);
    QVERIFY(answer->seen);
}

QByteArray TestMD5Widget::exportTo(const QString &path, QString *proposed)
{
    const auto answer = answerFileDialog(path);
    QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnExport")), Qt::LeftButton);
    // proposed is the path the widget offered in its save dialog, for example <folder>/fw for
    // fw.new.bin.
    if (proposed)
        *proposed = answer->proposed;
    // An empty path stands for a cancelled dialog, so nothing is read back. A file that cannot be
    // opened yields the marker <no file>, which never equals a digest and so fails the caller's
    // comparison.
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

void TestMD5Widget::loadShowsDigestAndExportWritesIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("proposedName");
    // The first row expects the proposed name fw. The second shows that only the text before the
    // first dot is kept. The third sits exactly at the size limit and must still be accepted.
    QTest::newRow("firmware") << "fw.bin" << QByteArray(3000, 'x') << "fw";
    QTest::newRow("base name stops at the first dot") << "fw.new.bin" << QByteArray("abc") << "fw";
    QTest::newRow("as big as a drive holds")
        << "full.bin" << QByteArray(int(FirmwareImage::MaxBytes), 'z') << "full";
}

void TestMD5Widget::loadShowsDigestAndExportWritesIt()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, proposedName);
    const QString path = writeFile(name, content);
    // The spies start before load so that the single MD5TextChanged from this load is counted.
    QSignalSpy messages(panel.get(), &MD5Widget::showMessage);
    QSignalSpy md5Changed(panel.get(), &MD5Widget::MD5TextChanged);

    load(path);
    const QString digest
        = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    QCOMPARE(md5Edit->text(), digest);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(panel->md5Text()).hasMatch());
    // filePath reports native separators, so the path built here is converted before comparing.
    QCOMPARE(panel->filePath(), QDir::toNativeSeparators(path));
    QCOMPARE(messages.takeLast().at(0).toString(), QStringLiteral("File loaded successfully!"));
    QCOMPARE(md5Changed.count(), 1);
    // The image keeps the bytes that were read, not only their digest.
    QVERIFY(panel->image().canBeSent());
    QCOMPARE(panel->image().bytes, content);

    QString proposed;
    const QString out = dir->filePath(QStringLiteral("digest.md5"));
    // The exported file holds just the 32 hex characters, with no file name and no newline.
    QCOMPARE(exportTo(out, &proposed), digest.toLatin1());
    QCOMPARE(proposed, dir->filePath(proposedName));
    QCOMPARE(messages.takeLast().at(0).toString(), QStringLiteral("Md5 file saved successfully!"));
}

void TestMD5Widget::clearingThePathClearsTheDigest()
{
    load(writeFile(QStringLiteral("fw.bin"), "firmware"));
    QVERIFY(!panel->md5Text().isEmpty());
    QSignalSpy messages(panel.get(), &MD5Widget::showMessage);
    QSignalSpy pathChanged(panel.get(), &MD5Widget::filePathChanged);
    QSignalSpy md5Changed(panel.get(), &MD5Widget::MD5TextChanged);
    // Clearing counts as one path change and one digest change but shows no message, unlike a path
    // that names nothing.
    pathEdit->clear();
    QVERIFY(panel->md5Text().isEmpty());
    QCOMPARE(pathChanged.count(), 1);
    QCOMPARE(md5Changed.count(), 1);
    QVERIFY(messages.isEmpty());
}

void TestMD5Widget::unreadablePathLeavesNoDigest_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("nonexistent") << "missing.bin";
    QTest::newRow("a folder") << "folder";
}

void TestMD5Widget::unreadablePathLeavesNoDigest()
{
    QFETCH(QString, name);
    // Both rows need the folder to exist; the nonexistent row simply never creates missing.bin.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
    // A good file is loaded first so that the test proves the digest is cleared, not merely never
    // set.
    load(writeFile(QStringLiteral("fw.bin"), "firmware"));
    QSignalSpy messages(panel.get(), &MD5Widget::showMessage);
    pathEdit->setPlainText(dir->filePath(name));
    QVERIFY(panel->md5Text().isEmpty());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Can not open the file!"));
}

void TestMD5Widget::fileThatCannotBeSentSaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size"); // of the file written; -1 for none
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("message"); // empty: none
    const QString unopened = QStringLiteral("Can not open the file!");
    QTest::newRow("empty file") << "empty.bin" << qint64(0) << "The file is empty: there is nothing to send."
                                << QString();
    // The expected text pins MaxBytes at 1048576, one less than the size written.
    QTest::newRow("one byte more than a drive holds")
        << "big.bin" << FirmwareImage::MaxBytes + 1 << "Too large: 1048577 bytes (a drive holds 1048576)."
        << QString();
    // Only paths that cannot be opened produce a message; an empty or oversized file is opened,
    // refused, and explained through problem alone.
    QTest::newRow("a folder") << "folder" << qint64(-1) << "This is a folder, not a firmware file."
                              << unopened;
    QTest::newRow("nonexistent") << "missing.bin" << qint64(-1) << "The file does not exist." << unopened;
}

void TestMD5Widget::fileThatCannotBeSentSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, problem);
    QFETCH(QString, message);
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
    load(writeFile(QStringLiteral("fw.bin"), "firmware"));
    QSignalSpy messages(panel.get(), &MD5Widget::showMessage);
    QSignalSpy imageChanged(panel.get(), &MD5Widget::imageChanged);
    // A size of -1 leaves the path as it is: either the folder made above or no file at all.
    if (size >= 0)
        writeFile(name, QByteArray(int(size), 'q'));
    pathEdit->setPlainText(dir->filePath(name));
    QVERIFY(panel->md5Text().isEmpty());
    QVERIFY(!panel->image().canBeSent());
    QVERIFY(panel->image().bytes.isEmpty());
    QCOMPARE(panel->image().problem, problem);
    // Every refusal still replaces the earlier good image, with exactly one imageChanged.
    QCOMPARE(imageChanged.count(), 1);
    QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(messages.at(0).at(0).toString(), message);
}

void TestMD5Widget::fileChangedAfterLoadingIsNotWhatIsSent()
{
    const QByteArray loaded("firmware as loaded");
    const QString path = writeFile(QStringLiteral("fw.bin"), loaded);
    load(path);
    const QString digest = panel->md5Text();
    // The same file is rewritten after loading; the widget must keep its own copy of the bytes and
    // their digest.
    writeFile(QStringLiteral("fw.bin"), QByteArray("firmware changed afterwards"));
    QCOMPARE(panel->image().bytes, loaded);
    QCOMPARE(panel->image().md5, digest);
    QCOMPARE(digest, QString::fromLatin1(QCryptographicHash::hash(loaded, QCryptographicHash::Md5).toHex()));

    // Loading it again takes the file as it is now.
    load(path);
    QCOMPARE(panel->image().bytes, QByteArray("firmware changed afterwards"));
    QCOMPARE(panel->md5Text(), panel->image().md5);
    QVERIFY(panel->md5Text() != digest);
}

void TestMD5Widget::typedPathIsHashedOnceComplete()
{
    const QByteArray content(1 << 16, 'f');
    const QString path = writeFile(QStringLiteral("fw.bin"), content);
    QSignalSpy messages(panel.get(), &MD5Widget::showMessage);
    pathEdit->setFocus();
    QTest::keyClicks(pathEdit, path);
    // Each keystroke rehashes the text typed so far, so there is one message per character. Every
    // shorter prefix, including any that names a folder, fails to open, and only the complete path
    // loads.
    QCOMPARE(messages.count(), path.size());
    QCOMPARE(messages.last().at(0).toString(), QStringLiteral("File loaded successfully!"));
    for (int i = 0; i < messages.count() - 1; ++i)
        QCOMPARE(messages.at(i).at(0).toString(), QStringLiteral("Can not open the file!"));
    QCOMPARE(panel->md5Text(),
             QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));

    // One more character names no file; taking it back shows the digest again.
    QTest::keyClick(pathEdit, Qt::Key_X);
    QVERIFY(panel->md5Text().isEmpty());
    QTest::keyClick(pathEdit, Qt::Key_Backspace);
    // The digest comes back because the text once again names the file.
    QCOMPARE(panel->md5Text().size(), 32);
}

void TestMD5Widget::exportWithoutDigestWritesEmptyFile()
{
    QSignalSpy messages(panel.get(), &MD5Widget::showMessage);
    const QString out = dir->filePath(QStringLiteral("none.md5"));
    // With nothing loaded, the export still reports success and writes zero bytes.
    QCOMPARE(exportTo(out), QByteArray());
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Md5 file saved successfully!"));
}

void TestMD5Widget::exportToUnwritablePlaceSaysSo()
{
    load(writeFile(QStringLiteral("fw.bin"), "firmware"));
    QSignalSpy messages(panel.get(), &MD5Widget::showMessage);
    // The parent folder does not exist, so opening the file for writing fails.
    exportTo(dir->filePath(QStringLiteral("no-such-folder/fw.md5")));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Can not write data to file!"));
}

void TestMD5Widget::cancelledDialogsChangeNothing()
{
    const QString path = writeFile(QStringLiteral("fw.bin"), "firmware");
    load(path);
    const QString digest = panel->md5Text();
    QSignalSpy messages(panel.get(), &MD5Widget::showMessage);
    QSignalSpy pathChanged(panel.get(), &MD5Widget::filePathChanged);

    // Empty answers act as cancelled dialogs for both load and export.
    load(QString());
    QCOMPARE(panel->filePath(), path);
    QCOMPARE(panel->md5Text(), digest);
    const QStringList before = QDir(dir->path()).entryList(QDir::Files);
    exportTo(QString());
    // Comparing the file lists shows that the cancelled export created nothing.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), before);
    QVERIFY(messages.isEmpty());
    QVERIFY(pathChanged.isEmpty());
}

QTEST_MAIN(TestMD5Widget)
#include "tst_md5widget.moc"
