// The SDL2 backend: windows, presenting pixels, the pointer's shape, events.
//
//   SdlBackend()       hints, SDL_Init, the window class (scoped environment)
//   create_window      roles: main, utility (owned), dialog (modal, centred on owner);
//                      the first one settles the scale (HiDPI)
//   set_client_size    a new size without moving or raising the window
//   set_visible        hiding and showing keeps the place; the icon before the first map;
//                      nothing is shown that cannot be drawn in
//   surface, present   painting in place into the window surface, then its dirty rectangles
//   set_cursor         system cursors, created once
//   wait_event         SDL events to ours; on X11 our own wait on the connection

#include "toolkit/sdl/sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "toolkit/error.h"
#include "toolkit/linux/end_on_signals.h"
#include "toolkit/sdl/backend_scale.h"
#include "toolkit/sdl/backend_x11.h"

namespace skarvel {
namespace {

struct WindowState {
    SDL_Window* sdl = nullptr;
    WindowRole role = WindowRole::main;
    WindowId owner = no_window;
    bool visible = false;
    std::optional<Point> hidden_at;  // where it was when last hidden, in pixels
    bool icon_set = false;
    // The surface last handed out for painting; a new one (after a resize)
    // starts blank, so it gets the whole picture, not just the changed
    // rectangles.
    SDL_Surface* surface = nullptr;
    Size surface_size;
    // Only for a screen whose pixels are laid out otherwise than ours.
    std::optional<Pixmap> shadow;
};

bool same_layout_as_pixmap(const SDL_Surface* s) {
    // 0xAARRGGBB in a 32-bit word; the X server ignores the alpha byte of XRGB.
    return s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
}

std::string key_name(const SDL_Keysym& key) {
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    case SDLK_SPACE: return "space";
    case SDLK_TAB: return key.mod & KMOD_SHIFT ? "Shift+Tab" : "Tab";  // Shift+Tab goes back
    case SDLK_ESCAPE: return "Escape";
    default:
        // Alt+1 and the like name their modifier: they are other keys to us.
        if (key.mod & KMOD_ALT) return std::string("Alt+") + SDL_GetKeyName(key.sym);
        return SDL_GetKeyName(key.sym);
    }
}

bool alive = false;

// Window units to pixels and back. Pointer positions left of or above a
// window (a drag out of it) stay negative.
int units(int pixels, int scale) { return pixels >= 0 ? pixels / scale : -((-pixels + scale - 1) / scale); }

bool library_present(const char* soname) {
    void* library = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (library) dlclose(library);
    return library != nullptr;
}

// Why no driver that shows a window started. SDL's own word ("No available
// video device" when it has no fallback driver) says neither which session
// was looked for nor what kept it from being used. SDL opens the libraries
// of both window systems at run time and needs, besides Xlib (which the
// program links), Xext's XMissingExtension for X11 and Wayland's client
// library: a machine without one of them gets no window on that system
// whatever its server offers.
std::string no_display_reason(const std::string& driver, const std::string& wayland_failure) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked && std::strcmp(asked, "x11") != 0 && std::strcmp(asked, "wayland") != 0)
        return std::string("SDL_VIDEODRIVER=") + asked + " asks for a driver that shows no window";
    const std::string x = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    std::string why;
    if (x.empty() && wayland.empty()) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        if (x.empty())
            why = "DISPLAY is not set";
        else if (!library_present("libXext.so.6"))
            why = "DISPLAY=" + x + " needs libXext.so.6, which is not installed";
        else
            why = "no X11 display at DISPLAY=" + x;
        why += "; ";
        if (!wayland_failure.empty())
            why += wayland_failure;
        else if (wayland.empty())
            why += "WAYLAND_DISPLAY is not set";
        else if (!library_present("libwayland-client.so.0"))
            why += "WAYLAND_DISPLAY=" + wayland + " needs libwayland-client.so.0, which is not installed";
        else
            why += "no Wayland display at WAYLAND_DISPLAY=" + wayland;
    }
    if (!driver.empty()) why += "; SDL offered only its " + driver + " driver";
    return why;
}

class SdlBackend final : public Backend {
public:
    explicit SdlBackend(const SdlBackendOptions& options) : app_name_(options.app_name), media_(options.media) {
        if (alive) throw ToolkitError("an SDL backend is already running");
        if (options.icon && options.icon->width > 0 && options.icon->height > 0) icon_ = *options.icon;

        // The window surface would otherwise go through OpenGL: slower to start
        // and several times the memory, for nothing we use.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Closing the last window is the program's decision (close_request), not SDL's.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // A desktop program: let the compositor and the screensaver do their work.
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_APP_NAME, app_name_.c_str());
        // SDL drops a click that comes with the window getting the focus:
        // under a click-to-focus window manager, a slot clicked in the
        // browser while the picture window had the focus did nothing.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Wayland, asked for or not, was ours to try; a driver that shows
        // no window, asked for, is still refused below.
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (options.x11_only && (!asked || !*asked || std::strcmp(asked, "wayland") == 0))
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        // SDL would turn SIGTERM and Ctrl+C into a quit event, which only an
        // idle event loop reads: a program busy in a picture or stalled on a
        // scratched disc would not end. Ours end it at once instead.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        end_at_once_on_signals();
        {
            // Sets nothing that the program's start set already.
            SdlStartEnvironment environment(app_name_);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                const std::string sdl_error = SDL_GetError();
                if (!options.real_display) throw ToolkitError("cannot open the display (" + sdl_error + ")");
                throw ToolkitError("cannot open the display (" + no_display_reason("", options.wayland_failure) + "; SDL: " + sdl_error + ")");
            }
        }
        if (options.real_display) {
            const char* driver = SDL_GetCurrentVideoDriver();
            const std::string name = driver ? driver : "";
            if (name != "x11" && name != "wayland") {
                SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
                if (SDL_WasInit(0) == 0) SDL_Quit();
                throw ToolkitError("cannot open the display (" + no_display_reason(name, options.wayland_failure) + ")");
            }
        }
        alive = true;
        // No text entry anywhere: keeps input methods from popping up.
        SDL_StopTextInput();
    }

    ~SdlBackend() override {
        for (auto& [id, w] : windows_) SDL_DestroyWindow(w.sdl);
        windows_.clear();
        for (auto& c : cursors_)
            if (c) SDL_FreeCursor(c);
        media_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (SDL_WasInit(0) == 0) SDL_Quit();
        alive = false;
    }

    Media& media() override {
        if (!media_) media_ = make_media();
        return *media_;
    }

    WindowId create_window(const WindowSpec& settings) override {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (settings.role == WindowRole::utility) flags |= SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR;
        SDL_Window* owner = settings.owner != no_window ? state(settings.owner).sdl : nullptr;

        const Size size{std::max(1, settings.client_size.width), std::max(1, settings.client_size.height)};
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (settings.position) {
            x = settings.position->x * scale_;
            y = settings.position->y * scale_;
        } else if (settings.role == WindowRole::dialog && owner) {
            Point p = centred_over(owner, {size.width * scale_, size.height * scale_});
            x = p.x;
            y = p.y;
        } else {
            // Centred, a window larger than the work area would hang over
            // its edges, the title bar (by which it is moved) above the top
            // one: on that side it starts at the work area's edge instead.
            SDL_Rect area;
            if (SDL_GetDisplayUsableBounds(0, &area) == 0) {
                if (size.width * scale_ > area.w) x = area.x;
                if (size.height * scale_ > area.h) y = area.y;
            }
        }
        SDL_Window* w = SDL_CreateWindow(settings.title.c_str(), x, y, size.width * scale_, size.height * scale_, flags);
        // A window the display will not make: nothing, not even the error box, can be shown.
        if (!w) throw DisplayError(sdl_failure(window_named("cannot create", settings.title)));
        if (!scale_chosen_) {
            // The X resources come with the display connection, which only a
            // window lets us reach: the first window is made at the plain
            // size and, on a HiDPI screen, enlarged before it is ever shown.
            scale_chosen_ = true;
            scale_ = choose_scale(w, size);
            if (scale_ != 1) {
                SDL_SetWindowSize(w, size.width * scale_, size.height * scale_);
                if (settings.position)
                    SDL_SetWindowPosition(w, settings.position->x * scale_, settings.position->y * scale_);
                else
                    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }

        x11::set_legacy_title(w, settings.title);
        x11::set_icon_name(w, app_name_);
        // The browser and the picture window are tool windows: a close button
        // and nothing else. The error box keeps what dialogs have.
        if (settings.role != WindowRole::dialog) x11::offer_close_only(w);
        // The picture window is no one's on X11: the browser comes above it
        // when clicked.
        if (owner && settings.role == WindowRole::dialog) SDL_SetWindowModalFor(w, owner);

        if (x11_fd_ < 0) x11_fd_ = x11::connection_fd(w);

        WindowId id = SDL_GetWindowID(w);
        WindowState& state = windows_[id];
        state.sdl = w;
        state.role = settings.role;
        state.owner = settings.owner;
        return id;
    }

    void destroy_window(WindowId window) override {
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        SDL_DestroyWindow(it->second.sdl);
        windows_.erase(it);
    }

    void set_visible(WindowId window, bool visible) override {
        WindowState& w = state(window);
        if (visible == w.visible) return;
        if (!visible) {
            w.hidden_at = pixel_position(w);
            SDL_HideWindow(w.sdl);
            w.visible = false;
            return;
        }
        // The icon goes on a window just before it is first mapped, where the
        // window manager reads it: a 256-pixel icon is half a megabyte for
        // the X server, and the picture window may never be shown at all.
        if (!w.icon_set) {
            set_icon(w.sdl);
            w.icon_set = true;
        }
        if (w.role == WindowRole::utility) x11::prepare_map(w.sdl, x11::Kind::secondary);
        if (w.role == WindowRole::dialog) x11::prepare_map(w.sdl, x11::Kind::dialog);
        SDL_ShowWindow(w.sdl);
        w.visible = true;
        // A window manager may place a re-mapped window anew; put it back.
        if (w.hidden_at) {
            SDL_PumpEvents();
            if (pixel_position(w) != *w.hidden_at) SDL_SetWindowPosition(w.sdl, w.hidden_at->x, w.hidden_at->y);
        }
    }

    void set_title(WindowId window, const std::string& utf8) override {
        SDL_Window* w = state(window).sdl;
        SDL_SetWindowTitle(w, utf8.c_str());
        x11::set_legacy_title(w, utf8);
    }

    void set_client_size(WindowId window, Size size) override {
        SDL_Window* w = state(window).sdl;
        const int width = std::max(1, size.width) * scale_, height = std::max(1, size.height) * scale_;
        // A window shown again with another picture keeps its place in the
        // stack and on the screen.
        if (!x11::resize_in_place(w, width, height)) {
            SDL_SetWindowSize(w, width, height);
            return;
        }
        // SDL takes the new size from the server's answer: wait a little
        // for it (the window manager may take a moment), so that the next
        // paint gets a surface of the new size. The events pumped meanwhile
        // stay queued for wait_event.
        for (int tries = 0; tries < 40; ++tries) {
            SDL_PumpEvents();
            int now_width = 0, now_height = 0;
            SDL_GetWindowSize(w, &now_width, &now_height);
            if (now_width == width && now_height == height) break;
            SDL_Delay(5);
        }
    }

    // Positions on the screen are in window units too, so that a window
    // placed by the program lands where it would on an ordinary screen.
    Point position(WindowId window) override {
        const Point p = pixel_position(state(window));
        return {units(p.x, scale_), units(p.y, scale_)};
    }

    void set_position(WindowId window, Point position) override {
        WindowState& w = state(window);
        // Already there (to within a pixel of rounding): not moved at all.
        if (this->position(window) == position) return;
        const Point p{position.x * scale_, position.y * scale_};
        SDL_SetWindowPosition(w.sdl, p.x, p.y);
        if (!w.visible) w.hidden_at = p;
    }

    void raise(WindowId window) override { SDL_RaiseWindow(state(window).sdl); }

    Size screen_size() override {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(0, &r) != 0) return {};
        return {r.w / scale_, r.h / scale_};
    }

    Rect work_area() override {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
            const Size screen = screen_size();
            return {0, 0, screen.width, screen.height};
        }
        return {units(r.x, scale_), units(r.y, scale_), r.w / scale_, r.h / scale_};
    }

    Size frame_size(WindowId window) override {
        const x11::FrameSize frame = x11::frame_size(state(window).sdl);
        // Rounded up: the frame must fit whole.
        return {(frame.width + scale_ - 1) / scale_, (frame.height + scale_ - 1) / scale_};
    }

    int scale() const override { return scale_; }

    WindowSurface surface(WindowId window) override {
        WindowState& w = state(window);
        SDL_ClearError();
        SDL_Surface* target = SDL_GetWindowSurface(w.sdl);
        if (!target) throw DisplayError(cannot_draw(w.sdl));
        bool fresh = false;
        if (target != w.surface || Size{target->w, target->h} != w.surface_size) {
            w.surface = target;
            w.surface_size = {target->w, target->h};
            fresh = true;
        }
        if (same_layout_as_pixmap(target) && !SDL_MUSTLOCK(target) && target->pitch % 4 == 0) {
            w.shadow.reset();
            return {Canvas(static_cast<std::uint32_t*>(target->pixels), target->w, target->h, target->pitch / 4,
                           scale_),
                    fresh};
        }
        // Any other screen format (16-bit, paletted): painted in our own
        // layout and converted when presented.
        if (!w.shadow || w.shadow->width != target->w || w.shadow->height != target->h) {
            w.shadow = Pixmap(target->w, target->h);
            fresh = true;
        }
        Canvas canvas(*w.shadow);
        canvas.scale = scale_;
        return {canvas, fresh};
    }

    void present(WindowId window, const std::vector<Rect>& dirty) override {
        if (dirty.empty()) return;
        WindowState& w = state(window);
        SDL_Surface* target = SDL_GetWindowSurface(w.sdl);
        // Replaced since it was painted: the next paint starts afresh.
        if (!target || target != w.surface) return;

        const Rect bounds{0, 0, target->w, target->h};
        std::vector<SDL_Rect> rects;
        for (const Rect& d : dirty) {
            Rect r = Rect{d.x * scale_, d.y * scale_, d.width * scale_, d.height * scale_}.intersect(bounds);
            if (!r.empty()) rects.push_back({r.x, r.y, r.width, r.height});
        }
        if (rects.empty()) return;
        if (w.shadow) convert(*w.shadow, target, rects);
        SDL_UpdateWindowSurfaceRects(w.sdl, rects.data(), int(rects.size()));
    }

    void set_cursor(CursorShape shape) override {
        if (shape == cursor_) return;
        cursor_ = shape;
        int i = shape == CursorShape::hand ? 1 : 0;
        if (!cursor_tried_[i]) {
            cursor_tried_[i] = true;
            // NULL under the dummy and offscreen drivers: then there is no pointer to shape.
            cursors_[i] = SDL_CreateSystemCursor(i == 1 ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
        }
        if (cursors_[i]) SDL_SetCursor(cursors_[i]);
    }

    // SDL's own wait is not used on X11. While SDL blocks in it, every event
    // it queues makes it send a wake-up message (XSendEvent) to its newest
    // window over a second X connection; the error box is that window, and
    // when the box is closed and destroyed on the main connection the X
    // server may take the destruction first: the wake-up then fails with
    // BadWindow, and Xlib's default handler ends the program. Here SDL only
    // ever takes in what has arrived, and the wait is a poll() on the X
    // connection's socket: no wake-up is ever sent.
    bool wait_event(Event& event, int timeout_ms) override {
        const Uint64 deadline = SDL_GetTicks64() + Uint64(std::max(timeout_ms, 0));
        for (;;) {
            // Takes in all that has arrived, including what Xlib read ahead
            // into its own queue while we drew, and flushes what we sent:
            // nothing waits unseen in Xlib's buffers when we sleep below.
            SDL_PumpEvents();
            SDL_Event e;
            while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
                if (translate(e, event)) return true;
            int left = -1;
            if (timeout_ms >= 0) {
                const Uint64 now = SDL_GetTicks64();
                if (now >= deadline) return false;
                left = int(deadline - now);
            }
            // Input on a watched descriptor is for the caller to take.
            if (sleep_until_input(left)) return false;
        }
    }

    void watch_descriptors(const std::vector<int>& fds) override { watched_ = fds; }

private:
    // Waits at most `timeout_ms` (-1: a while) for input to arrive, without
    // taking it. True when a watched descriptor has some.
    bool sleep_until_input(int timeout_ms) {
        std::vector<pollfd> inputs;
        for (int fd : watched_) inputs.push_back({fd, POLLIN, 0});
        if (x11_fd_ < 0) {
            // The test drivers: SDL's wait, whose wake-up there
            // addresses no window. With no event asked for, nothing is taken.
            // Watched descriptors are looked at between short waits.
            if (inputs.empty()) {
                SDL_WaitEventTimeout(nullptr, timeout_ms);
                return false;
            }
            SDL_WaitEventTimeout(nullptr, timeout_ms < 0 ? 20 : std::min(timeout_ms, 20));
            return ::poll(inputs.data(), inputs.size(), 0) > 0;
        }
        // SDL defers some of its work (focus changes) to its next look at
        // the queue: never sleep long.
        constexpr int longest_ms = 250;
        inputs.push_back({x11_fd_, POLLIN, 0});
        ::poll(inputs.data(), inputs.size(), timeout_ms < 0 ? longest_ms : std::min(timeout_ms, longest_ms));
        for (std::size_t i = 0; i + 1 < inputs.size(); ++i)
            if (inputs[i].revents) return true;
        return false;
    }

    WindowState& state(WindowId window) {
        auto it = windows_.find(window);
        if (it == windows_.end()) throw ToolkitError("no such window: " + std::to_string(window));
        return it->second;
    }

    static Point pixel_position(const WindowState& w) {
        Point p;
        SDL_GetWindowPosition(w.sdl, &p.x, &p.y);
        return p;
    }

    // SKARVEL_SCALE when set; else from the screen's dots per inch: the X
    // resources' Xft.dpi, which desktops set for their own scaling, then what
    // SDL makes of the monitor. Never so large that `first` (the main
    // window) would not fit on the screen.
    int choose_scale(SDL_Window* first, Size first_size) {
        if (const auto forced = display_scale::forced(std::getenv("SKARVEL_SCALE"))) return *forced;
        std::optional<double> dpi = display_scale::xft_dpi(x11::resources(first));
        if (!dpi) {
            float horizontal = 0;
            const int display = std::max(0, SDL_GetWindowDisplayIndex(first));
            if (SDL_GetDisplayDPI(display, nullptr, &horizontal, nullptr) == 0 && horizontal > 0) dpi = horizontal;
        }
        if (!dpi) return 1;
        int scale = display_scale::for_dpi(*dpi);
        SDL_Rect room;
        if (scale > 1 && SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(first)), &room) == 0)
            scale = display_scale::fitting(scale, first_size, {room.w, room.h});
        return scale;
    }

    WindowState* known(Uint32 sdl_id) {
        auto it = windows_.find(sdl_id);
        return it == windows_.end() ? nullptr : &it->second;
    }

    static std::string window_named(const std::string& verb, const std::string& title) {
        return title.empty() ? verb + " a window" : verb + " the window \"" + title + "\"";
    }

    std::string cannot_draw(SDL_Window* window) const {
        return sdl_failure(window_named("cannot draw in", SDL_GetWindowTitle(window)));
    }

    // What failed, with what SDL said about it just now.
    std::string sdl_failure(const std::string& what) const {
        const std::string said = SDL_GetError();
        std::string why = said.empty() ? "SDL gave no reason" : said;
        return what + " (" + why + ")";
    }

    void set_icon(SDL_Window* window) {
        if (!icon_ || icon_->width <= 0 || icon_->height <= 0) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(icon_->pixels.data(), icon_->width, icon_->height, 32,
                                                               icon_->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }

    Point centred_over(SDL_Window* owner, Size size) {
        int ox, oy, ow, oh;
        SDL_GetWindowPosition(owner, &ox, &oy);
        SDL_GetWindowSize(owner, &ow, &oh);
        Point p{ox + (ow - size.width) / 2, oy + (oh - size.height) / 2};
        // Keep the dialog on the owner's screen even when the owner hangs over its edge.
        SDL_Rect screen;
        int display = SDL_GetWindowDisplayIndex(owner);
        if (display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0) {
            p.x = std::clamp(p.x, screen.x, std::max(screen.x, screen.x + screen.w - size.width));
            p.y = std::clamp(p.y, screen.y, std::max(screen.y, screen.y + screen.h - size.height));
        }
        return p;
    }

    static void convert(const Pixmap& from, SDL_Surface* to, const std::vector<SDL_Rect>& rects) {
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(from.pixels.data()),
                                                              from.width, from.height, 32, from.width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (!src) return;
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        for (SDL_Rect r : rects) {
            SDL_Rect d = r;
            SDL_BlitSurface(src, &r, to, &d);
        }
        SDL_FreeSurface(src);
    }

    // SDL tells of the pointer leaving a window with a last move to where it
    // left, held to the window's edge, and then the leave itself. Taken as a
    // move, it would land on whatever lies at the edge (the background,
    // which un-lights the category buttons) though the pointer is gone.
    static bool comes_with_leaving(const SDL_Event& motion) {
        SDL_Event next;
        return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 &&
               next.type == SDL_WINDOWEVENT && next.window.event == SDL_WINDOWEVENT_LEAVE &&
               next.window.windowID == motion.motion.windowID;
    }

    bool translate(const SDL_Event& e, Event& out) {
        out = Event{};
        switch (e.type) {
        case SDL_QUIT:  // logout, SIGTERM, Ctrl+C in the terminal
            out.type = EventType::quit;
            return true;
        case SDL_MOUSEMOTION:
            if (!known(e.motion.windowID) || comes_with_leaving(e)) return false;
            out = {EventType::pointer_move, e.motion.windowID, units(e.motion.x, scale_), units(e.motion.y, scale_), {}};
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !known(e.button.windowID)) return false;
            out = {e.type == SDL_MOUSEBUTTONDOWN ? EventType::button_down : EventType::button_up, e.button.windowID,
                   units(e.button.x, scale_), units(e.button.y, scale_), {}};
            return true;
        case SDL_KEYDOWN:
            // A held key would press the focused button again and again,
            // opening the same installer many times.
            if (e.key.repeat || !known(e.key.windowID)) return false;
            out.type = EventType::key_down;
            out.window = e.key.windowID;
            out.key = key_name(e.key.keysym);
            return true;
        case SDL_KEYUP:
            if (!known(e.key.windowID)) return false;
            out.type = EventType::key_up;
            out.window = e.key.windowID;
            out.key = key_name(e.key.keysym);
            return true;
        case SDL_WINDOWEVENT: {
            WindowState* w = known(e.window.windowID);
            if (!w) return false;
            out.window = e.window.windowID;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: out.type = EventType::close_request; return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                w->surface = nullptr;  // SDL makes a new, blank one
                out.type = EventType::expose;
                return true;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED: out.type = EventType::expose; return true;
            default: return false;
            }
        }
        default: return false;
        }
    }

    std::string app_name_;
    std::optional<Pixmap> icon_;
    std::map<WindowId, WindowState> windows_;
    std::shared_ptr<Media> media_;
    SDL_Cursor* cursors_[2] = {};
    bool cursor_tried_[2] = {};
    CursorShape cursor_ = CursorShape::arrow;  // SDL starts with the arrow
    int scale_ = 1;  // pixels per window unit
    bool scale_chosen_ = false;
    int x11_fd_ = -1;  // the X connection's socket, once a window is made on one
    std::vector<int> watched_;  // other sockets whose input ends a wait
};

}  // namespace

SdlStartEnvironment::SdlStartEnvironment(const std::string& app_name) {
    const auto set = [this](const char* name, const std::string& value) {
        if (std::getenv(name)) return;  // the user's choice wins
        setenv(name, value.c_str(), 1);
        set_.push_back(name);
    };
    // Read once, when SDL's video starts: the class our windows group by.
    set("SDL_VIDEO_X11_WMCLASS", app_name);
    // Xlib's own input method reads the compose table (a file of some
    // thousand lines, read character by character: several milliseconds of
    // every start) when the display opens. The program takes no text input,
    // so it has no use for compose sequences.
    set("XCOMPOSEFILE", "/dev/null");
    // With no session bus named, libdbus (which SDL opens for input methods
    // and the screensaver) starts one: dbus-launch leaves a bus daemon
    // running after the program, writing in /tmp. "disabled:" names none;
    // SDL then does without and does not ask again. A bus that is there is used.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        set_.push_back("DBUS_SESSION_BUS_ADDRESS");
    }
}

SdlStartEnvironment::~SdlStartEnvironment() {
    for (const char* name : set_) unsetenv(name);
}

std::unique_ptr<Backend> make_sdl_backend(const SdlBackendOptions& options) {
    return std::make_unique<SdlBackend>(options);
}

}  // namespace skarvel
