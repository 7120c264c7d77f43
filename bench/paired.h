#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace huji::bench {

// Runs the program's work and the bare baseline doing the same work alternately, once each per
// iteration, so that both meet the same load of a shared machine. Reports the median of each in
// milliseconds and the ratio of the medians (program / bare) as counters. `beforeEach`, when given,
// runs untimed before each pair.
void comparePaired(benchmark::State& state, const std::function<void()>& program, const std::function<void()>& bare,
                   const std::function<void()>& beforeEach = {});

}  // namespace huji::bench
