// The category buttons: each switches the list to its category file, sets
// the action button's caption and brings up its header picture.
#include "browser/form1.h"

namespace skarvel {

void TForm1::select_category(int row) {
    const shape::Category& category = shape::categories.at(row);
    const int header = shape::header_of(row);
    state.category = row;
    // The entry on show stays in the details, but is no entry of this list.
    state.slot_shown = 0;
    mark_slot_shown();
    Button1->set_caption(std::string(category.action_caption));
    category_file = category.file;
    duomenu_ivedimas();
    // The header is loaded only when another one is showing; if loading fails
    // the handler ends here, with the mark still 0 and the other marks as they were.
    if (state.header_shown[header] == 0) {
        aprasas->load_from_file(std::string(category.header_picture));
        state.header_shown[header] = 1;
    }
    for (int other = 0; other < shape::category_count; ++other)
        if (other != header) state.header_shown[other] = 0;
}

void TForm1::click_demo() { select_category(0); }
void TForm1::click_shareware() { select_category(1); }
void TForm1::click_patch() { select_category(2); }
void TForm1::click_software() { select_category(3); }
void TForm1::click_video() { select_category(4); }

}  // namespace skarvel
