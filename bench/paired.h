#pragma once

#include <benchmark/benchmark.h>

#include <functional>

class QTableView;
class QWidget;

namespace huji::bench {

// Runs the program's work and the bare baseline doing the same work alternately, once each per
// iteration, so that both meet the same load of a shared machine. Reports the median of each in
// milliseconds and the ratio of the medians (program / bare) as counters. `beforeEach`, when given,
// runs untimed before each pair.
void comparePaired(benchmark::State& state, const std::function<void()>& program, const std::function<void()>& bare,
                   const std::function<void()>& beforeEach = {});

// Shown as the window system shows a window: the event loop runs until the grid has painted its rows,
// then on until every event the showing posted (work left for after the paint too) has been handled,
// so that nothing of one sample is left over for the next.
void showAndPaint(QWidget* window, QTableView* grid);

}  // namespace huji::bench
