#include "twinpanel.h"

#include "applogging.h"
#include "apppaths.h"
#include "appsettings.h"
#include "axoregiondata.h"
#include "framelessmessagebox.h"
#include "processlist.h"
#include "startup.h"
#include "ui_axocontrolwindow.h"
#include "unityinfo.h"
#include "unitywindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QUdpSocket>

namespace {

const QString twinProcessName = QStringLiteral("AXOModel.exe");
// How long the twin we started gets to end on its own before it is killed.
constexpr int twinGraceMs = 300;
constexpr int connectBlockMs = 2000;
constexpr int twinMinimumWidth = 480;
// On a screen too narrow for both, the twin gives way down to this.
constexpr int twinSmallestWidth = 160;

} // namespace

TwinPanel::TwinPanel(Ui::AXOControlWindow *ui, QWidget *window, bool twinMode)
    : QObject(window)
    , ui(ui)
    , window(window)
    , twinMode(twinMode)
{
    if (twinMode)
        setUpTwin();
    else
        ui->sideStackedWidget->hide();
}

void TwinPanel::setUpTwin()
{
    ui->btnVisualization->setText(tr("Close", "Visualization Close"));

    // A native window stays where it was made when only a plain ancestor
    // moves: the panel gets one of its own, so the twin moves with it.
    ui->sideStackedWidget->setAttribute(Qt::WA_DontCreateNativeAncestors);
    ui->sideStackedWidget->setAttribute(Qt::WA_NativeWindow);
    twinWindow = new UnityWindow(AppPaths::twinProgram(), window);
    twinWindow->setMinimumWidth(twinMinimumWidth);
    ui->sideStackedWidget->addWidget(twinWindow);
    ui->sideStackedWidget->setCurrentWidget(twinWindow);

    // The twin takes a moment to come up; a connection before it would send
    // the first messages into the void.
    ui->btnConnect->setEnabled(false);
    ui->btnConnect->setText(tr("Loading..."));
    QTimer::singleShot(connectBlockMs, this, [this] {
        ui->btnConnect->setText(tr("Connect"));
        ui->btnConnect->setEnabled(true);
    });

    twinSocket = new QUdpSocket(this);
}

void TwinPanel::fitTwinPanel()
{
    // The control area never gives up width to the twin: the window's
    // minimum follows what the pages and charts need plus the twin's, so it
    // opens (and stays) wide enough for both; the twin takes every pixel the
    // window gains.
    QSplitter *splitter = ui->splitter_3;
    const int control = splitter->indexOf(ui->layoutWidget);
    const int twin = splitter->indexOf(ui->sideStackedWidget);
    splitter->setCollapsible(control, false);
    splitter->setCollapsible(twin, false);
    splitter->setStretchFactor(control, 0);
    splitter->setStretchFactor(twin, 1);

    // The footer is the operator's text, of any length: it is cut rather than
    // widen the window.
    ui->labelFooter->setMinimumWidth(1);
    // Sizes as the style sheet makes them.
    window->ensurePolished();
    // Every main tab in view, none behind the bar's scroll arrows.
    ui->tabWidgetMain->setMinimumWidth(ui->tabWidgetMain->tabBar()->sizeHint().width());
    const int controlWidth = ui->layoutWidget->minimumSizeHint().width();
    // The window's border, caption and margins around the splitter.
    const int around = window->minimumSizeHint().width() - splitter->minimumSizeHint().width();
    const int withoutTwin = around + controlWidth + splitter->handleWidth();
    // On a screen too narrow for both, the twin gives way.
    int twinWidth = twinMinimumWidth;
    if (const QScreen *shownOn = window->screen())
        twinWidth
            = qBound(twinSmallestWidth, shownOn->availableGeometry().width() - withoutTwin, twinMinimumWidth);
    twinWindow->setMinimumWidth(twinWidth);
    // Without an explicit minimum width the layout's applies, and the window
    // grows to it whenever the pages need more.
    window->setMinimumSize(0, window->minimumHeight());
}

void TwinPanel::toggleVisualization()
{
    const bool open = ui->btnVisualization->text() == tr("Open", "Visualization Open");
    AppSettings::instance()->setRuntimeMode(open ? 1 : 0);
    ui->btnVisualization->setText(open ? tr("Close", "Visualization Close")
                                       : tr("Open", "Visualization Open"));

    FramelessMessageBox box(window);
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tr("Tip"));
    box.setText(tr("Restart and apply the changes"));
    box.setInformativeText(tr("Are you sure to restart now?"));
    if (box.exec() != QMessageBox::Yes)
        return;
    window->close();
    QCoreApplication::exit(restartExitCode);
}

void TwinPanel::endTwin()
{
    if (!twinWindow)
        return;
    namespace Processes = Platform::ProcessList;
    // The twin we started may end cleanly; whatever is left under the name,
    // ours or one from an earlier run, is killed. Our twin is asked only while
    // its ID still carries the name: an ended twin's ID may be another
    // program's by now.
    const qint64 started = twinWindow->startedProcess();
    bool ended = Processes::findByName(twinProcessName).contains(started)
        && Processes::askToEnd(started, twinGraceMs);
    for (qint64 pid : Processes::findByName(twinProcessName)) {
        Processes::kill(pid);
        ended = true;
    }
    if (ended)
        qCDebug(lcWindow).noquote() << "Unity process was killed successfully";
    delete twinWindow;
    twinWindow = nullptr;
}

void TwinPanel::sendTwinData(int type, const UnityInfo::NIMBData *data)
{
    if (!twinMode)
        return;
    const QString text = UnityInfo::messageText(type, data);
    if (text.isEmpty() || !twinSocket)
        return;
    twinSocket->writeDatagram(text.toUtf8(), QHostAddress(QHostAddress::LocalHost), UnityInfo::twinPort);
}

void TwinPanel::sendTwinProductModel(const QString &modelText)
{
    const UnityInfo::NIMBDataSetActive active(UnityInfo::productModelNumber(modelText));
    sendTwinData(UnityInfo::SetActiveType, &active);
}

void TwinPanel::setConnected(bool connected)
{
    if (connected)
        return;
    const UnityInfo::NIMBDataSetActive empty(0);
    sendTwinData(UnityInfo::SetActiveType, &empty);
}

void TwinPanel::sendTwinPosition(qint32 motorPosition)
{
    if (!twinMode)
        return;
    if (const auto position = UnityInfo::movePosition(motorPosition, motorPosMin, motorPosMax)) {
        const UnityInfo::NIMBDataMoveSync move(*position);
        sendTwinData(UnityInfo::MoveSyncType, &move);
    }
}

void TwinPanel::applyMotorLimits(const AXORegionData03 &motor)
{
    motorPosMin = motor.motorPosMin;
    motorPosMax = motor.motorPosMax;
}

void TwinPanel::retranslate()
{
    // The twin button compares its text with these same translations.
    ui->btnVisualization->setText(twinMode ? tr("Close", "Visualization Close")
                                           : tr("Open", "Visualization Open"));
}
