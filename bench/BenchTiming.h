// Wall-clock timing shared by the benchmark programs, which time an operation
// and its baseline inside the same iteration.
#pragma once

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

template <typename F>
double Seconds(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace bench
