// Cost of refreshing the 16-point table from one region-1 result: time per
// refresh (the 96 cells set and the table painted) and paint events per
// refresh ("table" counts the cell area, "all" every widget painted), for the
// table's own refresh (its cell area held while the cells are set) against
// baselines measured in the same run: the same cells set with updates on,
// with the whole view held (headers and row buttons repaint too), and each
// cell painted on its own.
//   QT_QPA_PLATFORM=offscreen bench_pointtable [refreshes-per-round]
#include "axoregiondata.h"
#include "axotablemodel.h"
#include "axotableview.h"
#include "pointtable.h"
#include "registermap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardItem>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Rounds = 5;
constexpr int Cells = 6;

class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *viewport)
        : viewport(viewport)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++all;
            if (watched == viewport)
                ++table;
        }
        return false;
    }
    QWidget *viewport;
    long table = 0;
    long all = 0;
};

// Two records whose points all differ, so that every refresh changes every cell.
void fill(AXORegionData01 &record, int seed)
{
    for (int row = 0; row < RegisterMap::PointCount; ++row) {
        const int at = RegisterMap::offsetOf(RegisterMap::pointAddress(row));
        record.words[at] = 0;
        record.words[at + 1] = static_cast<unsigned short>(100 * row + 7 * seed + 1);
        for (int field = 2; field < 7; ++field)
            record.words[at + field] = static_cast<unsigned short>((row + field + seed) % 100 + 1);
    }
}

void setCells(AXOTableView &view, const AXORegionData01 &record, bool paintEachCell)
{
    for (int row = 0; row < RegisterMap::PointCount; ++row) {
        const PointTable::Point point = PointTable::pointOf(record, row);
        const QVariant values[Cells]
            = { point.position, point.speed, point.force, point.acc, point.dec, point.wait };
        for (int column = 0; column < Cells; ++column) {
            view.tableModel()->item(row, column)->setData(values[column], Qt::DisplayRole);
            if (paintEachCell)
                QCoreApplication::processEvents();
        }
    }
}

struct Figures
{
    double usPerRefresh;
    double tablePaints;
    double allPaints;
};

Figures measure(PaintCounter &counter, int refreshes, const std::function<void(int)> &refresh)
{
    std::vector<double> times;
    double tablePaints = 0;
    double allPaints = 0;
    for (int round = 0; round < Rounds; ++round) {
        QCoreApplication::processEvents();
        counter.table = counter.all = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < refreshes; ++i) {
            refresh(i);
            QCoreApplication::processEvents();
        }
        times.push_back(timer.nsecsElapsed() / 1000.0 / refreshes);
        tablePaints = double(counter.table) / refreshes;
        allPaints = double(counter.all) / refreshes;
    }
    std::sort(times.begin(), times.end());
    return { times[Rounds / 2], tablePaints, allPaints };
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int refreshes = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    AXOTableView view;
    view.initTable();
    view.initRows();
    view.resize(1100, 700);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    QTest::qWait(100);

    AXORegionData01 records[2];
    fill(records[0], 0);
    fill(records[1], 1);

    PaintCounter counter(view.viewport());
    app.installEventFilter(&counter);

    const Figures own = measure(counter, refreshes, [&](int i) { view.refreshPoints(records[i % 2]); });
    const Figures updatesOn
        = measure(counter, refreshes, [&](int i) { setCells(view, records[i % 2], false); });
    const Figures wholeViewOff = measure(counter, refreshes, [&](int i) {
        view.setUpdatesEnabled(false);
        setCells(view, records[i % 2], false);
        view.setUpdatesEnabled(true);
    });
    const Figures eachCell
        = measure(counter, std::max(1, refreshes / 10), [&](int i) { setCells(view, records[i % 2], true); });

    std::printf("point table refresh, 16 rows x %d cells, median of %d rounds\n", Cells, Rounds);
    std::printf("%-28s %12s %16s %16s\n", "", "us/refresh", "table paints", "all paints");
    const auto line = [](const char *name, const Figures &f) {
        std::printf("%-28s %12.1f %16.2f %16.2f\n", name, f.usPerRefresh, f.tablePaints, f.allPaints);
    };
    line("cell area held (the table)", own);
    line("baseline: updates on", updatesOn);
    line("baseline: whole view held", wholeViewOff);
    line("baseline: each cell painted", eachCell);
    std::printf("ratio each-cell / table: %.1f x the time\n", eachCell.usPerRefresh / own.usPerRefresh);
    return 0;
}
