// One catalogue lookup with the parsed-file cache and without it, in category
// files of 10, 1,000, 100,000, 320,000 (10 MB) and 3,200,000 (100 MB) lines.
// A click on an entry makes thirteen such lookups. The first load of a
// category (the list loader's eight lookups on a fresh cache, as at start-up)
// is timed on the same files. Counter read_bytes: bytes read from files per
// iteration.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <chrono>
#include <thread>

#include "catalogue/profile.h"
#include "bench/stats.h"

namespace {

const char* const entry_keys[] = {"pavadinimas", "kurejas",  "leidejas", "dydis",         "rusis",
                                  "reikalavimai", "aprasymas", "tipas",   "pic_small",     "install",
                                  "pic_big",      "kurejo_linkas", "leidejo_linkas"};
constexpr int keys_per_entry = int(std::size(entry_keys));

// A category file of `line_count` lines. From 112 lines up it holds eight
// entries padded with comment lines; below that, one entry with as many of
// its keys as fit, the last kept. The key asked for ("leidejo_linkas" of
// "file8") is the last of the last entry, so every lookup passes the whole file.
class CatalogueFile {
public:
    explicit CatalogueFile(int line_count) {
        std::string dir = (std::filesystem::temp_directory_path() / "skarvel-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        dir_ = dir;
        path_ = dir_ / "zaidimai.ini";
        std::ofstream out(path_, std::ios::binary);
        int lines = 0;
        const int entries = line_count >= 8 * (keys_per_entry + 1) ? 8 : 1;
        const int filler = (line_count - entries * (keys_per_entry + 1)) / entries;
        for (int entry = 9 - entries; entry <= 8; ++entry) {
            out << "[file" << entry << "]\r\n";
            ++lines;
            for (int f = 0; f < filler; ++f, ++lines) {
                out << "; notes on entry " << entry << ", line " << f << "\r\n";
            }
            const int first_key = entries == 1 ? std::max(0, keys_per_entry - (line_count - 1)) : 0;
            for (int k = first_key; k < keys_per_entry; ++k) {
                out << entry_keys[k] << " = value of " << entry_keys[k] << " for entry " << entry << "\r\n";
                ++lines;
            }
        }
        for (; lines < line_count; ++lines) out << "; end\r\n";
        out.close();
        // Older than the cache's settling time, as a catalogue on a disc is.
        const std::time_t an_hour_ago = std::time(nullptr) - 3600;
        const struct timespec times[2] = {{an_hour_ago, 0}, {an_hour_ago, 0}};
        ::utimensat(AT_FDCWD, path_.c_str(), times, 0);
        // The cache keeps a file only once its change time has settled too.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    ~CatalogueFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path path_;
};

const CatalogueFile& catalogue(int line_count) {
    static std::map<int, std::unique_ptr<CatalogueFile>> files;
    auto& file = files[line_count];
    if (!file) file = std::make_unique<CatalogueFile>(line_count);
    return *file;
}

void lookup_loop(benchmark::State& state, bool cached) {
    const int line_count = int(state.range(0));
    const auto& file = catalogue(line_count).path();
    skarvel::set_profile_cache_enabled(cached);
    skarvel::clear_profile_cache();
    if (skarvel::read_profile_string(file, "file8", "leidejo_linkas", 80).count == 0) {
        state.SkipWithError("the catalogue file was not read");
        return;
    }
    const double read_before = skarvel_bench::bytes_read();
    for (auto _ : state) {
        benchmark::DoNotOptimize(skarvel::read_profile_string(file, "file8", "leidejo_linkas", 80));
    }
    const double read = skarvel_bench::bytes_read() - read_before;
    skarvel::set_profile_cache_enabled(true);
    state.counters["lines"] = line_count;
    state.counters["file_bytes"] = double(std::filesystem::file_size(file));
    state.counters["read_bytes"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}

void BM_LookupCached(benchmark::State& state) { lookup_loop(state, true); }
void BM_LookupUncached(benchmark::State& state) { lookup_loop(state, false); }

BENCHMARK(BM_LookupCached)->Apply(skarvel_bench::spread)->ArgName("lines")->Arg(10)->Arg(1000)->Arg(100000)
    ->Arg(320000)->Arg(3200000);
BENCHMARK(BM_LookupUncached)->Apply(skarvel_bench::spread)->ArgName("lines")->Arg(10)->Arg(1000)->Arg(100000)
    ->Arg(320000)->Arg(3200000);

// A category's first load on a fresh cache: the list loader's eight title
// lookups, as at start-up.
void BM_FirstLoad(benchmark::State& state) {
    const int line_count = int(state.range(0));
    const auto& file = catalogue(line_count).path();
    skarvel::set_profile_cache_enabled(true);
    const double read_before = skarvel_bench::bytes_read();
    for (auto _ : state) {
        skarvel::clear_profile_cache();
        for (const char* section : {"file1", "file2", "file3", "file4", "file5", "file6", "file7", "file8"})
            benchmark::DoNotOptimize(skarvel::read_profile_string(file, section, "pavadinimas", 80));
    }
    const double read = skarvel_bench::bytes_read() - read_before;
    state.counters["file_bytes"] = double(std::filesystem::file_size(file));
    state.counters["read_bytes"] = benchmark::Counter(read, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstLoad)->Apply(skarvel_bench::spread)->ArgName("lines")->Arg(1000)->Arg(320000)->Arg(3200000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
