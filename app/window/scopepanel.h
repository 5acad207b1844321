#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace Ui {
class AXOControlWindow;
}

class AXOChart;
class ChartTimeline;

// The scope controls above the three live charts: pausing the view and
// saving the visible span as one picture or as CSV. The charts share one
// timeline, so they zoom, pan, pause and show the cursor together.
class ScopePanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    ScopePanel(Ui::AXOControlWindow *ui, AXOChart *position, AXOChart *speed, AXOChart *current,
               QObject *parent);

    ChartTimeline *timeline() const { return m_timeline; }
    void retranslate();

    // The three charts as they are seen, side by side in their group boxes.
    QImage chartsImage() const;
    QByteArray visibleSpanCsv() const;

private:
    void togglePause();
    void exportPng();
    void exportCsv();
    QString askFileName(const QString &caption, const QString &suffix, const QString &filter);
    void writeFile(const QString &path, const QByteArray &contents);

    Ui::AXOControlWindow *ui;
    AXOChart *position;
    AXOChart *speed;
    AXOChart *current;
    ChartTimeline *m_timeline;
};
