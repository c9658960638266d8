// A slot click in a real window: the program's own display backend on the
// display in DISPLAY (bench/run.sh starts an Xvfb), at the scale
// SKARVEL_SCALE asks, over a copy of the sample collection whose every
// screenshot is one picture:
//   picture 0   a 220 x 165 JPEG, the screenshot's own size (the floor)
//   picture 1   a 4000 x 3000 JPEG
//   picture 2   a 4000 x 3000 PNG (not interlaced)
// The pictures come from SKARVEL_BENCH_PICTURES, a folder holding
// jpeg-220.jpg, jpeg-4000.jpg and png-4000.png (bench/run.sh makes them
// with skarvel_make_jpeg and skarvel_make_pictures). Counters per click:
//   read_bytes   bytes read (the picture, the catalogue, the display's replies)
//   file_bytes   the picture file's size, to hold read_bytes against
//   loads        picture files loaded
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "browser/form1.h"
#include "catalogue/paths.h"
#include "catalogue/profile.h"
#include "toolkit/application.h"
#include "toolkit/platform.h"
#include "bench/stats.h"

namespace {

using namespace skarvel;

const char* const pictures[] = {"jpeg-220.jpg", "jpeg-4000.jpg", "png-4000.png"};

// The sample collection with every entry's screenshot set to `picture`.
class Collection {
public:
    explicit Collection(const std::filesystem::path& picture) {
        std::string dir = (std::filesystem::temp_directory_path() / "skarvel-window-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        home_ = dir;
        std::filesystem::copy(SKARVEL_SAMPLE_DIR, home_, std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(picture, home_ / picture.filename());
        for (const auto& entry : std::filesystem::directory_iterator(home_ / "data")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line, out;
            while (std::getline(in, line)) {
                if (line.rfind("pic_small=", 0) == 0)
                    line = "pic_small=" + picture.filename().string() + (line.back() == '\r' ? "\r" : "");
                out += line + "\n";
            }
            in.close();
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << out;
        }
    }
    ~Collection() {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
};

// The program's windows on the real display, opened once for all cases.
class Program {
public:
    Program() {
        platform = make_platform();
        platform->begin_start(application_title);
        media = platform->make_media();
        backend = platform->open_display({.app_name = application_title, .icon = nullptr, .media = media});
        platform->end_start();
        app = std::make_unique<Application>(*backend);
        app->error_reporter = [this](const std::string& message) { errors.push_back(message); };
        app->on_picture_load = [this](const Control&, const std::string&) { ++loads; };
    }

    // The windows over `home`, shown and drawn, the display's answers taken.
    void open(const std::filesystem::path& home) {
        set_catalogue_home(home);
        std::filesystem::current_path(home);
        clear_profile_cache();
        if (!windows_made) {
            create_program_windows(*app);
            app->main_form()->show();
            windows_made = true;
        }
        form().click_demo();
        settle();
    }

    TForm1& form() { return *Form1; }

    void click(const Control& control) {
        const Rect b = control.bounds();
        const int x = b.x + b.width / 2, y = b.y + b.height / 2;
        app->dispatch({EventType::button_down, form().window(), x, y, {}});
        app->dispatch({EventType::button_up, form().window(), x, y, {}});
        app->paint_pending();
    }

    // Whatever the display has sent (exposes, focus), handled and drawn.
    void settle() {
        Event event;
        for (int i = 0; i < 1000 && backend->wait_event(event, i == 0 ? 50 : 0); ++i) app->dispatch(event);
        app->paint_pending();
    }

    std::unique_ptr<Platform> platform;
    std::shared_ptr<Media> media;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Application> app;
    bool windows_made = false;
    std::int64_t loads = 0;
    std::vector<std::string> errors;
};

Program& program() {
    static Program instance;
    return instance;
}

void BM_WindowSlotClick(benchmark::State& state) {
    const char* folder = std::getenv("SKARVEL_BENCH_PICTURES");
    if (!folder) {
        state.SkipWithError("SKARVEL_BENCH_PICTURES is not set");
        for (auto _ : state) {}
        return;
    }
    const std::filesystem::path picture = std::filesystem::path(folder) / pictures[state.range(0)];
    Collection collection(picture);
    Program& p = program();
    p.open(collection.home());
    std::vector<int> slots;
    for (int i = 1; i <= int(p.form().game.size()); ++i)
        if (p.form().game[i - 1]->visible()) slots.push_back(i);
    std::size_t next = 0;
    p.loads = 0;
    p.errors.clear();
    const double read_before = skarvel_bench::bytes_read();
    for (auto _ : state) p.click(*p.form().game[slots[next++ % slots.size()] - 1]);
    using C = benchmark::Counter;
    state.counters["read_bytes"] = C(skarvel_bench::bytes_read() - read_before, C::kAvgIterations);
    state.counters["file_bytes"] = double(std::filesystem::file_size(picture));
    state.counters["loads"] = C(double(p.loads), C::kAvgIterations);
    state.SetLabel(pictures[state.range(0)]);
    if (!p.errors.empty()) state.SkipWithError(("a handler failed: " + p.errors.front()).c_str());
    std::filesystem::current_path(std::filesystem::temp_directory_path());
}
BENCHMARK(BM_WindowSlotClick)->Apply(skarvel_bench::spread)->ArgName("picture")->Arg(0)->Arg(1)->Arg(2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
