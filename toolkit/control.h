// Controls of a form: picture (Image), text (Label) and push button (Button).
// A control repaints itself through its form when a property changes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/accessible.h"
#include "toolkit/backend.h"
#include "toolkit/geometry.h"
#include "toolkit/media.h"
#include "toolkit/pixmap.h"

namespace skarvel {

class Form;

enum class ControlKind { image, label, button };

class Control {
public:
    Control(Form& form, ControlKind kind, std::string name, Rect bounds);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    Form& form() const { return form_; }

    Rect bounds() const { return bounds_; }
    void set_bounds(Rect bounds);
    bool visible() const { return visible_; }
    void set_visible(bool visible);
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    CursorShape cursor() const { return cursor_; }
    void set_cursor(CursorShape cursor) { cursor_ = cursor; }

    // Only a visible, enabled control takes part in pointer handling.
    bool takes_pointer() const { return visible_ && enabled_; }
    // Tab visits the controls that can take the focus by their tab order,
    // lowest first; -1: never focused. Buttons are stops from the start.
    bool can_focus() const { return tab_order_ >= 0; }
    int tab_order() const { return tab_order_; }
    void set_tab_order(int order);
    // The entry of a list that is on show: drawn with a frame, and told to
    // assistive technologies as the selected one.
    bool selected() const { return selected_; }
    void set_selected(bool selected);

    std::function<void()> on_click;
    std::function<void(Point)> on_pointer_move;  // position in the control's coordinates
    // What assistive technologies are told about it.
    AccessibleInfo accessible;
    // The text a screen reader reads for it (UTF-8, accelerator marks gone).
    virtual std::string accessible_text() const { return {}; }

    // Draws the control into the form's surface; nothing outside `clip`.
    virtual void paint(const Canvas& surface, const Rect& clip) = 0;
    // Where painting the control hides whatever lies below it (form
    // coordinates); what is below such an area is not painted at all.
    virtual Rect opaque_area() const { return {}; }
    // Where the focus mark goes around the control (form coordinates).
    virtual Rect focus_frame() const { return bounds(); }

protected:
    void invalidate();
    int tab_order_ = -1;

private:
    Form& form_;
    ControlKind kind_;
    std::string name_;
    Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    bool selected_ = false;
    CursorShape cursor_ = CursorShape::arrow;
};

class Image : public Control {
public:
    enum class Source { none, stored, file };

    Image(Form& form, std::string name, Rect bounds) : Control(form, ControlKind::image, std::move(name), bounds) {}

    bool auto_size() const { return auto_size_; }
    void set_auto_size(bool on) { auto_size_ = on; }

    // Loads a picture file. A failure throws PictureError and leaves the
    // previous picture; success replaces it and, with auto_size, resizes.
    void load_from_file(const std::string& name);
    // Shows no picture at all.
    void clear_picture() { set_stored_picture(nullptr); }
    // A picture that came with the window's definition.
    void set_stored_picture(std::shared_ptr<const Pixmap> picture);

    const std::shared_ptr<const Pixmap>& picture() const { return picture_; }
    Source source() const { return source_; }
    const std::string& file_name() const { return file_name_; }

    void paint(const Canvas& surface, const Rect& clip) override;
    Rect opaque_area() const override;

private:
    void replace_picture(std::shared_ptr<const Pixmap> picture);

    bool auto_size_ = false;
    std::shared_ptr<const Pixmap> picture_;
    bool picture_opaque_ = false;  // no pixel of it lets anything through
    Source source_ = Source::none;
    std::string file_name_;
};

class Label : public Control {
public:
    Label(Form& form, std::string name, Rect bounds) : Control(form, ControlKind::label, std::move(name), bounds) {
        accessible.role = AccessibleRole::label;
    }

    // The caption as set: catalogue bytes or our own UTF-8 text; an ampersand
    // marks the next character as the accelerator.
    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);
    // The caption as the window shows it, in UTF-8 (ampersands still in).
    std::string display_text() const;
    std::string accessible_text() const override;

    FontSpec font;
    Alignment alignment = Alignment::left;
    bool center_vertically = false;
    bool word_wrap = false;
    bool transparent = true;
    Color background = colors::button_face;

    void paint(const Canvas& surface, const Rect& clip) override;
    Rect opaque_area() const override { return transparent ? Rect{} : bounds(); }
    // Around the text, where the text is (a link is narrower than its label).
    Rect focus_frame() const override;

private:
    std::string caption_;
};

class Button : public Control {
public:
    Button(Form& form, std::string name, Rect bounds) : Control(form, ControlKind::button, std::move(name), bounds) {
        tab_order_ = 0;
        accessible.role = AccessibleRole::push_button;
        accessible.action = "press";
    }

    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);
    std::string display_text() const;
    std::string accessible_text() const override;

    FontSpec font;
    // Drawn sunken while the pointer holds it down.
    void set_pressed(bool pressed);
    bool pressed() const { return pressed_; }

    void paint(const Canvas& surface, const Rect& clip) override;
    Rect opaque_area() const override { return bounds(); }

private:
    std::string caption_;
    bool pressed_ = false;
};

}  // namespace skarvel
