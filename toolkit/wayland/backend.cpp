// The Wayland backend: windows, presenting pixels, the pointer's shape, events.
//
//   open_wayland_backend  the libraries, the connection, the compositor's globals
//   create_window         a wl_surface; the first one settles the scale (HiDPI)
//   set_visible           an xdg_toplevel made at each show (its parent, title,
//                         app_id, fixed size, server-side frame where offered)
//                         and taken away at each hide
//   surface, present      painting in place in our own picture; presenting copies
//                         what changed into a shared-memory buffer the compositor
//                         is not reading, and commits it
//   set_cursor            our own arrow and hand (cursors.h)
//   wait_event            poll() on the connection and the watched descriptors
//
// Wayland gives a client no place on the screen: positions are remembered,
// never applied, and the work area is the output's size.

#include "toolkit/wayland/wayland_backend.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "toolkit/error.h"
#include "toolkit/linux/end_on_signals.h"
#include "toolkit/sdl/backend_scale.h"
#include "toolkit/wayland/calls.h"
#include "toolkit/wayland/cursors.h"
#include "toolkit/wayland/key_names.h"
#include "toolkit/wayland/protocol.h"
#include "toolkit/wayland/shm_file.h"

namespace skarvel {
namespace {

using namespace wayland;

// Talks to a Wayland compositor through library calls held in these tables, which are set before
// they are used. The program calls the Backend methods, while the compositor's events run the
// static callbacks as the connection is dispatched, in start(), map() and wait_event(). Callbacks
// change the shared window and device state or append to queue_, from which wait_event() hands out
// one event at a time. Painted pixels go from surface() through present() to show_picture(), which
// sends them once the window is shown and configured. start() has to succeed before a window is
// made.
const Calls* wl = nullptr;
const KeyCalls* xkb = nullptr;
const DecorCalls* decor = nullptr;  // where the compositor frames no window

class WaylandBackend;
struct Window;

// A picture in memory the compositor shares.
struct Buffer {
    Proxy* proxy = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
    Size size;              // pixels
    bool busy = false;      // the compositor may read it: not to be written
    std::vector<Rect> stale;  // where it is older than the window's picture, pixels
    // Stays null for a cursor's buffer, which is filled once and not rewritten, so its release
    // calls for no redraw. For a window's buffers the pointer cannot dangle, because the Window
    // owns them and they go with it.
    Window* window = nullptr;  // told when the compositor lets go of it

    // The proxy goes first, so that no release event can reach this object afterwards; then the
    // memory is unmapped. Both are null when make_buffer() gives up before the mapping exists.
    ~Buffer() {
        if (proxy) {
            wl->proxy_marshal(proxy, buffer_request::destroy);
            wl->proxy_destroy(proxy);
        }
        if (pixels) munmap(pixels, bytes);
    }
};

// Title, size, owner, position and picture outlive a hide, while the proxies and the configured
// and attached flags last from map() to unmap(). Listeners are given this struct's address, so it
// sits behind a unique_ptr in windows_ and must not be moved or copied elsewhere.
struct Window {
    WaylandBackend* backend = nullptr;
    WindowId id = no_window;
    WindowRole role = WindowRole::main;
    WindowId owner = no_window;
    std::string title;
    Size size;  // window units
    Point position;
    Proxy* surface = nullptr;
    Proxy* xdg_surface = nullptr;
    Proxy* toplevel = nullptr;
    Proxy* decoration = nullptr;
    DecorFrame* frame = nullptr;  // libdecor's toplevel, in place of ours
    bool visible = false;
    // Set by the first configure after map() and cleared by unmap(). No buffer may be attached
    // before it is set: xdg-shell counts that as a protocol error, and a protocol error ends the
    // connection.
    bool configured = false;
    bool painted = false;  // presented since its picture was made: there is something to show
    bool waiting = false;  // a present found every buffer busy
    bool attached = false;  // a buffer is on the surface
    Pixmap picture;  // what the program paints in, pixels
    bool handed = false;  // the picture was handed out since it was made
    std::vector<Rect> damage;  // changed since the last commit, pixels
    std::vector<std::unique_ptr<Buffer>> buffers;
};

// Rectangle lists kept short: past a few, their bounding box.
void add_rect(std::vector<Rect>& rects, const Rect& r) {
    // An empty rectangle is dropped, or it could stretch the bounding box to a place where nothing
    // changed.
    if (r.empty()) return;
    rects.push_back(r);
    if (rects.size() <= 8) return;
    // The ninth rectangle folds the whole list into one. If {0,0,10,10} and {50,40,10,10} are the
    // outermost, the result is {0,0,60,50}. The box may take in unchanged pixels, which costs a
    // larger copy but shows nothing wrong.
    int left = rects[0].x, top = rects[0].y, right = left + rects[0].width, bottom = top + rects[0].height;
    for (const Rect& q : rects) {
        left = std::min(left, q.x);
        top = std::min(top, q.y);
        right = std::max(right, q.x + q.width);
        bottom = std::max(bottom, q.y + q.height);
    }
    rects.assign(1, Rect{left, top, right - left, bottom - top});
}

struct Output {
    Proxy* proxy = nullptr;
    Size mode;  // pixels
    int scale = 1;
};

std::string display_name() {
    // Used for messages alone. The connection is opened with a null name, which makes libwayland
    // read the same variable itself and take wayland-0 when it is not set.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

class WaylandBackend final : public Backend {
public:
    // Takes over the open connection: from here on the destructor disconnects it, also when
    // start() refuses.
    WaylandBackend(const WaylandBackendOptions& options, Display* display)
        : app_name_(options.app_name), media_(options.media), display_(display) {}

    // The compositor's globals; empty when all that is needed is there, else what is not.
    std::string start() {
        registry_ = wl->proxy_marshal_constructor(reinterpret_cast<Proxy*>(display_), display_request::get_registry,
                                                  &wl_registry_interface, nullptr);
        if (!registry_) return "cannot ask the Wayland display for its globals";
        // The first roundtrip brings the globals, which on_global() binds as they are announced.
        // The bound outputs and seat then send their modes, scales and capabilities, and that
        // takes the second roundtrip. With one alone, choose_scale() could find outputs whose size
        // and scale are not known yet.
        wl->proxy_add_listener(registry_, as_listener(registry_listener), this);
        // The globals, then what the outputs and the seat say of themselves.
        if (wl->display_roundtrip(display_) < 0 || wl->display_roundtrip(display_) < 0)
            return "the Wayland display at WAYLAND_DISPLAY=" + display_name() + " closed the connection";
        // Missing globals are gathered so that one message names them together, as in "wl_shm,
        // xdg_wm_base". A seat, an output or a decoration manager is not demanded: without them
        // there is no input, no screen size or no server-side frame, but windows can still be
        // shown.
        std::string lacking;
        for (auto [proxy, name] : {std::pair{compositor_, "wl_compositor"}, std::pair{shm_, "wl_shm"},
                                   std::pair{wm_base_, "xdg_wm_base"}})
            if (!proxy) lacking += std::string(lacking.empty() ? "" : ", ") + name;
        if (!lacking.empty())
            return "the Wayland display at WAYLAND_DISPLAY=" + display_name() + " offers no " + lacking;
        // A compositor that draws no frames (GNOME): libdecor's plugin draws
        // them, where it is installed.
        if (!decoration_manager_ && (decor = wayland::decor_calls())) {
            // libdecor's error callback is handed no pointer of ours, so on_decor_error() finds
            // the backend here. It is set before create(), which may already report an error.
            decor_backend = this;
            decor_ = decor->create(display_, const_cast<DecorInterface*>(&decor_interface));
        }
        end_at_once_on_signals();
        return {};
    }

    ~WaylandBackend() override {
        // Windows' buffers and the cursors send destroy requests as they go, so they are dropped
        // while the connection and the tables' functions can still be used. Disconnecting comes
        // last, since the proxies released in between belong to the connection.
        windows_.clear();
        for (auto& c : cursors_) c.reset();
        if (decor_) decor->unref(decor_);
        decor_backend = nullptr;
        for (Proxy* p : {decoration_manager_, wm_base_, pointer_, keyboard_, seat_, shm_, compositor_, registry_})
            if (p) wl->proxy_destroy(p);
        for (Output& o : outputs_) wl->proxy_destroy(o.proxy);
        if (key_state_) xkb->state_unref(key_state_);
        if (keymap_) xkb->keymap_unref(keymap_);
        if (key_context_) xkb->context_unref(key_context_);
        media_.reset();
        wl->display_disconnect(display_);
    }

    Media& media() override {
        // Made at first use when the options brought none. media_ is not replaced afterwards, so
        // the reference stays good for the backend's life.
        if (!media_) media_ = make_media();
        return *media_;
    }

    // Only records the window; the compositor hears of it in map(). Ids count up and are not used
    // again, so one left in queue_ or pending_pictures_ after destroy_window() cannot come to mean
    // a newer window.
    WindowId create_window(const WindowSpec& settings) override {
        // The first window settles the scale for good. Pictures, buffers, size limits and pointer
        // positions are all computed from it, so it must be fixed before the first of them is.
        if (!scale_chosen_) choose_scale(settings.client_size);
        auto w = std::make_unique<Window>();
        w->backend = this;
        w->id = next_id_++;
        w->role = settings.role;
        w->owner = settings.owner;
        w->title = settings.title;
        // Zero and negative sizes become 1, because a shared-memory buffer needs a positive width
        // and height.
        w->size = {std::max(1, settings.client_size.width), std::max(1, settings.client_size.height)};
        w->position = settings.position.value_or(Point{});
        const WindowId id = w->id;
        windows_[id] = std::move(w);
        return id;
    }

    // An unknown id is ignored here, where methods that go through state() throw. unmap() destroys
    // the proxies whose listeners hold the Window's address, so it has to run before the erase
    // frees that address. Events already queued for the id stay in the queue.
    void destroy_window(WindowId window) override {
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        Window& w = *it->second;
        unmap(w);
        w.buffers.clear();
        if (pointer_window_ == window) pointer_window_ = no_window;
        if (keyboard_window_ == window) keyboard_window_ = no_window;
        windows_.erase(it);
        // Also called while the program ends on a lost display: nothing to tell then.
        if (!dead_) wl->display_flush(display_);
    }

    // Asking for the state the window already has does nothing. Hiding is flushed, so that the
    // window disappears now and not at the next wait; showing blocks in map() until the compositor
    // has configured the window.
    void set_visible(WindowId window, bool visible) override {
        Window& w = state(window);
        if (visible == w.visible) return;
        if (!visible) {
            unmap(w);
            flush();
            return;
        }
        map(w);
    }

    // The title is kept in the Window because map() sends it afresh at each show. A hidden window
    // has neither frame nor toplevel, and then nothing is sent.
    void set_title(WindowId window, const std::string& utf8) override {
        Window& w = state(window);
        w.title = utf8;
        if (w.frame) {
            decor->frame_set_title(w.frame, w.title.c_str());
            flush();
        } else if (w.toplevel) {
            wl->proxy_marshal(w.toplevel, toplevel_request::set_title, w.title.c_str());
            flush();
        }
    }

    // The picture is not touched here: the queued expose makes the program ask for surface(),
    // which remakes it at the new size. The new limits are not flushed at once; they leave with
    // the next flush, in wait_event() at the latest.
    void set_client_size(WindowId window, Size size) override {
        Window& w = state(window);
        const Size wanted{std::max(1, size.width), std::max(1, size.height)};
        if (wanted == w.size) return;
        w.size = wanted;
        // The next picture has the new size; the compositor takes it with
        // the buffer that shows it.
        if (w.toplevel || w.frame) fix_size(w);
        queue_.push_back({EventType::expose, window, 0, 0, {}});
    }

    Point position(WindowId window) override { return state(window).position; }
    void set_position(WindowId window, Point position) override { state(window).position = position; }
    // Only the compositor raises, and only where the user acted.
    void raise(WindowId) override {}

    // Turns output pixels into window units. With 3840 pixels at output scale 2, scale_ and
    // buffer_scale_ both 2 give 3840 / 2 * 2 / 2 = 1920. A forced scale_ of 3 leaves buffer_scale_
    // at 1 and gives 3840 / 2 * 1 / 3 = 640. The size is empty when the first output is absent or
    // has told no mode, so callers must expect zero.
    Size screen_size() override {
        const Output* o = first_output();
        if (!o || o->mode.width <= 0) return {};
        const int output_scale = std::max(1, o->scale);
        return {o->mode.width / output_scale * buffer_scale_ / scale_,
                o->mode.height / output_scale * buffer_scale_ / scale_};
    }

    Rect work_area() override {
        const Size screen = screen_size();
        return {0, 0, screen.width, screen.height};
    }

    int scale() const override { return scale_; }

    // Hands out the window's own picture, not a copy, so what was painted stays until it is
    // painted over. The second value tells the caller to paint everything: it is true at the first
    // call and whenever the picture was remade. A Canvas from before a remake points at freed
    // pixels and must not be kept.
    WindowSurface surface(WindowId window) override {
        Window& w = state(window);
        const Size pixels{w.size.width * scale_, w.size.height * scale_};
        bool fresh = false;
        if (w.picture.width != pixels.width || w.picture.height != pixels.height) {
            w.picture = Pixmap(pixels.width, pixels.height);
            // The old buffers have the old dimensions. show_picture() finds rows by the picture's
            // width in both places, so a buffer of another width would be written at wrong
            // offsets.
            w.buffers.clear();
            w.painted = false;
            w.damage.clear();
            fresh = true;
        }
        if (!w.handed) {
            w.handed = true;
            fresh = true;
        }
        return {Canvas(w.picture.pixels.data(), w.picture.width, w.picture.height, w.picture.width, scale_), fresh};
    }

    // Rectangles come in window units and are kept in pixels, cut to the picture: at scale 2,
    // {10,5,20,10} becomes {20,10,40,20}. Without the cut, show_picture() would copy past the end
    // of the picture. When nothing is left after the cut, nothing is sent.
    void present(WindowId window, const std::vector<Rect>& dirty) override {
        Window& w = state(window);
        if (w.picture.width == 0) return;
        const Rect bounds = w.picture.bounds();
        bool any = false;
        for (const Rect& d : dirty) {
            const Rect r = Rect{d.x * scale_, d.y * scale_, d.width * scale_, d.height * scale_}.intersect(bounds);
            if (r.empty()) continue;
            any = true;
            add_rect(w.damage, r);
            // Each buffer keeps its own account of what it lacks, because just one of them is
            // brought up to date per commit.
            for (auto& b : w.buffers) add_rect(b->stale, r);
        }
        if (!any) return;
        // Set for a hidden window too, so that map() can show the picture as soon as the
        // compositor allows it.
        w.painted = true;
        if (w.visible && w.configured) show_picture(w);
    }

    // With the pointer outside our windows the shape is only remembered; on_pointer_enter()
    // applies it when the pointer comes in.
    void set_cursor(CursorShape shape) override {
        if (shape == cursor_) return;
        cursor_ = shape;
        if (pointer_window_ != no_window) {
            apply_cursor();
            flush();
        }
    }

    bool wait_event(Event& event, int timeout_ms) override {
        const auto now_ms = [] {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            return std::int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
        };
        // The deadline is fixed once, on a clock that does not jump when the time of day is set.
        // Rounds that yield no event, such as one that answers a ping, then use up the same
        // timeout and do not start it again.
        const std::int64_t deadline = now_ms() + std::max(timeout_ms, 0);
        for (;;) {
            // Events already read are dispatched first, since their callbacks fill both queue_ and
            // the list of pictures to show. Pictures go before events are handed out, so a busy
            // queue cannot hold back a redraw.
            if (wl->display_dispatch_pending(display_) < 0) lost();
            show_waiting_pictures();
            if (!queue_.empty()) {
                event = queue_.front();
                queue_.pop_front();
                return true;
            }
            // Requests still buffered have to leave before the sleep. Otherwise the compositor
            // would have nothing to answer, and both sides would wait for each other.
            flush();
            // With -1 poll() waits without limit, which is what a negative timeout asks for. A
            // timeout of 0 does not return below before polling, so the connection is looked at at
            // least once.
            int left = -1;
            if (timeout_ms >= 0) {
                left = int(std::max<std::int64_t>(0, deadline - now_ms()));
                if (left == 0 && timeout_ms > 0) return false;
            }
            // Events read meanwhile by another call are dispatched first.
            if (wl->display_prepare_read(display_) != 0) continue;
            // A read has been announced by now, and it must be ended by either
            // display_read_events() or display_cancel_read(). Leaving it open would make another
            // reader of this connection wait. The connection is entry 0 and the watched
            // descriptors follow from 1.
            std::vector<pollfd> inputs{{wl->display_get_fd(display_), POLLIN, 0}};
            for (int fd : watched_) inputs.push_back({fd, POLLIN, 0});
            int ready;
            do ready = ::poll(inputs.data(), inputs.size(), left);
            while (ready < 0 && errno == EINTR);
            if (ready > 0 && inputs[0].revents) {
                if (wl->display_read_events(display_) < 0) lost();
            } else {
                wl->display_cancel_read(display_);
            }
            for (std::size_t i = 1; i < inputs.size(); ++i)
                if (inputs[i].revents) {
                    // A ready watched descriptor ends the wait with false, so that the caller can
                    // attend to it. Events that arrived in the same round are dispatched into
                    // queue_ first and come out at the next call.
                    if (wl->display_dispatch_pending(display_) < 0) lost();
                    return false;
                }
            if (ready == 0 && timeout_ms >= 0 && queue_.empty()) {
                if (wl->display_dispatch_pending(display_) < 0) lost();
                if (queue_.empty()) return false;
            }
        }
    }

    void watch_descriptors(const std::vector<int>& fds) override { watched_ = fds; }

private:
    // For ids the program passes in, where an unknown one is an error. known() is for ids the
    // backend has stored itself, whose window may have gone since.
    Window& state(WindowId window) {
        auto it = windows_.find(window);
        if (it == windows_.end()) throw ToolkitError("no such window: " + std::to_string(window));
        return *it->second;
    }

    Window* known(WindowId window) {
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : it->second.get();
    }

    // Null for a surface that is not one of our mapped windows. Callers treat that as the pointer
    // or keyboard being in no window.
    Window* window_of(Proxy* surface) {
        auto it = by_surface_.find(surface);
        return it == by_surface_.end() ? nullptr : known(it->second);
    }

    const Output* first_output() const { return outputs_.empty() ? nullptr : &outputs_.front(); }

    // dead_ is set before the throw, so that windows destroyed while the exception unwinds do not
    // flush to a lost connection. libwayland reports a broken protocol rule as EPROTO; when it has
    // recorded no error, errno of the failed call is used.
    [[noreturn]] void lost() {
        dead_ = true;
        const int error = wl->display_get_error(display_);
        std::string why = error == EPROTO ? "a protocol error" : std::strerror(error ? error : errno);
        throw DisplayError("lost the connection to the Wayland display at WAYLAND_DISPLAY=" + display_name() + " (" +
                           why + ")");
    }

    // Sends what is queued; a full socket is waited on.
    void flush() {
        if (dead_) lost();
        // EAGAIN means the socket is full: poll() waits up to a second for room, then the flush is
        // tried again for as long as it takes. Another errno means the connection is gone.
        for (;;) {
            if (wl->display_flush(display_) >= 0) return;
            if (errno != EAGAIN) lost();
            pollfd out{wl->display_get_fd(display_), POLLOUT, 0};
            if (::poll(&out, 1, 1000) < 0 && errno != EINTR) lost();
        }
    }

    // SKARVEL_SCALE when set; else the outputs' own scale, never so large
    // that `first` (the main window) would not fit on the screen.
    void choose_scale(Size first) {
        scale_chosen_ = true;
        int output_scale = 1;
        // The largest scale among the outputs counts, since the client is not told beforehand on
        // which one a window will appear.
        for (const Output& o : outputs_) output_scale = std::max(output_scale, o.scale);
        output_scale = std::min(output_scale, display_scale::largest);
        if (const auto forced = display_scale::forced(std::getenv("SKARVEL_SCALE"))) {
            scale_ = *forced;
        } else {
            scale_ = output_scale;
            // A forced scale is not cut down to fit. When the first output has told no mode there
            // is nothing to fit against, and the outputs' scale stands.
            if (const Output* o = first_output(); o && o->mode.width > 0)
                scale_ = display_scale::fitting(scale_, first, o->mode);
        }
        // The compositor draws a buffer of this scale at its size on such an
        // output; any other scale is ours alone, and shown pixel for pixel.
        buffer_scale_ = scale_ == output_scale && compositor_version_ >= 3 ? scale_ : 1;
    }

    // Window units to the surface's own (what the compositor measures in).
    int surface_units(int units) const { return units * scale_ / buffer_scale_; }
    // The inverse of surface_units(). With scale_ 3 and buffer_scale_ 1, a window 400 units wide
    // measures 1200 on its surface, and a pointer at 1199.5 lands in unit 399. Rounding down puts
    // -0.5 at -1, outside the window, where cutting off the fraction would give 0, inside it.
    int window_units(Fixed surface) const {
        return int(std::floor(from_fixed(surface) * buffer_scale_ / scale_));
    }

    // Equal least and greatest sizes keep the user from resizing. A libdecor frame that is already
    // configured takes its new size at once, with no configuration to answer; before that,
    // on_frame_configure() commits it. For a plain toplevel the limits wait for the next commit of
    // the surface.
    void fix_size(Window& w) {
        const int width = surface_units(w.size.width), height = surface_units(w.size.height);
        if (w.frame) {
            decor->frame_set_min_content_size(w.frame, width, height);
            decor->frame_set_max_content_size(w.frame, width, height);
            if (w.configured) {
                DecorState* state = decor->state_new(width, height);
                decor->frame_commit(w.frame, state, nullptr);
                decor->state_free(state);
            }
            return;
        }
        wl->proxy_marshal(w.toplevel, toplevel_request::set_min_size, width, height);
        wl->proxy_marshal(w.toplevel, toplevel_request::set_max_size, width, height);
    }

    // The order is set by xdg-shell: a surface, its role, a first commit without a buffer, the
    // compositor's configure, and then a buffer. This blocks while it dispatches events, so input
    // for other windows may be queued meanwhile.
    void map(Window& w) {
        // A surface of its own at every show, gone at every hide: a hidden
        // window holds nothing at the compositor, and a surface given its
        // role has never had a buffer.
        w.surface = wl->proxy_marshal_constructor(compositor_, compositor_request::create_surface,
                                                  &wl_surface_interface, nullptr);
        if (!w.surface) throw DisplayError("cannot show the window \"" + w.title + "\" on Wayland");
        wl->proxy_add_listener(w.surface, as_listener(surface_listener), &w);
        // The request exists from wl_compositor version 3 on. choose_scale() picks a buffer_scale_
        // other than 1 only on such a version, so this test also keeps the request from an older
        // compositor.
        if (buffer_scale_ != 1) wl->proxy_marshal(w.surface, surface_request::set_buffer_scale, buffer_scale_);
        by_surface_[w.surface] = w.id;
        w.configured = false;
        if (decor_) {
            map_framed(w);
        } else {
            map_toplevel(w);
            // This commit without a buffer asks for the first configure. Without it the loop below
            // would not end. On the other branch, frame_map() starts that exchange.
            wl->proxy_marshal(w.surface, surface_request::commit);
        }
        flush();
        // Nothing may be drawn before the compositor's first word on it.
        while (!w.configured) {
            if (!decor_error_.empty())
                throw DisplayError("cannot frame the window \"" + w.title + "\" on Wayland (libdecor: " +
                                   decor_error_ + ")");
            if (wl->display_dispatch(display_) < 0) lost();
        }
        w.visible = true;
        // The new surface has shown nothing yet, so the whole picture counts as changed, whatever
        // present() noted while the window was hidden.
        w.damage.assign(1, w.picture.bounds());
        // A picture painted earlier goes up at once. One never presented holds nothing to show,
        // and the expose queued next brings the program to paint it.
        if (w.painted) show_picture(w);
        queue_.push_back({EventType::expose, w.id, 0, 0, {}});
    }

    // libdecor makes the xdg_surface and toplevel itself, so ours stay null and w.frame tells the
    // two kinds of window apart elsewhere. frame_map() comes last, so that title, app_id, parent
    // and size limits are known when the frame first appears.
    void map_framed(Window& w) {
        w.frame = decor->decorate(decor_, w.surface, const_cast<DecorFrameInterface*>(&frame_interface), &w);
        if (!w.frame) throw DisplayError("cannot frame the window \"" + w.title + "\" on Wayland (libdecor)");
        decor->frame_set_title(w.frame, w.title.c_str());
        decor->frame_set_app_id(w.frame, app_name_.c_str());
        // A close button and nothing else, as on X11.
        decor->frame_unset_capabilities(w.frame, decor_action_resize | decor_action_minimize | decor_action_fullscreen);
        // An owner that is hidden has no frame to name, and the window is then shown without a
        // parent. Show the owner first where the tie matters.
        if (Window* owner = known(w.owner); owner && owner->frame) decor->frame_set_parent(w.frame, owner->frame);
        fix_size(w);
        decor->frame_map(w.frame);
    }

    // Of the two objects made here, the xdg_surface brings the configure events that set
    // w.configured, and the toplevel brings the close request. The listeners are added right after
    // each is made, before an event for it can be dispatched.
    void map_toplevel(Window& w) {
        w.xdg_surface = wl->proxy_marshal_constructor(wm_base_, wm_base_request::get_xdg_surface,
                                                      &xdg_surface_interface, nullptr, w.surface);
        wl->proxy_add_listener(w.xdg_surface, as_listener(xdg_surface_listener), &w);
        w.toplevel = wl->proxy_marshal_constructor(w.xdg_surface, xdg_surface_request::get_toplevel,
                                                   &xdg_toplevel_interface, nullptr);
        wl->proxy_add_listener(w.toplevel, as_listener(toplevel_listener), &w);
        // The picture window and the error box go with the browser: above
        // it, and floating where windows are tiled.
        if (Window* owner = known(w.owner); owner && owner->toplevel)
            wl->proxy_marshal(w.toplevel, toplevel_request::set_parent, owner->toplevel);
        wl->proxy_marshal(w.toplevel, toplevel_request::set_title, w.title.c_str());
        wl->proxy_marshal(w.toplevel, toplevel_request::set_app_id, app_name_.c_str());
        fix_size(w);
        if (decoration_manager_) {
            // Asked for before the surface has a buffer, because the decoration protocol makes it
            // an error afterwards.
            w.decoration = wl->proxy_marshal_constructor(decoration_manager_,
                                                         decoration_manager_request::get_toplevel_decoration,
                                                         &zxdg_toplevel_decoration_v1_interface, nullptr, w.toplevel);
            wl->proxy_add_listener(w.decoration, as_listener(decoration_listener), &w);
            wl->proxy_marshal(w.decoration, decoration_request::set_mode, decoration_server_side);
        }
    }

    // Does nothing more on a window that has no surface. The picture and its buffers are kept, so
    // that map() can show them again without waiting for the program to paint.
    void unmap(Window& w) {
        w.visible = false;
        if (!w.surface) return;
        w.attached = false;
        if (w.frame) {
            decor->frame_unref(w.frame);
            w.frame = nullptr;
        }
        // The order matters: the decoration goes before its toplevel, the toplevel before its
        // xdg_surface, and that before the wl_surface. The protocols count a role object outliving
        // what it was made from as an error, which would end the connection for all windows.
        if (w.decoration) {
            wl->proxy_marshal(w.decoration, decoration_request::destroy);
            wl->proxy_destroy(w.decoration);
            w.decoration = nullptr;
        }
        if (w.toplevel) {
            wl->proxy_marshal(w.toplevel, toplevel_request::destroy);
            wl->proxy_destroy(w.toplevel);
            wl->proxy_marshal(w.xdg_surface, xdg_surface_request::destroy);
            wl->proxy_destroy(w.xdg_surface);
            w.toplevel = w.xdg_surface = nullptr;
        }
        // Taken out before the proxy is freed, since a later surface could get the same address
        // and would then be found under this window's id.
        by_surface_.erase(w.surface);
        wl->proxy_marshal(w.surface, surface_request::destroy);
        wl->proxy_destroy(w.surface);
        w.surface = nullptr;
        w.configured = false;
        w.damage.clear();
        if (pointer_window_ == w.id) pointer_window_ = no_window;
        if (keyboard_window_ == w.id) keyboard_window_ = no_window;
    }

    std::unique_ptr<Buffer> make_buffer(Size size, std::uint32_t format) {
        auto b = std::make_unique<Buffer>();
        b->size = size;
        // Four bytes a pixel, so 800 by 600 takes 1,920,000 bytes. The factors are widened first,
        // or the product would be computed in int.
        b->bytes = std::size_t(size.width) * std::size_t(size.height) * 4;
        const int fd = shared_memory_file(b->bytes);
        if (fd < 0) throw DisplayError(std::string("cannot make a window's shared memory (") + std::strerror(errno) + ")");
        void* memory = mmap(nullptr, b->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            // Saved because close() may change errno before the message is made.
            const int error = errno;
            close(fd);
            throw DisplayError(std::string("cannot map a window's shared memory (") + std::strerror(error) + ")");
        }
        b->pixels = static_cast<std::uint32_t*>(memory);
        // The pool covers the whole file and holds a single buffer at offset 0, with rows of width
        // * 4 bytes and no padding. show_picture() relies on that when it computes where a row
        // begins.
        Proxy* pool = wl->proxy_marshal_constructor(shm_, shm_request::create_pool, &wl_shm_pool_interface, nullptr,
                                                    fd, std::int32_t(b->bytes));
        b->proxy = wl->proxy_marshal_constructor(pool, shm_pool_request::create_buffer, &wl_buffer_interface, nullptr,
                                                 0, size.width, size.height, size.width * 4, format);
        // The buffer keeps the pool's memory; the file is the compositor's now.
        wl->proxy_marshal(pool, shm_pool_request::destroy);
        wl->proxy_destroy(pool);
        close(fd);
        wl->proxy_add_listener(b->proxy, as_listener(buffer_listener), b.get());
        return b;
    }

    // The window's picture on the screen: what changed goes into a buffer
    // the compositor has let go of (a new one while all are in use), which
    // is then committed. With every buffer in use it waits for a release.
    void show_picture(Window& w) {
        // Without damage the screen already shows the picture, and a commit would only use up a
        // buffer.
        if (w.damage.empty()) return;
        Buffer* free = nullptr;
        for (auto& b : w.buffers)
            if (!b->busy) {
                free = b.get();
                break;
            }
        if (!free) {
            // Two buffers are the limit: one on the screen, one to write. The damage stays listed
            // while waiting, so the later showing covers this change too and nothing is lost.
            // on_buffer_release() sees the flag and queues the window.
            if (w.buffers.size() >= 2) {
                w.waiting = true;
                return;
            }
            // This format ignores the top byte, so a window is opaque whatever the picture holds
            // there. The cursors use the format with alpha.
            w.buffers.push_back(make_buffer({w.picture.width, w.picture.height}, shm_xrgb8888));
            free = w.buffers.back().get();
            free->window = &w;
            // A new buffer holds none of the picture, so its first copy is a full one.
            free->stale.assign(1, w.picture.bounds());
        }
        // Copies what this buffer lacks, which can be more than w.damage. With buffer A on the
        // screen, a change R1 goes into B; when R2 follows, A gets both R1 and R2, while the
        // compositor is told of R2 alone, because it has already shown R1. Copying only the damage
        // would bring back old pixels at R1.
        for (const Rect& r : free->stale)
            for (int y = r.y; y < r.y + r.height; ++y)
                std::memcpy(free->pixels + std::size_t(y) * w.picture.width + r.x,
                            w.picture.pixels.data() + std::size_t(y) * w.picture.width + r.x,
                            std::size_t(r.width) * 4);
        free->stale.clear();
        wl->proxy_marshal(w.surface, surface_request::attach, free->proxy, 0, 0);
        for (const Rect& r : w.damage) {
            // In the surface's units, rounded outwards.
            const int x0 = r.x / buffer_scale_, y0 = r.y / buffer_scale_;
            // At buffer scale 2, pixels 3 to 6 give x0 = 3 / 2 = 1 and x1 = (3 + 4 + 1) / 2 = 4,
            // so units 1 to 3 are reported, which cover pixels 2 to 7. Rounding inwards would
            // leave the edge pixels undrawn.
            const int x1 = (r.x + r.width + buffer_scale_ - 1) / buffer_scale_;
            const int y1 = (r.y + r.height + buffer_scale_ - 1) / buffer_scale_;
            wl->proxy_marshal(w.surface, surface_request::damage, x0, y0, x1 - x0, y1 - y0);
        }
        w.damage.clear();
        wl->proxy_marshal(w.surface, surface_request::commit);
        // From the commit until on_buffer_release() the compositor may read these pixels; writing
        // to them could show half-painted frames.
        free->busy = true;
        w.attached = true;
        w.waiting = false;
        flush();
    }

    void apply_cursor() {
        // Without a pointer device nothing is sent. The shape stays in cursor_ for the next time
        // the pointer enters.
        if (!pointer_) return;
        const int i = cursor_ == CursorShape::hand ? 1 : 0;
        // Each shape is built at its first use and kept. Its buffer is not written again, so it is
        // attached once and its busy flag is not needed.
        if (!cursors_[i]) {
            int output_scale = 1;
            for (const Output& o : outputs_) output_scale = std::max(output_scale, o.scale);
            // Before version 3 a surface cannot be given a scale, so the image is made for scale
            // 1.
            if (compositor_version_ < 3) output_scale = 1;
            CursorImage image = cursor_image(cursor_, output_scale);
            auto c = std::make_unique<Cursor>();
            c->scale = output_scale;
            c->hotspot = image.hotspot;
            c->surface = wl->proxy_marshal_constructor(compositor_, compositor_request::create_surface,
                                                       &wl_surface_interface, nullptr);
            c->buffer = make_buffer({image.pixels.width, image.pixels.height}, shm_argb8888);
            std::memcpy(c->buffer->pixels, image.pixels.pixels.data(), c->buffer->bytes);
            if (output_scale != 1) wl->proxy_marshal(c->surface, surface_request::set_buffer_scale, output_scale);
            wl->proxy_marshal(c->surface, surface_request::attach, c->buffer->proxy, 0, 0);
            wl->proxy_marshal(c->surface, surface_request::damage, 0, 0, image.pixels.width, image.pixels.height);
            wl->proxy_marshal(c->surface, surface_request::commit);
            cursors_[i] = std::move(c);
        }
        const Cursor& c = *cursors_[i];
        // The serial is that of the latest enter event; compositors ignore a request with an older
        // one. The hotspot is kept in pixels and sent in surface units: 10 pixels at scale 2 are
        // sent as 5.
        wl->proxy_marshal(pointer_, pointer_request::set_cursor, pointer_serial_, c.surface, c.hotspot.x / c.scale,
                          c.hotspot.y / c.scale);
    }

    // An empty name means that the key cannot be named, for want of a keymap or of a symbol, and
    // on_key() then drops it.
    std::string key_name(std::uint32_t evdev_key) const {
        if (!keymap_ || !key_state_) return {};
        // The key for the letter A, 30 in evdev's numbers, is 38 to xkb.
        const std::uint32_t key = evdev_key + 8;  // xkb numbers keys from 8
        const std::uint32_t layout = xkb->state_key_get_layout(key_state_, key);
        const std::uint32_t* syms = nullptr;
        // The key's own symbol, whatever Shift makes of it, as on X11.
        if (xkb->keymap_key_get_syms_by_level(keymap_, key, layout, 0, &syms) < 1 || !syms) return {};
        char buffer[64];
        if (xkb->keysym_get_name(syms[0], buffer, sizeof buffer) <= 0) return {};
        // The test is for more than 0 because xkb returns a negative value for a modifier the
        // keymap does not have, and that would count as true.
        const bool shift = xkb->state_mod_name_is_active(key_state_, "Shift", xkb_state_mods_effective) > 0;
        const bool alt = xkb->state_mod_name_is_active(key_state_, "Mod1", xkb_state_mods_effective) > 0;
        return wayland::key_name(buffer, shift, alt);
    }

    // ---- what the compositor says ----

    static WaylandBackend& of(void* data) { return *static_cast<WaylandBackend*>(data); }

    // Called for each global announced, in no order to rely on. Of most kinds the first is taken
    // and later ones are passed over; of outputs every one is kept, since a desktop may have
    // several screens.
    static void on_global(void* data, Proxy* registry, std::uint32_t name, const char* interface,
                          std::uint32_t version) {
        WaylandBackend& b = of(data);
        // Binds the lower of the offered version and the highest one our listener covers: a seat
        // offered at 9 is bound at 5. With a higher version the compositor could send events for
        // which the listener has no entry.
        const auto bind = [&](const wl_interface* type, std::uint32_t most) {
            const std::uint32_t v = std::min(version, most);
            return wl->proxy_marshal_constructor_versioned(registry, registry_request::bind, type, v, name,
                                                           interface, v, nullptr);
        };
        const std::string what = interface;
        if (what == "wl_compositor" && !b.compositor_) {
            b.compositor_version_ = std::min(version, 4u);
            b.compositor_ = bind(&wl_compositor_interface, 4);
        } else if (what == "wl_shm" && !b.shm_) {
            b.shm_ = bind(&wl_shm_interface, 1);
        } else if (what == "xdg_wm_base" && !b.wm_base_) {
            b.wm_base_ = bind(&xdg_wm_base_interface, 1);
            wl->proxy_add_listener(b.wm_base_, as_listener(wm_base_listener), &b);
        } else if (what == "zxdg_decoration_manager_v1" && !b.decoration_manager_) {
            b.decoration_manager_ = bind(&zxdg_decoration_manager_v1_interface, 1);
        } else if (what == "wl_seat" && !b.seat_) {
            b.seat_version_ = std::min(version, 5u);
            b.seat_ = bind(&wl_seat_interface, 5);
            wl->proxy_add_listener(b.seat_, as_listener(seat_listener), &b);
        } else if (what == "wl_output") {
            Output o;
            o.proxy = bind(&wl_output_interface, 2);
            b.outputs_.push_back(o);
            wl->proxy_add_listener(o.proxy, as_listener(output_listener), &b);
        }
    }
    static void on_global_remove(void* data, Proxy*, std::uint32_t) { (void)data; }

    // Output listeners are given the backend and look up their entry here by proxy. An address
    // inside outputs_ would not do, because the vector moves its elements when it grows.
    Output* output(Proxy* proxy) {
        for (Output& o : outputs_)
            if (o.proxy == proxy) return &o;
        return nullptr;
    }
    // Says nothing we use, but the listener needs an entry: libwayland finds the handler by the
    // event's number. The other empty handlers here are kept for the same reason.
    static void on_output_geometry(void*, Proxy*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                   std::int32_t, const char*, const char*, std::int32_t) {}
    static void on_output_mode(void* data, Proxy* proxy, std::uint32_t flags, std::int32_t width,
                               std::int32_t height, std::int32_t) {
        // An output may list several modes; only the one flagged as current is its size.
        if (Output* o = of(data).output(proxy); o && (flags & output_mode_current)) o->mode = {width, height};
    }
    static void on_output_done(void*, Proxy*) {}
    static void on_output_scale(void* data, Proxy* proxy, std::int32_t factor) {
        if (Output* o = of(data).output(proxy)) o->scale = std::max(1, factor);
    }

    static void on_ping(void* data, Proxy* wm_base, std::uint32_t serial) {
        (void)data;
        // The compositor takes a client that does not answer for a hung one. Answers are sent
        // while events are dispatched, so a program that stays away from wait_event() for long
        // looks hung too.
        wl->proxy_marshal(wm_base, wm_base_request::pong, serial);
    }

    static void on_xdg_configure(void* data, Proxy* xdg_surface, std::uint32_t serial) {
        // The first configure releases the loop in map(), and its acknowledgement goes out with
        // the first picture. Later ones may come when there is nothing to draw, so they get a
        // commit of their own, provided the surface has a buffer.
        Window& w = *static_cast<Window*>(data);
        wl->proxy_marshal(xdg_surface, xdg_surface_request::ack_configure, serial);
        const bool first = !w.configured;
        w.configured = true;
        // The acknowledgement takes effect with the next commit.
        if (!first && w.attached) wl->proxy_marshal(w.surface, surface_request::commit);
    }
    // The suggested size is not used: windows keep the size the program gave them.
    static void on_toplevel_configure(void*, Proxy*, std::int32_t, std::int32_t, Array*) {}
    // Only passes the wish on. The window stays up until the program hides or destroys it.
    static void on_toplevel_close(void* data, Proxy*) {
        Window& w = *static_cast<Window*>(data);
        w.backend->queue_.push_back({EventType::close_request, w.id, 0, 0, {}});
    }
    static void on_decoration_configure(void*, Proxy*, std::uint32_t) {}

    // libdecor's frames.
    static void on_frame_configure(DecorFrame* frame, DecorConfiguration* configuration, void* data) {
        Window& w = *static_cast<Window*>(data);
        const WaylandBackend& b = *w.backend;
        // Our size, whatever the compositor suggests: the windows are not resized.
        DecorState* state = decor->state_new(b.surface_units(w.size.width), b.surface_units(w.size.height));
        // Passing the configuration along acknowledges it to libdecor. The state is only needed
        // for this call and is freed straight after.
        decor->frame_commit(frame, state, configuration);
        decor->state_free(state);
        const bool first = !w.configured;
        w.configured = true;
        if (!first && w.attached) wl->proxy_marshal(w.surface, surface_request::commit);
    }
    static void on_frame_close(DecorFrame*, void* data) { on_toplevel_close(data, nullptr); }
    // libdecor asks for a commit when something it changed on the frame has to take effect
    // together with our surface.
    static void on_frame_commit(DecorFrame*, void* data) {
        Window& w = *static_cast<Window*>(data);
        if (w.surface) wl->proxy_marshal(w.surface, surface_request::commit);
    }
    static void on_frame_dismiss_popup(DecorFrame*, const char*, void*) {}
    // Said while libdecor starts or a frame is made; the wait for the window
    // to be shown gives up on it.
    static void on_decor_error(Decor*, int, const char* message) {
        // An error without text is recorded as "an error", because an empty decor_error_ means
        // that none has happened. The throw is left to map(), outside libdecor's call.
        if (decor_backend) decor_backend->decor_error_ = message && *message ? message : "an error";
    }
    // Points at the backend between start() and its destructor when libdecor is in use, and is
    // null otherwise.
    static inline WaylandBackend* decor_backend = nullptr;

    static void on_surface_enter(void*, Proxy*, Proxy*) {}
    static void on_surface_leave(void*, Proxy*, Proxy*) {}

    // A freed buffer matters at once only if a present was held back for it. The drawing is put
    // off, because show_picture() may throw, and this callback runs inside the C library's
    // dispatch.
    static void on_buffer_release(void* data, Proxy*) {
        Buffer& b = *static_cast<Buffer*>(data);
        b.busy = false;
        if (b.window && b.window->waiting && b.window->visible && b.window->configured)
            b.window->backend->show_picture_later(*b.window);
    }
    // Stores the id, not the address, so a window destroyed before its turn is simply not found.
    void show_picture_later(Window& w) { pending_pictures_.push_back(w.id); }

    // Sent again whenever a device kind comes or goes, so each branch first looks at what is
    // already held. Otherwise a repeated message would make a second pointer or keyboard and
    // double every event.
    static void on_capabilities(void* data, Proxy* seat, std::uint32_t capabilities) {
        WaylandBackend& b = of(data);
        if ((capabilities & seat_has_pointer) && !b.pointer_) {
            b.pointer_ = wl->proxy_marshal_constructor(seat, seat_request::get_pointer, &wl_pointer_interface, nullptr);
            wl->proxy_add_listener(b.pointer_, as_listener(pointer_listener), &b);
        } else if (!(capabilities & seat_has_pointer) && b.pointer_) {
            b.release(b.pointer_, pointer_request::release);
            b.pointer_window_ = no_window;
        }
        // A keyboard that goes (the last one unplugged) and comes back is
        // another: events go to the keyboard asked for after it came.
        if ((capabilities & seat_has_keyboard) && !b.keyboard_) {
            b.keyboard_ =
                wl->proxy_marshal_constructor(seat, seat_request::get_keyboard, &wl_keyboard_interface, nullptr);
            wl->proxy_add_listener(b.keyboard_, as_listener(keyboard_listener), &b);
        } else if (!(capabilities & seat_has_keyboard) && b.keyboard_) {
            b.release(b.keyboard_, keyboard_request::release);
            b.keyboard_window_ = no_window;
        }
    }

    void release(Proxy*& device, std::uint32_t release_request) {
        // The release request exists from seat version 3 on. Below that only our side of the
        // object is destroyed.
        if (seat_version_ >= 3) wl->proxy_marshal(device, release_request);
        wl->proxy_destroy(device);
        device = nullptr;
    }
    static void on_seat_name(void*, Proxy*, const char*) {}

    static void on_pointer_enter(void* data, Proxy*, std::uint32_t serial, Proxy* surface, Fixed x, Fixed y) {
        WaylandBackend& b = of(data);
        Window* w = b.window_of(surface);
        // Stored before the window is looked up, since set_cursor() needs the serial of the latest
        // enter. The move event queued below tells the program where the pointer is before a
        // button is pressed without any motion.
        b.pointer_serial_ = serial;
        b.pointer_window_ = w ? w->id : no_window;
        if (!w) return;
        b.pointer_at_ = {b.window_units(x), b.window_units(y)};
        b.apply_cursor();
        b.queue_.push_back({EventType::pointer_move, w->id, b.pointer_at_.x, b.pointer_at_.y, {}});
    }
    // Leaving says nothing: the last place the pointer had in the window
    // stays the last one heard of.
    static void on_pointer_leave(void* data, Proxy*, std::uint32_t, Proxy*) { of(data).pointer_window_ = no_window; }
    // Motion names no surface; it belongs to the one last entered, which is why pointer_window_
    // has to follow enter, leave and unmap().
    static void on_pointer_motion(void* data, Proxy*, std::uint32_t, Fixed x, Fixed y) {
        WaylandBackend& b = of(data);
        if (b.pointer_window_ == no_window) return;
        b.pointer_at_ = {b.window_units(x), b.window_units(y)};
        b.queue_.push_back({EventType::pointer_move, b.pointer_window_, b.pointer_at_.x, b.pointer_at_.y, {}});
    }
    // Button events carry no position either, so the last one from enter or motion is used.
    // Buttons other than the left one are dropped.
    static void on_pointer_button(void* data, Proxy*, std::uint32_t, std::uint32_t, std::uint32_t button,
                                  std::uint32_t pressed) {
        WaylandBackend& b = of(data);
        if (button != left_button || b.pointer_window_ == no_window) return;
        b.queue_.push_back({pressed ? EventType::button_down : EventType::button_up, b.pointer_window_,
                            b.pointer_at_.x, b.pointer_at_.y, {}});
    }
    static void on_pointer_axis(void*, Proxy*, std::uint32_t, std::uint32_t, Fixed) {}
    static void on_pointer_frame(void*, Proxy*) {}
    static void on_pointer_axis_source(void*, Proxy*, std::uint32_t) {}
    static void on_pointer_axis_stop(void*, Proxy*, std::uint32_t, std::uint32_t) {}
    static void on_pointer_axis_discrete(void*, Proxy*, std::uint32_t, std::int32_t) {}

    // The descriptor is ours to close on every path, or each change of keyboard layout would leak
    // one. The mapping stays readable after the close.
    static void on_keymap(void* data, Proxy*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        WaylandBackend& b = of(data);
        if (format != keymap_xkb_v1 || size == 0) {
            close(fd);
            return;
        }
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (text == MAP_FAILED) return;
        // The compositor's keymap is whole: no include files are read, and
        // a machine without xkb's data (xkb-data) names its keys all the same.
        if (!b.key_context_) b.key_context_ = xkb->context_new(xkb_context_no_default_includes |
                                                               xkb_context_no_environment_names);
        XkbKeymap* keymap = b.key_context_ ? xkb->keymap_new_from_string(b.key_context_, static_cast<const char*>(text),
                                                                          xkb_keymap_format_text_v1, 0)
                                           : nullptr;
        munmap(text, size);
        if (!keymap) return;
        XkbState* state = xkb->state_new(keymap);
        if (!state) {
            xkb->keymap_unref(keymap);
            return;
        }
        // The old keymap is given up only now that the new one and its state both exist, so a
        // keymap that cannot be read leaves the keys working as before.
        if (b.key_state_) xkb->state_unref(b.key_state_);
        if (b.keymap_) xkb->keymap_unref(b.keymap_);
        b.keymap_ = keymap;
        b.key_state_ = state;
    }
    static void on_keyboard_enter(void* data, Proxy*, std::uint32_t, Proxy* surface, Array*) {
        WaylandBackend& b = of(data);
        Window* w = b.window_of(surface);
        b.keyboard_window_ = w ? w->id : no_window;
    }
    static void on_keyboard_leave(void* data, Proxy*, std::uint32_t, Proxy*) { of(data).keyboard_window_ = no_window; }
    // Keys pressed while none of our windows has the keyboard are dropped, and so are those
    // without a name. The name is worked out now, while the modifiers are those of the moment of
    // the press.
    static void on_key(void* data, Proxy*, std::uint32_t, std::uint32_t, std::uint32_t key, std::uint32_t pressed) {
        WaylandBackend& b = of(data);
        if (b.keyboard_window_ == no_window) return;
        std::string name = b.key_name(key);
        if (name.empty()) return;
        // Only presses and releases come: a held key presses once.
        b.queue_.push_back({pressed ? EventType::key_down : EventType::key_up, b.keyboard_window_, 0, 0,
                            std::move(name)});
    }
    static void on_modifiers(void* data, Proxy*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                             std::uint32_t locked, std::uint32_t group) {
        WaylandBackend& b = of(data);
        // The compositor reports one layout number, already worked out from its parts. It goes in
        // as the locked layout with the other two at 0, so that their sum is that number.
        if (b.key_state_) xkb->state_update_mask(b.key_state_, depressed, latched, locked, 0, 0, group);
    }
    static void on_repeat_info(void*, Proxy*, std::int32_t, std::int32_t) {}

    // The order of entries is the order of events in the protocol and must not be changed.
    // libwayland keeps the table's address and does not copy it, so these tables are static and
    // outlive the proxies.
    static constexpr RegistryListener registry_listener{on_global, on_global_remove};
    static constexpr OutputListener output_listener{on_output_geometry, on_output_mode, on_output_done,
                                                    on_output_scale};
    static constexpr WmBaseListener wm_base_listener{on_ping};
    static constexpr XdgSurfaceListener xdg_surface_listener{on_xdg_configure};
    static constexpr ToplevelListener toplevel_listener{on_toplevel_configure, on_toplevel_close};
    static constexpr DecorationListener decoration_listener{on_decoration_configure};
    static constexpr SurfaceListener surface_listener{on_surface_enter, on_surface_leave};
    static constexpr DecorInterface decor_interface{on_decor_error, {}};
    static constexpr DecorFrameInterface frame_interface{on_frame_configure, on_frame_close, on_frame_commit,
                                                         on_frame_dismiss_popup, {}};
    static constexpr BufferListener buffer_listener{on_buffer_release};
    static constexpr SeatListener seat_listener{on_capabilities, on_seat_name};
    static constexpr PointerListener pointer_listener{on_pointer_enter,       on_pointer_leave,
                                                      on_pointer_motion,      on_pointer_button,
                                                      on_pointer_axis,        on_pointer_frame,
                                                      on_pointer_axis_source, on_pointer_axis_stop,
                                                      on_pointer_axis_discrete};
    static constexpr KeyboardListener keyboard_listener{on_keymap, on_keyboard_enter, on_keyboard_leave,
                                                        on_key,    on_modifiers,      on_repeat_info};

    struct Cursor {
        Proxy* surface = nullptr;
        std::unique_ptr<Buffer> buffer;
        Point hotspot;
        int scale = 1;
        // The buffer is given back before the surface it is attached to, and both before the
        // connection closes, as ~WaylandBackend() resets the cursors first.
        ~Cursor() {
            buffer.reset();
            if (surface) {
                wl->proxy_marshal(surface, surface_request::destroy);
                wl->proxy_destroy(surface);
            }
        }
    };

public:
    // Presents held back while every buffer was in use, once one is free.
    void show_waiting_pictures() {
        // The list is emptied by the swap. A window may be in it twice when both its buffers were
        // released in one round; the first showing clears `waiting`, so the second entry is
        // skipped.
        std::vector<WindowId> ids;
        ids.swap(pending_pictures_);
        for (WindowId id : ids)
            if (Window* w = known(id); w && w->waiting && w->visible && w->configured) show_picture(*w);
    }

private:
    std::string app_name_;
    std::shared_ptr<Media> media_;
    Display* display_ = nullptr;
    Proxy* registry_ = nullptr;
    Proxy* compositor_ = nullptr;
    std::uint32_t compositor_version_ = 0;
    Proxy* shm_ = nullptr;
    Proxy* wm_base_ = nullptr;
    Proxy* decoration_manager_ = nullptr;
    Proxy* seat_ = nullptr;
    std::uint32_t seat_version_ = 0;
    Proxy* pointer_ = nullptr;
    Proxy* keyboard_ = nullptr;
    std::vector<Output> outputs_;
    XkbContext* key_context_ = nullptr;
    XkbKeymap* keymap_ = nullptr;
    XkbState* key_state_ = nullptr;
    std::map<WindowId, std::unique_ptr<Window>> windows_;
    // Holds mapped windows only: map() adds the surface and unmap() takes it out.
    std::map<Proxy*, WindowId> by_surface_;
    WindowId next_id_ = 1;
    std::deque<Event> queue_;
    std::vector<WindowId> pending_pictures_;
    std::vector<int> watched_;
    // Index 0 is the arrow and 1 the hand, as apply_cursor() picks them.
    std::unique_ptr<Cursor> cursors_[2];
    CursorShape cursor_ = CursorShape::arrow;
    std::uint32_t pointer_serial_ = 0;
    WindowId pointer_window_ = no_window;
    WindowId keyboard_window_ = no_window;
    Point pointer_at_;
    int scale_ = 1;         // pixels per window unit
    int buffer_scale_ = 1;  // pixels per unit of the surfaces (the compositor's)
    bool scale_chosen_ = false;
    bool dead_ = false;  // the connection is lost
    Decor* decor_ = nullptr;
    std::string decor_error_;
};

}  // namespace

// Returns null with the reason in `why_not` when Wayland cannot be used, so the caller can turn to
// another backend. An empty `why_not` goes with a backend that is ready. Losing the connection
// later is reported by DisplayError instead.
std::unique_ptr<Backend> open_wayland_backend(const WaylandBackendOptions& options, std::string& why_not) {
    const std::string name = display_name();
    std::string missing;
    // The tables are set before a backend exists, because its methods and its destructor call
    // through them without a check. The key functions are asked for only once the first library
    // was found, so `missing` speaks of the one that failed.
    wl = wayland::calls(missing);
    if (wl) xkb = wayland::key_calls(missing);
    if (!wl || !xkb) {
        why_not = "WAYLAND_DISPLAY=" + name + " needs " + missing + ", which is not installed";
        return nullptr;
    }
    Display* display = wl->display_connect(nullptr);
    if (!display) {
        why_not = "no Wayland display at WAYLAND_DISPLAY=" + name;
        return nullptr;
    }
    auto backend = std::make_unique<WaylandBackend>(options, display);
    why_not = backend->start();
    // Dropping the backend here runs its destructor, which releases what start() had bound and
    // closes the connection.
    if (!why_not.empty()) return nullptr;
    return backend;
}

}  // namespace skarvel
