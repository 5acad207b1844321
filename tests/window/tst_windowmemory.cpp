// What the control window keeps across runs in the settings file of its
// working folder: its size and the connection panel's fields, written when it
// closes; and everything else the file held is still there afterwards.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "panelfixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace PanelFixture;

namespace {

// Typed over whatever the field shows, as an operator does.
void typeInto(QWidget *field, const QString &text)
{
    // The line edit is looked up among the field's children, so one helper serves both an editable
    // combo box and a spin box; a field without one records a failure here.
    QLineEdit *edit = field->findChild<QLineEdit *>();
    QVERIFY(edit);
    // Selecting everything first makes the typed keys replace the shown value instead of adding to
    // it, so a port field ends as exactly 1502.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Chooses an entry by its visible text; findText gives -1 when no entry has it, and the failure
// message names the missing text.
void pick(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Gives a field's shown value as text: a spin box's number when the name finds one, otherwise the
// current text of the combo box of that name, so both kinds of field compare alike.
QString fieldText(QWidget *frame, const char *name)
{
    if (auto *spin = child<QSpinBox>(frame, name))
        return QString::number(spin->value());
    return child<QComboBox>(frame, name)->currentText();
}

} // namespace

// Each test begins by rewriting Settings.ini through writeSettings, so the windows it opens read
// only the text that test wrote.
class TestWindowMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeAndConnectionSurviveARestart();
    void unusableStoredValuesAreLeftOut();
    void savedConnectionsSurviveARestart();

private:
    void writeSettings(const QByteArray &text);

    // The folder lives as long as the test object and becomes the current directory, so the
    // relative Settings.ini path resolves inside it.
    QTemporaryDir folder;
};

void TestWindowMemory::initTestCase()
{
    QVERIFY(folder.isValid());
    // Made current before any window exists, so no window reads or writes a settings file outside
    // the temporary folder.
    QVERIFY(QDir::setCurrent(folder.path()));
}

// The settings object reads the file when it is made; a fresh one reads this text.
void TestWindowMemory::writeSettings(const QByteArray &text)
{
    delete AppSettings::instance();
    QFile file(QStringLiteral("Settings.ini"));
    // Truncate drops whatever earlier windows saved, leaving only the given text in the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

void TestWindowMemory::sizeAndConnectionSurviveARestart()
{
    // The Permission, Bench and Workshop keys belong to no field; they are read back at the end to
    // show that saving the window's state keeps them.
    writeSettings("[AppSettings]\nRuntimeMode=0\nBootMode=0\nLanguage=en_GB\n"
                  "[Permission]\nPassword=gr1pper!\n"
                  "[Connection]\nBench=line 3\n"
                  "[Workshop]\nNote=kept\n");
    {
        AXOControlWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Resized after being exposed, so the size stored on close is this one rather than the
        // default.
        window.resize(1210, 790);

        QFrame *rtu = rtuFrame(&window);
        typeInto(child<QComboBox>(rtu, "cBoxRtuName"), QStringLiteral("/dev/ttyBench7"));
        pick(child<QComboBox>(rtu, "cBoxBaud"), QStringLiteral("38400"));
        pick(child<QComboBox>(rtu, "cBoxParity"), QStringLiteral("Even"));
        typeInto(child<QSpinBox>(rtu, "sBoxDeviceID"), QStringLiteral("7"));

        // TCP is chosen last, so the stored mode is TCP while the RTU fields filled earlier are
        // kept alongside it.
        chooseMode(&window, TCP);
        QFrame *tcp = tcpFrame(&window);
        typeInto(child<QComboBox>(tcp, "cBoxServerIP"), QStringLiteral("192.168.7.21"));
        typeInto(child<QSpinBox>(tcp, "sBoxPort"), QStringLiteral("1502"));
        typeInto(child<QSpinBox>(tcp, "sBoxTimeout"), QStringLiteral("750"));
        window.close();
    }

    AXOControlWindow again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // The size set before closing, 1210 by 790, comes back, and the mode combo's item data matches
    // the TCP constant.
    QCOMPARE(again.size(), QSize(1210, 790));
    QCOMPARE(child<QComboBox>(&again, "cBoxConnectMode")->currentData().toInt(), int(TCP));
    QFrame *rtu = rtuFrame(&again);
    QCOMPARE(fieldText(rtu, "cBoxRtuName"), QStringLiteral("/dev/ttyBench7"));
    QCOMPARE(fieldText(rtu, "cBoxBaud"), QStringLiteral("38400"));
    // Parity is checked through the item data the combo holds, which must equal the text pick
    // selected.
    QCOMPARE(child<QComboBox>(rtu, "cBoxParity")->currentData().toString(), QStringLiteral("Even"));
    QCOMPARE(fieldText(rtu, "sBoxDeviceID"), QStringLiteral("7"));
    QFrame *tcp = tcpFrame(&again);
    QCOMPARE(fieldText(tcp, "cBoxServerIP"), QStringLiteral("192.168.7.21"));
    QCOMPARE(fieldText(tcp, "sBoxPort"), QStringLiteral("1502"));
    QCOMPARE(fieldText(tcp, "sBoxTimeout"), QStringLiteral("750"));
    again.close();

    // A separate QSettings reads the file after the second window closed, so these values are what
    // is on disk: the untouched keys and the server address the window wrote.
    QSettings file(QStringLiteral("Settings.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("Permission/Password")).toString(), QStringLiteral("gr1pper!"));
    QCOMPARE(file.value(QStringLiteral("Connection/Bench")).toString(), QStringLiteral("line 3"));
    QCOMPARE(file.value(QStringLiteral("Workshop/Note")).toString(), QStringLiteral("kept"));
    QCOMPARE(file.value(QStringLiteral("AppSettings/Language")).toString(), QStringLiteral("en_GB"));
    QCOMPARE(file.value(QStringLiteral("Connection/TcpServerIP")).toString(), QStringLiteral("192.168.7.21"));
}

// The file is hand-editable: what no field could hold is left out, and the
// field shows what it would without the file.
void TestWindowMemory::unusableStoredValuesAreLeftOut()
{
    // Each value is one no field could hold: mode 7, a baud missing from the list, an unknown
    // parity, an address wrapped in markup with an octet over 255, a non-numeric port, an
    // oversized timeout, and geometry that is not saved window state.
    writeSettings("[AppSettings]\nRuntimeMode=0\nBootMode=0\nLanguage=en_GB\n"
                  "[AppWindow]\nGeometry=<img src=\"/dev/zero\">\n"
                  "[Connection]\nMode=7\nRtuBaud=12345\nRtuParity=Sometimes\n"
                  "TcpServerIP=\"<b>10.0.0.300</b>\"\nTcpPort=lots\nTcpTimeout=99999999\n");
    // Never shown; the check compares only what construction put into the fields.
    AXOControlWindow fresh;
    const QString mode = child<QComboBox>(&fresh, "cBoxConnectMode")->currentText();
    const QString baud = fieldText(rtuFrame(&fresh), "cBoxBaud");
    const QString parity = fieldText(rtuFrame(&fresh), "cBoxParity");
    const QString server = fieldText(tcpFrame(&fresh), "cBoxServerIP");
    const QString port = fieldText(tcpFrame(&fresh), "sBoxPort");
    const QString timeout = fieldText(tcpFrame(&fresh), "sBoxTimeout");

    // A file with only the AppSettings group gives the defaults, so every field must match them
    // exactly, with no part of an unusable value kept.
    writeSettings("[AppSettings]\nRuntimeMode=0\nBootMode=0\nLanguage=en_GB\n");
    AXOControlWindow plain;
    QCOMPARE(mode, child<QComboBox>(&plain, "cBoxConnectMode")->currentText());
    QCOMPARE(baud, fieldText(rtuFrame(&plain), "cBoxBaud"));
    QCOMPARE(parity, fieldText(rtuFrame(&plain), "cBoxParity"));
    QCOMPARE(server, fieldText(tcpFrame(&plain), "cBoxServerIP"));
    QCOMPARE(port, fieldText(tcpFrame(&plain), "sBoxPort"));
    QCOMPARE(timeout, fieldText(tcpFrame(&plain), "sBoxTimeout"));
    // The garbled geometry must leave the size equal to that with no stored geometry at all.
    QCOMPARE(fresh.size(), plain.size());
}

// A saved connection is chosen from its list after a restart and fills the
// panel; deleting one leaves the others and every other key of the file.
void TestWindowMemory::savedConnectionsSurviveARestart()
{
    // The extra keys check that saving and deleting profiles leaves the rest of the file alone.
    writeSettings("[AppSettings]\nRuntimeMode=0\nBootMode=0\nLanguage=en_GB\n"
                  "[Connection]\nBench=line 3\n"
                  "[Workshop]\nNote=kept\n");
    {
        AXOControlWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QFrame *rtu = rtuFrame(&window);
        typeInto(child<QComboBox>(rtu, "cBoxRtuName"), QStringLiteral("/dev/ttyPress4"));
        pick(child<QComboBox>(rtu, "cBoxBaud"), QStringLiteral("19200"));
        pick(child<QComboBox>(rtu, "cBoxParity"), QStringLiteral("Odd"));
        typeInto(child<QSpinBox>(rtu, "sBoxDeviceID"), QStringLiteral("5"));
        // RTU is chosen after its fields are filled, so the profile saved next records RTU mode
        // with them.
        chooseMode(&window, RTU);

        auto *profiles = child<QComboBox>(&window, "cBoxConnectProfile");
        // The editable profile combo takes the name; the save button stores the current panel
        // under it.
        typeInto(profiles, QStringLiteral("Press 4"));
        button(&window, "btnProfileSave")->click();

        chooseMode(&window, TCP);
        typeInto(child<QComboBox>(tcpFrame(&window), "cBoxServerIP"), QStringLiteral("10.1.2.3"));
        typeInto(profiles, QStringLiteral("Spare"));
        button(&window, "btnProfileSave")->click();
        // Two names give two entries; deleting the one named Spare leaves one, Press 4.
        QCOMPARE(profiles->count(), 2);
        typeInto(profiles, QStringLiteral("Spare"));
        button(&window, "btnProfileDelete")->click();
        QCOMPARE(profiles->count(), 1);
        window.close();
    }

    AXOControlWindow again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // Closed on the TCP page with other RTU fields than the saved ones, as it was left.
    QCOMPARE(child<QComboBox>(&again, "cBoxConnectMode")->currentData().toInt(), int(TCP));
    // The device ID becomes 9, so choosing the profile must overwrite a field that differs from
    // its stored 5.
    typeInto(child<QSpinBox>(rtuFrame(&again), "sBoxDeviceID"), QStringLiteral("9"));

    auto *profiles = child<QComboBox>(&again, "cBoxConnectProfile");
    QCOMPARE(profiles->count(), 1);
    // The entry is clicked in the open popup, as an operator chooses it, rather than set by index.
    profiles->showPopup();
    QAbstractItemView *list = profiles->view();
    // Waiting until the popup is exposed gives visualRect the item's real position before the
    // click.
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    const QModelIndex press = list->model()->index(profiles->findText(QStringLiteral("Press 4")), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(press).center());

    // The profile now fills the panel: RTU mode, its port name, 19200, Odd parity and device ID 5
    // in place of the typed 9.
    QCOMPARE(child<QComboBox>(&again, "cBoxConnectMode")->currentData().toInt(), int(RTU));
    QFrame *rtu = rtuFrame(&again);
    QCOMPARE(fieldText(rtu, "cBoxRtuName"), QStringLiteral("/dev/ttyPress4"));
    QCOMPARE(fieldText(rtu, "cBoxBaud"), QStringLiteral("19200"));
    QCOMPARE(child<QComboBox>(rtu, "cBoxParity")->currentData().toString(), QStringLiteral("Odd"));
    QCOMPARE(fieldText(rtu, "sBoxDeviceID"), QStringLiteral("5"));
    again.close();

    // ConnectionProfiles must hold exactly one group, Press 4, so the deleted Spare left no keys
    // behind.
    QSettings file(QStringLiteral("Settings.ini"), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("ConnectionProfiles"));
    QCOMPARE(file.childGroups(), QStringList { QStringLiteral("Press 4") });
    file.endGroup();
    QCOMPARE(file.value(QStringLiteral("ConnectionProfiles/Press 4/RtuBaud")).toString(),
             QStringLiteral("19200"));
    QCOMPARE(file.value(QStringLiteral("Connection/Bench")).toString(), QStringLiteral("line 3"));
    QCOMPARE(file.value(QStringLiteral("Workshop/Note")).toString(), QStringLiteral("kept"));
}

// QTEST_MAIN creates the application the windows need and runs the slots in declaration order,
// initTestCase first.
QTEST_MAIN(TestWindowMemory)
#include "tst_windowmemory.moc"
