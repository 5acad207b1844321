// The changed-from-factory marks of the parameter pages against the simulated
// drive, which starts at the parameter table's factory values: which field a
// value the drive reports marks, its tooltip, and that only the drive's values
// count.
#include "axocontrolwindow.h"
#include "connectedwindow.h"
#include "panelfixture.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

using namespace PanelFixture;

// Checks the changed-from-factory marks on one window connected once to the simulated drive. Each
// case puts a value on the drive by a text command, presses the page's refresh or set button so
// the window reads it back, and then finds the marked fields by where each visible mark lies. The
// cases share that connection and the drive's registers, and QtTest runs them in declaration
// order. So each case puts the factory value back before it ends, and the disconnecting case comes
// last.
class TestFactoryMarkers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void factoryValuesCarryNoMark();
    void aValueOffFactoryIsMarkedAlone_data();
    void aValueOffFactoryIsMarkedAlone();
    void typedValueIsMarkedOnlyOnceSet();
    void languageChangeRetranslatesTheTooltip();
    void lostConnectionUnmarksEmptiedFields();

private:
    QWidget *widget(const QString &name) const;
    QStringList marked() const;
    // Brings the widget's settings page to the front, as the operator would.
    void showPageOf(QWidget *field);
    void press(const char *name);
    void chooseLanguage(int language);

    ConnectedWindow fixture;
};

QWidget *TestFactoryMarkers::widget(const QString &name) const
{
    // Searches the whole window by object name and returns null if nothing matches, which the
    // data-driven case reports by field name.
    return fixture.window()->findChild<QWidget *>(name);
}

// The fields with a mark beside them, by the mark's place: it lies over the
// field's left edge.
QStringList TestFactoryMarkers::marked() const
{
    QStringList names;
    // A mark that overlaps more than one sibling at the same x adds each of their names, so one
    // mark can yield several entries.
    for (QWidget *mark : fixture.window()->findChildren<QWidget *>(QStringLiteral("factoryMark"))) {
        QWidget *parent = mark->parentWidget();
        // isVisibleTo the parent ignores whether the page itself is shown, so marks on pages
        // behind other tabs still count.
        if (!mark->isVisibleTo(parent))
            continue;
        for (QWidget *field : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (field != mark && field->x() == mark->x() && field->geometry().contains(mark->geometry()))
                names.append(field->objectName());
        }
    }
    return names;
}

void TestFactoryMarkers::showPageOf(QWidget *field)
{
    // Each ancestor that is a tab page is made current, so nested tab widgets all turn to the
    // field's page, outermost last.
    for (QWidget *page = field; page && page->parentWidget(); page = page->parentWidget()) {
        // A tab page's parent is the tab widget's stack.
        if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(page);
    }
    // Every enclosing scroll area scrolls, so a field deep in a long page is in view before a key
    // reaches it.
    for (QWidget *outer = field->parentWidget(); outer; outer = outer->parentWidget()) {
        if (auto *scrolled = qobject_cast<QScrollArea *>(outer))
            scrolled->ensureWidgetVisible(field);
    }
}

void TestFactoryMarkers::press(const char *name)
{
    QAbstractButton *pressed = button(fixture.window(), name);
    showPageOf(pressed);
    // The space bar presses the button as a click does; a synthetic mouse
    // click can land on the page left behind while the new one lays out.
    QTest::keyClick(pressed, Qt::Key_Space);
}

void TestFactoryMarkers::chooseLanguage(int language)
{
    auto *languages = child<QComboBox>(fixture.window(), "cBoxLanguage");
    // findData gives -1 if no item carries that language, which clears the selection before Set is
    // pressed.
    languages->setCurrentIndex(languages->findData(language));
    press("btnLanguageSet");
}

void TestFactoryMarkers::initTestCase()
{
    QVERIFY(fixture.startOpenAndConnect());
    QVERIFY(fixture.waitForConnectReads());
    // Waiting for the baud box to show the drive's value makes sure the connect reads have reached
    // the widgets before any case reads marks.
    QTRY_COMPARE_WITH_TIMEOUT(child<QComboBox>(fixture.window(), "cBoxConfigBaud")->currentText(),
                              QStringLiteral("115200"), 5000);
}

void TestFactoryMarkers::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

void TestFactoryMarkers::factoryValuesCarryNoMark()
{
    // The drive starts at the factory table, so after connecting no field may carry a mark.
    QCOMPARE(marked(), QStringList());
}

void TestFactoryMarkers::aValueOffFactoryIsMarkedAlone_data()
{
    // The drive command that moves a value off factory, and the one that puts the factory value
    // back.
    QTest::addColumn<QString>("put");
    QTest::addColumn<QString>("putBack");
    QTest::addColumn<QByteArray>("refresh");
    // The field itself, or for a choice the group box around its buttons.
    QTest::addColumn<QString>("field");
    // True when the mark and tooltip belong to the group box around a choice's buttons, not to the
    // named button.
    QTest::addColumn<bool>("onGroup");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("spin box") << "put 0x0305 1500"
                              << "put 0x0305 1000" << QByteArray("btnMotorParamRefresh")
                              << "sBoxMotorSpeedMax" << false << "Factory value: 1000 1/200 r/s";
    // The long spans two words, 0 and 2000, and its factory value is shown as hundredths: 2000 /
    // 100 gives 20.00 mm, then the raw value.
    QTest::newRow("long in hundredths")
        << "put 0x0406 0 3000"
        << "put 0x0406 0 2000" << QByteArray("btnStrokeMappingRefresh") << "sBoxStrokeMappingMax" << false
        << "Factory value: 20.00 mm (2000)";
    // 0xB1E0 is 45536, read as a signed word 45536 - 65536 = -20000, which the tooltip must show.
    QTest::newRow("negative word") << "put 0x0206 0x8001"
                                   << "put 0x0206 0xB1E0" << QByteArray("btnUiRefresh") << "sBoxPID_Uimin"
                                   << false << "Factory value: -20000";
    QTest::newRow("baud code") << "put 0x0702 3"
                               << "put 0x0702 6" << QByteArray("btnModbusConfigRefresh") << "cBoxConfigBaud"
                               << false << "Factory value: 115200";
    QTest::newRow("input function code") << "put 0x0510 0"
                                         << "put 0x0510 1" << QByteArray("btnDIOParamRefresh")
                                         << "dclEditFuncDI1" << false << "Factory value: Enable";
    // A code no list carries shows nothing, yet it is not the factory code.
    QTest::newRow("unknown output logic") << "put 0x052F 7"
                                          << "put 0x052F 1" << QByteArray("btnDIOParamRefresh")
                                          << "dclEditLogicDO8" << false << "Factory value: High";
    QTest::newRow("lock rotor mode 3") << "put 0x0314 2"
                                       << "put 0x0314 0" << QByteArray("btnMotorParamRefresh")
                                       << "statusBoxLRH3" << true << "Factory value: Mode 1";
    QTest::newRow("direction: any non-zero") << "put 0x0311 5"
                                             << "put 0x0311 0" << QByteArray("btnZeroParamRefresh")
                                             << "statusBoxMotorDirection2" << true << "Factory value: 0";
    QTest::newRow("demo flag") << "put 0x0420 3"
                               << "put 0x0420 0" << QByteArray("btnBuildInDemoRefresh")
                               << "radioBtnAutoRunEnable" << true << "Factory value: Disable";
}

void TestFactoryMarkers::aValueOffFactoryIsMarkedAlone()
{
    QFETCH(QString, put);
    QFETCH(QString, putBack);
    QFETCH(QByteArray, refresh);
    QFETCH(QString, field);
    QFETCH(bool, onGroup);
    QFETCH(QString, toolTip);
    QWidget *shown = widget(field);
    QVERIFY2(shown, qPrintable(field));
    // qobject_cast yields null if the parent is no group box, which fails the next check.
    QWidget *target = onGroup ? qobject_cast<QGroupBox *>(shown->parentWidget()) : shown;
    QVERIFY(target);
    // Kept so the case can check that putting the factory value back restores the field's own
    // tooltip.
    const QString ownToolTip = target->toolTip();

    QVERIFY(fixture.drive().ok(put));
    press(refresh.constData());
    // Exactly one name must come back: the changed value marks its own field and no other.
    QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringList({ target->objectName() }), 3000);
    QCOMPARE(target->toolTip(), toolTip);

    // Putting the factory value back also leaves the drive as the later cases expect it.
    QVERIFY(fixture.drive().ok(putBack));
    press(refresh.constData());
    QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringList(), 3000);
    QCOMPARE(target->toolTip(), ownToolTip);
}

// What the operator types is not on the drive until Set; the mark then shows
// what the drive read back.
void TestFactoryMarkers::typedValueIsMarkedOnlyOnceSet()
{
    auto *box = child<QAbstractSpinBox>(fixture.window(), "sBoxPID_P");
    // Ctrl+A selects the old text so the typed digits replace it; focus and an active window are
    // set first so the keys reach the box.
    const auto type = [this, box](const QString &typed) {
        showPageOf(box);
        fixture.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fixture.window()));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
    };

    type(QStringLiteral("300"));
    // A typed value is not yet on the drive, so it carries no mark.
    QCOMPARE(marked(), QStringList());
    press("btnPIDSet");
    QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringList({ QStringLiteral("sBoxPID_P") }), 3000);
    // The mark follows the value read back after Set, which the drive now holds.
    QCOMPARE(fixture.drive().get(0x0200), QList<int>({ 300 }));
    QCOMPARE(box->toolTip(), QStringLiteral("Factory value: 120"));

    // Setting the factory value again clears the mark.
    type(QStringLiteral("120"));
    press("btnPIDSet");
    QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringList(), 3000);
    QCOMPARE(fixture.drive().get(0x0200), QList<int>({ 120 }));
}

void TestFactoryMarkers::languageChangeRetranslatesTheTooltip()
{
    // 0x0314 set to 1 marks the lock-rotor group; its factory value 0 is shown as Mode 1.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0314 1")));
    press("btnMotorParamRefresh");
    QWidget *group = widget(QStringLiteral("statusBoxLRH1"))->parentWidget();
    QTRY_COMPARE_WITH_TIMEOUT(group->toolTip(), QStringLiteral("Factory value: Mode 1"), 3000);

    // The tooltip must be rebuilt in the chosen language, prefix and choice text alike, and
    // switching back restores the exact English text.
    chooseLanguage(0);
    QVERIFY2(group->toolTip().startsWith(QStringLiteral("出厂值：")), qPrintable(group->toolTip()));
    QVERIFY2(!group->toolTip().contains(QStringLiteral("Mode 1")), qPrintable(group->toolTip()));
    chooseLanguage(1);
    QCOMPARE(group->toolTip(), QStringLiteral("Factory value: Mode 1"));

    // Restores the factory value so no mark is left for the next case.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0314 0")));
    press("btnMotorParamRefresh");
    QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringList(), 3000);
}

// The fields a lost connection empties show no value, so no mark; a spin
// box keeps the drive's last value and its mark.
void TestFactoryMarkers::lostConnectionUnmarksEmptiedFields()
{
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0314 2")));
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0305 1500")));
    // Three values off factory across two pages, refreshed by the two buttons below.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0512 0")));
    press("btnMotorParamRefresh");
    press("btnDIOParamRefresh");
    // The lock-rotor mark lies on the group box, so the expected name is that of the button's
    // parent.
    const QString lockRotor = widget(QStringLiteral("statusBoxLRH1"))->parentWidget()->objectName();
    QStringList expected
        = { lockRotor, QStringLiteral("sBoxMotorSpeedMax"), QStringLiteral("dclEditFuncDI2") };
    expected.sort();
    // marked() returns names in findChildren order, so both lists are sorted before comparing.
    const auto sortedMarks = [this] {
        QStringList names = marked();
        names.sort();
        return names;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sortedMarks(), expected, 3000);

    // While connected, the connect button disconnects; this case leaves the window disconnected
    // and the drive off factory, so it must stay last.
    press("btnConnect");
    QTRY_VERIFY_WITH_TIMEOUT(!connected(fixture.window()), 3000);
    // Only the spin box still shows a value, so only its mark remains.
    QCOMPARE(marked(), QStringList({ QStringLiteral("sBoxMotorSpeedMax") }));
}

QTEST_MAIN(TestFactoryMarkers)
#include "tst_factorymarkers.moc"
