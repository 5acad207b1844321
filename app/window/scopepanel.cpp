/*
 * Connects the pause and export buttons to three AXOChart instances that all use one ChartTimeline
 * owned by this panel. Pausing flips the timeline's live state, and the button text follows
 * through liveChanged. Both exports take their data first, then ask for a file name in the last
 * folder used, and then write through writeFile. writeFile saves atomically and remembers the
 * folder only after a successful write.
 */
#include "scopepanel.h"

#include "axochart.h"
#include "chartexport.h"
#include "charttimeline.h"
#include "ui_axocontrolwindow.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStatusBar>

namespace {
// The folder of the last export, kept for the session only.
QString lastExportFolder;
} // namespace

ScopePanel::ScopePanel(Ui::AXOControlWindow *ui, AXOChart *position, AXOChart *speed, AXOChart *current,
                       QObject *parent)
    : QObject(parent)
    , ui(ui)
    , position(position)
    , speed(speed)
    , current(current)
    , m_timeline(new ChartTimeline(this))
{
    // Every chart must take the shared timeline before it plots, so the three move together.
    for (AXOChart *chart : { position, speed, current })
        chart->setTimeline(m_timeline);
    // The button text follows the timeline whatever changed its live state, not just this button.
    connect(m_timeline, &ChartTimeline::liveChanged, this, &ScopePanel::retranslate);
    connect(ui->btnChartPause, &QAbstractButton::clicked, this, &ScopePanel::togglePause);
    connect(ui->btnChartExportPng, &QAbstractButton::clicked, this, &ScopePanel::exportPng);
    connect(ui->btnChartExportCsv, &QAbstractButton::clicked, this, &ScopePanel::exportCsv);
    // Sets the first button text and the value units.
    retranslate();
}

void ScopePanel::retranslate()
{
    ui->btnChartPause->setText(m_timeline->isLive() ? tr("Pause") : tr("Resume"));
    position->setValueUnit(QStringLiteral("%"));
    speed->setValueUnit(tr("r/200/s"));
    current->setValueUnit(tr("mA"));
}

void ScopePanel::togglePause()
{
    m_timeline->setLive(!m_timeline->isLive());
}

QImage ScopePanel::chartsImage() const
{
    // The group boxes' geometries are in their parent's coordinates. Grabbing that rectangle from
    // the parent of the position box takes all three boxes and what lies between them, on the
    // condition that all three share that parent.
    const QRect area = ui->groupBox_position->geometry()
                           .united(ui->groupBox_speed->geometry())
                           .united(ui->groupBox_current->geometry());
    return ui->groupBox_position->parentWidget()->grab(area).toImage();
}

QByteArray ScopePanel::visibleSpanCsv() const
{
    // Each column is titled with its unit. The timeline decides which span of the histories goes
    // into the rows.
    return ChartExport::csv({ { QStringLiteral("position (%)"), &position->history() },
                              { QStringLiteral("speed (r/200/s)"), &speed->history() },
                              { QStringLiteral("current (mA)"), &current->history() } },
                            *m_timeline);
}

void ScopePanel::exportPng()
{
    // Taken before the dialog opens, so the picture is the one the user chose
    // to keep even while the charts run on behind the dialog.
    const QImage image = chartsImage();
    // A cancelled dialog gives an empty path, and nothing is written.
    const QString path = askFileName(tr("Save Image"), QStringLiteral("png"), tr("PNG image (*.png)"));
    if (path.isEmpty())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded into memory first, so it reaches the disk through the same atomic writer
    // as the CSV.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    writeFile(path, png);
}

void ScopePanel::exportCsv()
{
    // The CSV is also taken before the dialog opens, so it matches what was on screen at the
    // click.
    const QByteArray csv = visibleSpanCsv();
    const QString path = askFileName(tr("Save CSV"), QStringLiteral("csv"), tr("CSV file (*.csv)"));
    if (!path.isEmpty())
        writeFile(path, csv);
}

QString ScopePanel::askFileName(const QString &caption, const QString &suffix, const QString &filter)
{
    // Until the first successful export, the process's current directory is proposed.
    const QString folder = lastExportFolder.isEmpty() ? QDir::currentPath() : lastExportFolder;
    // Proposes a name stamped to the second, such as scope_<date>_<time>.png, so repeated exports
    // do not overwrite each other.
    const QString proposed = QDir(folder).filePath(
        QStringLiteral("scope_%1.%2")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")), suffix));
    return QFileDialog::getSaveFileName(ui->btnChartPause->window(), caption, proposed, filter);
}

void ScopePanel::writeFile(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    // The && chain stops at the first failure. commit runs only after every byte is written, so a
    // failed save leaves any earlier file at the path untouched.
    const bool written
        = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
    if (!written) {
        // The system's reason ("No space left on device") tells the operator what to mend.
        ui->statusbar->showMessage(
            tr("Could not save %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    // Only a successful save moves the proposed folder.
    lastExportFolder = QFileInfo(path).absolutePath();
    // The success message clears after 5000 ms. An error message stays until replaced.
    ui->statusbar->showMessage(tr("Saved %1").arg(QDir::toNativeSeparators(path)), 5000);
}
