// What a user waits for after each click and pointer move: the browser window
// on the headless backend (real fonts and decoders, no display) over the
// sample collection. Counters per iteration:
//   rects         rectangles presented
//   presented_px  pixels presented
//   loads         picture files loaded
//   button_px     the area of one category button, for comparison
//   read_bytes    bytes read from files (catalogue and pictures)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "browser/form1.h"
#include "catalogue/paths.h"
#include "catalogue/profile.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"
#include "bench/stats.h"

namespace {

using namespace skarvel;

// Counts what is presented instead of keeping every rectangle, so that a
// million iterations do not grow a list.
class CountingBackend final : public HeadlessBackend {
public:
    void present(WindowId, const std::vector<Rect>& dirty) override {
        for (const Rect& r : dirty) {
            ++rects;
            area += std::int64_t(r.width) * r.height;
        }
    }
    std::int64_t rects = 0;
    std::int64_t area = 0;
};

class Browser {
public:
    Browser() {
        // Catalogue beside the "executable", pictures relative to the current
        // directory, as when the program runs from the disc.
        set_catalogue_home(SKARVEL_SAMPLE_DIR);
        std::filesystem::current_path(SKARVEL_SAMPLE_DIR);
        app.error_reporter = [this](const std::string& message) { errors.push_back(message); };
        app.on_picture_load = [this](const Control&, const std::string&) { ++loads; };
        app.set_opener(std::make_unique<RecordingOpener>([](const std::string&) {}));
        create_program_windows(app);
        app.main_form()->show();
        app.paint_pending();
    }

    TForm1& form() { return *Form1; }

    void click(const Control& control) {
        const Rect b = control.bounds();
        const int x = b.x + b.width / 2, y = b.y + b.height / 2;
        app.dispatch({EventType::button_down, form().window(), x, y, {}});
        app.dispatch({EventType::button_up, form().window(), x, y, {}});
    }
    void move_to(Point p) { app.dispatch({EventType::pointer_move, form().window(), p.x, p.y, {}}); }

    // Starts counting for one benchmark.
    void reset() {
        backend.rects = backend.area = 0;
        loads = 0;
        errors.clear();
        read_at_reset = skarvel_bench::bytes_read();
    }

    // Reports the counts per iteration; a handler that failed spoils the run.
    void report(benchmark::State& state) {
        using C = benchmark::Counter;
        state.counters["rects"] = C(double(backend.rects), C::kAvgIterations);
        state.counters["presented_px"] = C(double(backend.area), C::kAvgIterations);
        state.counters["loads"] = C(double(loads), C::kAvgIterations);
        state.counters["read_bytes"] = C(skarvel_bench::bytes_read() - read_at_reset, C::kAvgIterations);
        // One category button's area, to hold presented_px against.
        const Rect demo = form().demo->bounds();
        state.counters["button_px"] = double(demo.width) * demo.height;
        if (!errors.empty()) state.SkipWithError(("a handler failed: " + errors.front()).c_str());
    }

    CountingBackend backend;
    Application app{backend};
    std::int64_t loads = 0;
    double read_at_reset = 0;
    std::vector<std::string> errors;
};

// The sample collection's catalogue with its games file padded to `megabytes`
// MB by comment lines before the entries, so that every scan of the file
// passes them. Pictures still come from the sample collection.
class PaddedCatalogue {
public:
    explicit PaddedCatalogue(int megabytes) {
        std::string dir = (std::filesystem::temp_directory_path() / "skarvel-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        home_ = dir;
        std::filesystem::copy(std::filesystem::path(SKARVEL_SAMPLE_DIR) / "data", home_ / "data");
        const auto games = home_ / "data" / "zaidimai.ini";
        std::ifstream in(games, std::ios::binary);
        const std::string entries((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::ofstream out(games, std::ios::binary | std::ios::trunc);
        const std::string line = "; padding of the games file, to make it large, line after line\r\n";
        for (std::size_t written = 0; written + line.size() < std::size_t(megabytes) << 20; written += line.size())
            out << line;
        out << entries;
        out.close();
        const std::time_t an_hour_ago = std::time(nullptr) - 3600;
        const struct timespec times[2] = {{an_hour_ago, 0}, {an_hour_ago, 0}};
        ::utimensat(AT_FDCWD, games.c_str(), times, 0);
        // The cache keeps a file only once its change time has settled too.
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
    ~PaddedCatalogue() {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
};

Browser& browser() {
    static Browser instance;
    return instance;
}

// The numbers (1 to 8) of the slots the current category shows.
std::vector<int> shown_slots(TForm1& form) {
    std::vector<int> slots;
    for (int i = 1; i <= int(form.game.size()); ++i)
        if (form.game[i - 1]->visible()) slots.push_back(i);
    return slots;
}

// The list loader: eight title lookups on the games file.
void BM_ListLoader(benchmark::State& state) {
    Browser& b = browser();
    b.form().click_demo();
    b.app.paint_pending();
    b.reset();
    for (auto _ : state) b.form().duomenu_ivedimas();
    b.report(state);
}
BENCHMARK(BM_ListLoader)->Apply(skarvel_bench::spread);

// A click on a list slot: thirteen lookups and a 220 x 165 screenshot, then
// the repaint. Each click takes the next entry, so every field changes.
// Arg: the games file's padding in MB (0: the sample's own file, 4 KB).
void BM_SlotClick(benchmark::State& state) {
    Browser& b = browser();
    const int padding_mb = int(state.range(0));
    static std::map<int, std::unique_ptr<PaddedCatalogue>> padded;
    if (padding_mb > 0) {
        auto& catalogue = padded[padding_mb];
        if (!catalogue) catalogue = std::make_unique<PaddedCatalogue>(padding_mb);
        set_catalogue_home(catalogue->home());
    }
    clear_profile_cache();
    b.form().click_demo();
    b.app.paint_pending();
    const std::vector<int> slots = shown_slots(b.form());
    std::size_t next = 0;
    b.reset();
    for (auto _ : state) {
        b.click(*b.form().game[slots[next++ % slots.size()] - 1]);
        b.app.paint_pending();
    }
    b.report(state);
    set_catalogue_home(SKARVEL_SAMPLE_DIR);
    clear_profile_cache();
}
BENCHMARK(BM_SlotClick)->Apply(skarvel_bench::spread)->ArgName("padding_mb")->Arg(0)->Arg(10)->Arg(100);

// The same click's handler alone, without routing and repaint.
void BM_SlotClickHandler(benchmark::State& state) {
    Browser& b = browser();
    b.form().click_demo();
    b.app.paint_pending();
    const std::vector<int> slots = shown_slots(b.form());
    std::size_t next = 0;
    b.reset();
    for (auto _ : state) b.form().show_entry(slots[next++ % slots.size()]);
    b.report(state);
}
BENCHMARK(BM_SlotClickHandler)->Apply(skarvel_bench::spread);

// A click on a category button: the list loader, the action button's caption
// and the header picture, then the repaint. The buttons are taken in turn.
void BM_CategoryClick(benchmark::State& state) {
    Browser& b = browser();
    TForm1& f = b.form();
    const Image* buttons[] = {f.demo, f.shareware, f.patch, f.software, f.drivers};
    std::size_t next = 0;
    b.reset();
    for (auto _ : state) {
        b.click(*buttons[next++ % std::size(buttons)]);
        b.app.paint_pending();
    }
    b.report(state);
}
BENCHMARK(BM_CategoryClick)->Apply(skarvel_bench::spread);

// A pointer move that changes nothing: over the background with no button
// lit (arg 0), or within a button that is lit already (arg 1). Nothing may be
// loaded or presented.
void BM_PointerMoveNothing(benchmark::State& state) {
    Browser& b = browser();
    TForm1& f = b.form();
    const bool over_lit_button = state.range(0) == 1;
    const Rect demo = f.demo->bounds();
    const Point a = over_lit_button ? Point{demo.x + 10, demo.y + 10} : Point{700, 60};
    const Point c{a.x + 1, a.y + 1};
    b.move_to(a);
    b.app.paint_pending();
    b.reset();
    bool flip = false;
    for (auto _ : state) {
        b.move_to((flip = !flip) ? c : a);
        b.app.paint_pending();
    }
    b.report(state);
}
BENCHMARK(BM_PointerMoveNothing)->Apply(skarvel_bench::spread)->ArgName("over_lit_button")->Arg(0)->Arg(1);

// A button swap: the pointer onto the demo button lights it, the pointer back
// onto the header picture puts it back. One swap per iteration, each a
// picture file and a repaint of that button's rectangle (button_px).
void BM_ButtonSwap(benchmark::State& state) {
    Browser& b = browser();
    TForm1& f = b.form();
    const Rect demo = f.demo->bounds();
    b.move_to({700, 60});
    b.app.paint_pending();
    b.reset();
    bool lit = false;
    for (auto _ : state) {
        b.move_to((lit = !lit) ? Point{demo.x + 10, demo.y + 10} : Point{700, 60});
        b.app.paint_pending();
    }
    b.report(state);
}
BENCHMARK(BM_ButtonSwap)->Apply(skarvel_bench::spread);

// Repainting the whole window, as after an expose.
void BM_FullRepaint(benchmark::State& state) {
    Browser& b = browser();
    b.reset();
    for (auto _ : state) {
        b.form().invalidate_all();
        b.app.paint_pending();
    }
    b.report(state);
}
BENCHMARK(BM_FullRepaint)->Apply(skarvel_bench::spread);

// Repainting one category button's rectangle.
void BM_ButtonRepaint(benchmark::State& state) {
    Browser& b = browser();
    const Rect demo = b.form().demo->bounds();
    b.reset();
    for (auto _ : state) {
        b.form().invalidate(demo);
        b.app.paint_pending();
    }
    b.report(state);
}
BENCHMARK(BM_ButtonRepaint)->Apply(skarvel_bench::spread);

}  // namespace
