/*
 * Times a piece of work against a bare baseline and shows windows until their grid has painted.
 * comparePaired gathers one sample of each per iteration and turns them into counters once the
 * loop has ended. showAndPaint drives the event loop itself, so it needs a running application
 * object, and learns of the paint through an event filter.
 */
#include "paired.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace huji::bench {

namespace {

double millisecondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Takes a copy because sorting reorders it. 4, 1, 3 gives 3; 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

void comparePaired(benchmark::State& state, const std::function<void()>& program, const std::function<void()>& bare,
                   const std::function<void()>& beforeEach) {
    std::vector<double> programTimes;
    std::vector<double> bareTimes;
    bool programFirst = true;
    for (auto _ : state) {
        if (beforeEach) {
            // Keeps beforeEach out of the library's own timing; the medians leave it out anyway,
            // as millisecondsOf wraps only the work.
            state.PauseTiming();
            beforeEach();
            state.ResumeTiming();
        }
        // Who goes first alternates too: the second of a pair finds the caches the first warmed.
        if (programFirst) {
            programTimes.push_back(millisecondsOf(program));
            bareTimes.push_back(millisecondsOf(bare));
        } else {
            bareTimes.push_back(millisecondsOf(bare));
            programTimes.push_back(millisecondsOf(program));
        }
        programFirst = !programFirst;
    }
    const double programMedian = median(programTimes);
    const double bareMedian = median(bareTimes);
    state.counters["huji_ms"] = programMedian;
    state.counters["bare_ms"] = bareMedian;
    // A baseline median of 0 reports a ratio of 0 instead of dividing by it.
    state.counters["ratio"] = bareMedian > 0 ? programMedian / bareMedian : 0;
}

namespace {

// Tells when a widget has been painted.
class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted() const { return painted_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        painted_ = painted_ || event->type() == QEvent::Paint;
        // The base class returns false, so the event still reaches the widget; true would swallow
        // the paint.
        return QObject::eventFilter(watched, event);
    }

  private:
    bool painted_ = false;
};

}  // namespace

void showAndPaint(QWidget* window, QTableView* grid) {
    // Installed before show, so the first paint cannot slip by; a table view draws its cells on
    // the viewport.
    PaintWatch watch(grid->viewport());
    window->resize(1000, 700);
    window->show();
    while (!watch.painted()) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace huji::bench
