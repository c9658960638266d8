// A window built from a stored definition: its controls in creation order
// (which is also the drawing order), the painting of its changed areas into
// the window's surface and the routing of the pointer and keys to its controls.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/control.h"
#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel {

class Form;

// What a form and its controls need of the program around them, and no
// more: the backend their window lives on (and through it the fonts and
// decoders), the window that owns secondary ones, a way to run a handler so
// that an error it raises is reported, and a word to whoever watches windows
// come and go and pictures load. The application is one; a form never
// reaches the application itself.
class FormHost {
public:
    virtual Backend& backend() const = 0;
    Media& media() const { return backend().media(); }
    // The window a secondary window belongs to; no_window while there is none.
    virtual WindowId owner_window() const = 0;
    // Runs a handler; an error it raises ends it and is reported.
    virtual void guarded(const std::function<void()>& handler) = 0;
    virtual void visibility_changed(const Form& form, bool visible) = 0;
    virtual void picture_loading(const Control& control, const std::string& name) = 0;

protected:
    ~FormHost() = default;
};

struct FormSpec {
    std::string name;
    std::string caption;
    Size client_size;
    std::optional<Point> position;  // screen position; nullopt = centred on the screen
    WindowRole role = WindowRole::main;
    Color color = colors::button_face;
    FontSpec font{"MS Sans Serif", -11};
    bool auto_size = false;  // the client area follows the extent of the controls
};

class Form {
public:
    Form(FormHost& host, FormSpec settings);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    FormHost& host() const { return host_; }
    const std::string& name() const { return spec_.name; }
    WindowId window() const { return window_; }

    // Builds the controls from the definition, then runs the creation handler.
    // The application calls it once the form's variable is set.
    void create();

    Image& add_image(const std::string& name, Rect bounds);
    Label& add_label(const std::string& name, Rect bounds);
    Button& add_button(const std::string& name, Rect bounds);

    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    Control* find(const std::string& name) const;

    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);

    bool visible() const { return visible_; }
    void show();
    void hide();
    Point position() const;
    Size client_size() const { return spec_.client_size; }
    void set_client_size(Size size);
    bool auto_size() const { return spec_.auto_size; }
    // Sizes the client area to the controls' extent when auto_size is on.
    void fit_to_controls();
    Color color() const { return spec_.color; }
    WindowRole role() const { return spec_.role; }

    // The topmost visible, enabled control under a point, or null for the window itself.
    Control* control_at(Point p) const;
    Control* focused() const { return focused_; }
    void set_focus(Control* control);
    // The controls Tab reaches now, in the order it reaches them.
    std::vector<Control*> tab_stops() const;
    // Told whenever the focus moves (null: no control has it).
    std::function<void(Control*)> on_focus;

    // Input, in client coordinates.
    void pointer_move(Point p);
    void button_down(Point p);
    void button_up(Point p);
    void key_down(const std::string& key);
    void key_up(const std::string& key);
    // A click on the named control from elsewhere than the pointer (an
    // assistive technology): done only if a click could reach it now.
    void activate(const std::string& control_name);

    // Repainting: a changed area is marked, and painted and presented later.
    void invalidate(const Rect& area);
    void invalidate_all() { invalidate(client_rect()); }
    bool needs_paint() const { return !dirty_.empty(); }
    // Paints and presents the marked areas of a visible window.
    void paint_pending();
    // Paints the whole window into its surface without presenting it, shown or not.
    void paint_everything();

protected:
    // Fills the form from its definition; called by create().
    virtual void build() {}
    // The creation handler (OnCreate).
    virtual void on_create() {}
    // Keys the controls do not take; true when the window used it.
    virtual bool on_key(const std::string&) { return false; }

private:
    void paint_area(const Canvas& canvas, const Rect& area);
    Rect client_rect() const { return {0, 0, spec_.client_size.width, spec_.client_size.height}; }

    FormHost& host_;
    FormSpec spec_;
    WindowId window_ = no_window;
    std::string caption_;
    bool visible_ = false;
    std::optional<Point> last_position_;
    std::vector<std::unique_ptr<Control>> controls_;
    Control* focused_ = nullptr;
    Control* pressed_ = nullptr;  // the control the left button went down on
    Control* space_held_ = nullptr;  // the button Space went down on
    std::vector<Rect> dirty_;
};

}  // namespace skarvel
