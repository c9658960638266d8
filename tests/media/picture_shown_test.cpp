// Decoding no more of a picture than is shown: the top-left part a
// fixed-size control shows must be the very pixels of the whole picture, and
// a picture scaled down to fit must be averaged, not sampled.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/error.h"
#include "toolkit/media.h"

namespace skarvel {
namespace {

// A picture with edges, gradients and fine grain in every channel, so that a
// column or row off, or colour smoothed differently at an edge, shows.
std::string make_jpeg(int width, int height, int subsampling, bool progressive, int pixel_format = TJPF_RGB) {
    const int channels = tjPixelSize[pixel_format];
    std::vector<unsigned char> pixels(std::size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned grain = (unsigned(x) * 2654435761u ^ unsigned(y) * 40503u ^ unsigned(c) * 977u) >> 27;
                const int edge = ((x / 7) ^ (y / 5)) & 1;
                pixels[(std::size_t(y) * width + x) * channels + c] =
                    static_cast<unsigned char>((x * 3 + y * (c + 1) + edge * 90 + int(grain)) & 0xff);
            }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
    const int status = tjCompress2(tj, pixels.data(), width, 0, height, pixel_format, &out, &size, subsampling, 90,
                                   flags);
    std::string bytes = status == 0 ? std::string(reinterpret_cast<const char*>(out), size) : std::string();
    tjFree(out);
    tjDestroy(tj);
    return bytes;
}

void put_be16(std::string& b, std::size_t at, unsigned v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}

std::string error_of(Media& media, const std::string& bytes, const PictureShown& shown) {
    try {
        media.decode_picture(PictureFormat::jpeg, bytes, "p.jpg", shown);
    } catch (const PictureError& e) {
        return e.what();
    }
    return "(decoded)";
}

class Shown : public testing::Test {
protected:
    std::unique_ptr<Media> media = make_media();
};

TEST_F(Shown, TopLeftPartIsTheWholePicturesPixels) {
    struct Kind {
        const char* what;
        int subsampling;
        bool progressive;
        int pixel_format;
    };
    const Kind kinds[] = {
        {"4:2:0", TJSAMP_420, false, TJPF_RGB}, {"4:2:2", TJSAMP_422, false, TJPF_RGB},
        {"4:4:0", TJSAMP_440, false, TJPF_RGB}, {"4:4:4", TJSAMP_444, false, TJPF_RGB},
        {"grey", TJSAMP_GRAY, false, TJPF_GRAY}, {"progressive 4:2:0", TJSAMP_420, true, TJPF_RGB},
        {"CMYK", TJSAMP_444, false, TJPF_CMYK},
    };
    // Parts on block boundaries and off them, narrower than the picture but
    // as high, and larger than the picture on one side.
    const Size parts[] = {{220, 165}, {17, 9}, {1, 1}, {64, 301}, {333, 40}, {500, 500}};
    for (const Kind& kind : kinds) {
        const std::string bytes = make_jpeg(333, 301, kind.subsampling, kind.progressive, kind.pixel_format);
        ASSERT_FALSE(bytes.empty()) << kind.what;
        const Pixmap whole = media->decode_picture(PictureFormat::jpeg, bytes, "p.jpg");
        for (const Size part : parts) {
            const Pixmap shown = media->decode_picture(PictureFormat::jpeg, bytes, "p.jpg", {part, {}});
            const int w = std::min(part.width, 333), h = std::min(part.height, 301);
            ASSERT_EQ(shown.width, w) << kind.what;
            ASSERT_EQ(shown.height, h) << kind.what;
            int differing = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) differing += shown.at(x, y) != whole.at(x, y);
            EXPECT_EQ(differing, 0) << kind.what << ", part " << w << " x " << h;
        }
    }
}

TEST_F(Shown, DamageIsFoundInThePartDecodedOnly) {
    const std::string bytes = make_jpeg(320, 480, TJSAMP_420, false);
    const PictureShown screenshot{{220, 165}, {}};
    // Cut within the rows shown: the whole picture's message.
    const std::string early = bytes.substr(0, bytes.size() / 6);
    const std::string whole_message = error_of(*media, early, {});
    EXPECT_EQ(whole_message.rfind("Damaged picture in file p.jpg (", 0), 0u) << whole_message;
    EXPECT_EQ(error_of(*media, early, screenshot), whole_message);
    // Cut well below them: the part shown is all there and shows.
    const std::string late = bytes.substr(0, bytes.size() * 3 / 4);
    EXPECT_NE(error_of(*media, late, {}), "(decoded)");
    const Pixmap part = media->decode_picture(PictureFormat::jpeg, late, "p.jpg", screenshot);
    const Pixmap full = media->decode_picture(PictureFormat::jpeg, bytes, "p.jpg", screenshot);
    EXPECT_TRUE(part.pixels == full.pixels);
    // Garbage in the first rows.
    std::string corrupt = bytes;
    const std::size_t scan = corrupt.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    for (std::size_t i = scan + 40; i < scan + 240; ++i) corrupt[i] = char(0xff);
    EXPECT_EQ(error_of(*media, corrupt, screenshot).rfind("Damaged picture in file p.jpg (", 0), 0u);
}

// A few KB claiming a huge picture: the limits are those of the whole
// picture, and a part of a cut one costs the part's memory, not the
// picture's (here the address space is held to 64 MB more than at the start,
// where the whole 10000 x 10000 picture alone would need 400 MB).
TEST_F(Shown, HugeHeaderWithLittleDataStaysWithinItsPart) {
    std::string bytes = make_jpeg(64, 48, TJSAMP_420, false);
    const std::size_t sof = bytes.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    put_be16(bytes, sof + 5, 16000);
    put_be16(bytes, sof + 7, 16000);
    for (const PictureShown& shown : {PictureShown{}, PictureShown{{220, 165}, {}}, PictureShown{{}, {1024, 740}}})
        EXPECT_EQ(error_of(*media, bytes, shown), "Picture in file p.jpg is too large (16000 x 16000 pixels)");

    put_be16(bytes, sof + 5, 10000);
    put_be16(bytes, sof + 7, 10000);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
#endif
    EXPECT_EXIT(
        {
            std::string maps;
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            // What the process has mapped now, from its own statistics.
            std::FILE* status = std::fopen("/proc/self/statm", "r");
            unsigned long pages = 0;
            if (!status || std::fscanf(status, "%lu", &pages) != 1) std::_Exit(2);
            std::fclose(status);
            limit.rlim_cur = rlim_t(pages) * 4096 + (rlim_t(64) << 20);
            setrlimit(RLIMIT_AS, &limit);
            for (const PictureShown& shown : {PictureShown{{220, 165}, {}}, PictureShown{{}, {1024, 740}}}) {
                const std::string message = error_of(*media, bytes, shown);
                if (message.rfind("Damaged picture in file p.jpg (", 0) != 0) {
                    std::fprintf(stderr, "%s\n", message.c_str());
                    std::_Exit(1);
                }
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FittedSize, KeepsTheAspectWithinTheLimit) {
    struct Case {
        Size size, limit, want;
    };
    const Case cases[] = {
        {{10000, 10000}, {1024, 740}, {740, 740}},
        {{4000, 1000}, {1000, 1000}, {1000, 250}},
        {{640, 480}, {1024, 740}, {640, 480}},    // fits: as it is
        {{1024, 740}, {1024, 740}, {1024, 740}},  // exactly
        {{16384, 1}, {1000, 700}, {1000, 1}},     // never less than a pixel
        {{1, 16384}, {1000, 700}, {1, 700}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitted_size(c.size, c.limit), c.want) << c.size.width << " x " << c.size.height;
}

TEST(ShrinkToFit, AveragesWhatItDrops) {
    // One-pixel black and white lines: sampling would give black or white.
    Pixmap lines(400, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) lines.at(x, y) = x % 2 ? 0xffffffffu : 0xff000000u;
    const Pixmap small = shrink_to_fit(lines, {100, 100});
    ASSERT_EQ(small.width, 100);
    ASSERT_EQ(small.height, 50);
    for (std::uint32_t p : small.pixels) ASSERT_EQ(p, 0xff808080u) << std::hex << p;
    // A scale that is not a whole number: each pixel covers three lines and
    // part of a fourth, never lines of one colour only.
    const Pixmap odd = shrink_to_fit(lines, {130, 130});
    ASSERT_EQ(odd.width, 130);
    for (std::uint32_t p : odd.pixels) ASSERT_TRUE((p & 0xff) > 64 && (p & 0xff) < 192) << std::hex << p;

    // A see-through pixel's colour does not bleed into what is seen.
    Pixmap edge(4, 4, 0x00000000u);
    for (int y = 0; y < 4; ++y) edge.at(0, y) = edge.at(1, y) = 0xffff0000u;
    const Pixmap half = shrink_to_fit(edge, {1, 1});
    EXPECT_EQ(half.at(0, 0), 0x80ff0000u);
}

TEST_F(Shown, PictureScaledToFitLooksLikeTheWholeOneAveraged) {
    const std::string bytes = make_jpeg(2000, 1000, TJSAMP_420, false);
    const Pixmap whole = media->decode_picture(PictureFormat::jpeg, bytes, "p.jpg");
    const Pixmap fitted = media->decode_picture(PictureFormat::jpeg, bytes, "p.jpg", {{}, {300, 300}});
    ASSERT_EQ(fitted.width, 300);
    ASSERT_EQ(fitted.height, 150);
    // Scaling by the decoder's DCT and then averaging is not the same sum as
    // averaging the whole picture, but close to it; a picture sampled instead
    // of averaged is off by the grain and the edges (tens of levels).
    const Pixmap reference = shrink_to_fit(whole, {300, 300});
    double difference = 0;
    for (std::size_t i = 0; i < fitted.pixels.size(); ++i) {
        ASSERT_EQ(fitted.pixels[i] >> 24, 0xffu);
        for (int shift : {16, 8, 0})
            difference += std::abs(int((fitted.pixels[i] >> shift) & 0xff) - int((reference.pixels[i] >> shift) & 0xff));
    }
    EXPECT_LT(difference / double(fitted.pixels.size() * 3), 6.0);
    // A picture that fits is left as it is.
    EXPECT_TRUE(media->decode_picture(PictureFormat::jpeg, bytes, "p.jpg", {{}, {2000, 1000}}).pixels == whole.pixels);
}

}  // namespace
}  // namespace skarvel

namespace skarvel {
namespace {

// A file in memory that counts how far it was read.
class CountingStream final : public PictureStream {
public:
    explicit CountingStream(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(char* into, std::size_t size) override {
        const std::size_t n = std::min(size, bytes_.size() - at_);
        std::memcpy(into, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    std::string read_rest() override {
        std::string rest = bytes_.substr(at_);
        at_ = bytes_.size();
        return rest;
    }
    std::size_t read_so_far() const { return at_; }

private:
    std::string bytes_;
    std::size_t at_ = 0;
};

std::string error_of_stream(Media& media, PictureStream& file) {
    try {
        media.decode_picture(PictureFormat::jpeg, file, "p.jpg", {{220, 165}, {}});
    } catch (const PictureError& e) {
        return e.what();
    }
    return "(decoded)";
}

TEST_F(Shown, TopLeftPartFromAFileIsTheSamePixels) {
    struct Kind {
        int subsampling;
        bool progressive;
        int pixel_format;
    };
    for (const Kind& kind : {Kind{TJSAMP_420, false, TJPF_RGB}, Kind{TJSAMP_444, true, TJPF_RGB},
                             Kind{TJSAMP_GRAY, false, TJPF_GRAY}, Kind{TJSAMP_444, false, TJPF_CMYK}}) {
        const std::string bytes = make_jpeg(333, 201, kind.subsampling, kind.progressive, kind.pixel_format);
        for (const PictureShown& shown : {PictureShown{{220, 165}, {}}, PictureShown{{17, 300}, {}},
                                          PictureShown{{333, 201}, {}}, PictureShown{{500, 500}, {}},
                                          PictureShown{{}, {100, 100}}, PictureShown{}}) {
            SCOPED_TRACE(testing::Message() << kind.subsampling << (kind.progressive ? " progressive" : "") << ", part "
                                            << shown.top_left.width << "x" << shown.top_left.height);
            CountingStream file(bytes);
            const Pixmap from_file = media->decode_picture(PictureFormat::jpeg, file, "p.jpg", shown);
            const Pixmap from_memory = media->decode_picture(PictureFormat::jpeg, bytes, "p.jpg", shown);
            ASSERT_EQ(from_file.width, from_memory.width);
            ASSERT_EQ(from_file.height, from_memory.height);
            EXPECT_TRUE(from_file.pixels == from_memory.pixels);
        }
    }
}

// A screenshot of a big baseline photo reads the file only as far as its
// rows; a progressive one needs every scan, so all of it.
TEST_F(Shown, TopLeftPartOfABaselineFileReadsOnlyItsBeginning) {
    const std::string baseline = make_jpeg(4000, 3000, TJSAMP_420, false);
    CountingStream file(baseline);
    const Pixmap part = media->decode_picture(PictureFormat::jpeg, file, "big.jpg", {{220, 165}, {}});
    EXPECT_EQ(part.width, 220);
    EXPECT_LE(file.read_so_far(), baseline.size() * 15 / 100) << "of " << baseline.size();

    const std::string progressive = make_jpeg(1000, 750, TJSAMP_420, true);
    CountingStream whole(progressive);
    media->decode_picture(PictureFormat::jpeg, whole, "p.jpg", {{220, 165}, {}});
    EXPECT_EQ(whole.read_so_far(), progressive.size());

    // Cut below the part: it shows; cut inside it: damaged, as from memory.
    CountingStream cut_below(baseline.substr(0, baseline.size() / 2));
    EXPECT_TRUE(media->decode_picture(PictureFormat::jpeg, cut_below, "cut.jpg", {{220, 165}, {}}).pixels ==
                part.pixels);
    CountingStream cut_inside(baseline.substr(0, 2000));
    EXPECT_THROW(media->decode_picture(PictureFormat::jpeg, cut_inside, "cut.jpg", {{220, 165}, {}}), PictureError);
    CountingStream empty("");
    EXPECT_EQ(error_of_stream(*media, empty), "File p.jpg is empty");
}

}  // namespace
}  // namespace skarvel
