// Lighting a category button while the pointer is over it. There is no
// pointer-leave event: a button is put back when the pointer moves over a
// neighbour or over one of the large background pictures.
#include <array>
#include <initializer_list>

#include "browser/form1.h"

namespace skarvel {

namespace {

enum : int { demo_button, shareware_button, patch_button, software_button, drivers_button };

struct ButtonPictures {
    const char* lit;
    const char* normal;
};

constexpr std::array<ButtonPictures, 5> pictures = {{
    {"buttons\\demo_red.jpg", "buttons\\demo.jpg"},
    {"buttons\\shareware_red.jpg", "buttons\\shareware.jpg"},
    {"buttons\\patch_red.jpg", "buttons\\patch.jpg"},
    {"buttons\\software_red.jpg", "buttons\\software.jpg"},
    {"buttons\\video_red.jpg", "buttons\\video.jpg"},
}};

}  // namespace

Image* TForm1::category_button(int button) const {
    const std::array<Image*, 5> buttons = {demo, shareware, patch, software, drivers};
    return buttons.at(button);
}

// A failed load leaves the mark as it was, so the next move tries again.
void TForm1::light(int button) {
    if (state.lit.at(button) != 0) return;
    category_button(button)->load_from_file(pictures[button].lit);
    state.lit[button] = 1;
}

void TForm1::restore(int button) {
    if (state.lit.at(button) != 1) return;
    category_button(button)->load_from_file(pictures[button].normal);
    state.lit[button] = 0;
}

void TForm1::pakeisti_demo() {
    light(demo_button);
    restore(shareware_button);
}

void TForm1::pakeisti_shareware() {
    light(shareware_button);
    for (int b : {demo_button, patch_button}) restore(b);
}

void TForm1::pakeisti_patch() {
    light(patch_button);
    for (int b : {shareware_button, software_button}) restore(b);
}

void TForm1::pakeisti_software() {
    light(software_button);
    for (int b : {patch_button, drivers_button}) restore(b);
}

void TForm1::pakeisti_drivers() {
    light(drivers_button);
    restore(software_button);
}

void TForm1::p_mygtukus() {
    for (int b : {demo_button, shareware_button, patch_button, software_button, drivers_button}) restore(b);
}

}  // namespace skarvel
