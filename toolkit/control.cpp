/*
 * Changes to a control turn into dirty rectangles of its form, and drawing waits until the form
 * paints. Setters compare first, store the new value and then invalidate, so an unchanged value
 * usually costs no repaint. Later the form calls paint() from the lowest control it needs upwards,
 * with a clip already cut to the dirty area, and uses opaque_area() to skip what is hidden.
 * Picture loading also feeds back into layout: an auto-sized image resizes itself and then has the
 * form fit its window.
 */
#include "toolkit/control.h"

#include <algorithm>

#include "catalogue/text.h"
#include "toolkit/form.h"
#include "toolkit/paint.h"
#include "toolkit/picture_file.h"

namespace skarvel {

Control::Control(Form& form, ControlKind kind, std::string name, Rect bounds)
    : form_(form), kind_(kind), name_(std::move(name)), bounds_(bounds) {}

// A hidden control has nothing on the surface, so its changes mark no area; showing it later marks
// its whole bounds.
void Control::invalidate() {
    if (visible_) form_.invalidate(bounds_);
}

void Control::set_bounds(Rect bounds) {
    if (bounds == bounds_) return;
    // The old rectangle is marked before the move, so that what lay beneath is painted again; the
    // second call marks the new one.
    invalidate();
    bounds_ = bounds;
    invalidate();
}

void Control::set_visible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // Goes straight to the form: invalidate() would skip a control that has just been hidden, and
    // its pixels would stay on the window.
    form_.invalidate(bounds_);
}

void Control::set_tab_order(int order) {
    if (order == tab_order_) return;
    tab_order_ = order;
    if (form_.focused() == this && order < 0) form_.set_focus(nullptr);
}

void Control::set_selected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    invalidate();
}

void Control::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    // Disabling leaves the focus where it is; the form checks takes_pointer() before a key presses
    // the control.
    enabled_ = enabled;
    invalidate();
}

// Image

void Image::load_from_file(const std::string& name) {
    FormHost& host = form().host();
    host.picture_loading(*this, name);
    // A control of a fixed size shows the picture from its top-left corner,
    // so only that part is decoded. A picture that sizes its window is held
    // to the screen's work area: no screen can show a larger one whole, and
    // its pixels would cost memory for nothing. The window's frame counts:
    // a window manager moves a window that with its frame outgrows the work
    // area.
    PictureShown shown;
    if (!auto_size_) {
        shown.top_left = {bounds().width, bounds().height};
    } else if (form().auto_size()) {
        const Rect area = host.backend().work_area();
        const Size frame = host.backend().frame_size(form().window());
        // A work area of 1920 x 1040, a frame of 2 x 30 and an image at (10, 10) give a fit of
        // 1908 x 1000.
        shown.fit = {std::max(1, area.width - frame.width - bounds().x),
                     std::max(1, area.height - frame.height - bounds().y)};
    }
    // Loading comes before any member changes, so a throw here keeps the old picture, source and
    // file name together.
    auto picture = std::make_shared<const Pixmap>(load_picture_file(host.media(), name, shown));
    replace_picture(std::move(picture));
    source_ = Source::file;
    file_name_ = name;
}

void Image::set_stored_picture(std::shared_ptr<const Pixmap> picture) {
    replace_picture(std::move(picture));
    source_ = picture_ ? Source::stored : Source::none;
    file_name_.clear();
}

void Image::replace_picture(std::shared_ptr<const Pixmap> picture) {
    picture_ = std::move(picture);
    // Tested once per picture, by the alpha in the top byte, so that painting and opaque_area()
    // need not scan the pixels.
    picture_opaque_ = picture_ && std::all_of(picture_->pixels.begin(), picture_->pixels.end(),
                                              [](std::uint32_t p) { return p >> 24 == 0xff; });
    if (auto_size_ && picture_) {
        Rect b = bounds();
        // The bounds must change first, because the form measures the controls' right and bottom
        // edges. Without a picture the old size stays.
        set_bounds({b.x, b.y, picture_->width, picture_->height});
        form().fit_to_controls();
    }
    // Still needed after set_bounds(), which returns early when the new picture has the old one's
    // size.
    invalidate();
}

void Image::paint(const Canvas& surface, const Rect& clip) {
    if (!picture_) return;
    Rect area = clip.intersect(bounds());
    if (picture_opaque_)
        copy_picture(surface, area, {bounds().x, bounds().y}, *picture_);
    else
        draw_picture(surface, area, {bounds().x, bounds().y}, *picture_);
}

Rect Image::opaque_area() const {
    if (!picture_ || !picture_opaque_) return {};
    // A 100 x 80 picture in a 200 x 50 control hides only 100 x 50; the form must still paint what
    // shows beside it.
    return Rect{bounds().x, bounds().y, picture_->width, picture_->height}.intersect(bounds());
}

// Label

void Label::set_caption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    invalidate();
}

std::string Label::display_text() const { return decode_for_display(caption_); }

std::string Label::accessible_text() const { return apply_accelerator(display_text()).text; }

void Label::paint(const Canvas& surface, const Rect& clip) {
    Rect area = clip.intersect(bounds());
    if (area.empty()) return;
    if (!transparent) fill_rect(surface, area, bounds(), background);
    // The entry on show: a frame in the text's own colour, inside the label
    // so that it never spills onto its neighbours.
    if (selected()) draw_frame(surface, area, bounds(), font.color, 2);
    TextLayout layout{alignment, center_vertically, word_wrap};
    draw_caption(form().host().media().text(), surface, area, bounds(), display_text(), font,
                 layout);
}

Rect Label::focus_frame() const {
    // The text's width alone places it only when it is a single line starting at the left edge.
    if (word_wrap || alignment != Alignment::left) return bounds();
    const Rect b = bounds();
    int width = 0;
    try {
        width = form().host().media().text().text_width(font, apply_accelerator(display_text()).text);
    } catch (const std::exception&) {
        return b;  // no font: the whole label
    }
    // Text 57 wide in a label of 200 gives a frame 59 wide.
    return {b.x, b.y, std::clamp(width + 2, 4, b.width), b.height};
}

// Button

void Button::set_caption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    invalidate();
}

std::string Button::display_text() const { return decode_for_display(caption_); }

std::string Button::accessible_text() const { return apply_accelerator(display_text()).text; }

void Button::set_pressed(bool pressed) {
    // The form calls this on each pointer move while a button is held, so only crossing its edge
    // repaints it.
    if (pressed == pressed_) return;
    pressed_ = pressed;
    invalidate();
}

void Button::paint(const Canvas& surface, const Rect& clip) {
    Rect area = clip.intersect(bounds());
    if (area.empty()) return;
    Rect b = bounds();
    fill_rect(surface, area, b, colors::button_face);
    bool focused = form().focused() == this;
    // A focused button has a dark outer frame, as default buttons had.
    Rect face = b;
    if (focused) {
        fill_rect(surface, area, {b.x, b.y, b.width, 1}, colors::window_text);
        fill_rect(surface, area, {b.x, b.bottom() - 1, b.width, 1}, colors::window_text);
        fill_rect(surface, area, {b.x, b.y, 1, b.height}, colors::window_text);
        fill_rect(surface, area, {b.right() - 1, b.y, 1, b.height}, colors::window_text);
        face = {b.x + 1, b.y + 1, b.width - 2, b.height - 2};
    }
    draw_bevel(surface, area, face, pressed_);
    // For a focused button of 88 x 26 at (0, 0) the face is {1, 1, 86, 24} and the text box {3, 3,
    // 82, 20}; pressed, the box moves to (4, 4) at the same size.
    Rect text_box = {face.x + 2, face.y + 2, face.width - 4, face.height - 4};
    if (pressed_) {
        text_box.x += 1;
        text_box.y += 1;
    }
    Color text_colour = enabled() ? font.color : Color::from_rgb(0x80, 0x80, 0x80);
    // The colour is changed in a copy, so the button's own font colour is there again once it is
    // enabled.
    FontSpec f = font;
    f.color = text_colour;
    // Clipped to the text box, so a long caption cannot run over the bevel or the focus frame.
    draw_caption(form().host().media().text(), surface, area.intersect(text_box), text_box,
                 display_text(), f, TextLayout{Alignment::center, true, false});
    if (focused) {
        Rect focus_rect = {face.x + 3, face.y + 3, face.width - 6, face.height - 6};
        draw_dotted_rect(surface, area, focus_rect, colors::window_text);
    }
}

}  // namespace skarvel
