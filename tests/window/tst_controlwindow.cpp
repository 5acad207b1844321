// The control window on the offscreen platform: its form, wiring, language
// switch and style, with the settings file in a temporary folder.
#include "appsettings.h"
#include "apptranslator.h"
#include "axochart.h"
#include "axochartview.h"
#include "axocontrolwindow.h"
#include "axoframemodbusrtusettings.h"
#include "axoframemodbustcpsettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QScopeGuard>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// clang-format off
const char *const formObjectNames[] = {
    "centralwidget", "verticalLayout_2", "splitter_3", "layoutWidget", "hLayoutMain", "splitter_2",
    "splitter", "widgetSider", "tabWidgetMain", "layoutWidget1", "horizontalLayout_2", "groupBox_position",
    "groupBox_speed", "groupBox_current", "sideStackedWidget", "horizontalLayout_16", "labelFooter",
    "verticalLayout_55", "groupBox_4", "gridLayout_7", "statusBoxConnect", "btnConnect", "statusBoxEnable",
    "btnEnable", "groupBox_6", "statusBoxForceReached", "statusBoxPositionReached", "statusBoxSpeedReached",
    "statusBoxGripperReady", "groupBox_2", "LEDPowerOffStorage", "btnPowerOffStorage", "groupBox_32",
    "label_113", "dsBoxCurTemp", "groupBox", "gridLayout_21", "statusBoxOverTemp", "statusBoxLocked",
    "statusBoxOverSpeed", "statusBoxInitFailure", "statusBoxOverLimit", "statusBoxFalling", "btnAlarmReset",
    "horizontalLayout_28", "label_5", "sBoxCurrentPosition", "label_13", "dSBoxCurrentStroke",
    "widgetChartPosition", "label_51", "sBoxCurrentSpeed", "label_41", "dSBoxCurrentSpeed",
    "widgetChartSpeed", "label_43", "sBoxCurrentCurrent", "label_45", "dSBoxCurrentForce",
    "widgetChartCurrent", "tabConnect", "scrollAreaConnect", "gBoxConnectMode", "label_42",
    "cBoxConnectMode", "gBoxConnectSettings", "sWidgetConnectSettings", "tabControl", "tabWidgetControl",
    "tabMotion", "scrollAreaTeach", "gridLayout_2", "label_64", "hSliderPosition", "dSBoxPosition",
    "labelPositionUnit", "label_65", "hSliderSpeed", "sBoxSpeed", "labelSpeedPer", "label_66",
    "hSliderForce", "sBoxForce", "labelForcePer", "label_67", "hSliderAcc", "sBoxAcc", "labelAccPer",
    "label_68", "hSliderDec", "sBoxDec", "labelDecPer", "btnJogBack", "btnGo", "btnJogForward",
    "tabMultiPos", "scrollAreaMultiPos", "pointTableView", "groupBox_20", "label_62", "dclEditRunMode",
    "label_76", "dclEditMovementMode", "label_75", "dclEditResumeMode", "groupBox_13",
    "MultiPosStackedWidget", "pageMultiPos", "label_69", "dclEditStartSelect", "label_70",
    "dclEditEndSelect", "label_82", "sBoxCurrentCycleNum", "sBoxCurrentSelectNum", "labelRunCycleNum",
    "dclEditRunCycleNum", "pageSelection", "label_15", "dclEditUpdateMode", "label_74", "dclEditRunSelect",
    "btnMultiPosRun", "btnMultiPosStop", "tabAdvanced", "scrollAreaAdvanced", "groupBox_11", "label_71",
    "sBoxDemoForwardWait", "label_40", "label_73", "sBoxDemoBackWait", "label_77", "checkBoxRecordData",
    "btnDemoRun", "groupBox_5", "label_3", "sBoxReadCycle", "label_11", "btnChartClear", "label_39",
    "btnChartRead", "groupBox_28", "cBoxLanguage", "btnLanguageSet", "groupBox_10", "label_12",
    "btnVisualization", "groupBox_27", "checkBoxBootAnimation", "tabSettings", "tabWidgetSettings",
    "tabBase", "scrollAreaBase", "groupBox_3", "sBoxMotorPositionMin", "sBoxMotorPositionMax",
    "sBoxMotorSpeedMax", "sBoxMotorCurrentMax", "sBoxMotorAccMax", "sBoxMotorDecMax",
    "btnMotorParamRefresh", "btnMotorParamSet", "groupBox_24", "sBoxMotorZeroDistance",
    "sBoxMotorZeroSpeed", "sBoxMotorZeroCurrent", "sBoxMotorZeroAcc", "sBoxMotorZeroDec",
    "btnZeroParamRefresh", "btnZeroParamSet", "groupBox_12", "statusBoxMotorZeroManual",
    "btnMotorZeroManual", "statusBoxMotorZeroAuto", "btnMotorZeroAuto", "groupBox_9",
    "statusBoxMotorDirection1", "btnMotorDirection1", "statusBoxMotorDirection2", "btnMotorDirection2",
    "groupBox_14", "statusBoxMovementAbsolute", "btnMovementAbsolute", "statusBoxMovementIncremental",
    "btnMovementIncremental", "groupBox_23", "statusBoxLRH1", "statusBoxLRH3", "btnLRH1", "btnLRH3",
    "groupBox_25", "statusBoxMotorZeroModeForce", "btnMotorZeroModeForce",
    "statusBoxMotorZeroModeCondition", "btnMotorZeroModeCondition", "tabPID", "scrollAreaPID",
    "groupBox_15", "sBoxPID_P", "sBoxPID_I", "sBoxPID_D", "btnPIDRefresh", "btnPIDSet", "groupBox_18",
    "sBoxPID_LPF1", "sBoxPID_LPF2", "btnLPFRefresh", "btnLPFSet", "groupBox_22", "sBoxPID_Uimax",
    "sBoxPID_Uimin", "btnUiRefresh", "btnUiSet", "tabDigitalIO", "scrollArea", "groupBox_34",
    "dclEditDIOMode", "groupBox_35", "sBoxDIWinTime", "sBoxDOWinTime", "btnDIOParamRefresh",
    "btnDIOParamSet", "groupBoxDI", "dclEditLogicDI1", "dclEditFuncDI1", "groupBoxDO", "dclEditLogicDO1",
    "dclEditFuncDO1", "tabAuxiliary", "scrollAreaAuxiliary", "groupBox_19", "label_30", "btnReturnZero",
    "gBoxStrokeMapping", "sBoxStrokeMappingMin", "sBoxStrokeMappingMax", "btnStrokeMappingRefresh",
    "btnStrokeMappingSet", "groupBox_29", "sBoxPositionBias", "sBoxForceBias", "btnErrorPrecisionRefresh",
    "btnErrorPrecisionSet", "groupBox_30", "sBoxZeroOffset", "sBoxOffsetTimeout",
    "btnOffsetCompensationRefresh", "btnOffsetCompensationSet", "groupBox_36", "sBoxTempThreshold",
    "btnDeviceParamRefresh", "btnDeviceParamSet", "groupBox_26", "radioBtnAutoRunEnable",
    "radioBtnAutoRunDisable", "btnBuildInDemoRefresh", "btnBuildInDemoSet", "groupBox_38",
    "sBoxPosReachedDelay", "sBoxZeroReachedTimeout", "btnOtherParamRefresh", "btnOtherParamSet",
    "tabCommunication", "scrollAreaCommunication", "groupBox_31", "sBoxConfigSlaveID", "cBoxConfigBaud",
    "cBoxConfigDataFormat", "sBoxConfigReponseCycle", "btnModbusConfigRefresh", "btnModbusConfigSet",
    "tabSystem", "scrollAreaSystem", "groupBox_33", "btnRestart", "btnCalibrate", "btnRestore",
    "gBoxConfigManager", "btnConfigImport", "btnConfigExport", "groupBox_37", "btnFlashgateShow",
    "tabAbout", "scrollAreaAbout", "groupBox_7", "lEditDriverVer", "groupBox_21", "dclEditHardwareVer",
    "groupBox_8", "lEditProductModel", "btnProductModelChange", "groupBox_17", "lEditProductID",
    "groupBox_16", "sBoxRunCount", "btnRunCountClear", "dclEditLogicDI2", "dclEditFuncDI2",
    "dclEditLogicDO2", "dclEditFuncDO2", "dclEditLogicDI3", "dclEditFuncDI3", "dclEditLogicDO3",
    "dclEditFuncDO3", "dclEditLogicDI4", "dclEditFuncDI4", "dclEditLogicDO4", "dclEditFuncDO4",
    "dclEditLogicDI5", "dclEditFuncDI5", "dclEditLogicDO5", "dclEditFuncDO5", "dclEditLogicDI6",
    "dclEditFuncDI6", "dclEditLogicDO6", "dclEditFuncDO6", "dclEditLogicDI7", "dclEditFuncDI7",
    "dclEditLogicDO7", "dclEditFuncDO7", "dclEditLogicDI8", "dclEditFuncDI8", "dclEditLogicDO8",
    "dclEditFuncDO8", "statusBoxLRH2", "btnLRH2",
};
// clang-format on

QStringList slotWarnings;
QtMessageHandler previousHandler = nullptr;

// Message handler that records every message mentioning QMetaObject::connectSlotsByName and then
// passes each message, recorded or not, on to the handler it replaced, so normal test output still
// appears. It fills slotWarnings, which slotsConnectByNameWithoutWarnings clears before use.
void collectSlotWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("QMetaObject::connectSlotsByName")))
        slotWarnings.append(message);
    previousHandler(type, context, message);
}

// Returns the raw text of Settings.ini in the current directory, which initTestCase has set to the
// temporary folder. If the file cannot be opened the result is an empty string, so any contains()
// check on it fails. The tests read the file as text because the exact stored form matters, for
// example a locale name rather than an index.
QString settingsText()
{
    QFile file(QStringLiteral("Settings.ini"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The texts of a chart's scene that QtCharts or the chart shortened to fit.
QStringList elidedChartTexts(QGraphicsScene *scene)
{
    // Collects the texts of every visible text item in the scene that shows an ellipsis. Items
    // that are not text items leave text empty, so they never match.
    QStringList elided;
    for (QGraphicsItem *item : scene->items()) {
        QString text;
        // dynamic_cast is used rather than qobject_cast because QGraphicsSimpleTextItem is not a
        // QObject; a chart label may be either kind.
        if (auto *rich = dynamic_cast<QGraphicsTextItem *>(item))
            text = rich->toPlainText();
        else if (auto *simple = dynamic_cast<QGraphicsSimpleTextItem *>(item))
            text = simple->text();
        // Both the three-dot form and the single ellipsis character U+2026 count as shortened.
        // Hidden items are skipped, since a hidden shortened label does not show on screen.
        if (item->isVisible() && (text.contains(QLatin1String("...")) || text.contains(QChar(0x2026))))
            elided.append(text);
    }
    return elided;
}

// Counts the pixels of the rendered widget that are strongly red. For example (255, 0, 0) and
// (200, 60, 40) count, but (200, 100, 0) does not because its green is 80 or more. Grey or black
// button text stays at zero.
int redPixels(QWidget *widget)
{
    // grab() renders the widget into a pixmap, so the count reflects the style sheet in effect for
    // this widget at the moment of the call.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                ++count;
        }
    }
    return count;
}

} // namespace

// Qt Test case for the control window. Qt Test runs the private slots in declaration order, with
// each _data slot supplying the rows of the slot that follows it. The tests share the working
// directory, the AppSettings and AppTranslator singletons and the lazily built formWindow. For
// that reason several tests reset the language or theme they change.
class TestControlWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Destroys the window shared by the everyFormObjectExistsOnce rows before the temporary folder
    // is removed.
    void cleanupTestCase() { formWindow.reset(); }
    void startsWithDefaultsWithoutSettingsFile();
    void everyFormObjectExistsOnce_data();
    void everyFormObjectExistsOnce();
    void slotsConnectByNameWithoutWarnings();
    void versionAtRightEndOfStatusBarInGrey();
    void languageSwitchRetranslates_data();
    void languageSwitchRetranslates();
    void languageSwitchStoresLocale();
    void valueFieldsCarryRegisterAddresses_data();
    void valueFieldsCarryRegisterAddresses();
    void initialState();
    void motionValuesFollowTheirSliders_data();
    void motionValuesFollowTheirSliders();
    void deviceNumberHeldAtOneForBroadcast_data();
    void deviceNumberHeldAtOneForBroadcast();
    void serverAddressValidation_data();
    void serverAddressValidation();
    void themeTakesEffectAtNextStart_data();
    void themeTakesEffectAtNextStart();
    void nothingClippedAtOpeningAndMinimumSize_data();
    void nothingClippedAtOpeningAndMinimumSize();

private:
    // Picks a language in the window's own combo box and presses its set button, the way an
    // operator would.
    void switchLanguage(AXOControlWindow &window, const QString &choice);

    // Temporary folder made the working directory in initTestCase, so Settings.ini and theme files
    // are written there. It is deleted with the test object.
    QTemporaryDir folder;
    // Built by the first everyFormObjectExistsOnce row and reused by all later rows, which avoids
    // building a full window for each of several hundred names.
    std::unique_ptr<AXOControlWindow> formWindow;
};

// Order matters here. The working directory must change before AppSettings::instance() is first
// used here, so that the settings file lives in the temporary folder. The absence check guarantees
// that startsWithDefaultsWithoutSettingsFile sees a fresh start and not a file left behind by an
// earlier run.
void TestControlWindow::initTestCase()
{
    QVERIFY(folder.isValid());
    QVERIFY(QDir::setCurrent(folder.path()));
    QVERIFY(!QFile::exists(QStringLiteral("Settings.ini")));
    AppSettings::instance();
    // Loads the translation for the stored language so that windows built by later tests start in
    // that language.
    AppTranslator::instance()->load(AppSettings::instance()->language());
}

// Relies on initTestCase having left no settings file. Building one window must then leave a file
// holding the default values checked below, and the stored footer must equal the text the footer
// label shows.
void TestControlWindow::startsWithDefaultsWithoutSettingsFile()
{
    AXOControlWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("AXO Controller"));
    auto *footer = window.findChild<QLabel *>(QStringLiteral("labelFooter"));
    QVERIFY(footer);
    QVERIFY(!footer->text().isEmpty());

    QSettings file(QStringLiteral("Settings.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("AppSettings/RuntimeMode")).toInt(), 0);
    QCOMPARE(file.value(QStringLiteral("AppSettings/BootMode")).toInt(), 1);
    // Before any switch, the language is stored as the index string "0";
    // languageSwitchStoresLocale checks that a switch stores a locale name instead.
    QCOMPARE(file.value(QStringLiteral("AppSettings/Language")).toString(), QStringLiteral("0"));
    QCOMPARE(file.value(QStringLiteral("AppWindow/Title")).toString(), QStringLiteral("AXO Controller"));
    QCOMPARE(file.value(QStringLiteral("AppWindow/Footer")).toString(), footer->text());
    // The theme key must exist but be empty, so themeTakesEffectAtNextStart starts from an
    // unthemed look.
    QVERIFY(file.contains(QStringLiteral("AppWindow/Theme")));
    QVERIFY(file.value(QStringLiteral("AppWindow/Theme")).toString().isEmpty());
}

void TestControlWindow::everyFormObjectExistsOnce_data()
{
    QTest::addColumn<QString>("name");
    // One row per name, with the name itself as the row tag, so a failure names the missing or
    // duplicated object.
    for (const char *name : formObjectNames)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestControlWindow::everyFormObjectExistsOnce()
{
    QFETCH(QString, name);
    if (!formWindow)
        formWindow = std::make_unique<AXOControlWindow>();
    // findChildren searches recursively by default. A count of 0 means the object is missing, and
    // 2 or more means the name is duplicated somewhere in the form.
    QCOMPARE(formWindow->findChildren<QObject *>(name).size(), 1);
}

void TestControlWindow::slotsConnectByNameWithoutWarnings()
{
    // Cleared first so warnings from any earlier window cannot make this test fail.
    slotWarnings.clear();
    previousHandler = qInstallMessageHandler(collectSlotWarnings);
    {
        AXOControlWindow window;
    }
    // The handler is restored before the check, so a failing QVERIFY2, which returns at once,
    // cannot leave the collecting handler installed.
    qInstallMessageHandler(previousHandler);
    QVERIFY2(slotWarnings.isEmpty(), qPrintable(slotWarnings.join(QLatin1Char('\n'))));
}

void TestControlWindow::versionAtRightEndOfStatusBarInGrey()
{
    AXOControlWindow window;
    // A fixed size that is wider than the minimum size, so the check on the right edge is measured
    // on a bar with room to spare.
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QLabel *version = nullptr;
    // If several labels contain the version string, the last one found is checked.
    for (QLabel *label : window.statusBar()->findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String("1.4.6.0")))
            version = label;
    }
    QVERIFY(version);
    // The version must be the last text of the label, followed by exactly one trailing space.
    QVERIFY(version->text().endsWith(QLatin1String("1.4.6.0 ")));
    // The same grey is required in all three colour groups, so the label stays grey when the
    // window loses focus or is disabled.
    QCOMPARE(version->palette().color(QPalette::Active, QPalette::WindowText), QColor(143, 143, 143));
    QCOMPARE(version->palette().color(QPalette::Inactive, QPalette::WindowText), QColor(143, 143, 143));
    QCOMPARE(version->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(143, 143, 143));
    // Maps the label's top-left corner into status bar coordinates, so its right edge can be
    // compared with the bar's width.
    const QRect inBar(version->mapTo(window.statusBar(), QPoint(0, 0)), version->size());
    // The label's right edge must lie within 20 px of the bar's right end. For example, with a bar
    // 1280 px wide, the edge must be at x 1260 or beyond.
    QVERIFY2(inBar.right() >= window.statusBar()->width() - 20, qPrintable(QString::number(inBar.right())));
    // Disabling the size grip leaves the bar's right end to the version label.
    QVERIFY(!window.statusBar()->isSizeGripEnabled());
}

void TestControlWindow::switchLanguage(AXOControlWindow &window, const QString &choice)
{
    auto *box = window.findChild<QComboBox *>(QStringLiteral("cBoxLanguage"));
    QVERIFY(box);
    // findText matches exactly and case-sensitively by default, so the choice must be an item's
    // full text. A failed QVERIFY here returns from this helper only, and the calling test goes
    // on.
    const int index = box->findText(choice);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    window.findChild<QAbstractButton *>(QStringLiteral("btnLanguageSet"))->click();
}

void TestControlWindow::languageSwitchRetranslates_data()
{
    // Rows either name a tab widget and a tab index, or leave tabs empty and name an object whose
    // visible text is read by visibleText.
    QTest::addColumn<QString>("tabs");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("english");

    QTest::newRow("main tab") << "tabWidgetMain" << 0 << ""
                              << "Connect";
    QTest::newRow("main tab settings") << "tabWidgetMain" << 3 << ""
                                       << "Settings";
    QTest::newRow("control tab") << "tabWidgetControl" << 1 << ""
                                 << "Multi Position";
    QTest::newRow("settings tab") << "tabWidgetSettings" << 0 << ""
                                  << "Base";
    QTest::newRow("settings tab io") << "tabWidgetSettings" << 2 << ""
                                     << "Digital I/O";
    QTest::newRow("group title") << "" << 0 << "groupBox_32"
                                 << "Device Monitor";
    QTest::newRow("label") << "" << 0 << "label_113"
                           << "Temperature";
    QTest::newRow("disambiguated label") << "" << 0 << "label_69"
                                         << "Start";
    QTest::newRow("connect button") << "" << 0 << "btnConnect"
                                    << "Connect";
    QTest::newRow("twin button") << "" << 0 << "btnVisualization"
                                 << "Open";
    QTest::newRow("chart read button") << "" << 0 << "btnChartRead"
                                       << "Stop";
    // The serial and TCP frame labels and combo boxes live inside the connection settings pages,
    // so they are not in formObjectNames.
    QTest::newRow("serial frame label") << "" << 0 << "labelRtuParity"
                                        << "Parity";
    QTest::newRow("tcp frame label") << "" << 0 << "labelTcpServerIP"
                                     << "Server IP";
    QTest::newRow("parity item") << "" << 0 << "cBoxParity"
                                 << "None";
    // For combo boxes, only the text of the first item is compared.
    QTest::newRow("data format item") << "" << 0 << "cBoxConfigDataFormat"
                                      << "None Parity, 8 Data bits, 2 Stop Bit";
}

// Reads the text an operator sees. Group boxes are checked first, then labels, buttons and the
// first item of combo boxes. An object of any other kind, or one that is missing, gives an empty
// string, which the test's non-empty check rejects.
static QString visibleText(AXOControlWindow &window, const QString &tabs, int index, const QString &object)
{
    // When a tab widget is named, object is ignored and the tab's title at index is returned.
    if (!tabs.isEmpty())
        return window.findChild<QTabWidget *>(tabs)->tabText(index);
    QObject *target = window.findChild<QObject *>(object);
    if (auto *group = qobject_cast<QGroupBox *>(target))
        return group->title();
    if (auto *label = qobject_cast<QLabel *>(target))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(target))
        return button->text();
    if (auto *combo = qobject_cast<QComboBox *>(target))
        return combo->itemText(0);
    return QString();
}

// Does a round trip: the window starts in Chinese, is switched to English and then back. After the
// switch back the text must equal what the freshly built window showed, so a retranslation that
// misses a widget, or leaves it in English, fails.
void TestControlWindow::languageSwitchRetranslates()
{
    QFETCH(QString, tabs);
    QFETCH(int, index);
    QFETCH(QString, object);
    QFETCH(QString, english);

    // Both the stored setting and the loaded translation are set to Chinese, so the window is
    // built in Chinese whatever earlier tests left behind.
    AppSettings::instance()->setLanguage(0);
    AppTranslator::instance()->load(0);
    AXOControlWindow window;
    const QString chinese = visibleText(window, tabs, index, object);
    // A non-empty text that differs from the English one shows the widget is translated when the
    // window is built, not only after a switch.
    QVERIFY2(!chinese.isEmpty() && chinese != english, qPrintable(chinese));

    switchLanguage(window, QStringLiteral("English"));
    QCOMPARE(visibleText(window, tabs, index, object), english);

    switchLanguage(window, QStringLiteral("中文"));
    QCOMPARE(visibleText(window, tabs, index, object), chinese);
}

// After a switch the settings file must hold a locale name, while AppSettings::language() still
// reports an index: 1 for English.
void TestControlWindow::languageSwitchStoresLocale()
{
    AppSettings::instance()->setLanguage(0);
    AXOControlWindow window;
    switchLanguage(window, QStringLiteral("English"));
    QVERIFY(settingsText().contains(QLatin1String("Language=en_GB")));
    QCOMPARE(AppSettings::instance()->language(), 1);

    // The next start picks the stored language.
    AXOControlWindow next;
    // A second window built after the switch must start with the stored language already selected.
    QCOMPARE(next.findChild<QComboBox *>(QStringLiteral("cBoxLanguage"))->currentText(),
             QStringLiteral("English"));
    // Switches the first window back, which also restores Chinese in the settings for later tests.
    switchLanguage(window, QStringLiteral("中文"));
    QVERIFY(settingsText().contains(QLatin1String("Language=zh_CN")));
}

// Expected register address per field and whether the field is clickable. The digital I/O rows
// follow the pattern function = base + 2 × (n − 1) and logic = function + 1, with DI at base
// 0x0510 and DO at base 0x0520. For example, DI 8 gives 0x0510 + 14 = 0x051E and 0x051F, and DO 5
// logic gives 0x0520 + 8 + 1 = 0x0529.
void TestControlWindow::valueFieldsCarryRegisterAddresses_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("clickable");
    QTest::newRow("update mode") << "dclEditUpdateMode" << 0x010F << true;
    QTest::newRow("run mode") << "dclEditRunMode" << 0x0110 << true;
    QTest::newRow("start") << "dclEditStartSelect" << 0x0111 << true;
    QTest::newRow("end") << "dclEditEndSelect" << 0x0112 << true;
    QTest::newRow("resume mode") << "dclEditResumeMode" << 0x0113 << true;
    QTest::newRow("cycle num") << "dclEditRunCycleNum" << 0x0114 << true;
    QTest::newRow("movement mode") << "dclEditMovementMode" << 0x0115 << true;
    QTest::newRow("position num") << "dclEditRunSelect" << 0x0116 << true;
    QTest::newRow("io mode") << "dclEditDIOMode" << 0x0500 << true;
    QTest::newRow("DI 1 function") << "dclEditFuncDI1" << 0x0510 << false;
    QTest::newRow("DI 1 logic") << "dclEditLogicDI1" << 0x0511 << false;
    QTest::newRow("DI 8 function") << "dclEditFuncDI8" << 0x051E << false;
    QTest::newRow("DI 8 logic") << "dclEditLogicDI8" << 0x051F << false;
    QTest::newRow("DO 1 function") << "dclEditFuncDO1" << 0x0520 << false;
    QTest::newRow("DO 5 logic") << "dclEditLogicDO5" << 0x0529 << false;
    QTest::newRow("DO 8 logic") << "dclEditLogicDO8" << 0x052F << false;
    QTest::newRow("hardware version") << "dclEditHardwareVer" << 0x0820 << true;
}

void TestControlWindow::valueFieldsCarryRegisterAddresses()
{
    QFETCH(QString, field);
    QFETCH(int, address);
    QFETCH(bool, clickable);
    AXOControlWindow window;
    QObject *edit = window.findChild<QObject *>(field);
    QVERIFY(edit);
    // The values are read as dynamic or declared properties by name. A property that is not set
    // gives an invalid QVariant, so the address comparison fails and toBool() yields false.
    QCOMPARE(edit->property("addr"), QVariant(address));
    QCOMPARE(edit->property("clickable").toBool(), clickable);
    // The form must not make a value field editable: typed text would never be written.
    QVERIFY(edit->property("readOnly").toBool());
}

void TestControlWindow::initialState()
{
    AXOControlWindow window;
    // Looks up a widget by object name anywhere in the window.
    const auto widget = [&](const char *name) {
        return window.findChild<QWidget *>(QLatin1String(name));
    };
    // Each of these controls must start disabled in a freshly built window, which is never shown
    // or connected here.
    for (const char *name :
         { "btnGo", "btnJogBack", "btnJogForward", "btnEnable", "btnReturnZero", "btnDemoRun", "btnLPFSet",
           "sBoxReadCycle", "cBoxConfigDataFormat", "sBoxConfigReponseCycle" })
        QVERIFY2(!widget(name)->isEnabled(), name);
    QVERIFY(widget("btnConnect")->isEnabled());
    QVERIFY(widget("cBoxConfigBaud")->isEnabled());
    // isHidden rather than isVisible: the window is never shown, so isVisible would be false for
    // every widget. isHidden reports only widgets that are explicitly hidden.
    QVERIFY(!widget("gBoxConfigManager")->isHidden());
    QVERIFY(!widget("btnConfigImport")->isHidden());
    QVERIFY(widget("sideStackedWidget")->isHidden());
    for (const char *name : { "tabWidgetMain", "tabWidgetControl", "tabWidgetSettings" })
        QCOMPARE(window.findChild<QTabWidget *>(QLatin1String(name))->currentIndex(), 0);
    // Also used as the minimum-size row of nothingClippedAtOpeningAndMinimumSize.
    QCOMPARE(window.minimumSize(), QSize(960, 720));

    auto *readCycle = window.findChild<QSpinBox *>(QStringLiteral("sBoxReadCycle"));
    // The read cycle starts at 50 and steps by 50, so the arrows move it 50, 100, 150 and so on.
    QCOMPARE(readCycle->value(), 50);
    QCOMPARE(readCycle->singleStep(), 50);
    QCOMPARE(window.findChild<QSpinBox *>(QStringLiteral("sBoxDemoForwardWait"))->singleStep(), 10);
    QVERIFY(window.findChild<QAbstractButton *>(QStringLiteral("radioBtnAutoRunDisable"))->isChecked());
    // The run count field must show no text at all, not even a zero, in a window that has read
    // nothing.
    QVERIFY(window.findChild<QSpinBox *>(QStringLiteral("sBoxRunCount"))->text().isEmpty());

    auto *modes = window.findChild<QComboBox *>(QStringLiteral("cBoxConnectMode"));
    // Four connection modes; item 3 carries 3 as its data, so the data matches the position for
    // that item.
    QCOMPARE(modes->count(), 4);
    QCOMPARE(modes->itemText(2), QStringLiteral("Pass Through TCP"));
    QCOMPARE(modes->itemData(3).toInt(), 3);
    auto *parity = window.findChild<QComboBox *>(QStringLiteral("cBoxParity"));
    QCOMPARE(parity->count(), 3);
    // Parity items carry the parity name as a string, not a number.
    QCOMPARE(parity->itemData(2).toString(), QStringLiteral("Even"));
    auto *baud = window.findChild<QComboBox *>(QStringLiteral("cBoxConfigBaud"));
    QCOMPARE(baud->count(), 7);
    QCOMPARE(baud->itemText(6), QStringLiteral("115200"));
    // Seven baud rates; the last is 115200 and carries its index, 6, as data.
    QCOMPARE(baud->itemData(6).toInt(), 6);
    QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("cBoxConfigDataFormat"))->itemData(3).toInt(), 3);

    auto *pages = window.findChild<QStackedWidget *>(QStringLiteral("sWidgetConnectSettings"));
    QCOMPARE(pages->count(), 2);
    // The stack's page order is fixed: the serial page at index 0 and the TCP page at index 1.
    // Each page's object name equals its class name.
    QCOMPARE(pages->widget(0)->objectName(), QStringLiteral("AXOFrameModbusRTUSettings"));
    QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("AXOFrameModbusTCPSettings"));
}

void TestControlWindow::motionValuesFollowTheirSliders_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("slider");
    QTest::newRow("speed") << "sBoxSpeed"
                           << "hSliderSpeed";
    QTest::newRow("force") << "sBoxForce"
                           << "hSliderForce";
    QTest::newRow("acc") << "sBoxAcc"
                         << "hSliderAcc";
    QTest::newRow("dec") << "sBoxDec"
                         << "hSliderDec";
}

// Each percentage box and its slider must follow each other in both directions, within a range of
// 1 to 100 and starting at 100. The position box maps 0 to 20 onto a slider of 0 to 2000, a factor
// of 100.
void TestControlWindow::motionValuesFollowTheirSliders()
{
    QFETCH(QString, box);
    QFETCH(QString, slider);
    AXOControlWindow window;
    auto *spin = window.findChild<QSpinBox *>(box);
    auto *bar = window.findChild<QSlider *>(slider);
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(spin->value(), 100);
    // The signals are connected within one thread, so the other control has already updated when
    // setValue returns.
    spin->setValue(37);
    QCOMPARE(bar->value(), 37);
    bar->setValue(12);
    QCOMPARE(spin->value(), 12);

    auto *position = window.findChild<QDoubleSpinBox *>(QStringLiteral("dSBoxPosition"));
    auto *positionBar = window.findChild<QSlider *>(QStringLiteral("hSliderPosition"));
    QCOMPARE(position->maximum(), 20.0);
    QCOMPARE(positionBar->maximum(), 2000);
    position->setValue(12.34);
    // 12.34 × 100 gives the slider value 1234.
    QCOMPARE(positionBar->value(), 1234);
    // 0.29 × 100 is 28.999999999999996 in double arithmetic, so plain truncation would give 28.
    // The slider must get 29, which requires rounding.
    position->setValue(0.29); // 28.999... in binary
    QCOMPARE(positionBar->value(), 29);
    positionBar->setValue(505);
    // 505 / 100 gives 5.05. QCOMPARE on doubles uses a fuzzy comparison, so a tiny binary error
    // still passes.
    QCOMPARE(position->value(), 5.05);
}

void TestControlWindow::deviceNumberHeldAtOneForBroadcast_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("serial frame") << true;
    QTest::newRow("tcp frame") << false;
}

// Device ID 0 is the Modbus broadcast address. While the ID is 0, the device count must stay at 1
// and later attempts to raise it are undone. Any other ID frees the count again. Both settings
// frames must behave alike, so each is built on its own without a window.
void TestControlWindow::deviceNumberHeldAtOneForBroadcast()
{
    QFETCH(bool, serial);
    // Both arms are cast to QWidget * so the conditional expression has one type; the unique_ptr
    // owns and deletes the frame.
    std::unique_ptr<QWidget> frame(serial ? static_cast<QWidget *>(new AXOFrameModbusRTUSettings)
                                          : static_cast<QWidget *>(new AXOFrameModbusTCPSettings));
    auto *id = frame->findChild<QSpinBox *>(QStringLiteral("sBoxDeviceID"));
    auto *num = frame->findChild<QSpinBox *>(QStringLiteral("sBoxDeviceNum"));
    num->setValue(4);
    QCOMPARE(num->value(), 4);
    // Setting the ID to 0 pulls the count from 4 down to 1.
    id->setValue(0);
    QCOMPARE(num->value(), 1);
    num->setValue(5);
    QCOMPARE(num->value(), 1);
    // With ID 3 the count may be raised to 5 again.
    id->setValue(3);
    num->setValue(5);
    QCOMPARE(num->value(), 5);

    // Typed as an operator does: clearing the ID on the way to a new one is
    // not an ID of 0, and a typed 0 is.
    id->selectAll();
    // Backspace over the selected text leaves the field empty. The empty text must not be treated
    // as ID 0, so the count keeps its 5 while "12" is typed.
    QTest::keyClick(id, Qt::Key_Backspace);
    QTest::keyClicks(id, QStringLiteral("12"));
    QCOMPARE(id->text(), QStringLiteral("12"));
    QCOMPARE(num->value(), 5);
    num->selectAll();
    // Typing over the selected text replaces the count, so the value becomes 9.
    QTest::keyClicks(num, QStringLiteral("9"));
    QCOMPARE(num->value(), 9);
    id->selectAll();
    // An explicitly typed 0 is an ID of 0 and forces the count back to 1.
    QTest::keyClicks(id, QStringLiteral("0"));
    QCOMPARE(num->value(), 1);
}

void TestControlWindow::serverAddressValidation_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    // Dotted IPv4 addresses with four parts of 0 to 255 and no leading zeros are accepted. A part
    // above 255, a missing part or any trailing text is rejected.
    QTest::newRow("plain") << "192.168.0.1" << true;
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("top values") << "255.255.255.255" << true;
    QTest::newRow("leading zeros") << "192.168.000.1" << false;
    QTest::newRow("above 255") << "256.1.1.1" << false;
    QTest::newRow("three parts") << "10.0.1" << false;
    QTest::newRow("trailing text") << "10.0.0.1x" << false;
}

void TestControlWindow::serverAddressValidation()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    AXOFrameModbusTCPSettings frame;
    auto *box = frame.findChild<QComboBox *>(QStringLiteral("cBoxServerIP"));
    // The server address combo box starts with a fixed default address.
    QCOMPARE(box->currentText(), QStringLiteral("192.168.0.24"));
    int position = 0;
    // Only Acceptable counts as valid. An Intermediate result, which a validator may give for an
    // unfinished entry such as "10.0.1", counts as invalid here.
    QCOMPARE(box->validator()->validate(address, position) == QValidator::Acceptable, valid);
    // The published pattern must agree with the combo box's validator; exactMatch requires the
    // whole string to match.
    QCOMPARE(QRegExp(AXOFrameModbusTCPSettings::addressPattern()).exactMatch(address), valid);
}

void TestControlWindow::themeTakesEffectAtNextStart_data()
{
    QTest::addColumn<bool>("themeExists");
    QTest::addColumn<bool>("red");
    QTest::newRow("theme file") << true << true;
    QTest::newRow("missing theme file") << false << false;
}

// The theme file named in the settings is applied only when a window is built. The window already
// open keeps its look, and the next window takes the theme. When the file is missing, the next
// window is unthemed and nothing fails.
void TestControlWindow::themeTakesEffectAtNextStart()
{
    QFETCH(bool, themeExists);
    QFETCH(bool, red);

    // Writes go straight through the QSettings object that AppSettings holds, as another part of
    // the program saving a theme would.
    QSettings *settings = AppSettings::instance()->settings();
    // Clears any theme so the reference window has no red pixels on the connect button.
    settings->setValue(QStringLiteral("AppWindow/Theme"), QString());
    AXOControlWindow before;
    before.show();
    QVERIFY(QTest::qWaitForWindowExposed(&before));
    auto *button = before.findChild<QWidget *>(QStringLiteral("btnConnect"));
    QCOMPARE(redPixels(button), 0);

    // The theme file goes in the temporary folder. It is removed first because the "theme file"
    // row runs before the "missing theme file" row, and its file would otherwise still exist.
    const QString theme = QDir(folder.path()).filePath(QStringLiteral("red-buttons.qss"));
    QFile::remove(theme);
    if (themeExists) {
        QFile file(theme);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // The file is closed, and its text flushed, when file goes out of scope at the end of this
        // block, before any window reads it.
        file.write("QPushButton { color: #ff0000; }\n");
    }
    settings->setValue(QStringLiteral("AppWindow/Theme"), theme);

    // The running window keeps its look; the next one takes the theme.
    QCOMPARE(redPixels(button), 0);
    AXOControlWindow after;
    after.show();
    QVERIFY(QTest::qWaitForWindowExposed(&after));
    const int redInNext = redPixels(after.findChild<QWidget *>(QStringLiteral("btnConnect")));
    // With the file present, the connect button of the new window must show red text. Without it,
    // the button must show none.
    QCOMPARE(redInNext > 0, red);
    // Clears the theme again so windows in later tests are built without it.
    settings->setValue(QStringLiteral("AppWindow/Theme"), QString());
}

void TestControlWindow::nothingClippedAtOpeningAndMinimumSize_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    // Each language gets two rows, one at the opening size and one at the minimum size. Row tags
    // come from the locale name, for example "en_GB minimum size".
    for (const int language : { 0, 1 }) {
        const QByteArray locale = AppSettings::localeName(language).toLatin1();
        // An invalid size: the window as it opens.
        QTest::newRow(locale + " opening size") << language << QSize();
        QTest::newRow(locale + " minimum size") << language << QSize(960, 720);
    }
}

void TestControlWindow::nothingClippedAtOpeningAndMinimumSize()
{
    QFETCH(int, language);
    QFETCH(QSize, size);
    // Only the translation is switched; the stored language is left alone. The scope guard reloads
    // the stored language when the function returns, including an early return from a failed
    // check, so later tests are not left in this row's language.
    AppTranslator::instance()->load(language);
    const auto restoreLanguage
        = qScopeGuard([] { AppTranslator::instance()->load(AppSettings::instance()->language()); });

    AXOControlWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A window not resized by the test must open at exactly this size.
    QCOMPARE(window.size(), size.isValid() ? size : QSize(987, 720));

    // The live values as the factory motor and stroke limits range them.
    window.findChild<QSpinBox *>(QStringLiteral("sBoxCurrentPosition"))->setRange(-200, 4200);
    window.findChild<QSpinBox *>(QStringLiteral("sBoxCurrentSpeed"))->setRange(0, 1200);
    window.findChild<QSpinBox *>(QStringLiteral("sBoxCurrentCurrent"))->setRange(0, 1200);
    window.findChild<QDoubleSpinBox *>(QStringLiteral("dSBoxCurrentStroke"))->setRange(-2, 22);
    QApplication::processEvents();
    // In each of the three monitor headers, the four labels and value boxes must each be at least
    // as wide as their size hint. A narrower width means cut-off text.
    for (const char *group : { "groupBox_position", "groupBox_speed", "groupBox_current" }) {
        QWidget *box = window.findChild<QGroupBox *>(QLatin1String(group));
        QList<QWidget *> header;
        for (QLabel *label : box->findChildren<QLabel *>())
            header.append(label);
        for (QAbstractSpinBox *value : box->findChildren<QAbstractSpinBox *>())
            header.append(value);
        QCOMPARE(header.size(), 4);
        for (QWidget *widget : header) {
            QVERIFY2(widget->width() >= widget->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 is %2 px wide for %3")
                                    .arg(widget->objectName())
                                    .arg(widget->width())
                                    .arg(widget->sizeHint().width())));
        }
    }

    auto *mainTabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidgetMain"));
    // A nested tab bar is only laid out when its page is shown, so the main tab holding it is
    // selected first. For tabWidgetMain itself no page contains it, and the current tab stays as
    // it is.
    for (const char *name : { "tabWidgetMain", "tabWidgetControl", "tabWidgetSettings" }) {
        auto *tabs = window.findChild<QTabWidget *>(QLatin1String(name));
        for (int i = 0; i < mainTabs->count(); ++i) {
            if (mainTabs->widget(i)->isAncestorOf(tabs))
                mainTabs->setCurrentIndex(i);
        }
        QApplication::processEvents();
        QTabBar *bar = tabs->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(tabs->tabText(i)));
    }

    // The widest labels the limits allow: speeds up to 10000, strokes down to -2000 mm.
    for (const char *name : { "widgetChartPosition", "widgetChartSpeed", "widgetChartCurrent" }) {
        auto *view = window.findChild<AXOChartView *>(QLatin1String(name));
        auto *chart = qobject_cast<AXOChart *>(view->chart());
        // The left axis is set to speeds up to 10000 and the right axis to strokes from -2000 to
        // 2000, which give the widest axis labels. After the events are processed, no visible text
        // in the chart may be shortened.
        chart->setAxisYRange(0, 10000);
        chart->setAxisY2Range(-2000, 2000);
        QApplication::processEvents();
        const QStringList elided = elidedChartTexts(view->scene());
        QVERIFY2(elided.isEmpty(),
                 qPrintable(QStringLiteral("%1: %2").arg(name, elided.join(QLatin1String(", ")))));
    }
}

QTEST_MAIN(TestControlWindow)
#include "tst_controlwindow.moc"
