/*
 * Shows the Modbus frames the connection reports to a ring buffer, which the dialog installs as
 * the connection's traffic observer only while it is visible. Every 200 ms takeFrames moves new
 * frames from the ring into TrafficModel, which the table shows through TrafficFilter. While
 * paused, frames wait in m_waiting, capped at the model's capacity, and overflow is counted with
 * the ring's own losses as dropped unseen. The filter combo boxes are rebuilt from the units and
 * functions the model has seen. Saving writes the model's frames plus the waiting ones through
 * TrafficTrace.
 */
#include "trafficdialog.h"

#include "communicationinterface.h"
#include "communicationthread.h"
#include "trafficmodel.h"
#include "traffictrace.h"
#include "ui_trafficdialog.h"
#include "wirehub.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QStatusBar>

#include <algorithm>
#include <functional>

namespace {

// Often enough to look live, seldom enough that a busy line costs little.
constexpr int takePeriodMs = 200;

} // namespace

// capacity sizes both the ring and the model.
TrafficDialog::TrafficDialog(CommunicationThread *commThread, QStatusBar *statusBar, QWidget *parent,
                             int capacity)
    : FramelessDialog(parent)
    , ui(new Ui::TrafficDialog)
    , m_commThread(commThread)
    , m_statusBar(statusBar)
    , m_ring(capacity)
    , m_model(new TrafficModel(capacity, this))
    , m_filter(new TrafficFilter(this))
{
    // The form is built inside the frameless dialog's content area.
    ui->setupUi(contentWidget());
    setWindowTitle(tr("Modbus Traffic"));
    m_filter->setSourceModel(m_model);
    ui->trafficView->setModel(m_filter);
    QHeaderView *rows = ui->trafficView->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows of font height plus 6 pixels spare the view measuring each row of a long capture.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    fitColumns();
    ui->treeTrafficDetail->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->splitterTraffic->setStretchFactor(0, 3);
    ui->splitterTraffic->setStretchFactor(1, 1);
    fillChoices();

    m_takeTimer.setInterval(takePeriodMs);
    connect(&m_takeTimer, &QTimer::timeout, this, &TrafficDialog::takeFrames);
    connect(ui->btnTrafficPause, &QAbstractButton::toggled, this, &TrafficDialog::pauseToggled);
    connect(ui->btnTrafficClear, &QAbstractButton::clicked, this, &TrafficDialog::clear);
    connect(ui->btnTrafficSave, &QAbstractButton::clicked, this, &TrafficDialog::saveChosen);
    connect(ui->cBoxTrafficUnit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TrafficDialog::filterChosen);
    connect(ui->cBoxTrafficFunction, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TrafficDialog::filterChosen);
    connect(ui->checkBoxTrafficErrors, &QAbstractButton::toggled, this, &TrafficDialog::filterChosen);
    connect(m_model, &TrafficModel::choicesGrew, this, &TrafficDialog::fillChoices);
    // Moving the current row refills the detail tree.
    connect(ui->trafficView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TrafficDialog::showDetail);
    // A connection made while the view is shown gets the ring before its
    // first request: QThread::started comes in the worker before it runs.
    connect(
        m_commThread, &QThread::started, this,
        [this] {
            // This lambda runs in the worker thread because of Qt::DirectConnection, so the shown
            // flag is read atomically.
            if (m_shown.load())
                attach();
        },
        Qt::DirectConnection);
    // Starts the counts line at zero frames.
    showCounts();
    resize(1400, 640);
    ui->splitterTraffic->setSizes({ 1060, 340 });
}

TrafficDialog::~TrafficDialog()
{
    // Taken off the connection before the ring is destroyed, so the connection keeps no pointer to
    // it.
    detach();
    delete ui;
}

// Wide enough for the header and a typical cell; the bytes take the rest.
void TrafficDialog::fitColumns()
{
    // One sample per column, in column order. Each column gets the wider of its header title plus
    // 28 and its sample plus 16 pixels.
    const QString samples[] = { QStringLiteral("00000.000000"),
                                TrafficModel::tr("Request"),
                                QStringLiteral("255"),
                                QStringLiteral("0x03 Read Holding Regis"),
                                QStringLiteral("0x0000"),
                                QStringLiteral("125"),
                                QStringLiteral("0x02 Illegal Data"),
                                TrafficModel::tr("bad"),
                                TrafficModel::tr("Connection lost"),
                                QStringLiteral("+1000.000 ms") };
    const QFontMetrics metrics = ui->trafficView->fontMetrics();
    const QFontMetrics header = ui->trafficView->horizontalHeader()->fontMetrics();
    for (int column = 0; column < int(sizeof samples / sizeof *samples); ++column) {
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        ui->trafficView->setColumnWidth(
            column,
            qMax(header.horizontalAdvance(title) + 28, metrics.horizontalAdvance(samples[column]) + 16));
    }
}

void TrafficDialog::attach()
{
    // Without a connection nothing is attached; a later thread start attaches through the started
    // handler.
    if (Wirehub *connection = m_commThread->getCommunicationHelper()->getCommunication())
        connection->setTrafficObserver(&m_ring);
}

void TrafficDialog::detach()
{
    Wirehub *connection = m_commThread->getCommunicationHelper()->getCommunication();
    // Clears the observer only when it is this ring, so another observer stays installed.
    if (connection && connection->trafficObserver() == &m_ring)
        connection->setTrafficObserver(nullptr);
}

void TrafficDialog::showEvent(QShowEvent *event)
{
    // Set before attach so a thread starting at the same moment also attaches.
    m_shown.store(true);
    attach();
    m_takeTimer.start();
    FramelessDialog::showEvent(event);
}

void TrafficDialog::hideEvent(QHideEvent *event)
{
    m_shown.store(false);
    detach();
    m_takeTimer.stop();
    // After detaching, a last take collects the frames the ring got before that.
    takeFrames();
    FramelessDialog::hideEvent(event);
}

void TrafficDialog::takeFrames()
{
    qint64 droppedUnseen = 0;
    // The ring reports how many frames it lost between takes; these count as dropped. With nothing
    // new and nothing lost, the counts need no refresh.
    const QVector<TrafficFrame> frames = m_ring.takeNew(&droppedUnseen);
    m_dropped += droppedUnseen;
    if (frames.isEmpty() && droppedUnseen == 0)
        return;
    if (m_paused) {
        m_waiting += frames;
        // Keeps only the newest frames. With capacity 1000, 990 waiting and 30 new, the excess of
        // 20 oldest frames is removed and counted as dropped.
        const int excess = m_waiting.size() - m_model->capacity();
        if (excess > 0) {
            m_waiting.remove(0, excess);
            m_dropped += excess;
        }
    } else {
        appendToView(frames);
    }
    showCounts();
}

void TrafficDialog::appendToView(const QVector<TrafficFrame> &frames)
{
    QScrollBar *scroll = ui->trafficView->verticalScrollBar();
    // Someone who scrolled up to read a frame keeps it in view.
    const bool followNewest = scroll->value() >= scroll->maximum();
    m_model->append(frames);
    if (followNewest)
        ui->trafficView->scrollToBottom();
}

void TrafficDialog::pauseToggled(bool paused)
{
    if (!paused) {
        // The frames behind the pause go in first, then what came since, in order.
        takeFrames();
        appendToView(m_waiting);
        m_waiting.clear();
    }
    m_paused = paused;
    ui->btnTrafficPause->setText(paused ? tr("Resume") : tr("Pause"));
    showCounts();
}

void TrafficDialog::clear()
{
    // Discards what the ring still holds; the returned frames are not used.
    m_ring.takeNew();
    m_waiting.clear();
    m_dropped = 0;
    m_model->clear();
    ui->treeTrafficDetail->clear();
    showCounts();
}

void TrafficDialog::fillChoices()
{
    const auto refill
        = [](QComboBox *box, const QString &all, QList<int> values, const std::function<QString(int)> &text) {
              // Remembers the chosen value, with -1 standing for the "all" entry.
              const int chosen = box->currentIndex() < 0 ? -1 : box->currentData().toInt();
              std::sort(values.begin(), values.end());
              // A choice the model no longer lists, for example after a clear, is kept so the
              // filter does not jump.
              if (chosen >= 0 && !values.contains(chosen))
                  values.append(chosen);
              // Blocked so the rebuild does not trigger filterChosen.
              const QSignalBlocker blocker(box);
              box->clear();
              box->addItem(all, -1);
              for (int value : qAsConst(values))
                  box->addItem(text(value), value);
              // findData returns -1 when the value is absent, which falls back to index 0, the
              // "all" entry.
              box->setCurrentIndex(qMax(0, box->findData(chosen)));
          };
    refill(ui->cBoxTrafficUnit, tr("All units"), m_model->unitsSeen().values(),
           [](int unit) { return QString::number(unit); });
    refill(ui->cBoxTrafficFunction, tr("All functions"), m_model->functionsSeen().values(), [](int function) {
        // Function 3 gives "0x03" and its name; trimmed removes the trailing space when the name
        // is empty.
        return QStringLiteral("0x%1 %2")
            .arg(function, 2, 16, QLatin1Char('0'))
            .arg(TrafficModel::functionName(function))
            .trimmed();
    });
}

void TrafficDialog::filterChosen()
{
    m_filter->setUnit(ui->cBoxTrafficUnit->currentData().toInt());
    m_filter->setFunction(ui->cBoxTrafficFunction->currentData().toInt());
    m_filter->setErrorsOnly(ui->checkBoxTrafficErrors->isChecked());
    // A new filter shows its newest matching frames.
    ui->trafficView->scrollToBottom();
    showCounts();
}

void TrafficDialog::showDetail()
{
    ui->treeTrafficDetail->clear();
    // The view's index belongs to the filter and is mapped to the model's row before the frame is
    // looked up.
    const QModelIndex current = m_filter->mapToSource(ui->trafficView->currentIndex());
    if (!current.isValid())
        return;
    QList<QTreeWidgetItem *> items;
    for (const auto &field : TrafficModel::fields(m_model->frame(current.row()))) {
        auto *item = new QTreeWidgetItem(QStringList { field.first, field.second });
        item->setToolTip(1, field.second);
        items.append(item);
    }
    ui->treeTrafficDetail->addTopLevelItems(items);
}

void TrafficDialog::showCounts()
{
    // The shown count appears only while a filter is active.
    QString text = m_filter->filtering()
        ? tr("Frames: %1 (%2 shown)").arg(m_model->rowCount()).arg(m_filter->rowCount())
        : tr("Frames: %1").arg(m_model->rowCount());
    if (m_paused)
        text += QStringLiteral("  ") + tr("Paused: %1 waiting").arg(m_waiting.size());
    if (m_dropped > 0)
        text += QStringLiteral("  ") + tr("%1 dropped unseen").arg(m_dropped);
    ui->labelTrafficRows->setText(text);
}

bool TrafficDialog::saveTo(const QString &path)
{
    // Takes pending frames first. The file then holds the model's frames followed by those waiting
    // behind a pause, in arrival order.
    takeFrames();
    QVector<TrafficFrame> frames = m_model->frames();
    frames += m_waiting;
    QString why;
    // The format follows the path's suffix.
    if (!TrafficTrace::save(path, TrafficTrace::formatFor(path), frames, why)) {
        m_statusBar->showMessage(
            tr("The traffic could not be saved to %1: %2").arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    m_statusBar->showMessage(
        tr("Saved the traffic to %1 (%2 frames).").arg(QDir::toNativeSeparators(path)).arg(frames.size()));
    return true;
}

void TrafficDialog::saveChosen()
{
    const QString pcapng = tr("pcapng files (*.pcapng)");
    const QString text = tr("Text files (*.txt)");
    QString chosenFilter = pcapng;
    const QString suggested
        = QStringLiteral("traffic-%1.pcapng")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = QFileDialog::getSaveFileName(this, tr("Save Traffic"), suggested,
                                                pcapng + QStringLiteral(";;") + text, &chosenFilter);
    if (path.isEmpty())
        return;
    // The text filter with the proposed pcapng name still means text.
    if (chosenFilter == text && path.endsWith(QLatin1String(".pcapng"), Qt::CaseInsensitive))
        path.chop(int(qstrlen(".pcapng")));
    // Only a name without a suffix gets one from the filter; any other suffix is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += chosenFilter == text ? QStringLiteral(".txt") : QStringLiteral(".pcapng");
    saveTo(path);
}

void TrafficDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi resets the form's texts, so the pause text is set again from m_paused. The
        // choices, column widths, counts and detail tree are rebuilt because they hold translated
        // text.
        ui->retranslateUi(contentWidget());
        setWindowTitle(tr("Modbus Traffic"));
        ui->btnTrafficPause->setText(m_paused ? tr("Resume") : tr("Pause"));
        fillChoices();
        fitColumns();
        showCounts();
        showDetail();
    }
    FramelessDialog::changeEvent(event);
}
