// Windows kept in memory: no display, no events of its own. Tests and the
// replay tool feed events to the application and read the windows' surfaces.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/desktop_open.h"

namespace skarvel {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(Size screen = {1024, 768});
    ~HeadlessBackend() override;

    Media& media() override { return *media_; }
    WindowId create_window(const WindowSpec& settings) override;
    void destroy_window(WindowId window) override;
    void set_visible(WindowId window, bool visible) override;
    void set_title(WindowId window, const std::string& utf8) override;
    void set_client_size(WindowId window, Size size) override;
    Point position(WindowId window) override;
    void set_position(WindowId window, Point position) override;
    void raise(WindowId window) override;
    Size screen_size() override { return screen_; }
    // A panel 28 pixels high along the bottom, as many desktops have.
    Rect work_area() override { return {0, 0, screen_.width, screen_.height - 28}; }
    WindowSurface surface(WindowId window) override;
    void present(WindowId window, const std::vector<Rect>& dirty) override;
    void set_cursor(CursorShape shape) override { cursor_ = shape; }
    bool wait_event(Event& event, int timeout_ms) override;
    bool interactive() const override { return false; }

    // What tests look at.
    struct WindowState {
        WindowSpec settings;
        bool visible = false;
        Point position;
        std::string title;
        int raised = 0;
        std::vector<Rect> presented;  // every rectangle presented, in order
        Pixmap pixels;                // the window's surface, once painted
    };
    const WindowState* window(WindowId id) const;
    CursorShape cursor() const { return cursor_; }
    // Events queued here are returned by wait_event in order.
    void queue_event(const Event& event) { queued_.push_back(event); }

private:
    std::unique_ptr<Media> media_;
    Size screen_;
    std::map<WindowId, WindowState> windows_;
    WindowId next_id_ = 1;
    CursorShape cursor_ = CursorShape::arrow;
    std::vector<Event> queued_;
};

// An opener that starts nothing and reports each request.
class RecordingOpener : public DesktopOpener {
public:
    explicit RecordingOpener(std::function<void(const std::string&)> record) : record_(std::move(record)) {}
    void open(const std::string& target) override { record_(target); }
    std::vector<OpenFailure> collect_failures() override { return {}; }

private:
    std::function<void(const std::string&)> record_;
};

}  // namespace skarvel
