// The Windows platform: USER32 windows and GDI text, WIC decoders, the shell
// for targets. The windows' icon comes from the program's resources.
#include "toolkit/platform.h"

#include "toolkit/win32/win32_backend.h"

namespace skarvel {
namespace {

class Win32Platform final : public Platform {
public:
    std::shared_ptr<Media> make_media() override { return skarvel::make_media(); }

    // Windows's fonts need no configuration read, in any locale.
    void prepare_fonts(const std::function<void()>& prepare) override { prepare(); }

    std::unique_ptr<Backend> open_display(const DisplayOptions& options) override {
        return make_win32_backend({.media = options.media});
    }

    std::string first_frame_line() const override { return "painted"; }
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<Win32Platform>(); }

}  // namespace skarvel
