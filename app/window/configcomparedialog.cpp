/*
 * Sets one configuration file, row by row, against the drive, a second file or the factory values,
 * and lets the operator tick drive rows for writing. Two ConfigCompare values are kept:
 * m_withDrive holds the drive compare with its ticks, and m_shown is what the table shows; a
 * change of side saves the ticks before m_shown is replaced. showCompare rebuilds labels and every
 * row from m_shown, then applyFilter hides rows and updateWriteButton sets what may be pressed.
 * The write belongs to the caller: writeClicked emits writeRequested, and showWriteProgress and
 * writeFinished report back while m_writing and m_written lock ticks and side.
 */
#include "configcomparedialog.h"

#include "framelessmessagebox.h"
#include "ui_configcomparedialog.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidgetItem>

namespace {

using Status = ConfigCompare::Status;

// Only the first character is raised, and an empty text comes back as it is; e.g. "changed"
// becomes "Changed".
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

// Both compares start as the drive compare and m_side defaults to Drive, so the first view offers
// ticks and the Write button.
ConfigCompareDialog::ConfigCompareDialog(const ConfigFile::Contents &file, const QString &path,
                                         const ConfigCompare &withDrive, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::ConfigCompareDialog)
    , m_file(file)
    , m_path(path)
    , m_withDrive(withDrive)
    , m_shown(withDrive)
{
    ui->setupUi(contentWidget());
    ui->tableCompare->setColumnCount(ColumnCount);
    ui->tableCompare->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(ui->cBoxCompareWith, QOverload<int>::of(&QComboBox::activated), this,
            &ConfigCompareDialog::sideChosen);
    connect(ui->checkBoxChangedOnly, &QCheckBox::toggled, this, &ConfigCompareDialog::applyFilter);
    connect(ui->lEditCompareSearch, &QLineEdit::textChanged, this, &ConfigCompareDialog::applyFilter);
    // cellChanged also fires when rows are filled in code; itemChanged screens those out through
    // m_filling.
    connect(ui->tableCompare, &QTableWidget::cellChanged, this, &ConfigCompareDialog::itemChanged);
    connect(ui->btnCompareWrite, &QAbstractButton::clicked, this, &ConfigCompareDialog::writeClicked);
    connect(ui->btnCompareClose, &QAbstractButton::clicked, this, &QDialog::reject);
    retranslate();
    showCompare();
    resize(1100, 640);
}

ConfigCompareDialog::~ConfigCompareDialog()
{
    delete ui;
}

void ConfigCompareDialog::retranslate()
{
    setWindowTitle(tr("Compare Configuration"));
    ui->labelCompareFile->setText(tr("File: %1").arg(QDir::toNativeSeparators(m_path)));
    fillSides();
}

void ConfigCompareDialog::fillSides()
{
    const QSignalBlocker blocker(ui->cBoxCompareWith);
    ui->cBoxCompareWith->clear();
    ui->cBoxCompareWith->addItem(tr("the drive"), int(Side::Drive));
    ui->cBoxCompareWith->addItem(m_otherPath.isEmpty()
                                     ? tr("another file…")
                                     : tr("another file: %1").arg(QFileInfo(m_otherPath).fileName()),
                                 int(Side::OtherFile));
    ui->cBoxCompareWith->addItem(tr("factory values"), int(Side::Factory));
    // The entry is found by its Side data, not its position, so the selection follows m_side even
    // though the second entry's text changes with m_otherPath.
    ui->cBoxCompareWith->setCurrentIndex(ui->cBoxCompareWith->findData(int(m_side)));
}

void ConfigCompareDialog::sideChosen()
{
    const auto chosen = Side(ui->cBoxCompareWith->currentData().toInt());
    ConfigCompare next;
    if (chosen == Side::Factory) {
        next = ConfigCompare::withFactory(m_file);
    } else if (chosen == Side::OtherFile) {
        // With no chooser set, or the chooser cancelled, the path is empty: fillSides puts the
        // selector back on the unchanged m_side and nothing else moves.
        const QString path = m_chooseFile ? m_chooseFile(this) : QString();
        if (path.isEmpty()) {
            fillSides();
            return;
        }
        const ConfigFile::Contents other = ConfigFile::readFile(path);
        // An unreadable second file is reported with its reason and, like a cancel, leaves side
        // and table as they were; m_otherPath changes only once the file was read.
        if (!other.ok()) {
            FramelessMessageBox box(this);
            box.setIcon(QMessageBox::Warning);
            box.setWindowTitle(tr("Warning"));
            box.setText(tr("The other file cannot be compared."));
            box.setInformativeText(other.why);
            box.exec();
            fillSides();
            return;
        }
        m_otherPath = path;
        next = ConfigCompare::withFile(m_file, other);
    }
    // The drive's compare keeps the operator's ticks while another view is looked at.
    if (m_side == Side::Drive)
        m_withDrive = m_shown;
    // Going back to the drive restores the saved compare with its ticks; the factory and file
    // compares are built afresh on each choice, the file one from a newly chosen path.
    m_shown = chosen == Side::Drive ? m_withDrive : next;
    m_side = chosen;
    // Run again so the second entry names the file just chosen.
    fillSides();
    showCompare();
}

void ConfigCompareDialog::showCompare()
{
    const bool drive = m_side == Side::Drive;
    ui->labelIdentityWarning->setText(m_shown.identityWarning().isEmpty()
                                          ? QString()
                                          : tr("Warning: %1 Identity and communication settings are "
                                               "not written unless you tick them.")
                                                .arg(m_shown.identityWarning()));
    ui->labelIdentityWarning->setVisible(!m_shown.identityWarning().isEmpty());
    QString missing;
    // The fourth count is the NotOnDrive status worded for the side, e.g. "Not in the other file:
    // 3" when three of the file's settings are missing there.
    if (m_side == Side::Drive)
        missing = tr("Not on this drive: %1");
    else if (m_side == Side::OtherFile)
        missing = tr("Not in the other file: %1");
    else
        missing = tr("Without a factory value: %1");
    ui->labelCompareCounts->setText(
        QStringLiteral("%1 · %2 · %3 · %4 · %5")
            .arg(
                tr("Changed: %1").arg(m_shown.count(Status::Changed)),
                tr("Unchanged: %1").arg(m_shown.count(Status::Unchanged)),
                tr("Read-only or identity (not written by default): %1").arg(m_shown.count(Status::ReadOnly)),
                missing.arg(m_shown.count(Status::NotOnDrive)),
                tr("Out of range: %1").arg(m_shown.count(Status::OutOfRange))));

    QString other = tr("Drive");
    if (m_side == Side::OtherFile)
        other = tr("Other file");
    else if (m_side == Side::Factory)
        other = tr("Factory");
    ui->tableCompare->setHorizontalHeaderLabels(
        { drive ? tr("Write") : QString(), tr("Group"), tr("Name"), other, tr("File"), tr("Status") });

    // Refusals only stand in the way of writing, so they are listed on the drive side alone.
    const QStringList refused = drive ? m_shown.refusals() : QStringList();
    ui->labelCompareRefusals->setText(
        refused.isEmpty() ? QString()
                          : tr("Nothing can be written while the file holds values the drive would refuse:")
                + QLatin1Char('\n') + refused.join(QLatin1Char('\n')));
    ui->labelCompareRefusals->setVisible(!refused.isEmpty());
    // After a write the summary is left alone, so writeFinished's text outlives the rebuild;
    // before a write updateWriteButton fills it at the end of this method.
    if (!drive)
        ui->labelCompareSummary->setText(tr("Only the drive can be written to; this view is to look at."));
    else if (!m_written)
        ui->labelCompareSummary->clear();

    // setItem raises cellChanged for every cell; m_filling keeps those from being taken as the
    // operator's ticks.
    m_filling = true;
    ui->tableCompare->setRowCount(m_shown.rows().size());
    for (int row = 0; row < m_shown.rows().size(); ++row)
        fillRow(row);
    m_filling = false;
    applyFilter();
    ui->tableCompare->resizeColumnsToContents();
    // Sized to the contents, the last column no longer fills the width until set again.
    ui->tableCompare->horizontalHeader()->setStretchLastSection(false);
    ui->tableCompare->horizontalHeader()->setStretchLastSection(true);
    updateWriteButton();
}

void ConfigCompareDialog::fillRow(int row)
{
    const ConfigCompare::Row &r = m_shown.rows().at(row);
    auto *check = new QTableWidgetItem;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A box appears on drive rows that may be ticked or already are, so a ticked row that is no
    // longer checkable still shows its tick; it stays editable only until a write starts.
    if (m_side == Side::Drive && (m_shown.isCheckable(row) || r.checked)) {
        check->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
        if (!m_writing && !m_written)
            flags |= Qt::ItemIsUserCheckable;
    }
    check->setFlags(flags);
    ui->tableCompare->setItem(row, CheckColumn, check);

    // After the write the drive holds what was read back, no longer what was compared.
    const bool readBack = m_side == Side::Drive && !r.readBack.isEmpty();
    const QString drive = readBack ? ConfigCompare::shown(*r.parameter, r.readBack) : r.driveShown;
    const QStringList texts
        = { ConfigCompare::groupName(r.parameter->group), r.key, drive, r.fileShown, statusText(row) };
    for (int column = GroupColumn; column < ColumnCount; ++column) {
        auto *item = new QTableWidgetItem(texts.at(column - GroupColumn));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ui->tableCompare->setItem(row, column, item);
    }
    if (readBack)
        ui->tableCompare->item(row, OtherColumn)->setToolTip(tr("Before the write: %1").arg(r.driveShown));
    // The register address as four hex digits, e.g. address 300 shows as "Register 0x012c".
    ui->tableCompare->item(row, FileColumn)
        ->setToolTip(tr("Register 0x%1").arg(r.address, 4, 16, QLatin1Char('0')));
    // Bold as well as coloured: a difference must show on any screen and to any eye.
    if (r.differs || r.status == Status::OutOfRange) {
        for (int column : { OtherColumn, FileColumn, StatusColumn }) {
            QTableWidgetItem *cell = ui->tableCompare->item(row, column);
            QFont font = cell->font();
            font.setBold(true);
            cell->setFont(font);
            cell->setForeground(r.status == Status::OutOfRange ? QColor(0xff, 0x6b, 0x6b)
                                                               : QColor(0x78, 0xb4, 0xf0));
        }
    }
    // Failed, differing or unanswered outcomes turn the status red; running after the colouring
    // above, this overrides it on the status column.
    if (r.outcome == ConfigCompare::Outcome::WriteFailed || r.outcome == ConfigCompare::Outcome::VerifyDiffers
        || r.outcome == ConfigCompare::Outcome::Unanswered)
        ui->tableCompare->item(row, StatusColumn)->setForeground(QColor(0xff, 0x6b, 0x6b));
}

QString ConfigCompareDialog::statusText(int row) const
{
    const ConfigCompare::Row &r = m_shown.rows().at(row);
    // Once a write ran, a row meant to be written says what became of it.
    if (m_side == Side::Drive && (m_writing || m_written) && r.checked)
        return capitalized(ConfigCompare::outcomeName(r.outcome));
    return capitalized(ConfigCompare::statusName(r.status));
}

void ConfigCompareDialog::applyFilter()
{
    const bool changedOnly = ui->checkBoxChangedOnly->isChecked();
    const QString search = ui->lEditCompareSearch->text().trimmed();
    for (int row = 0; row < m_shown.rows().size(); ++row) {
        const ConfigCompare::Row &r = m_shown.rows().at(row);
        // Rows missing from the other side count as changed for the filter even when differs is
        // false.
        const bool differs = r.differs || r.status == Status::NotOnDrive;
        const bool found = search.isEmpty() || r.key.contains(search, Qt::CaseInsensitive)
            || ConfigCompare::groupName(r.parameter->group).contains(search, Qt::CaseInsensitive);
        // A row shows when the search, empty matching all, finds its key or group name without
        // regard to case, and, with Changed only ticked, it differs; e.g. "spd" with Changed only
        // shows a changed row keyed "MaxSpd" and hides an unchanged one.
        ui->tableCompare->setRowHidden(row, !(found && (differs || !changedOnly)));
    }
}

void ConfigCompareDialog::itemChanged(int row, int column)
{
    // Only edits of the Write column on the drive side count.
    if (m_filling || column != CheckColumn || m_side != Side::Drive)
        return;
    QTableWidgetItem *check = ui->tableCompare->item(row, column);
    const bool wanted = check->checkState() == Qt::Checked;
    // A tick the compare refuses is put back to the row's stored state with the table's signals
    // blocked, so the revert does not re-enter this slot.
    if (!m_shown.setChecked(row, wanted)) {
        const QSignalBlocker blocker(ui->tableCompare);
        check->setCheckState(m_shown.rows().at(row).checked ? Qt::Checked : Qt::Unchecked);
    }
    updateWriteButton();
}

void ConfigCompareDialog::updateWriteButton()
{
    const bool drive = m_side == Side::Drive;
    // The plan is the list of ticked writes; its size is both the count shown and the condition
    // for Write.
    const int planned = drive ? m_shown.plan().size() : 0;
    ui->btnCompareWrite->setEnabled(drive && !m_writing && !m_written && planned > 0);
    ui->btnCompareClose->setEnabled(!m_writing);
    // The side stays fixed during and after a write, since m_shown must remain the compare the
    // caller writes through.
    ui->cBoxCompareWith->setEnabled(!m_writing && !m_written);
    // While refusals exist the summary keeps the state showCompare left it in.
    if (drive && !m_writing && !m_written && m_shown.refusals().isEmpty())
        ui->labelCompareSummary->setText(planned == 0 ? tr("Nothing is ticked to be written.")
                                                      : tr("Values ticked to be written: %1").arg(planned));
}

void ConfigCompareDialog::writeClicked()
{
    if (m_side != Side::Drive || m_shown.plan().isEmpty())
        return;
    m_writing = true;
    // With m_writing set, the rebuild makes the ticks read-only, disables selector and Close, and
    // turns the status column to outcomes before the caller starts.
    showCompare();
    ui->labelCompareSummary->setText(tr("Writing…"));
    emit writeRequested();
}

void ConfigCompareDialog::showWriteProgress(const QString &line)
{
    // Only status texts change during a write; m_filling screens the cellChanged signals that
    // setText raises.
    m_filling = true;
    for (int row = 0; row < m_shown.rows().size(); ++row)
        ui->tableCompare->item(row, StatusColumn)->setText(statusText(row));
    m_filling = false;
    ui->labelCompareSummary->setText(line);
}

void ConfigCompareDialog::writeFinished(const QString &summary)
{
    m_writing = false;
    m_written = true;
    // m_shown now carries outcomes and read-back values; copying it into m_withDrive keeps them
    // for any later rebuild.
    m_withDrive = m_shown;
    showCompare();
    ui->labelCompareSummary->setText(summary);
}

void ConfigCompareDialog::reject()
{
    // Close and Escape both end here, and both are ignored while a write runs.
    if (!m_writing)
        FramelessDialog::reject();
}

void ConfigCompareDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // showCompare rewrites the summary; after a write it holds writeFinished's outcome, which
        // is put back, while before one updateWriteButton makes it anew in the new language.
        const QString summary = ui->labelCompareSummary->text();
        ui->retranslateUi(contentWidget());
        retranslate();
        showCompare();
        if (m_written)
            ui->labelCompareSummary->setText(summary);
    }
    FramelessDialog::changeEvent(event);
}
