// Our metafile player against GDI's: each NAME.emf in the folder named by
// SKARVEL_GDI_METAFILES is played by us and compared with NAME.bmp, the same
// metafile played by GDI under Wine onto white (tests/windows/gdi_metafiles.cpp,
// run by scripts/test-windows.sh). Without the folder there is nothing to
// compare and the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "toolkit/media.h"

namespace skarvel {
namespace {

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// How far apart a pixel of ours (over white, as GDI plays onto white) and
// GDI's are: the largest difference of a channel.
int distance(std::uint32_t ours, std::uint32_t gdi) {
    const std::uint32_t a = ours >> 24;
    int worst = 0;
    for (int shift : {16, 8, 0}) {
        const int c = static_cast<int>((((ours >> shift) & 0xff) * a + 255 * (255 - a) + 127) / 255);
        worst = std::max(worst, std::abs(c - static_cast<int>((gdi >> shift) & 0xff)));
    }
    return worst;
}

// The thresholds. GDI draws aliased: every edge pixel it covers is either
// fully painted or not at all, where ours is blended by its coverage, so
// the outlines of shapes differ by up to the full contrast along a band about
// one pixel wide (our pens are centred where GDI's lie to one side, which may
// widen it to two). Text is drawn by us in the fonts the program carries and
// by Wine in its own, whose letters differ in shape and advance: a line of
// text differs over a good part of its ink. A picture of shapes and text
// is mostly flat colour, where a wrong map mode, transform, clip, colour or
// bitmap shows as a whole area of differing pixels; that is what the
// thresholds catch: no more than 12 % of the pixels differing by more than
// a quarter of the range, and an average difference under 24 of 255.
constexpr double max_far_share = 0.12;
constexpr double max_mean = 24;

TEST(GdiAgreement, OurPlayerDrawsWhatGdiDraws) {
    const char* folder = std::getenv("SKARVEL_GDI_METAFILES");
    if (!folder) GTEST_SKIP() << "SKARVEL_GDI_METAFILES is not set (scripts/test-windows.sh sets it)";
    const std::unique_ptr<Media> media = make_media();
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".bmp") continue;
        std::filesystem::path emf = entry.path();
        emf.replace_extension(".emf");
        SCOPED_TRACE(emf.string());
        ASSERT_TRUE(std::filesystem::exists(emf));
        const Pixmap gdi = media->decode_picture(PictureFormat::bmp, read(entry.path()), entry.path().string());
        const Pixmap ours = media->decode_picture(PictureFormat::emf, read(emf), emf.string());
        ASSERT_EQ(ours.width, gdi.width);
        ASSERT_EQ(ours.height, gdi.height);
        double total = 0;
        std::size_t far = 0;
        for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
            const int d = distance(ours.pixels[i], gdi.pixels[i]);
            total += d;
            far += d > 64;
        }
        const double mean = total / static_cast<double>(ours.pixels.size());
        const double share = static_cast<double>(far) / static_cast<double>(ours.pixels.size());
        std::printf("%s: mean difference %.2f of 255, %.2f %% of pixels differ by more than 64\n",
                    emf.filename().string().c_str(), mean, 100 * share);
        EXPECT_LT(mean, max_mean);
        EXPECT_LT(share, max_far_share);
        ++compared;
    }
    EXPECT_GE(compared, 5);
}

}  // namespace
}  // namespace skarvel
