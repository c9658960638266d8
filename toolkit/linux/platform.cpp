// The Linux platform: our own windows on Wayland (toolkit/wayland/), SDL's
// on X11 (toolkit/sdl/), the decoders and FreeType text of toolkit/linux/,
// xdg-open for targets.
#include "toolkit/platform.h"

#include <SDL.h>
#include <locale.h>
#include <malloc.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "toolkit/error.h"
#include "toolkit/sdl/sdl_backend.h"
#include "toolkit/wayland/wayland_backend.h"

namespace skarvel {
namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A Wayland session: its display named, or (with no X display named either)
// its usual socket there. SDL_VIDEODRIVER=x11 asks for X11 alone.
bool wayland_session() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "x11") return false;
    if (set("WAYLAND_DISPLAY") || set("WAYLAND_SOCKET")) return true;
    if (set("DISPLAY") || !set("XDG_RUNTIME_DIR")) return false;
    struct stat socket_stat {};
    return stat((std::string(std::getenv("XDG_RUNTIME_DIR")) + "/wayland-0").c_str(), &socket_stat) == 0;
}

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

    // Wayland through our own backend where the session has it and it
    // answers; X11 through SDL otherwise, and where Wayland fails but an X
    // display is named.
    std::unique_ptr<Backend> open_display(const DisplayOptions& options) override {
        std::string wayland_failure;
        if (wayland_session()) {
            if (auto backend = open_wayland_backend({.app_name = options.app_name, .media = options.media},
                                                    wayland_failure)) {
                wayland_ = true;
                return backend;
            }
            if (!set("DISPLAY")) throw ToolkitError("cannot open the display (DISPLAY is not set; " + wayland_failure + ")");
        }
        return make_sdl_backend({.app_name = options.app_name,
                                 .icon = options.icon,
                                 .media = options.media,
                                 .real_display = true,
                                 .x11_only = true,
                                 .wayland_failure = wayland_failure});
    }

    std::string first_frame_line() const override {
        if (wayland_) return "video driver: wayland";
        const char* driver = SDL_GetCurrentVideoDriver();
        return std::string("video driver: ") + (driver ? driver : "(null)");
    }

private:
    // Set before any other thread, and unset, only here.
    std::optional<SdlStartEnvironment> environment_;
    bool wayland_ = false;
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<LinuxPlatform>(); }

}  // namespace skarvel
