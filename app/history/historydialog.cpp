/*
 * Shows the event history in a table fed by a HistoryModel, filters it by the kind chosen in a
 * combo box, and exports that kind to CSV through EventHistory. Each combo item holds the English
 * key as its data and the translated text as its label, so a language change can rebuild the list
 * and keep the choice. The row-count label follows the model's inserts and resets, and a failed
 * reload writes an error there instead.
 */
#include "historydialog.h"

#include "eventhistory.h"
#include "framelessmessagebox.h"
#include "historymodel.h"
#include "ui_historydialog.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>

HistoryDialog::HistoryDialog(EventHistory *history, QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::HistoryDialog)
    , m_history(history)
    , m_model(new HistoryModel(history, this))
{
    ui->setupUi(contentWidget());
    setWindowTitle(tr("Event History"));
    ui->tableHistory->setModel(m_model);
    ui->tableHistory->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    fillKinds();
    connect(ui->cBoxHistoryKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &HistoryDialog::kindChosen);
    connect(ui->btnHistoryRefresh, &QAbstractButton::clicked, this, &HistoryDialog::refresh);
    connect(ui->btnHistoryExportCsv, &QAbstractButton::clicked, this, &HistoryDialog::exportCsv);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &HistoryDialog::showRowCount);
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryDialog::showRowCount);
    refresh();
    // The detail says most; the long product identifier gives way, whole in its tooltip.
    ui->tableHistory->resizeColumnsToContents();
    // Set after resizeColumnsToContents so it overrides the fitted width of the product column
    // with fourteen digit widths.
    ui->tableHistory->setColumnWidth(HistoryModel::ProductColumn,
                                     fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
    resize(1080, 540);
}

HistoryDialog::~HistoryDialog()
{
    delete ui;
}

void HistoryDialog::fillKinds()
{
    const QString chosen = ui->cBoxHistoryKind->currentData().toString();
    // Blocked so clearing and refilling do not fire kindChosen, which would reload the model at
    // each step; the callers reload once afterwards.
    const QSignalBlocker blocker(ui->cBoxHistoryKind);
    ui->cBoxHistoryKind->clear();
    ui->cBoxHistoryKind->addItem(tr("All kinds"), QString());
    for (const QString &kind : EventHistory::kinds())
        ui->cBoxHistoryKind->addItem(EventHistory::kindText(kind), kind);
    // An empty earlier choice matches "All kinds". A key no longer listed gives -1, and qMax turns
    // that into index 0.
    ui->cBoxHistoryKind->setCurrentIndex(qMax(0, ui->cBoxHistoryKind->findData(chosen)));
}

void HistoryDialog::kindChosen()
{
    m_model->setKind(ui->cBoxHistoryKind->currentData().toString());
}

void HistoryDialog::refresh()
{
    // reload resets the model, which has already written the row count; this error text is written
    // afterwards and replaces it.
    if (!m_model->reload())
        ui->labelHistoryRows->setText(tr("The product database could not be read."));
}

void HistoryDialog::showRowCount()
{
    // A full last chunk means older rows may remain, so 1000 loaded rows read "Rows: 1000 (scroll
    // down for more)".
    ui->labelHistoryRows->setText(m_model->canFetchMore(QModelIndex())
                                      ? tr("Rows: %1 (scroll down for more)").arg(m_model->rowCount())
                                      : tr("Rows: %1").arg(m_model->rowCount()));
}

bool HistoryDialog::exportTo(const QString &path)
{
    QString error;
    // The file gets every row of the filtered kind, not only the chunks the model has loaded so
    // far.
    if (m_history->exportCsv(path, m_model->kind(), &error))
        return true;
    FramelessMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Warning"));
    box.setText(tr("The history could not be saved to %1.").arg(QDir::toNativeSeparators(path)));
    box.setInformativeText(error);
    box.exec();
    return false;
}

void HistoryDialog::exportCsv()
{
    // Uses local time to the second, so two exports in the same second suggest the same name.
    const QString suggested
        = QStringLiteral("history-%1.csv")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = QFileDialog::getSaveFileName(this, tr("Export CSV…"), suggested,
                                                      tr("CSV files (*.csv);;All files (*)"));
    // An empty path means the operator cancelled the file dialog.
    if (!path.isEmpty())
        exportTo(path);
}

void HistoryDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(contentWidget());
        setWindowTitle(tr("Event History"));
        // Rebuilds the kind labels in the new language. The reload then resets the model, so the
        // view fetches the kind texts and headers again.
        fillKinds();
        refresh();
    }
    FramelessDialog::changeEvent(event);
}
