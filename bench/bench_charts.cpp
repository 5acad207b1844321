// Cost of one live-chart sample early in a run and after a long run (samples
// 100 ms apart, as the status reads come): a sample handed to the chart, and
// (second figure) the series refreshed from the span and the view drawn for
// every sample, more often than the display rate the chart keeps to. The ratio late / early stays near 1 when
// the work per sample does not grow with the run's length.
//   bench_charts [samples-per-round] [long-run-length]
#include "axochart.h"
#include "axochartview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int Rounds = 5;

int sample(int i)
{
    return int(1000 * std::sin(i / 20.0));
}

struct Figures
{
    double feedUs;
    double feedAndDrawUs;
};

// Microseconds per sample over `count` samples, from sample number `from` on.
Figures measure(AXOChart *chart, AXOChartView &view, int from, int count)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        chart->addSample(qint64(from + i) * 100, sample(from + i));
        QCoreApplication::processEvents();
    }
    const double feed = timer.nsecsElapsed() / 1000.0 / count;

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    timer.restart();
    for (int i = 0; i < count; ++i) {
        chart->addSample(qint64(from + count + i) * 100, sample(from + count + i));
        QCoreApplication::processEvents();
        chart->refreshIfStale();
        QPainter painter(&image);
        view.render(&painter);
    }
    const double draw = timer.nsecsElapsed() / 1000.0 / count;
    return { feed, draw };
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int longRun = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;

    AXOChartView view;
    auto *chart = new AXOChart;
    chart->setAnimationOptions(QtCharts::QChart::SeriesAnimations);
    chart->setAxisYRange(-1000, 1000);
    view.setChart(chart);
    view.resize(320, 220);
    view.show();

    int fed = 0;
    for (; fed < 100; ++fed) {
        chart->addSample(qint64(fed) * 100, sample(fed));
        QCoreApplication::processEvents();
    }
    // The best of several rounds: the machine is shared, and a busy moment
    // only ever adds time.
    const auto best = [&](int from) {
        Figures result { 1e12, 1e12 };
        for (int round = 0; round < Rounds; ++round) {
            const Figures f = measure(chart, view, from + round * 2 * count, count);
            result.feedUs = std::min(result.feedUs, f.feedUs);
            result.feedAndDrawUs = std::min(result.feedAndDrawUs, f.feedAndDrawUs);
        }
        return result;
    };
    const Figures early = best(fed);
    fed += Rounds * 2 * count;
    for (; fed < longRun; ++fed) {
        chart->addSample(qint64(fed) * 100, sample(fed));
        QCoreApplication::processEvents();
    }
    const Figures late = best(fed);

    std::printf("points kept: %d\n", chart->lineSeries()->count());
    std::printf("feed per sample after 100 samples:        %8.1f us\n", early.feedUs);
    std::printf("feed per sample after %d samples:     %8.1f us  ratio %.2f\n", longRun, late.feedUs,
                late.feedUs / early.feedUs);
    std::printf("feed + draw per sample after 100 samples: %8.1f us\n", early.feedAndDrawUs);
    std::printf("feed + draw per sample after %d samples: %8.1f us  ratio %.2f\n", longRun,
                late.feedAndDrawUs, late.feedAndDrawUs / early.feedAndDrawUs);
    return 0;
}
