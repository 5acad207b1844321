/*
 * Dialog that scans for drives: the constructor fills the mode combo, the baud list and the port
 * combo, then wires the scanner's found, noted, progressed and finished signals to the table and
 * labels. start builds one LinkSettings per checked baud, or one for TCP, stores each by where()
 * so result rows can find their line, and hands lines, unit range and timeout to the scanner.
 * Every appended row keeps m_rowLines and m_rowUnits in step with the table, -1 marking rows
 * without a drive. A double-click during a scan is held until scanEnded acts on it.
 */
#include "busscandialog.h"

#include "busscanner.h"
#include "historyrecorder.h"
#include "portlist.h"
#include "registermap.h"
#include "ui_busscandialog.h"

#include <QEvent>
#include <QHeaderView>
#include <QJsonObject>

namespace {

// Matches the order appendRow fills a row in: endpoint and baud first, then the caller's unit,
// model, hardware, firmware and state cells.
enum Column
{
    ColumnPort,
    ColumnBaud,
    ColumnUnit,
    ColumnModel,
    ColumnHardware,
    ColumnFirmware,
    ColumnState,
};

// Only this rate starts checked in the baud list.
constexpr int DriveDefaultBaud = 115200;

// The alarm bits by the names the window's alarm lamps carry, lowest bit first.
QString alarmTexts(int flags)
{
    QStringList active;
    // Bit n set adds the name for n; flags 0b101 give the names for bits 0 and 2, joined by a
    // comma.
    for (int bit = 0; bit < RegisterMap::Alarm::Count; ++bit) {
        if (flags & (1 << bit))
            active << HistoryRecorder::alarmName(bit);
    }
    return active.join(QStringLiteral(", "));
}

QString seconds(qint64 ms)
{
    // Milliseconds as seconds with one decimal: 1234 gives "1.2 s".
    return BusScanDialog::tr("%1 s").arg(ms / 1000.0, 0, 'f', 1);
}

} // namespace

BusScanDialog::BusScanDialog(QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::BusScanDialog)
    , m_scanner(new BusScanner(this))
{
    ui->setupUi(contentWidget());
    setWindowTitle(tr("Find Drives"));

    // Each item's data is its LinkSettings kind, which prefill, showModeFields and linesToScan
    // compare against.
    ui->cBoxScanMode->addItem(QStringLiteral("Modbus RTU"), LinkSettings::Serial);
    ui->cBoxScanMode->addItem(QStringLiteral("Modbus TCP"), LinkSettings::Tcp);
    ui->cBoxScanMode->addItem(QStringLiteral("Pass Through TCP"), LinkSettings::Gateway);
    for (int baud : RegisterMap::BaudRates) {
        auto *item = new QListWidgetItem(QString::number(baud), ui->listScanBauds);
        item->setData(Qt::UserRole, baud);
        // Checkable but not selectable; linesToScan looks only at the check state.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(baud == DriveDefaultBaud ? Qt::Checked : Qt::Unchecked);
    }
    fillPorts();
    showModeFields();
    ui->tableScanResults->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tableScanResults->horizontalHeader()->setStretchLastSection(true);
    ui->tableScanResults->verticalHeader()->hide();
    // While a scan runs, the time label refreshes every 200 ms.
    m_timeTimer.setInterval(200);
    resize(1040, 560);

    connect(ui->cBoxScanMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BusScanDialog::showModeFields);
    connect(ui->btnScanStart, &QAbstractButton::clicked, this, &BusScanDialog::start);
    connect(ui->btnScanCancel, &QAbstractButton::clicked, this, &BusScanDialog::cancel);
    connect(ui->tableScanResults, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { rowActivated(row); });
    connect(&m_timeTimer, &QTimer::timeout, this, &BusScanDialog::showTime);
    connect(m_scanner, &BusScanner::found, this, &BusScanDialog::addFound);
    connect(m_scanner, &BusScanner::noted, this, &BusScanDialog::addNote);
    connect(m_scanner, &BusScanner::progressed, this, &BusScanDialog::showProgress);
    connect(m_scanner, &BusScanner::finished, this, &BusScanDialog::scanEnded);
}

BusScanDialog::~BusScanDialog()
{
    delete ui;
}

void BusScanDialog::prefill(const LinkSettings &line)
{
    // A running scan keeps its settings and the panel's line is ignored.
    if (m_scanner->isRunning())
        return;
    // A line with no kind selects the serial mode.
    const int kind = line.kind == LinkSettings::None ? LinkSettings::Serial : line.kind;
    ui->cBoxScanMode->setCurrentIndex(ui->cBoxScanMode->findData(kind));
    if (line.kind == LinkSettings::Serial) {
        if (!line.device.isEmpty())
            ui->cBoxScanPort->setCurrentText(line.device);
    } else if (!line.host.isEmpty()) {
        ui->lineEditScanHost->setText(line.host);
        ui->sBoxScanTcpPort->setValue(line.port);
    }
    // The empty key holds the base line that linesToScan and start read back.
    m_lines.insert(QString(), line); // keeps the panel's parity, data and stop bits for the scan
}

void BusScanDialog::fillPorts()
{
    // Read before clear so the operator's choice can be put back after the refill.
    const QString current = ui->cBoxScanPort->currentText();
    ui->cBoxScanPort->clear();
    for (const SerialPortEntry &port : PortList::ports()) {
        // The by-id name survives re-plugging; the device name is what the line shows today.
        const QString path = port.byId.isEmpty() ? port.device : port.byId;
        ui->cBoxScanPort->addItem(path);
        if (!port.byId.isEmpty())
            ui->cBoxScanPort->setItemData(ui->cBoxScanPort->count() - 1, port.device, Qt::ToolTipRole);
    }
    if (!current.isEmpty())
        ui->cBoxScanPort->setCurrentText(current);
}

void BusScanDialog::showModeFields()
{
    const bool serial = ui->cBoxScanMode->currentData().toInt() == LinkSettings::Serial;
    ui->cBoxScanPort->setEnabled(serial);
    ui->listScanBauds->setEnabled(serial);
    ui->lineEditScanHost->setEnabled(!serial);
    ui->sBoxScanTcpPort->setEnabled(!serial);
}

QList<LinkSettings> BusScanDialog::linesToScan(QString &why) const
{
    LinkSettings base = m_lines.value(QString());
    // The line's own timeout is zeroed; start passes the per-unit timeout from sBoxScanTimeout to
    // the scanner.
    base.timeoutMs = 0;
    QList<LinkSettings> lines;
    const auto kind = LinkSettings::Kind(ui->cBoxScanMode->currentData().toInt());
    if (kind == LinkSettings::Serial) {
        base.kind = LinkSettings::Serial;
        base.device = ui->cBoxScanPort->currentText().trimmed();
        if (base.device.isEmpty()) {
            why = tr("Choose the serial port to scan.");
            return {};
        }
        // One line per checked baud: three checked rates give three lines that differ only in
        // baud.
        for (int i = 0; i < ui->listScanBauds->count(); ++i) {
            const QListWidgetItem *item = ui->listScanBauds->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            LinkSettings line = base;
            line.baud = item->data(Qt::UserRole).toInt();
            lines.append(line);
        }
        // An empty list with why set tells start what to show.
        if (lines.isEmpty())
            why = tr("Check at least one baud rate.");
        return lines;
    }
    base.kind = kind;
    base.host = ui->lineEditScanHost->text().trimmed();
    base.port = ui->sBoxScanTcpPort->value();
    if (base.host.isEmpty()) {
        why = tr("Enter the address to scan.");
        return {};
    }
    // TCP and pass-through scan a single line.
    return { base };
}

void BusScanDialog::start()
{
    if (m_scanner->isRunning())
        return;
    QString why;
    const QList<LinkSettings> lines = linesToScan(why);
    const int first = ui->sBoxScanFirstUnit->value();
    const int last = ui->sBoxScanLastUnit->value();
    // A reversed unit range is reported ahead of any reason linesToScan gave.
    if (lines.isEmpty() || first > last) {
        ui->labelScanSummary->setText(first > last ? tr("The first unit must not be above the last.") : why);
        return;
    }
    QList<int> units;
    for (int unit = first; unit <= last; ++unit)
        units.append(unit);

    // m_lines is rebuilt with the base under the empty key and each line under its where(),
    // dropping entries of earlier scans; lines sharing a where() overwrite one another.
    const LinkSettings base = m_lines.value(QString());
    m_lines.clear();
    m_lines.insert(QString(), base);
    for (const LinkSettings &line : lines)
        m_lines.insert(line.where(), line);
    ui->tableScanResults->setRowCount(0);
    m_rowLines.clear();
    m_rowUnits.clear();
    m_chosenRow = -1;
    m_done = 0;
    // Questions to ask: lines times units, e.g. two bauds and units 1-10 give 20.
    m_total = int(lines.size() * units.size());
    m_foundCount = 0;
    ui->progressScan->setRange(0, m_total);
    ui->progressScan->setValue(0);
    ui->btnScanStart->setEnabled(false);
    ui->btnScanCancel->setEnabled(true);
    ui->labelScanSummary->setText(tr("Asking %1 unit(s); a unit that does not answer costs %2 ms.")
                                      .arg(m_total)
                                      .arg(ui->sBoxScanTimeout->value()));
    m_clock.start();
    m_timeTimer.start();
    // Shows the elapsed time at once, since m_done is 0, instead of waiting for the first timer
    // tick.
    showTime();
    m_scanner->start(lines, units, ui->sBoxScanTimeout->value());
}

void BusScanDialog::cancel()
{
    m_scanner->cancel();
    ui->btnScanCancel->setEnabled(false);
}

int BusScanDialog::appendRow(const QString &where, const QStringList &cells)
{
    // A where() not in m_lines gives a default LinkSettings, whose values then fill the port and
    // baud cells.
    const LinkSettings line = m_lines.value(where);
    const int row = ui->tableScanResults->rowCount();
    ui->tableScanResults->insertRow(row);
    QStringList all;
    // The baud cell stays empty for TCP lines.
    all << line.endpoint() << (line.kind == LinkSettings::Serial ? QString::number(line.baud) : QString())
        << cells;
    for (int column = 0; column < all.size(); ++column) {
        auto *cell = new QTableWidgetItem(all.at(column));
        cell->setToolTip(all.at(column));
        ui->tableScanResults->setItem(row, column, cell);
    }
    // One m_rowLines entry per row here; each caller appends the matching m_rowUnits entry, so
    // both stay as long as the table.
    m_rowLines.append(line);
    return row;
}

void BusScanDialog::addFound(const LineScanner::Found &hit)
{
    const QString alarms = alarmTexts(hit.alarmFlags);
    QString state;
    // Three cases: state not read, no alarm bit set, or the alarm names; enabled or disabled goes
    // with the last two.
    if (!hit.stateRead)
        state = tr("state not read");
    else if (alarms.isEmpty())
        state = hit.enabled ? tr("enabled, no alarm") : tr("disabled, no alarm");
    else
        state = (hit.enabled ? tr("enabled, alarm: %1") : tr("disabled, alarm: %1")).arg(alarms);
    const QJsonObject &identity = hit.identity;
    // A key missing from the identity gives an empty cell.
    appendRow(hit.where,
              { QString::number(hit.unit), identity.value(QStringLiteral("model")).toString(),
                identity.value(QStringLiteral("hardwareVersion")).toString(),
                identity.value(QStringLiteral("driverVersion")).toString(), state });
    m_rowUnits.append(hit.unit);
    ++m_foundCount;
}

void BusScanDialog::addNote(const LineScanner::Note &note)
{
    const QString said = note.garbled
        ? tr("garbled reply: two drives may share unit id %1 on this line").arg(note.unit)
        : tr("skipped: %1").arg(note.why);
    const int row
        = appendRow(note.where, { QString::number(note.unit), QString(), QString(), QString(), said });
    // Nothing to connect to at a row that holds no drive.
    m_rowUnits.append(-1);
    // Every cell of a note row gets the same foreground colour, setting it apart from found
    // drives.
    for (int column = 0; column < ui->tableScanResults->columnCount(); ++column)
        ui->tableScanResults->item(row, column)->setForeground(QColor(0xc0, 0x39, 0x2b));
}

void BusScanDialog::showProgress(int done, int total)
{
    // The scanner's total replaces the one start computed.
    m_done = done;
    m_total = total;
    ui->progressScan->setMaximum(total);
    ui->progressScan->setValue(done);
    showTime();
}

void BusScanDialog::showTime()
{
    const qint64 elapsed = m_clock.isValid() ? m_clock.elapsed() : 0;
    if (m_done == 0) {
        ui->labelScanTime->setText(tr("%1 elapsed").arg(seconds(elapsed)));
        return;
    }
    // Time left scales elapsed by units left per unit done: 10 s after 20 of 80 gives 30 s; the
    // m_done check above keeps this from dividing by zero.
    const qint64 left = elapsed * (m_total - m_done) / m_done;
    ui->labelScanTime->setText(tr("%1 elapsed, about %2 left").arg(seconds(elapsed), seconds(left)));
}

void BusScanDialog::scanEnded(bool complete, const QString &error, bool stopped)
{
    m_timeTimer.stop();
    ui->btnScanStart->setEnabled(true);
    ui->btnScanCancel->setEnabled(false);
    ui->labelScanTime->setText(tr("%1 elapsed").arg(seconds(m_clock.elapsed())));
    QString summary = stopped ? tr("Cancelled after %1 of %2 unit(s); %3 drive(s) found.")
                                    .arg(m_done)
                                    .arg(m_total)
                                    .arg(m_foundCount)
                              : tr("%1 drive(s) found among %2 unit(s) asked.").arg(m_foundCount).arg(m_done);
    // complete false means the line could not be opened, and the scanner's error is added.
    if (!complete)
        summary += QLatin1Char(' ') + tr("The line could not be opened: %1").arg(error);
    if (m_foundCount > 0)
        summary += QLatin1Char(' ') + tr("Double-click a drive to connect to it.");
    ui->labelScanSummary->setText(summary);
    // m_chosenRow is cleared before rowActivated, so a row chosen during the scan is acted on once
    // here.
    const int chosen = m_chosenRow;
    m_chosenRow = -1;
    if (chosen >= 0)
        rowActivated(chosen);
}

void BusScanDialog::rowActivated(int row)
{
    // Rows out of range and note rows, whose unit is -1, are ignored.
    if (row < 0 || row >= m_rowUnits.size() || m_rowUnits.at(row) < 0)
        return;
    // The scan still holds the line (a serial port opened twice mixes both
    // conversations): connect once it has let go.
    if (m_scanner->isRunning()) {
        m_chosenRow = row;
        cancel();
        return;
    }
    // The row's line and unit come from the vectors kept in step with the table.
    emit driveChosen(m_rowLines.at(row), m_rowUnits.at(row));
}

void BusScanDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The form lives in the content widget, so it is retranslated there, and the title set in
        // code is set again.
        ui->retranslateUi(contentWidget());
        setWindowTitle(tr("Find Drives"));
    }
    FramelessDialog::changeEvent(event);
}

void BusScanDialog::hideEvent(QHideEvent *event)
{
    // Every hide reaches here, whatever caused it, and cancels the scanner.
    m_scanner->cancel();
    FramelessDialog::hideEvent(event);
}
