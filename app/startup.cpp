#include "app/startup.h"

#include "app/picture_window.h"
#include "assets/assets.h"
#include "browser/form1.h"

namespace skarvel {

std::future<void> prepare_in_background(Platform& platform, std::shared_ptr<Media> media) {
    return std::async(std::launch::async, [&platform, media = std::move(media)] {
        // The pictures on a third thread: decoding them takes about as long
        // as finding and opening the fonts.
        std::future<void> pictures =
            std::async(std::launch::async, [&media] { prepare_browser_pictures(*media); });
        platform.prepare_fonts([&media] {
            prepare_browser_fonts(*media);
            // The browser's faces are open; a window with other fonts is rare.
            media->text().release_font_list();
        });
        pictures.wait();
    });
}

void create_program_windows(Application& app) {
    app.initialize();
    app.set_title(application_title);
    app.create_form(Form1);
    app.create_form(pic);
}

Pixmap window_icon() {
    constexpr int size = 64;
    const std::string_view rgba = stored_asset("icons/skarvel-64.rgba");
    if (rgba.size() != std::size_t(size) * size * 4) return {};
    Pixmap icon(size, size);
    for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
        const auto byte = [&](std::size_t k) { return std::uint32_t(static_cast<unsigned char>(rgba[i * 4 + k])); };
        icon.pixels[i] = byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
    }
    return icon;
}

}  // namespace skarvel
