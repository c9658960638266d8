// The one seam to the system the program runs on. make_platform() is the
// only place that knows which platform was built (toolkit/linux/platform.cpp
// with toolkit/sdl/, or toolkit/win32/platform.cpp; the SKARVEL_PLATFORM line
// of the top CMakeLists.txt picks the folder). The rest of the house asks it
// for what it needs and never asks which platform it is.
//
// What a platform gives:
//   - the decoders and the text (make_media),
//   - the window system (open_display),
//   - the opener that hands a target to the desktop (make_opener),
//   - the bridge that answers assistive technologies (make_accessibility_bridge),
//   - the file and system calls: catalogue/native/native_files.h and
//     native_system.h, linked from the same platform's sources.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/accessible.h"
#include "toolkit/backend.h"
#include "toolkit/desktop_open.h"
#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel {

struct DisplayOptions {
    // The window class and icon name the desktop groups and labels our windows by.
    std::string app_name;
    // 0xAARRGGBB, copied; none: no icon. Platforms whose programs carry their
    // icon as a resource (Windows) take that one instead.
    const Pixmap* icon = nullptr;
    // The decoders, made beforehand so that they can be put to work while
    // the display opens.
    std::shared_ptr<Media> media;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Before any other thread starts: what the window system reads from the
    // environment while it opens (the class the desktop groups our windows
    // by). end_start() takes it back once only one thread is left, so that
    // programs started from the browser do not inherit it.
    virtual void begin_start(const std::string& app_name) { (void)app_name; }
    virtual void end_start() {}

    virtual std::shared_ptr<Media> make_media() = 0;

    // Runs `prepare` (opening the fonts) on the calling thread, a thread of
    // its own, the way this platform's font configuration wants it read.
    virtual void prepare_fonts(const std::function<void()>& prepare) { prepare(); }

    // Opens the real display: only a real one will do. Throws ToolkitError
    // when there is none.
    virtual std::unique_ptr<Backend> open_display(const DisplayOptions& options) = 0;

    virtual std::unique_ptr<DesktopOpener> make_opener() { return make_desktop_opener(); }

    // Answers the desktop's assistive technologies about `app`'s windows;
    // null where there is no service to speak to.
    virtual std::unique_ptr<AccessibilityBridge> make_accessibility_bridge(Application& app) {
        return skarvel::make_accessibility_bridge(app);
    }

    // The line the start-up benchmark's build prints after its first frame:
    // on Linux the display driver in use, which it checks is a real one.
    virtual std::string first_frame_line() const = 0;
};

std::unique_ptr<Platform> make_platform();

}  // namespace skarvel
