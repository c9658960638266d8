/*
 * Builds the table of controls from which the browser window is made, once, on the first request,
 * and hands the same read-only table to every caller. Small helpers fill in the rows of recurring
 * kinds, and make_definition joins them in an order that matters, since later rows are drawn over
 * earlier ones. Bounds come from the details layout and the shape; handlers are member pointers
 * that TForm1::build ties to the window. The names are lookup keys too: build throws if a control
 * it binds is missing or of another kind.
 */
#include "browser/definition.h"

#include <array>
#include <string>

#include "browser/details_layout.h"
#include "browser/form1.h"

namespace skarvel {

namespace {

namespace panel = details_layout;

const FontSpec arial{"Arial", -13};

// Starts hidden, so no caption stands beside an empty value; show_entry reveals it when its field
// has something to show.
ControlRow caption_label(const char* name, Rect bounds, const char* text) {
    return {.name = name, .kind = ControlKind::label, .bounds = bounds, .visible = false, .text = text};
}

// Visible from the start but without text, so nothing is seen until show_entry sets a caption.
ControlRow value_label(const char* name, Rect bounds) {
    return {.name = name, .kind = ControlKind::label, .bounds = bounds};
}

// Changes a copy of the shared font, so other labels that use it stay as they are.
ControlRow link_label(const char* name, Rect bounds, Handler click) {
    FontSpec red = arial;
    red.color = colors::red;
    red.underline = true;
    return {.name = name, .kind = ControlKind::label, .bounds = bounds, .hand = true, .font = red, .click = click};
}

// Where each category button stands, and its handlers; the rest of it comes
// from the collection's shape.
struct CategoryPlace {
    Point at;
    Handler click;
    Handler pointer_move;
};

// Must keep the order of shape::categories, because both are indexed by the same row: row 4 pairs
// the last place with click_video, which selects category 4.
constexpr std::array<CategoryPlace, shape::category_count> category_places = {{
    {{240, 100}, &TForm1::click_demo, &TForm1::pakeisti_demo},
    {{322, 100}, &TForm1::click_shareware, &TForm1::pakeisti_shareware},
    {{462, 100}, &TForm1::click_patch, &TForm1::pakeisti_patch},
    {{558, 100}, &TForm1::click_software, &TForm1::pakeisti_software},
    {{689, 100}, &TForm1::click_video, &TForm1::pakeisti_drivers},
}};

// The row keeps bare pointers to the name and picture name, so both must be null-terminated and
// outlive the table.
ControlRow category_button(int row) {
    const shape::Category& category = shape::categories[row];
    const CategoryPlace& place = category_places[row];
    return {.name = category.button.data(), .kind = ControlKind::image,
            .bounds = {place.at.x, place.at.y, category.button_size.width, category.button_size.height},
            .hand = true, .stored_picture = category.start_picture.data(), .auto_size = category.button_auto_size,
            .click = place.click, .pointer_move = place.pointer_move};
}

Rect sized(Point at, shape::PixelSize size) { return {at.x, at.y, size.width, size.height}; }

std::vector<ControlRow> make_definition() {
    static const char* const strip_names[] = {"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"};
    static const char* const game_names[] = {"game1", "game2", "game3", "game4",
                                             "game5", "game6", "game7", "game8"};
    // Entry i - 1 must show slot i, so that a click on game3, at index 2, reaches show_entry(3).
    static constexpr Handler slot_handlers[] = {&TForm1::rodyti_game1, &TForm1::rodyti_game2, &TForm1::rodyti_game3,
                                                &TForm1::rodyti_game4, &TForm1::rodyti_game5, &TForm1::rodyti_game6,
                                                &TForm1::rodyti_game7, &TForm1::rodyti_game8};
    static_assert(std::size(slot_handlers) == slot_count);

    FontSpec title_font{"Arial", -27, true, false, true, colors::white};
    FontSpec slot_font{"MS Sans Serif", -11, true, false, false, colors::white};
    FontSpec button_font{"Arial", -13, true, false, true};

    // The background comes first so that everything else is drawn over it. Rows that give no kind
    // are images.
    std::vector<ControlRow> rows = {
        {.name = "Fonas", .bounds = {0, 0, 800, 432}, .stored_picture = "fonas.jpg",
         .pointer_move = &TForm1::p_mygtukus},
        caption_label("zanras1", panel::caption(panel::genre), "Žanras:"),
        caption_label("kurejas1", panel::caption(panel::developer), "Kūrėjas:"),
        caption_label("leidejas1", panel::caption(panel::publisher), "Leidėjas:"),
        caption_label("dydis1", panel::caption(panel::size), "Dydis:"),
        {.name = "skarvel", .bounds = {0, 0, 261, 154}, .stored_picture = "skarvel.jpg",
         .pointer_move = &TForm1::p_mygtukus},
        {.name = "pavadinimas", .kind = ControlKind::label, .bounds = panel::title, .font = title_font,
         .alignment = Alignment::center, .opaque = true, .background = Color::from_colorref(3811870)},
    };
    for (int row = 0; row < shape::category_count; ++row) rows.push_back(category_button(row));
    rows.push_back(caption_label("tipas1", panel::caption(panel::type), "Tipas:"));
    rows.push_back({.name = shape::header_control.data(), .bounds = sized({270, 0}, shape::header_size),
                    .stored_picture = "aprasas.jpg", .pointer_move = &TForm1::p_mygtukus});
    // Strips precede the titles, which have the same bounds and would otherwise be covered. Slot
    // 3, for instance, lies at y = 161 + 30 * 2 = 221.
    for (int i = 1; i <= slot_count; ++i)
        rows.push_back({.name = strip_names[i - 1], .bounds = slot_bounds(i), .stored_picture = "strip.jpg"});
    for (int i = 1; i <= slot_count; ++i)
        rows.push_back({.name = game_names[i - 1], .kind = ControlKind::label, .bounds = slot_bounds(i),
                        .hand = true, .font = slot_font, .alignment = Alignment::center,
                        .center_vertically = true, .click = slot_handlers[i - 1]});
    // The requirements caption is row 5, so its top is 200 + 20 * 5 = 300; it takes a width of 97
    // instead of the usual 80.
    std::vector<ControlRow> rest = {
        value_label("tipas", panel::value(panel::type)),
        value_label("dydis", panel::value(panel::size)),
        link_label("leidejas", panel::value(panel::publisher), &TForm1::leidejo_linkas),
        link_label("kurejas", panel::value(panel::developer), &TForm1::kurejo_linkas),
        value_label("zanras", panel::value(panel::genre)),
        caption_label("reikalavimai1", panel::caption(panel::requirements, 97), "Reikalavimai:"),
        {.name = "reikalavimai", .kind = ControlKind::label, .bounds = panel::requirements_text, .word_wrap = true},
        {.name = shape::screenshot_control.data(), .bounds = panel::screenshot, .hand = true,
         .click = &TForm1::big_pic},
        {.name = "aprasymas", .kind = ControlKind::label, .bounds = panel::description, .word_wrap = true},
        {.name = "Image1", .bounds = {0, 408, 128, 20}, .stored_picture = "credit.jpg"},
        {.name = "Button1", .kind = ControlKind::button, .bounds = {664, 400, 105, 29}, .hand = true,
         .text = "ĮDIEGTI", .font = button_font, .click = &TForm1::diegti},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

}  // namespace

// The two font and picture preparations may call this at the same time from different threads; the
// language lets only one of them initialise the local static while the other waits. The reference
// stays valid until the program ends.
const std::vector<ControlRow>& browser_definition() {
    static const std::vector<ControlRow> rows = make_definition();
    return rows;
}

}  // namespace skarvel
