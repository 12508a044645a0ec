#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

// The median time of one call, in microseconds, over `reps` calls timed one by one;
// `setup` runs before each call, untimed.
inline double MedianMicros(int reps, const std::function<void()>& call,
                           const std::function<void()>& setup = {}) {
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

// Medians by operation and catalogue size, printed as one table with the largest size's cost
// against the smallest's.
class TBenchTable {
public:
    explicit TBenchTable(QList<int> sizes) : FSizes(std::move(sizes)) {}
    void Record(const QString& op, int size, double micros) {
        if (!FOrder.contains(op)) FOrder.append(op);
        FResults[op][size] = micros;
    }
    double At(const QString& op, int size) const { return FResults.at(op).at(size); }
    void Print(const char* title) const {
        std::printf("\n%s, median microseconds\n%-52s", title, "operation");
        for (int size : FSizes) std::printf("%12d", size);
        std::printf("%10s\n", "1M/1k");
        for (const QString& op : FOrder) {
            std::printf("%-52s", qPrintable(op));
            for (int size : FSizes) std::printf("%12.1f", At(op, size));
            std::printf("%10.2f\n", At(op, FSizes.last()) / At(op, FSizes.first()));
        }
    }
    // One operation's cost against another's, at each size.
    void PrintRatio(const char* title, const QString& op, const QString& reference) const {
        std::printf("\n%s:", title);
        for (int size : FSizes) std::printf("  %d: %.2f", size, At(op, size) / At(reference, size));
        std::printf("\n");
    }

private:
    QList<int> FSizes;
    QStringList FOrder;
    std::map<QString, std::map<int, double>> FResults;
};

// The sizes a benchmark runs at: a thousand, a hundred thousand and a million items, or those
// given (comma-separated) for a profiling run.
inline QList<int> BenchSizes(const QStringList& args, int at) {
    if (args.size() <= at) return {1000, 100000, 1000000};
    QList<int> sizes;
    for (const QString& n : args[at].split(QLatin1Char(','))) sizes.append(n.toInt());
    return sizes;
}
