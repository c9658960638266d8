#include "toolkit/error_box.h"

#include <algorithm>
#include <cmath>

#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/paint.h"

namespace skarvel {

namespace {

constexpr int icon_size = 32;
constexpr int margin = 16;
constexpr int button_width = 88, button_height = 26;
const FontSpec box_font{"MS Sans Serif", -12};

// The box is as wide as the message needs, within limits, and as tall as
// its wrapped lines.
Size box_size(FormHost& host, const std::string& message, int& text_width, int& text_height) {
    TextRenderer& text = host.media().text();
    int natural = text.text_width(box_font, message);
    text_width = std::clamp(natural + 4, 160, 460);
    auto lines = wrap_lines(text, box_font, message, text_width);
    text_height = std::max(icon_size, int(lines.size()) * std::max(1, text.metrics(box_font).line_height));
    int w = margin + icon_size + margin + text_width + margin;
    int h = margin + text_height + margin + button_height + margin;
    return {std::max(w, button_width + 2 * margin), h};
}

FormSpec box_spec(FormHost& host, std::string title, const std::string& message) {
    int tw = 0, th = 0;
    FormSpec settings;
    settings.name = "error_box";
    settings.caption = std::move(title);
    settings.client_size = box_size(host, message, tw, th);
    settings.role = WindowRole::dialog;
    settings.font = box_font;
    return settings;
}

}  // namespace

Pixmap stop_icon() {
    Pixmap icon(icon_size, icon_size, 0x00000000u);
    const double c = (icon_size - 1) / 2.0, radius = icon_size / 2.0 - 0.5;
    for (int y = 0; y < icon_size; ++y) {
        for (int x = 0; x < icon_size; ++x) {
            double d = std::hypot(x - c, y - c);
            double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
            if (coverage <= 0) continue;
            // The cross: two bars along the diagonals.
            double u = (x - c + y - c) / std::sqrt(2.0), v = (x - c - (y - c)) / std::sqrt(2.0);
            bool cross = (std::abs(u) < 2.2 && std::abs(v) < 9) || (std::abs(v) < 2.2 && std::abs(u) < 9);
            std::uint32_t rgb = cross ? 0xffffff : (d > radius - 1.5 ? 0x800000 : 0xe01010);
            icon.at(x, y) = (std::uint32_t(coverage * 255) << 24) | rgb;
        }
    }
    return icon;
}

ErrorBox::ErrorBox(FormHost& host, std::string title, std::string message)
    : Form(host, box_spec(host, std::move(title), message)), message_(std::move(message)) {}

void ErrorBox::build() {
    int tw = 0, th = 0;
    Size size = box_size(host(), message_, tw, th);
    Image& icon = add_image("icon", {margin, margin, icon_size, icon_size});
    icon.set_stored_picture(std::make_shared<const Pixmap>(stop_icon()));
    Label& text = add_label("message", {margin + icon_size + margin, margin, tw, th});
    text.word_wrap = true;
    text.center_vertically = th <= icon_size;
    // The message is shown as it is: an ampersand in a file name is no accelerator.
    std::string shown;
    for (char ch : message_) {
        shown += ch;
        if (ch == '&') shown += '&';
    }
    text.set_caption(shown);
    Button& ok = add_button("ok", {(size.width - button_width) / 2, size.height - margin - button_height,
                                   button_width, button_height});
    ok.set_caption("OK");
    ok.on_click = [this] { close(); };
}

// The box is modal: while it is up the program's windows take no input. Its
// own window's events go through the application's routing (dispatch), all
// but those that put it away, and the others' expose events.
void run_error_box(Application& app, const std::string& text) {
    // A failure while showing the box itself (no display left) must not loop.
    static int modal_depth = 0;
    if (modal_depth > 0) return;
    ++modal_depth;
    try {
        ErrorBox box(app, app.title(), text);
        Form* previous_modal = app.set_modal_form(&box);
        box.create();
        box.show();
        box.paint_pending();
        app.paint_pending();
        Event event;
        // While the box is up the program's windows take no input; they are
        // still repainted when the screen asks for it.
        while (!box.closed() && !app.quitting() && app.backend().interactive()) {
            if (!app.next_event(event, 250)) continue;
            if (event.type == EventType::quit) {
                app.quit();
                break;
            }
            if (event.window == box.window()) {
                switch (event.type) {
                case EventType::close_request: box.close(); break;
                case EventType::key_down:
                    if (event.key == "Escape") box.close();
                    else box.key_down(event.key);
                    break;
                default: app.dispatch(event); break;
                }
            } else if (event.type == EventType::expose) {
                app.dispatch(event);
            }
            box.paint_pending();
            app.paint_pending();
        }
        box.hide();
        app.set_modal_form(previous_modal);
    } catch (const DisplayError&) {
        // The box cannot be drawn: whoever asked for it says the message
        // some other way.
        app.set_modal_form(nullptr);
        --modal_depth;
        throw;
    } catch (...) {
        app.set_modal_form(nullptr);
    }
    --modal_depth;
}

std::function<void(const std::string&)> error_box_reporter(Application& app) {
    return [&app](const std::string& text) { run_error_box(app, text); };
}

}  // namespace skarvel
