#include "toolkit/error_box.h"

#include <algorithm>
#include <cmath>

#include "toolkit/application.h"
#include "toolkit/paint.h"

namespace skarvel {

namespace {

constexpr int icon_size = 32;
constexpr int margin = 16;
constexpr int button_width = 88, button_height = 26;
const FontSpec box_font{"MS Sans Serif", -12};

// The box is as wide as the message needs, within limits, and as tall as
// its wrapped lines.
Size box_size(Application& app, const std::string& message, int& text_width, int& text_height) {
    TextRenderer& text = app.media().text();
    int natural = text.text_width(box_font, message);
    text_width = std::clamp(natural + 4, 160, 460);
    auto lines = wrap_lines(text, box_font, message, text_width);
    text_height = std::max(icon_size, int(lines.size()) * std::max(1, text.metrics(box_font).line_height));
    int w = margin + icon_size + margin + text_width + margin;
    int h = margin + text_height + margin + button_height + margin;
    return {std::max(w, button_width + 2 * margin), h};
}

FormSpec box_spec(Application& app, std::string title, const std::string& message) {
    int tw = 0, th = 0;
    FormSpec settings;
    settings.name = "error_box";
    settings.caption = std::move(title);
    settings.client_size = box_size(app, message, tw, th);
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

ErrorBox::ErrorBox(Application& app, std::string title, std::string message)
    : Form(app, box_spec(app, std::move(title), message)), message_(std::move(message)) {}

void ErrorBox::build() {
    int tw = 0, th = 0;
    Size size = box_size(application(), message_, tw, th);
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

}  // namespace skarvel
