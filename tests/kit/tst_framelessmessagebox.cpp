/*
 * Tests a frameless message box's result codes, password entry and contents with QtTest. runBox
 * drives the modal exec() through a zero-delay timer that types the entry one key at a time and
 * then ends the box with a click or Escape. It returns the code exec() gave. init and cleanup
 * install and remove a message handler that records every log line, so resultCodes can check that
 * no typed entry is logged. Both also reset the process-wide default password verifier, so one
 * row's verifier cannot decide another row's result.
 */
#include "framelessmessagebox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {
// Filled by captureMessage during the current test only; init clears it first.
QStringList capturedMessages;
// The handler active before init. cleanup restores it, and captureMessage forwards to it so
// messages still reach the usual output.
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedMessages << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

// How runBox ends the box: the confirm button, the cancel button, the close button, or the Escape
// key.
enum class Action
{
    Confirm,
    CancelButton,
    CloseButton,
    Escape
};
} // namespace

// Registers Action with the meta-type system so it can be a QTest data column and read back with
// QFETCH.
Q_DECLARE_METATYPE(Action)

class TestFramelessMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void resultCodes_data();
    void resultCodes();
    void verifierSeesExactEntry();
    void entryIsHiddenAndCleared();
    void contents();
    void secureEquals_data();
    void secureEquals();
    void resourcesAndTranslation();

private:
    // Runs exec() while the operator types the entry and finishes with the action.
    int runBox(FramelessMessageBox &box, const QString &entry, Action action);
};

void TestFramelessMessageBox::init()
{
    capturedMessages.clear();
    // Keeping the previous handler lets cleanup put it back even when a test fails partway.
    previousHandler = qInstallMessageHandler(captureMessage);
    // The default verifier is shared by every box. Clearing it here makes each test start with
    // none installed.
    FramelessMessageBox::setDefaultPasswordVerifier(nullptr);
}

void TestFramelessMessageBox::cleanup()
{
    qInstallMessageHandler(previousHandler);
    FramelessMessageBox::setDefaultPasswordVerifier(nullptr);
}

// Returns -2 when the timer never ran, which matches no expected code. A box that closed before
// its loop started therefore cannot pass.
int TestFramelessMessageBox::runBox(FramelessMessageBox &box, const QString &entry, Action action)
{
    bool driven = false;
    // A zero-delay timer fires only once exec() has started its event loop, so the lambda acts on
    // the box while it is modal. With &box as context, the lambda is dropped if the box is
    // destroyed first.
    QTimer::singleShot(0, &box, [&] {
        driven = true;
        // QVERIFY returns from the function it sits in when it fails. Wrapping the checks in an
        // inner lambda means a failure still reaches the close-down step below.
        [&] {
            QVERIFY(box.isVisible());
            auto *edit = box.findChild<QLineEdit *>(QStringLiteral("lEditPassword"));
            QVERIFY(edit);
            // An empty entry types nothing, so the edit need not be visible. This lets plain boxes
            // without a password field use the same driver.
            if (!entry.isEmpty()) {
                QVERIFY(edit->isVisible());
                // keyClicks knows only ASCII; other characters arrive as text-only key events.
                for (const QChar ch : entry)
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
            switch (action) {
            case Action::Confirm:
                QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("btnYes")), Qt::LeftButton);
                break;
            case Action::CancelButton: {
                auto *cancel = box.findChild<QPushButton *>(QStringLiteral("btnCancel"));
                // Cancel is checked visible first because it appears only for some icons: contents
                // shows it hidden for Critical and shown for Question.
                QVERIFY(cancel->isVisible());
                QTest::mouseClick(cancel, Qt::LeftButton);
                break;
            }
            case Action::CloseButton:
                QTest::mouseClick(box.findChild<QAbstractButton *>(QStringLiteral("btnClose")),
                                  Qt::LeftButton);
                break;
            case Action::Escape:
                // Escape is sent to the box itself, not to the edit.
                QTest::keyClick(&box, Qt::Key_Escape);
                break;
            }
        }();
        // A box the action did not close would hang the test.
        if (box.isVisible())
            box.done(-1);
    });
    const int result = box.exec();
    return driven ? result : -2;
}

void TestFramelessMessageBox::resultCodes_data()
{
    QTest::addColumn<bool>("encryption");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("verifierAccepts"); // empty: no default verifier installed
    QTest::addColumn<QString>("entry");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("expected");

    // The enum values are held as plain ints so the rows carry int expectations. The two checks
    // pin the values those rows rely on.
    const int yes = QMessageBox::Yes;
    const int abort = QMessageBox::Abort;
    const int cancel = QMessageBox::Cancel;
    QCOMPARE(yes, 0x4000);
    QCOMPARE(abort, 0x40000);

    // Without encryption mode nothing is typed: confirm gives Yes, and both the close button and
    // Escape give Cancel.
    QTest::newRow("plain confirm") << false << QString() << QString() << QString() << Action::Confirm << yes;
    QTest::newRow("plain close button")
        << false << QString() << QString() << QString() << Action::CloseButton << cancel;
    QTest::newRow("plain escape") << false << QString() << QString() << QString() << Action::Escape << cancel;
    QTest::newRow("reference matches")
        << true << "s3cret!" << QString() << "s3cret!" << Action::Confirm << yes;
    // This row and the next two require the whole entry to match the reference: a prefix, one
    // extra character or an empty entry each gives Abort.
    QTest::newRow("reference prefix")
        << true << "s3cret!" << QString() << "s3cret" << Action::Confirm << abort;
    QTest::newRow("reference longer entry")
        << true << "s3cret!" << QString() << "s3cret!!" << Action::Confirm << abort;
    QTest::newRow("reference empty entry")
        << true << "s3cret!" << QString() << QString() << Action::Confirm << abort;
    QTest::newRow("reference cancel")
        << true << "s3cret!" << QString() << "s3cret!" << Action::CancelButton << cancel;
    QTest::newRow("reference escape")
        << true << "s3cret!" << QString() << "s3cret!" << Action::Escape << cancel;
    // With encryption on but neither a reference nor a default verifier, every entry is refused
    // with Abort, even an empty one.
    QTest::newRow("no reference refuses anything")
        << true << QString() << QString() << "anything" << Action::Confirm << abort;
    QTest::newRow("no reference refuses empty")
        << true << QString() << QString() << QString() << Action::Confirm << abort;
    QTest::newRow("default verifier accepts") << true << QString() << "adm1n"
                                              << "adm1n" << Action::Confirm << yes;
    QTest::newRow("default verifier refuses") << true << QString() << "adm1n"
                                              << "adm1N" << Action::Confirm << abort;
    // When both are set, the box's own reference decides. An entry that only the default verifier
    // would accept is refused.
    QTest::newRow("reference wins over default") << true << "s3cret!"
                                                 << "adm1n"
                                                 << "adm1n" << Action::Confirm << abort;
    QTest::newRow("unicode reference") << true << QString::fromUtf8("密码42") << QString()
                                       << QString::fromUtf8("密码42") << Action::Confirm << yes;
    // A stored record is a valid reference: the entry is checked against the hash, not its text.
    const QString record = Paneware::hashPassword(QStringLiteral("s3cret!"), 1000);
    QTest::newRow("hash record matches")
        << true << record << QString() << "s3cret!" << Action::Confirm << yes;
    // Typing the stored record itself is refused, so the record is never accepted as a plain
    // password.
    QTest::newRow("hash record text refused")
        << true << record << QString() << record << Action::Confirm << abort;
}

void TestFramelessMessageBox::resultCodes()
{
    QFETCH(bool, encryption);
    QFETCH(QString, reference);
    QFETCH(QString, verifierAccepts);
    QFETCH(QString, entry);
    QFETCH(Action, action);
    QFETCH(int, expected);

    // An empty column leaves the verifier unset, as init left it. Otherwise the lambda captures
    // the accepted text by value, so it stays valid after this function returns.
    if (!verifierAccepts.isEmpty())
        FramelessMessageBox::setDefaultPasswordVerifier(
            [verifierAccepts](const QString &e) { return Paneware::secureEquals(e, verifierAccepts); });

    FramelessMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Warning"));
    box.setText(QStringLiteral("Restore factory settings"));
    box.setEncryptionMode(encryption);
    // An empty reference is never passed to setPassword, so the "no reference" rows test a box
    // that was never given one.
    if (!reference.isEmpty())
        box.setPassword(reference);

    QCOMPARE(runBox(box, entry, action), expected);
    // Every message logged during the run must not contain the typed entry. Empty entries are
    // skipped, since every string contains the empty string.
    for (const QString &message : qAsConst(capturedMessages))
        QVERIFY2(entry.isEmpty() || !message.contains(entry), qPrintable(message));
}

void TestFramelessMessageBox::verifierSeesExactEntry()
{
    QStringList seen;
    FramelessMessageBox::setDefaultPasswordVerifier([&seen](const QString &e) {
        seen << e;
        return true;
    });
    QVERIFY(FramelessMessageBox::hasDefaultPasswordVerifier());
    FramelessMessageBox box;
    box.setEncryptionMode(true);
    // Spaces at both ends and in the middle reach the verifier unchanged, so no trimming happens
    // before the check.
    QCOMPARE(runBox(box, QStringLiteral(" a b "), Action::Confirm), int(QMessageBox::Yes));
    QCOMPARE(seen, QStringList { QStringLiteral(" a b ") });

    // Cancelling never consults the verifier.
    QCOMPARE(runBox(box, QStringLiteral("x"), Action::CancelButton), int(QMessageBox::Cancel));
    QCOMPARE(seen.size(), 1);
}

void TestFramelessMessageBox::entryIsHiddenAndCleared()
{
    FramelessMessageBox box;
    box.setEncryptionMode(true);
    box.setPassword(QStringLiteral("pw"));
    auto *edit = box.findChild<QLineEdit *>(QStringLiteral("lEditPassword"));
    QVERIFY(edit);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // Both a refused entry and an accepted one leave the edit empty afterwards, so nothing typed
    // remains in the box between runs.
    QCOMPARE(runBox(box, QStringLiteral("wrong"), Action::Confirm), int(QMessageBox::Abort));
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(runBox(box, QStringLiteral("pw"), Action::Confirm), int(QMessageBox::Yes));
    QVERIFY(edit->text().isEmpty());

    // Turning encryption off hides the password edit again.
    box.setEncryptionMode(false);
    QVERIFY(edit->isHidden());
}

void TestFramelessMessageBox::contents()
{
    FramelessMessageBox box;
    auto *icon = box.findChild<QLabel *>(QStringLiteral("labelIcon"));
    auto *cancel = box.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    QVERIFY(icon && cancel);
    // Before any icon is set, the icon label stays hidden.
    QVERIFY(icon->isHidden());

    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(QStringLiteral("Error"));
    box.setText(QStringLiteral("IP address error"));
    box.setInformativeText(QStringLiteral("Please confirm IP address correctly!"));
    box.show();
    // Waits until the window system has exposed the box, so the visibility checks below reflect
    // its shown state.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(icon->isVisible());
    QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(cancel->isHidden());
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("labelTitle"))->text(), QStringLiteral("Error"));
    QCOMPARE(box.text(), QStringLiteral("IP address error"));
    QVERIFY(box.findChild<QLabel *>(QStringLiteral("labelInformativeText"))->isVisible());

    // Changing the icon to Question on the already shown box makes Cancel visible.
    box.setIcon(QMessageBox::Question);
    QVERIFY(cancel->isVisible());
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    box.close();
}

void TestFramelessMessageBox::secureEquals_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << "admin"
                          << "admin" << true;
    QTest::newRow("case") << "admin"
                          << "Admin" << false;
    QTest::newRow("prefix") << "admin"
                            << "adm" << false;
    // A null string and an empty string compare equal, so content decides, not null state.
    QTest::newRow("empty both") << QString() << QString("") << true;
    QTest::newRow("empty one") << QString() << "a" << false;
    QTest::newRow("unicode") << QString::fromUtf8("管理员") << QString::fromUtf8("管理员") << true;
}

void TestFramelessMessageBox::secureEquals()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // Both argument orders must give the same answer, so the result does not depend on which side
    // holds the stored value.
    QCOMPARE(Paneware::secureEquals(a, b), equal);
    QCOMPARE(Paneware::secureEquals(b, a), equal);
}

void TestFramelessMessageBox::resourcesAndTranslation()
{
    // Each style sheet resource must open and exceed 100 bytes, so an absent or empty resource
    // fails here.
    for (const char *path :
         { ":/qss/Resource/qss/CustomComponent.qss", ":/qss/Resource/qss/FramelessWindow.qss" }) {
        QFile file(QString::fromLatin1(path));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), path);
        QVERIFY(file.size() > 100);
    }

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/Resource/translations/zh_CN_Paneware.qm")));
    FramelessMessageBox box;
    auto *yes = box.findChild<QPushButton *>(QStringLiteral("btnYes"));
    // Before the translator is installed, the confirm button reads "Ok".
    QCOMPARE(yes->text(), QStringLiteral("Ok"));
    QCoreApplication::installTranslator(&translator);
    // processEvents delivers the language change, after which the button must show the translated
    // text. Removing the translator and processing again must bring "Ok" back.
    QCoreApplication::processEvents();
    QCOMPARE(yes->text(), QString::fromUtf8("确定"));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    QCOMPARE(yes->text(), QStringLiteral("Ok"));
}

// QTEST_MAIN creates the application and runs each private slot as a test.
QTEST_MAIN(TestFramelessMessageBox)
#include "tst_framelessmessagebox.moc"
