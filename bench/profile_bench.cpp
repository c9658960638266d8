// One catalogue lookup on a 1,000-line file, with the parsed-file cache and
// without it. A click on an entry makes thirteen such lookups.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/profile.h"

namespace {

// A category file of eight entries padded with comment lines to 1,000 lines;
// the key asked for is the last of the last entry, so every lookup passes
// the whole file.
class CatalogueFile {
public:
    CatalogueFile() {
        std::string dir = (std::filesystem::temp_directory_path() / "skarvel-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        dir_ = dir;
        path_ = dir_ / "zaidimai.ini";
        const char* keys[] = {"pavadinimas", "kurejas",  "leidejas", "dydis",         "rusis",
                              "reikalavimai", "aprasymas", "tipas",   "pic_small",     "install",
                              "pic_big",      "kurejo_linkas", "leidejo_linkas"};
        std::ofstream out(path_, std::ios::binary);
        int lines = 0;
        for (int entry = 1; entry <= 8; ++entry) {
            out << "[file" << entry << "]\r\n";
            ++lines;
            for (int filler = 0; filler < 110; ++filler, ++lines) {
                out << "; notes on entry " << entry << ", line " << filler << "\r\n";
            }
            for (const char* key : keys) {
                out << key << " = value of " << key << " for entry " << entry << "\r\n";
                ++lines;
            }
        }
        for (; lines < 1000; ++lines) out << "; end\r\n";
        out.close();
        // Older than the cache's settling time, as a catalogue on a disc is.
        const std::time_t an_hour_ago = std::time(nullptr) - 3600;
        const struct timespec times[2] = {{an_hour_ago, 0}, {an_hour_ago, 0}};
        ::utimensat(AT_FDCWD, path_.c_str(), times, 0);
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

const CatalogueFile& catalogue() {
    static const CatalogueFile file;
    return file;
}

void lookup_loop(benchmark::State& state, bool cached) {
    const auto& file = catalogue().path();
    skarvel::set_profile_cache_enabled(cached);
    skarvel::clear_profile_cache();
    if (skarvel::read_profile_string(file, "file8", "leidejo_linkas", 80).count == 0) {
        state.SkipWithError("the catalogue file was not read");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(skarvel::read_profile_string(file, "file8", "leidejo_linkas", 80));
    }
    skarvel::set_profile_cache_enabled(true);
}

void BM_LookupCached(benchmark::State& state) { lookup_loop(state, true); }
void BM_LookupUncached(benchmark::State& state) { lookup_loop(state, false); }

BENCHMARK(BM_LookupCached);
BENCHMARK(BM_LookupUncached);

}  // namespace
