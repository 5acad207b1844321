/*
 * The program's main window. The constructor builds the form, and initialise hands the shared ui
 * to a set of panels. Each panel that talks to the drive also gets the one communication thread.
 * wire then sets the title, footer and signal connections, and starts the tick timer last. On
 * close the window saves what it remembers, ends the twin and the history recorder, stops and
 * joins the communication thread, and then ends the demo and the record panel.
 */
#include "axocontrolwindow.h"

#include "appsettings.h"
#include "axoregiondata.h"
#include "communicationthread.h"
#include "configimportpanel.h"
#include "configpanel.h"
#include "connectionpanel.h"
#include "historyrecorder.h"
#include "identitypanel.h"
#include "motionpanel.h"
#include "multipositionpanel.h"
#include "parameterpanel.h"
#include "recordpanel.h"
#include "registermap.h"
#include "statuspanel.h"
#include "systempanel.h"
#include "twinpanel.h"
#include "ui_axocontrolwindow.h"
#include "wheelguard.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QMetaType>
#include <QScroller>
#include <QStatusBar>
#include <QTabBar>

static void initFormResources()
{
    // The forms' images live in this static library; its resources are only
    // linked in when something refers to them.
    Q_INIT_RESOURCE(forms);
}

namespace {
// The one version string, shown in the status bar label and returned by versionText.
const QString programVersion = QStringLiteral("1.4.6.0");
}

AXOControlWindow::AXOControlWindow(QWidget *parent)
    : FramelessWindow(parent)
    , ui(new Ui::AXOControlWindow)
{
    // Runs before setupUi, because the form's widgets look up these images while they are built.
    initFormResources();
    // Only the interval is set here; the timer is started as the last step of wire, once every
    // connection exists.
    tickTimer.setInterval(tickIntervalMs);
    // Registered by name so that QList<int> arguments can travel through queued signal connections
    // between threads.
    qRegisterMetaType<QList<int>>("QList<int>");
    ui->setupUi(this);
    // initialise must come first: wire connects to the panels and to the commThread that it sets
    // up.
    initialise();
    wire();
}

AXOControlWindow::~AXOControlWindow()
{
    // The demo stops before the widgets it shows go.
    delete identityPanel;
    delete historyRecorder;
    // An updater still open goes with the window's children, after this.
    historyRecorder = nullptr;
    delete ui;
}

QString AXOControlWindow::versionText()
{
    return programVersion;
}

void AXOControlWindow::initialise()
{
    // This one handle is passed to every panel below that talks to the drive.
    commThread = CommunicationThread::getCommunicationThreadHandler();
    statusPanel = new StatusPanel(ui, this);
    motionPanel = new MotionPanel(ui, commThread, this);
    multiPositionPanel = new MultiPositionPanel(ui, commThread, this);
    // The twin panel is told whether the program runs in mode 1, the same mode in which start-up
    // lets only one copy run.
    twinPanel = new TwinPanel(ui, this, AppSettings::instance()->runtimeMode() == 1);
    // Created after motionPanel and twinPanel, which it is given.
    identityPanel = new IdentityPanel(ui, this, commThread, motionPanel, twinPanel);

    for (CustomStatusBox *box :
         { ui->statusBoxConnect, ui->statusBoxEnable, ui->statusBoxForceReached, ui->statusBoxPositionReached,
           ui->statusBoxSpeedReached, ui->statusBoxGripperReady, ui->statusBoxMotorZeroManual,
           ui->statusBoxMotorZeroAuto, ui->statusBoxMotorDirection1, ui->statusBoxMotorDirection2,
           ui->statusBoxMovementAbsolute, ui->statusBoxMovementIncremental, ui->statusBoxLRH1,
           ui->statusBoxLRH2, ui->statusBoxLRH3, ui->statusBoxMotorZeroModeForce,
           ui->statusBoxMotorZeroModeCondition }) {
        box->setBoxStyle(1);
    }
    for (CustomStatusBox *box : { ui->statusBoxOverTemp, ui->statusBoxLocked, ui->statusBoxOverSpeed,
                                  ui->statusBoxInitFailure, ui->statusBoxOverLimit, ui->statusBoxFalling }) {
        box->setBoxStyle(3);
    }

    for (QWidget *button :
         { static_cast<QWidget *>(ui->btnGo), static_cast<QWidget *>(ui->btnJogBack),
           static_cast<QWidget *>(ui->btnJogForward), static_cast<QWidget *>(ui->btnEnable),
           static_cast<QWidget *>(ui->btnReturnZero), static_cast<QWidget *>(ui->btnDemoRun),
           static_cast<QWidget *>(ui->btnLPFSet) }) {
        // These command buttons start disabled.
        button->setEnabled(false);
    }
    ui->gBoxConfigManager->setVisible(AppSettings::instance()->configManagerShown());

    systemPanel = new SystemPanel(ui, this, statusBar(), commThread);

    parameterPanel = new ParameterPanel(this, statusBar(), commThread);
    configPanel = new ConfigPanel(this, statusBar());
    // Created after parameterPanel, which it is given.
    configImportPanel = new ConfigImportPanel(this, statusBar(), commThread, parameterPanel);

    // Each tab widget opens on its first page, whatever page the form file was saved on.
    ui->tabWidgetMain->setCurrentIndex(0);
    ui->tabWidgetControl->setCurrentIndex(0);
    ui->tabWidgetSettings->setCurrentIndex(0);
    // The nested tabs sit flush in their page.
    if (QLayout *layout = ui->tabControl->layout())
        layout->setContentsMargins(0, 0, 0, 0);

    // Version and identity fields are cleared of any text the form gave them.
    ui->lEditDriverVer->clear();
    ui->dclEditHardwareVer->clear();
    ui->lEditProductModel->clear();
    ui->lEditProductID->clear();

    connectionPanel = new ConnectionPanel(ui, this, statusBar(), commThread);
    recordPanel = new RecordPanel(ui, this, statusBar(), commThread);
    // The lambda reads commThread and systemPanel at each call, so records are read only while the
    // drive is connected and not settling; systemPanel is created above, before this is set.
    recordPanel->setReadsAllowed(
        [this] { return commThread->communicationStatus() && !systemPanel->isDriveSettling(); });

    fillLanguageCombo();
    ui->checkBoxBootAnimation->setCheckState(AppSettings::instance()->bootMode() ? Qt::Checked
                                                                                 : Qt::Unchecked);

    // The two answers of "Built-in Demo" exclude each other.
    auto *autoRun = new QButtonGroup(this);
    autoRun->setExclusive(true);
    autoRun->addButton(ui->radioBtnAutoRunEnable);
    autoRun->addButton(ui->radioBtnAutoRunDisable);
    for (QWidget *page :
         { ui->tabBase, ui->tabPID, ui->tabDigitalIO, ui->tabAuxiliary, ui->tabCommunication })
        WheelGuard::guard(page);

    // Of the three communication settings, only the baud rate can be changed here; the other two
    // start disabled.
    ui->cBoxConfigBaud->setEnabled(true);
    ui->cBoxConfigDataFormat->setEnabled(false);
    ui->sBoxConfigReponseCycle->setEnabled(false);

    for (QWidget *area : { ui->scrollAreaTeach, ui->scrollAreaConnect, ui->scrollAreaAdvanced,
                           ui->scrollAreaBase, ui->scrollAreaPID, ui->scrollAreaAuxiliary,
                           ui->scrollAreaCommunication, ui->scrollAreaSystem, ui->scrollAreaAbout }) {
        // A left-button drag scrolls each area kinetically, as a touch swipe would.
        QScroller::grabGesture(area, QScroller::LeftMouseButtonGesture);
    }

    setUpStyle();
    setMinimumSize(960, 720);
    // Runs last in initialise, after the style and the minimum size, so remembered values land on
    // widgets that all exist.
    restoreRemembered();
}

void AXOControlWindow::fillLanguageCombo()
{
    ui->cBoxLanguage->addItem(QStringLiteral("中文"), 0);
    ui->cBoxLanguage->addItem(QStringLiteral("English"), 1);
    // The stored language is matched by item data: 0 selects 中文 and 1 selects English, while any
    // other value finds nothing and leaves the first item current.
    const int index = ui->cBoxLanguage->findData(AppSettings::instance()->language());
    if (index >= 0)
        ui->cBoxLanguage->setCurrentIndex(index);
}

void AXOControlWindow::wire()
{
    setWindowTitle(QStringLiteral("%1").arg(AppSettings::instance()->title()));
    ui->labelFooter->setText(AppSettings::instance()->footer());
    setUpStatusBar();
    // Only the splitter's second pane takes the extra space when the window widens.
    ui->splitter->setStretchFactor(1, 1);

    wireExplicitConnections();
    wireRefusals();
    wireHistory();
    wireValueFields();
    wireConnectionProfiles();

    // Each start begins with the built-in demo set to Disable, whatever the form file says.
    ui->radioBtnAutoRunDisable->setChecked(true);

    startTickTimer();
}

void AXOControlWindow::setUpStatusBar()
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("labelVersion"));
    label->setFrameShape(QFrame::NoFrame);
    label->setText(tr("Version: %1 ").arg(programVersion));
    // The window's text size, given explicitly: a label added to the status bar
    // keeps the application's.
    QFont font = this->font();
    font.setFamily(QStringLiteral("微软雅黑"));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(143, 143, 143));
    label->setPalette(palette);
    // The window's style sheet would otherwise give the label its own text colour.
    label->setStyleSheet(QStringLiteral("color: rgb(143, 143, 143);"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addPermanentWidget(label, 0);
}

void AXOControlWindow::wireExplicitConnections()
{
    QTabBar *settingsTabs = ui->tabWidgetSettings->tabBar();
    connect(settingsTabs, &QTabBar::tabBarClicked, this, &AXOControlWindow::tabWidgetSettings_tabBarClicked);
    connect(settingsTabs, &QTabBar::currentChanged, this,
            &AXOControlWindow::tabWidgetSettings_currentChanged);
    connect(settingsTabs, &QTabBar::tabBarDoubleClicked, this,
            &AXOControlWindow::tabWidgetSettings_tabBarDoubleClicked);

    // Binds a button's click to a handler with a fixed value, dropping the checked argument: for
    // example, btnLRH3 calls motorLockedRotorHandeler_changed(2).
    const auto choice = [this](QAbstractButton *button, void (AXOControlWindow::*handler)(int), int value) {
        connect(button, &QAbstractButton::clicked, this, [this, handler, value] { (this->*handler)(value); });
    };
    choice(ui->btnMotorDirection1, &AXOControlWindow::motorDirection_changed, 0);
    choice(ui->btnMotorDirection2, &AXOControlWindow::motorDirection_changed, 1);
    choice(ui->btnMotorZeroManual, &AXOControlWindow::motorZeroAuto_changed, 0);
    choice(ui->btnMotorZeroAuto, &AXOControlWindow::motorZeroAuto_changed, 1);
    choice(ui->btnMovementAbsolute, &AXOControlWindow::motorMovementMode_changed, 0);
    choice(ui->btnMovementIncremental, &AXOControlWindow::motorMovementMode_changed, 1);
    choice(ui->btnLRH1, &AXOControlWindow::motorLockedRotorHandeler_changed, 0);
    choice(ui->btnLRH2, &AXOControlWindow::motorLockedRotorHandeler_changed, 1);
    choice(ui->btnLRH3, &AXOControlWindow::motorLockedRotorHandeler_changed, 2);
    choice(ui->btnMotorZeroModeForce, &AXOControlWindow::motorZeroMode_changed, 0);
    choice(ui->btnMotorZeroModeCondition, &AXOControlWindow::motorZeroMode_changed, 1);

    connect(commThread, &CommunicationThread::connectInterfaceResultSignal, this,
            &AXOControlWindow::on_connect);
    connect(commThread, &CommunicationThread::disconnectInterfaceResultSignal, this,
            &AXOControlWindow::on_disconnect);
    connect(commThread, &CommunicationThread::regionWordsSignal, this, &AXOControlWindow::takeRegionWords);
    // Only connection failures reach the connection panel; other error types are not handled here.
    connect(commThread, &CommunicationThread::communicationErrorSiganl, this, [this](ErrorType type) {
        if (type == ERROR_CONNECT)
            connectionPanel->connectFailed();
    });

    // The three refresh buttons share one handler, and the three set buttons below share another.
    for (QAbstractButton *button : { ui->btnPIDRefresh, ui->btnLPFRefresh, ui->btnUiRefresh })
        connect(button, &QAbstractButton::clicked, this, &AXOControlWindow::refreshPID_clicked);
    for (QAbstractButton *button : { ui->btnPIDSet, ui->btnLPFSet, ui->btnUiSet })
        connect(button, &QAbstractButton::clicked, this, &AXOControlWindow::setPID_clicked);
}

void AXOControlWindow::wireValueFields()
{
    namespace R = RegisterMap;
    const QList<QPair<CustomDoubleClickLineEdit *, int>> motion
        = { { ui->dclEditUpdateMode, R::MposUpdateMode },     { ui->dclEditRunMode, R::MposRunMode },
            { ui->dclEditStartSelect, R::MposStartSelect },   { ui->dclEditEndSelect, R::MposEndSelect },
            { ui->dclEditResumeMode, R::MposResumeMode },     { ui->dclEditRunCycleNum, R::MposRunCycleNum },
            { ui->dclEditMovementMode, R::MposMovementMode }, { ui->dclEditRunSelect, R::MposRunSelect } };
    // One walk over the window's hundreds of widgets in place of one per field.
    QHash<QString, CustomDoubleClickLineEdit *> fields;
    // Only the first widget found under a name is kept; later widgets with the same object name
    // are ignored.
    for (CustomDoubleClickLineEdit *field : findChildren<CustomDoubleClickLineEdit *>()) {
        if (!fields.contains(field->objectName()))
            fields.insert(field->objectName(), field);
    }
    QList<QPair<CustomDoubleClickLineEdit *, int>> digitalIo = { { ui->dclEditDIOMode, R::DigitalIoMode } };
    // Field names count from 1 while k counts from 0: for k = 0 the names are dclEditFuncDI1,
    // dclEditLogicDI1, dclEditFuncDO1 and dclEditLogicDO1, paired with R::funcDi(0),
    // R::logicDi(0), R::funcDo(0) and R::logicDo(0).
    for (int k = 0; k < R::DigitalChannels; ++k) {
        const QString n = QString::number(k + 1);
        digitalIo.append({ fields.value(QStringLiteral("dclEditFuncDI") + n), R::funcDi(k) });
        digitalIo.append({ fields.value(QStringLiteral("dclEditLogicDI") + n), R::logicDi(k) });
        digitalIo.append({ fields.value(QStringLiteral("dclEditFuncDO") + n), R::funcDo(k) });
        digitalIo.append({ fields.value(QStringLiteral("dclEditLogicDO") + n), R::logicDo(k) });
    }

    // Each field carries its register address in the dynamic property "addr", stored as an int.
    for (const auto &field : motion)
        field.first->setProperty("addr", field.second);
    ui->dclEditHardwareVer->setProperty("addr", static_cast<int>(R::HardwareVersion));
    for (const auto &field : digitalIo)
        field.first->setProperty("addr", field.second);

    // Every mapped field, together with the hardware version field, opens showValueDialog when
    // double-clicked.
    for (const auto &field : digitalIo)
        connect(field.first, &CustomDoubleClickLineEdit::doubleClickSignal, this,
                &AXOControlWindow::showValueDialog);
    for (const auto &field : motion)
        connect(field.first, &CustomDoubleClickLineEdit::doubleClickSignal, this,
                &AXOControlWindow::showValueDialog);
    connect(ui->dclEditHardwareVer, &CustomDoubleClickLineEdit::doubleClickSignal, this,
            &AXOControlWindow::showValueDialog);
}

// Pointer events from watched objects are also sent to the window itself, so the window's own
// handlers see the pointer moving over its children.
bool AXOControlWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Leave:
    case QEvent::HoverMove:
        QCoreApplication::sendEvent(this, event);
        break;
    default:
        break;
    }
    // The base filter returns false, so every event still reaches the object it was meant for.
    return QObject::eventFilter(watched, event);
}

void AXOControlWindow::closeEvent(QCloseEvent *event)
{
    // Saved first, while every widget still holds its value.
    rememberOnClose();
    twinPanel->endTwin();
    historyRecorder->programClosing();
    // The thread is asked to stop and then joined before the demo and the record panel are ended,
    // so it is no longer running while they finish.
    if (commThread && commThread->isRunning()) {
        commThread->stopThread();
        commThread->wait();
    }
    identityPanel->endDemo();
    recordPanel->finish();
    // Accepting lets the window close.
    event->accept();
}
