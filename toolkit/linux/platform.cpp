// The Linux platform: SDL windows on X11 or Wayland (toolkit/sdl/), the
// decoders and FreeType text of toolkit/linux/, xdg-open for targets.
#include "toolkit/platform.h"

#include <SDL.h>
#include <locale.h>
#include <malloc.h>

#include <optional>

#include "toolkit/sdl/sdl_backend.h"

namespace skarvel {
namespace {

class LinuxPlatform final : public Platform {
public:
    void begin_start(const std::string& app_name) override { environment_.emplace(app_name); }
    void end_start() override { environment_.reset(); }

    std::shared_ptr<Media> make_media() override { return skarvel::make_media(); }

    void prepare_fonts(const std::function<void()>& prepare) override {
        // Opening the display switches the process's locale for a moment
        // (the X input method is opened in the user's locale). This thread
        // keeps the "C" locale of its own, so the font configuration's
        // numbers are read the same whatever the other thread does.
        const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const locale_t before = c_locale ? uselocale(c_locale) : locale_t(0);
        prepare();
        // What that freed goes back to the system: the other threads do not
        // reuse this one's memory.
        malloc_trim(0);
        if (c_locale) {
            uselocale(before);
            freelocale(c_locale);
        }
    }

    std::unique_ptr<Backend> open_display(const DisplayOptions& options) override {
        return make_sdl_backend(
            {.app_name = options.app_name, .icon = options.icon, .media = options.media, .real_display = true});
    }

    std::string first_frame_line() const override {
        const char* driver = SDL_GetCurrentVideoDriver();
        return std::string("video driver: ") + (driver ? driver : "(null)");
    }

private:
    // Set before any other thread, and unset, only here.
    std::optional<SdlStartEnvironment> environment_;
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<LinuxPlatform>(); }

}  // namespace skarvel
