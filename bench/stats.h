// Every benchmark is run several times (bench/run.sh asks for repetitions);
// the smallest and largest run show the machine's noise beside the median.
//   BENCHMARK(BM_Something)->Apply(skarvel_bench::spread);
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace skarvel_bench {

inline double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
inline double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

inline void spread(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", smallest)->ComputeStatistics("max", largest);
}

// Bytes this process has read from files so far (the rchar of /proc/self/io).
inline double bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string name;
    double value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return 0;
}

}  // namespace skarvel_bench
