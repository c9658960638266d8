// What a collection holds, as the program reads it: the catalogue files, the
// keys of an entry and the pictures in buttons/. The checker judges a
// collection by these tables and `new` lays one out from them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace skarvel::tool {

inline constexpr std::string_view kTitleFile = "data.ini";
inline constexpr std::string_view kTitleSection = "Skarvel";
inline constexpr std::string_view kTitleKey = "pavadinimas";
inline constexpr std::size_t kTitleCapacity = 80;
inline constexpr int kSlots = 8;

struct CategoryFile {
    std::string_view file;    // in data/
    std::string_view button;  // the word on the button that shows it
};

inline constexpr std::array<CategoryFile, 5> kCategoryFiles{{
    {"zaidimai.ini", "DEMO"},
    {"shareware.ini", "SHAREWARE"},
    {"patch.ini", "PATCH"},
    {"software.ini", "SOFTWARE"},
    {"video.ini", "VIDEO"},
}};

enum class KeyRole {
    label,    // shown as text in a label
    picture,  // a picture file loaded into the screenshot
    big,      // the big picture, loaded when the screenshot is clicked
    target,   // handed to the desktop to open
};

struct EntryKey {
    std::string_view key;
    std::size_t capacity;
    KeyRole role;
    std::string_view what;  // for messages: "the developer"
};

// In the order the detail loader reads them.
inline constexpr std::array<EntryKey, 13> kEntryKeys{{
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

// A picture of buttons/, named as the program names it, and the control of
// the browser window that shows it.
struct ButtonPicture {
    std::string_view name;     // "buttons\demo_red.jpg"
    std::string_view control;  // "demo"
    std::string_view when;     // for messages: when the program loads it
};

inline constexpr std::array<ButtonPicture, 14> kButtonPictures{{
    {"buttons\\zaidimai.jpg", "aprasas", "a click on DEMO or SHAREWARE"},
    {"buttons\\papildymai.jpg", "aprasas", "a click on PATCH"},
    {"buttons\\programos.jpg", "aprasas", "a click on SOFTWARE"},
    {"buttons\\vaizdas.jpg", "aprasas", "a click on VIDEO"},
    {"buttons\\demo.jpg", "demo", "the pointer leaving DEMO"},
    {"buttons\\demo_red.jpg", "demo", "the pointer over DEMO"},
    {"buttons\\shareware.jpg", "shareware", "the pointer leaving SHAREWARE"},
    {"buttons\\shareware_red.jpg", "shareware", "the pointer over SHAREWARE"},
    {"buttons\\patch.jpg", "patch", "the pointer leaving PATCH"},
    {"buttons\\patch_red.jpg", "patch", "the pointer over PATCH"},
    {"buttons\\software.jpg", "software", "the pointer leaving SOFTWARE"},
    {"buttons\\software_red.jpg", "software", "the pointer over SOFTWARE"},
    {"buttons\\video.jpg", "drivers", "the pointer leaving VIDEO"},
    {"buttons\\video_red.jpg", "drivers", "the pointer over VIDEO"},
}};

}  // namespace skarvel::tool
