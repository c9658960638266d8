// The five category buttons: each switches the list to its category file,
// sets the action button's caption and brings up its header picture.
#include <array>

#include "browser/form1.h"

namespace skarvel {

namespace {

using Mark = int TForm1::State::*;

struct CategoryRow {
    const char* action_caption;
    const char* file;
    const char* header_picture;
    Mark header_shown;  // demo and shareware share the games header and its mark
};

constexpr std::array<CategoryRow, 5> categories = {{
    {"ĮDIEGTI", "zaidimai.ini", "buttons\\zaidimai.jpg", &TForm1::State::games_header_shown},
    {"ĮDIEGTI", "shareware.ini", "buttons\\zaidimai.jpg", &TForm1::State::games_header_shown},
    {"ĮDIEGTI", "patch.ini", "buttons\\papildymai.jpg", &TForm1::State::patch_header_shown},
    {"ĮDIEGTI", "software.ini", "buttons\\programos.jpg", &TForm1::State::software_header_shown},
    {"RODYTI", "video.ini", "buttons\\vaizdas.jpg", &TForm1::State::video_header_shown},
}};

constexpr std::array<Mark, 4> header_marks = {
    &TForm1::State::games_header_shown, &TForm1::State::patch_header_shown,
    &TForm1::State::software_header_shown, &TForm1::State::video_header_shown};

}  // namespace

void TForm1::select_category(int row) {
    const CategoryRow& category = categories.at(row);
    state.category = row;
    state.slot_shown = 0;
    Button1->set_caption(category.action_caption);
    category_file = category.file;
    duomenu_ivedimas();
    // The header is loaded only when another one is showing; if loading fails
    // the handler ends here, with the mark still 0 and the other marks as they were.
    if (state.*category.header_shown == 0) {
        aprasas->load_from_file(category.header_picture);
        state.*category.header_shown = 1;
    }
    for (Mark mark : header_marks)
        if (mark != category.header_shown) state.*mark = 0;
}

void TForm1::click_demo() { select_category(0); }
void TForm1::click_shareware() { select_category(1); }
void TForm1::click_patch() { select_category(2); }
void TForm1::click_software() { select_category(3); }
void TForm1::click_video() { select_category(4); }

}  // namespace skarvel
