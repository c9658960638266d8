// The details of the entry in a list slot, and its four stored targets.
#include <array>
#include <string>

#include "browser/form1.h"
#include "catalogue/lookup.h"
#include "catalogue/profile.h"
#include "catalogue/paths.h"
#include "toolkit/error.h"

namespace skarvel {

namespace {

// The text fields, in the order they are looked up; each shows a value
// label and, for most, a caption label beside it.
struct TextField {
    const shape::EntryKey& key;
    Label* TForm1::*value;
    Label* TForm1::*caption;
};

constexpr std::array<TextField, 8> text_fields = {{
    {shape::entry_key("pavadinimas"), &TForm1::pavadinimas, nullptr},
    {shape::entry_key("kurejas"), &TForm1::kurejas, &TForm1::kurejas1},
    {shape::entry_key("leidejas"), &TForm1::leidejas, &TForm1::leidejas1},
    {shape::entry_key("dydis"), &TForm1::dydis, &TForm1::dydis1},
    {shape::entry_key("rusis"), &TForm1::zanras, &TForm1::zanras1},
    {shape::entry_key("reikalavimai"), &TForm1::reikalavimai, &TForm1::reikalavimai1},
    {shape::entry_key("aprasymas"), &TForm1::aprasymas, nullptr},
    // The type has a caption label, but it is never shown.
    {shape::entry_key("tipas"), &TForm1::tipas, nullptr},
}};

constexpr const shape::EntryKey& screenshot_key = shape::entry_key("pic_small");

struct TargetField {
    const shape::EntryKey& key;
    std::string TForm1::State::*target;
};

constexpr std::array<TargetField, 4> target_fields = {{
    {shape::entry_key("install"), &TForm1::State::install_target},
    {shape::entry_key("pic_big"), &TForm1::State::big_picture_path},
    {shape::entry_key("kurejo_linkas"), &TForm1::State::developer_link},
    {shape::entry_key("leidejo_linkas"), &TForm1::State::publisher_link},
}};

}  // namespace

void TForm1::show_entry(int slot) {
    // A click or key looks at each catalogue file once, however often it
    // changes meanwhile (catalogue/profile.h).
    ProfileSnapshot one_read_per_file;
    state.slot_shown = slot;
    mark_slot_shown();
    screenshot->set_enabled(true);
    const std::string path = category_file_path(category_file);
    const std::string section = shape::slot_section(slot);
    // A lookup that does not count changes nothing: the field keeps what the
    // previous entry left in it.
    for (const TextField& field : text_fields) {
        Lookup found = lookup_in(path, section, field.key.key, field.key.capacity);
        if (!found.counts()) continue;
        state.field_value = found.value;
        bool shown = !is_none(state.field_value);
        (this->*field.value)->set_visible(shown);
        if (field.caption) (this->*field.caption)->set_visible(shown);
        if (shown) (this->*field.value)->set_caption(state.field_value);
    }
    Lookup small = lookup_in(path, section, screenshot_key.key, screenshot_key.capacity);
    if (small.counts()) {
        state.field_value = small.value;
        bool shown = !is_none(state.field_value);
        screenshot->set_visible(shown);
        if (shown) {
            try {
                screenshot->load_from_file(state.field_value);
            } catch (const PictureError&) {
                // The details now belong to this entry, so the action button
                // and the links must too: installing the previous entry under
                // this one's title would start a program nobody chose. Nor may
                // the previous entry's screenshot stay beside them.
                screenshot->clear_picture();
                store_targets(path, section);
                throw;
            }
        }
    }
    store_targets(path, section);
}

void TForm1::mark_slot_shown() {
    for (int i = 1; i <= shape::slot_count; ++i) game[i - 1]->set_selected(i == state.slot_shown);
}

void TForm1::store_targets(const std::string& path, const std::string& section) {
    for (const TargetField& field : target_fields) {
        Lookup found = lookup_in(path, section, field.key.key, field.key.capacity);
        if (found.counts()) state.*field.target = found.value;
    }
}

void TForm1::rodyti_game1() { show_entry(1); }
void TForm1::rodyti_game2() { show_entry(2); }
void TForm1::rodyti_game3() { show_entry(3); }
void TForm1::rodyti_game4() { show_entry(4); }
void TForm1::rodyti_game5() { show_entry(5); }
void TForm1::rodyti_game6() { show_entry(6); }
void TForm1::rodyti_game7() { show_entry(7); }
void TForm1::rodyti_game8() { show_entry(8); }

}  // namespace skarvel
