#pragma once

#include "framelessdialog.h"
#include "linescanner.h"

#include <QElapsedTimer>
#include <QMap>
#include <QTimer>

class BusScanner;

namespace Ui {
class BusScanDialog;
}

// "Find drives…": asks every unit of a range on a serial line (at each baud
// rate checked) or behind a TCP address, and lists the drives that answer as
// they answer. A double-click on a drive hands its line and unit on. Not
// modal; closing cancels a running scan and keeps the rows.
class BusScanDialog : public FramelessDialog
{
    Q_OBJECT

public:
    explicit BusScanDialog(QWidget *parent = nullptr);
    ~BusScanDialog() override;

    // The line the panel shows, as a starting point.
    void prefill(const LinkSettings &line);
    BusScanner *scanner() const { return m_scanner; }

signals:
    void driveChosen(const LinkSettings &line, int unit);

protected:
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillPorts();
    void showModeFields();
    void start();
    void cancel();
    QList<LinkSettings> linesToScan(QString &why) const;
    void addFound(const LineScanner::Found &hit);
    void addNote(const LineScanner::Note &note);
    void showProgress(int done, int total);
    void showTime();
    void scanEnded(bool complete, const QString &error, bool stopped);
    void rowActivated(int row);
    int appendRow(const QString &where, const QStringList &cells);

    Ui::BusScanDialog *ui;
    BusScanner *m_scanner;
    // The lines of the running or last scan by LinkSettings::where(), and the
    // line of each table row.
    QMap<QString, LinkSettings> m_lines;
    QVector<LinkSettings> m_rowLines;
    QVector<int> m_rowUnits;
    QElapsedTimer m_clock;
    QTimer m_timeTimer;
    int m_done = 0;
    int m_total = 0;
    int m_foundCount = 0;
    int m_chosenRow = -1; // double-clicked while the scan ran
};
