// Picture decoding, from a screenshot's size to a camera's, to show how the
// cost grows with the pixels: ns_per_px should stay about level.
//
// The pictures are made here with TurboJPEG (quality 85, 4:2:0, as most
// screenshots on a collection are stored): smooth shading with hard edges
// and some fine texture, so that neither flat colour nor noise dominates.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <turbojpeg.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/media.h"
#include "bench/emf_200.h"
#include "bench/stats.h"

namespace {

std::string make_jpeg(int width, int height) {
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(std::size_t(y) * width + x) * 3];
            const int block = ((x / 64) ^ (y / 48)) & 1;  // hard edges, like windows and text boxes
            const unsigned hash = (unsigned(x) * 2654435761u) ^ (unsigned(y) * 40503u);
            const int grain = int(hash >> 28);  // 0..15
            p[0] = static_cast<unsigned char>((x * 255 / width + grain) & 0xff);
            p[1] = static_cast<unsigned char>((y * 255 / height) / (block ? 2 : 1));
            p[2] = static_cast<unsigned char>(block ? 200 - grain : 40 + grain);
        }
    }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(tj, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0);
    std::string bytes = status == 0 ? std::string(reinterpret_cast<const char*>(out), size) : std::string();
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

const std::string& jpeg_of(int width, int height) {
    static std::map<std::pair<int, int>, std::string> made;
    auto it = made.find({width, height});
    if (it == made.end()) it = made.emplace(std::make_pair(width, height), make_jpeg(width, height)).first;
    return it->second;
}

long minor_faults() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

skarvel::Media& media() {
    static std::unique_ptr<skarvel::Media> instance = skarvel::make_media();
    return *instance;
}

void BM_DecodeJpeg(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::string& bytes = jpeg_of(width, height);
    if (bytes.empty()) {
        state.SkipWithError("the test picture could not be made");
        return;
    }
    const long faults_before = minor_faults();
    for (auto _ : state) {
        skarvel::Pixmap picture = media().decode_picture(skarvel::PictureFormat::jpeg, bytes, "bench.jpg");
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    using C = benchmark::Counter;
    const double pixels = double(width) * height;
    state.counters["px"] = pixels;
    state.counters["jpeg_bytes"] = double(bytes.size());
    // Pages the kernel had to hand out: a picture too large for the heap to
    // keep (over 32 MB) gets fresh pages every time, and on a virtual machine
    // each first touch of a page is expensive.
    state.counters["page_faults"] = C(double(minor_faults() - faults_before), C::kAvgIterations);
    // Seconds of CPU per pixel; shown with its prefix (n = nanoseconds).
    state.counters["s_per_px"] = C(pixels, C::kIsIterationInvariantRate | C::kInvert);
}
BENCHMARK(BM_DecodeJpeg)->Apply(skarvel_bench::spread)
    ->ArgNames({"w", "h"})
    ->Args({220, 165})
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMicrosecond);

// The same pictures as shown: as a screenshot (the top-left 220 x 165 of a
// fixed control, all that is decoded), and as the big picture in a window
// held to a 1024 x 740 work area (scaled down while decoding, then averaged).
// BM_DecodeJpeg above is what both cost when the whole picture is decoded.
void BM_DecodeJpegShown(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool screenshot = state.range(2) == 0;
    const std::string& bytes = jpeg_of(width, height);
    if (bytes.empty()) {
        state.SkipWithError("the test picture could not be made");
        return;
    }
    const skarvel::PictureShown shown =
        screenshot ? skarvel::PictureShown{{220, 165}, {}} : skarvel::PictureShown{{}, {1024, 740}};
    std::size_t kept = 0;
    for (auto _ : state) {
        skarvel::Pixmap picture = media().decode_picture(skarvel::PictureFormat::jpeg, bytes, "bench.jpg", shown);
        kept = picture.pixels.size();
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.counters["px"] = double(width) * height;
    state.counters["kept_px"] = double(kept);
}
BENCHMARK(BM_DecodeJpegShown)->Apply(skarvel_bench::spread)
    ->ArgNames({"w", "h", "fit"})
    ->Args({220, 165, 0})
    ->Args({1920, 1080, 0})
    ->Args({4000, 3000, 0})
    ->Args({1920, 1080, 1})
    ->Args({4000, 3000, 1})
    ->Unit(benchmark::kMicrosecond);

// The 200-polygon metafile (bench/emf_200.h, 16384 x 6103) played as a
// screenshot (its top-left 220 x 165 at its own scale) and fitted to a
// 1024 x 740 work area, as the picture window shows it.
void BM_PlayEmf200(benchmark::State& state) {
    static const std::string bytes = skarvel_bench::emf_200();
    const skarvel::PictureShown shown =
        state.range(0) == 0 ? skarvel::PictureShown{{220, 165}, {}} : skarvel::PictureShown{{}, {1024, 740}};
    std::size_t kept = 0;
    for (auto _ : state) {
        try {
            skarvel::Pixmap picture = media().decode_picture(skarvel::PictureFormat::emf, bytes, "emf-200.emf", shown);
            kept = picture.pixels.size();
            benchmark::DoNotOptimize(picture.pixels.data());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["kept_px"] = double(kept);
}
BENCHMARK(BM_PlayEmf200)->Apply(skarvel_bench::spread)->ArgName("fit")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
