#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// The median time of one call, in microseconds, over `reps` calls timed one by one;
// `setup` runs before each call, untimed.
inline double MedianMicros(int reps, const std::function<void()>& call, const std::function<void()>& setup = {}) {
    std::vector<double> times;
    times.reserve(size_t(reps));
    for (int i = 0; i < reps; ++i) {
        if (setup) setup();
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}
