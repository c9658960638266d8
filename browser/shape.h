// The collection's shape, written once: the catalogue files and the category
// each one lists, the pictures of buttons/, the keys of an entry with the
// bytes the program keeps of each, the slots of the list and the sizes the
// pictures are shown at. The browser window is built from these rows and
// every skarvel-tool command (check, new and the authoring commands) reads
// them, so the program and the tools cannot disagree about a collection.
//
// Plain constexpr data with no dependency: anything may include it.
//
// Index:
//   title_*        data.ini, the collection's title
//   Category       one row per category button, in the order of the buttons
//   header_of()    which categories share a header picture
//   EntryKey       the keys of a slot's section [file1] .. [file8]
//   slot_*         the list's slots
//   *_size         the sizes pictures are shown at
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace skarvel::shape {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The catalogue folder, and the file of the collection's title: its section
// and key give the window caption.
inline constexpr std::string_view data_folder = "data";
inline constexpr std::string_view title_file = "data.ini";
inline constexpr std::string_view title_section = "Skarvel";
inline constexpr std::string_view title_key = "pavadinimas";
inline constexpr std::size_t title_capacity = 80;

// A category: a button of the window, the catalogue file it lists and the
// pictures it shows. Picture names are written as the program loads them,
// relative to the collection's folder with Windows separators.
struct Category {
    std::string_view file;            // the catalogue file in data/: "zaidimai.ini"
    std::string_view button;          // the name of its button control: "demo"
    std::string_view word;            // the word the button picture shows, for messages: "DEMO"
    std::string_view header_picture;  // loaded into the header on a click: "buttons\zaidimai.jpg"
    std::string_view action_caption;  // the action button's caption while it is listed (UTF-8)
    std::string_view lit_picture;     // the button while the pointer is over it
    std::string_view plain_picture;   // the button put back when the pointer moves away
    std::string_view start_picture;   // the picture stored in the window for the button
    PixelSize button_size;            // the button control's size
    bool button_auto_size = false;    // the control takes the size of the picture loaded into it
};

inline constexpr std::array<Category, 5> categories{{
    {"zaidimai.ini", "demo", "DEMO", "buttons\\zaidimai.jpg", "ĮDIEGTI", "buttons\\demo_red.jpg",
     "buttons\\demo.jpg", "demo.jpg", {81, 31}, true},
    {"shareware.ini", "shareware", "SHAREWARE", "buttons\\zaidimai.jpg", "ĮDIEGTI", "buttons\\shareware_red.jpg",
     "buttons\\shareware.jpg", "shareware.jpg", {141, 31}},
    {"patch.ini", "patch", "PATCH", "buttons\\papildymai.jpg", "ĮDIEGTI", "buttons\\patch_red.jpg",
     "buttons\\patch.jpg", "patch.jpg", {97, 31}},
    {"software.ini", "software", "SOFTWARE", "buttons\\programos.jpg", "ĮDIEGTI", "buttons\\software_red.jpg",
     "buttons\\software.jpg", "software.jpg", {132, 31}},
    {"video.ini", "drivers", "VIDEO", "buttons\\vaizdas.jpg", "RODYTI", "buttons\\video_red.jpg",
     "buttons\\video.jpg", "video.jpg", {103, 31}},
}};

inline constexpr int category_count = static_cast<int>(categories.size());

// The category the window lists when it opens.
inline constexpr int first_category = 0;

// Categories with the same header picture share it (DEMO and SHAREWARE show
// the games header): the row of the first category that shows the header of
// category `row`. A shared header is loaded once, whichever of them is clicked.
constexpr int header_of(int row) {
    for (int i = 0; i < row; ++i)
        if (categories[i].header_picture == categories[row].header_picture) return i;
    return row;
}

// What the program does with an entry's value.
enum class KeyRole {
    label,    // shown as text in a label
    picture,  // a picture file loaded into the screenshot
    big,      // the big picture, loaded when the screenshot is clicked
    target,   // handed to the desktop to open
};

// A key of an entry. The program keeps at most capacity - 1 bytes of a value
// (max_bytes), as a reader into a buffer of `capacity` bytes does.
struct EntryKey {
    std::string_view key;
    std::size_t capacity;
    KeyRole role;
    std::string_view what;  // for messages: "the developer"
    constexpr std::size_t max_bytes() const { return capacity - 1; }
};

// In the order the details are read when an entry is shown.
inline constexpr std::array<EntryKey, 13> entry_keys{{
    {"pavadinimas", 80, KeyRole::label, "the title"},
    {"kurejas", 80, KeyRole::label, "the developer"},
    {"leidejas", 80, KeyRole::label, "the publisher"},
    {"dydis", 80, KeyRole::label, "the size"},
    {"rusis", 80, KeyRole::label, "the genre"},
    {"reikalavimai", 80, KeyRole::label, "the requirements"},
    {"aprasymas", 250, KeyRole::label, "the description"},
    {"tipas", 80, KeyRole::label, "the type"},
    {"pic_small", 80, KeyRole::picture, "the screenshot"},
    {"install", 80, KeyRole::target, "the install target"},
    {"pic_big", 80, KeyRole::big, "the big picture"},
    {"kurejo_linkas", 80, KeyRole::target, "the developer's link"},
    {"leidejo_linkas", 80, KeyRole::target, "the publisher's link"},
}};

// The entry key named `key`; a name not in the table does not compile where
// it is asked for in a constant expression.
constexpr const EntryKey& entry_key(std::string_view key) {
    // One return with the throw in it: g++ 10 (the portable program's
    // compiler) refuses a constexpr function that ends in a throw statement.
    std::size_t i = 0;
    while (i < entry_keys.size() && entry_keys[i].key != key) ++i;
    return i < entry_keys.size() ? entry_keys[i] : throw "no such entry key";
}

// The list: slot i (1 .. slot_count) shows section [file<i>] of the category's file.
inline constexpr int slot_count = 8;
inline std::string slot_section(int slot) { return "file" + std::to_string(slot); }

// Where pictures are shown, and at what size.
inline constexpr PixelSize window_size{800, 432};
inline constexpr PixelSize header_size{530, 100};      // the header control, "aprasas"
inline constexpr PixelSize screenshot_size{220, 165};  // the screenshot control, pic_small
inline constexpr PixelSize slot_size{200, 20};         // a slot's strip and title
inline constexpr std::string_view header_control = "aprasas";
inline constexpr std::string_view screenshot_control = "screenshot";

}  // namespace skarvel::shape
