#include "toolkit/form.h"

#include <algorithm>

#include "catalogue/text.h"
#include "toolkit/paint.h"

namespace skarvel {

Form::Form(FormHost& host, FormSpec settings) : host_(host), spec_(std::move(settings)) {
    caption_ = spec_.caption;
}

Form::~Form() {
    if (window_ != no_window) host_.backend().destroy_window(window_);
}

void Form::create() {
    WindowSpec ws;
    ws.title = decode_for_display(caption_);
    ws.client_size = spec_.client_size;
    ws.position = spec_.position;
    ws.role = spec_.role;
    if (spec_.role != WindowRole::main && host_.owner_window() != no_window) ws.owner = host_.owner_window();
    window_ = host_.backend().create_window(ws);
    build();
    if (spec_.auto_size) fit_to_controls();
    // The first control in tab order has the focus from the start.
    const std::vector<Control*> order = tab_stops();
    if (!order.empty()) focused_ = order.front();
    invalidate_all();
    host_.guarded([this] { on_create(); });
}

Image& Form::add_image(const std::string& name, Rect bounds) {
    controls_.push_back(std::make_unique<Image>(*this, name, bounds));
    invalidate(bounds);
    return static_cast<Image&>(*controls_.back());
}

Label& Form::add_label(const std::string& name, Rect bounds) {
    auto label = std::make_unique<Label>(*this, name, bounds);
    label->font = spec_.font;
    controls_.push_back(std::move(label));
    invalidate(bounds);
    return static_cast<Label&>(*controls_.back());
}

Button& Form::add_button(const std::string& name, Rect bounds) {
    auto button = std::make_unique<Button>(*this, name, bounds);
    button->font = spec_.font;
    controls_.push_back(std::move(button));
    invalidate(bounds);
    return static_cast<Button&>(*controls_.back());
}

Control* Form::find(const std::string& name) const {
    for (auto& c : controls_)
        if (c->name() == name) return c.get();
    return nullptr;
}

void Form::set_caption(std::string caption) {
    caption_ = std::move(caption);
    host_.backend().set_title(window_, decode_for_display(caption_));
}

void Form::show() {
    if (visible_) return;
    visible_ = true;
    host_.backend().set_visible(window_, true);
    // A window the user opens takes the keyboard (Escape closes it). Shown
    // again while open, it stays where it is in the stack.
    if (spec_.role != WindowRole::main) host_.backend().raise(window_);
    // A window shown again comes back where it was when it was hidden.
    if (last_position_) host_.backend().set_position(window_, *last_position_);
    invalidate_all();
    host_.visibility_changed(*this, true);
}

void Form::hide() {
    if (!visible_) return;
    last_position_ = host_.backend().position(window_);
    visible_ = false;
    host_.backend().set_visible(window_, false);
    host_.visibility_changed(*this, false);
}

Point Form::position() const { return host_.backend().position(window_); }

void Form::set_client_size(Size size) {
    size.width = std::max(1, size.width);
    size.height = std::max(1, size.height);
    if (size == spec_.client_size) return;
    spec_.client_size = size;
    host_.backend().set_client_size(window_, size);
    dirty_.clear();
    invalidate_all();
}

void Form::fit_to_controls() {
    if (!spec_.auto_size) return;
    int w = 0, h = 0;
    for (auto& c : controls_) {
        if (!c->visible()) continue;
        w = std::max(w, c->bounds().right());
        h = std::max(h, c->bounds().bottom());
    }
    if (w > 0 && h > 0) set_client_size({w, h});
}

Control* Form::control_at(Point p) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        Control& c = **it;
        if (c.takes_pointer() && c.bounds().contains(p)) return &c;
    }
    return nullptr;
}

std::vector<Control*> Form::tab_stops() const {
    std::vector<Control*> order;
    for (auto& c : controls_) {
        if (!c->can_focus() || !c->takes_pointer()) continue;
        // An empty label shows nothing to be at.
        if (c->kind() == ControlKind::label && static_cast<const Label&>(*c).caption().empty()) continue;
        order.push_back(c.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Control* a, const Control* b) { return a->tab_order() < b->tab_order(); });
    return order;
}

void Form::set_focus(Control* control) {
    if (control == focused_) return;
    if (space_held_) {
        if (space_held_->kind() == ControlKind::button) static_cast<Button*>(space_held_)->set_pressed(false);
        space_held_ = nullptr;
    }
    Control* old = focused_;
    focused_ = control;
    if (old) invalidate(old->focus_frame().unite(old->bounds()));
    if (control) invalidate(control->focus_frame().unite(control->bounds()));
    if (on_focus) on_focus(control);
}

void Form::pointer_move(Point p) {
    Control* target = control_at(p);
    host_.backend().set_cursor(target && target->cursor() == CursorShape::hand ? CursorShape::hand
                                                                             : CursorShape::arrow);
    if (pressed_ && pressed_->kind() == ControlKind::button) {
        static_cast<Button*>(pressed_)->set_pressed(pressed_->bounds().contains(p));
    }
    if (target && target->on_pointer_move) {
        Point local{p.x - target->bounds().x, p.y - target->bounds().y};
        host_.guarded([&] { target->on_pointer_move(local); });
    }
}

void Form::button_down(Point p) {
    pressed_ = control_at(p);
    // The pointer moves the focus onto a button only: links and pictures
    // take it from the keyboard, so a click on a link leaves Enter where it was.
    if (pressed_ && pressed_->kind() == ControlKind::button && pressed_->can_focus()) set_focus(pressed_);
    if (pressed_ && pressed_->kind() == ControlKind::button) static_cast<Button*>(pressed_)->set_pressed(true);
}

void Form::button_up(Point p) {
    Control* pressed = pressed_;
    pressed_ = nullptr;
    if (!pressed) return;
    if (pressed->kind() == ControlKind::button) static_cast<Button*>(pressed)->set_pressed(false);
    // A click counts when the button is let go over the control it went down on,
    // and that control still takes the pointer.
    if (pressed->takes_pointer() && pressed->bounds().contains(p) && pressed->on_click) {
        host_.guarded([&] { pressed->on_click(); });
    }
}

void Form::key_down(const std::string& key) {
    if (key == "Tab" || key == "Shift+Tab") {
        std::vector<Control*> order = tab_stops();
        if (order.empty()) return;
        // Shift+Tab goes the same round the other way.
        if (key == "Shift+Tab") std::reverse(order.begin(), order.end());
        auto it = std::find(order.begin(), order.end(), focused_);
        set_focus(it == order.end() || ++it == order.end() ? order.front() : *it);
        return;
    }
    Control* f = focused_;
    const bool on_stop = f && f->can_focus() && f->takes_pointer();
    // Space only holds the control down; letting it go presses it, as a
    // click does. Enter presses it at once.
    if (key == "space" && on_stop) {
        space_held_ = f;
        if (f->kind() == ControlKind::button) static_cast<Button*>(f)->set_pressed(true);
        return;
    }
    if (key == "Return" && on_stop) {
        if (f->on_click) host_.guarded([&] { f->on_click(); });
        return;
    }
    host_.guarded([&] { on_key(key); });
}

void Form::activate(const std::string& control_name) {
    Control* c = find(control_name);
    if (c && c->takes_pointer() && c->on_click) host_.guarded([&] { c->on_click(); });
}

void Form::key_up(const std::string& key) {
    if (key != "space" || !space_held_) return;
    Control* held = space_held_;
    space_held_ = nullptr;
    if (held->kind() == ControlKind::button) static_cast<Button*>(held)->set_pressed(false);
    // Only if the focus stayed on it (Tab away while holding Space: nothing).
    if (held == focused_ && held->takes_pointer() && held->on_click) host_.guarded([&] { held->on_click(); });
}

void Form::invalidate(const Rect& area) {
    Rect r = area.intersect(client_rect());
    if (r.empty()) return;
    // Overlapping areas are merged so that nothing is painted twice.
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        if (!it->intersect(r).empty() || it->contains({r.x, r.y})) {
            r = r.unite(*it);
            it = dirty_.erase(it);
            it = dirty_.begin();
        } else {
            ++it;
        }
    }
    dirty_.push_back(r);
}

void Form::paint_area(const Canvas& canvas, const Rect& area) {
    // Painting starts at the topmost control that hides all of the area:
    // nothing below it would show (the background picture covers the whole
    // browser window, so its colour is never filled in first).
    std::size_t first = controls_.size();
    while (first > 0) {
        const Control& c = *controls_[first - 1];
        if (c.visible() && c.opaque_area().covers(area)) break;
        --first;
    }
    if (first == 0) {
        fill_rect(canvas, area, area, spec_.color);
        first = 1;
    }
    for (std::size_t i = first - 1; i < controls_.size(); ++i) {
        Control& c = *controls_[i];
        if (!c.visible()) continue;
        Rect r = c.bounds().intersect(area);
        if (!r.empty()) c.paint(canvas, r);
    }
    // A button draws its own focus; any other stop gets the mark over
    // whatever lies on it.
    const Control* f = focused_;
    if (f && f->kind() != ControlKind::button && f->takes_pointer() && f->can_focus()) {
        const Rect frame = f->focus_frame();
        if (!frame.intersect(area).empty()) draw_focus_mark(canvas, area, frame);
    }
}

void Form::paint_pending() {
    // A hidden window is painted whole when it is shown.
    if (dirty_.empty() || !visible_) return;
    const WindowSurface surface = host_.backend().surface(window_);
    // Nothing to draw on now: the areas wait for the next paint.
    if (surface.canvas.empty()) return;
    std::vector<Rect> areas;
    areas.swap(dirty_);
    if (surface.fresh) areas = {client_rect()};
    for (const Rect& r : areas) paint_area(surface.canvas, r);
    host_.backend().present(window_, areas);
}

void Form::paint_everything() {
    const WindowSurface surface = host_.backend().surface(window_);
    if (surface.canvas.empty()) return;
    dirty_.clear();
    paint_area(surface.canvas, client_rect());
}

}  // namespace skarvel
