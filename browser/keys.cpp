// The keyboard: every key does what a click on some control does, through
// that control's own handler, so a key and the mouse never differ.
#include <string>
#include <vector>

#include "browser/definition.h"
#include "browser/form1.h"

namespace skarvel {

namespace {

void click(Control* control) {
    if (control && control->takes_pointer() && control->on_click) control->on_click();
}

}  // namespace

bool TForm1::on_key(const std::string& key) {
    if (key == "Left" || key == "Right") {
        press_category_key(key == "Left" ? -1 : 1);
        return true;
    }
    // Alt+1 .. Alt+5: the category buttons, left to right.
    if (key.size() == 5 && key.compare(0, 4, "Alt+") == 0 && key[4] >= '1' && key[4] - '1' < shape::category_count) {
        click(category_buttons.at(key[4] - '1'));
        return true;
    }
    if (key == "Up" || key == "Down" || key == "Home" || key == "End") {
        press_entry_key(key);
        return true;
    }
    return false;
}

void TForm1::press_category_key(int step) {
    const int row = state.category + step;
    if (row < 0 || row >= shape::category_count) return;  // no wrapping round: the ends stay ends
    click(category_buttons.at(row));
}

void TForm1::press_entry_key(const std::string& key) {
    std::vector<int> slots;  // the slots a click can reach, top to bottom
    for (int i = 1; i <= slot_count; ++i)
        if (game[i - 1]->takes_pointer()) slots.push_back(i);
    if (slots.empty()) return;
    int target = slots.front();
    if (key == "End") {
        target = slots.back();
    } else if (key != "Home" && state.slot_shown != 0) {
        // From the slot shown last, to the nearest visible one above or below.
        target = state.slot_shown;
        if (key == "Down") {
            for (int s : slots)
                if (s > state.slot_shown) {
                    target = s;
                    break;
                }
        } else {
            for (auto it = slots.rbegin(); it != slots.rend(); ++it)
                if (*it < state.slot_shown) {
                    target = *it;
                    break;
                }
        }
        if (target == state.slot_shown) return;  // already at that end
    }
    click(game[target - 1]);
}

}  // namespace skarvel
