/*
 * Keeps each window as a record in a map, keyed by an id handed out on creation, and lets the
 * other calls look the record up by that id. Calls that change a window do nothing for an id the
 * map does not hold. Painting goes to a pixmap inside the record, and presenting merely adds the
 * rectangles to a log. Events come from a queue filled by the caller.
 */
#include "toolkit/headless/headless_backend.h"

namespace skarvel {

HeadlessBackend::HeadlessBackend(Size screen) : media_(make_media()), screen_(screen) {}
HeadlessBackend::~HeadlessBackend() = default;

WindowId HeadlessBackend::create_window(const WindowSpec& settings) {
    WindowId id = next_id_++;
    WindowState& w = windows_[id];
    w.settings = settings;
    w.title = settings.title;
    if (settings.position) {
        w.position = *settings.position;
    } else {
        Point origin{0, 0};
        Size area = screen_;
        if (settings.owner != no_window && windows_.count(settings.owner)) {
            // The count() above comes first because operator[] would otherwise add a record for an
            // owner that does not exist.
            origin = windows_[settings.owner].position;
            area = windows_[settings.owner].settings.client_size;
        }
        // Centred: a 400 by 300 client area on a 1024 by 768 screen lands at (312, 234). A window
        // larger than the area gets an offset to the left or above.
        w.position = {origin.x + (area.width - settings.client_size.width) / 2,
                      origin.y + (area.height - settings.client_size.height) / 2};
    }
    return id;
}

void HeadlessBackend::destroy_window(WindowId window) { windows_.erase(window); }

void HeadlessBackend::set_visible(WindowId window, bool visible) {
    if (auto it = windows_.find(window); it != windows_.end()) it->second.visible = visible;
}

void HeadlessBackend::set_title(WindowId window, const std::string& utf8) {
    if (auto it = windows_.find(window); it != windows_.end()) it->second.title = utf8;
}

void HeadlessBackend::set_client_size(WindowId window, Size size) {
    if (auto it = windows_.find(window); it != windows_.end()) it->second.settings.client_size = size;
}

Point HeadlessBackend::position(WindowId window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? Point{} : it->second.position;
}

void HeadlessBackend::set_position(WindowId window, Point position) {
    if (auto it = windows_.find(window); it != windows_.end()) it->second.position = position;
}

void HeadlessBackend::raise(WindowId window) {
    if (auto it = windows_.find(window); it != windows_.end()) ++it->second.raised;
}

WindowSurface HeadlessBackend::surface(WindowId window) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return {};
    WindowState& w = it->second;
    const Size size = w.settings.client_size;
    if (size.width <= 0 || size.height <= 0) return {};
    // Made on first use and anew for a new size, black as a new window is.
    bool fresh = false;
    if (w.pixels.width != size.width || w.pixels.height != size.height) {
        w.pixels = Pixmap(size.width, size.height);
        fresh = true;
    }
    return {Canvas(w.pixels), fresh};
}

void HeadlessBackend::present(WindowId window, const std::vector<Rect>& dirty) {
    if (auto it = windows_.find(window); it != windows_.end())
        it->second.presented.insert(it->second.presented.end(), dirty.begin(), dirty.end());
}

// The timeout is ignored: an empty queue returns false at once and leaves event untouched.
bool HeadlessBackend::wait_event(Event& event, int) {
    if (queued_.empty()) return false;
    event = queued_.front();
    queued_.erase(queued_.begin());
    return true;
}

// The pointer stays good while other windows come and go, since map nodes do not move, but ends
// with destroy_window() for this id.
const HeadlessBackend::WindowState* HeadlessBackend::window(WindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace skarvel
