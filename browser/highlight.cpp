// Lighting a category button while the pointer is over it. There is no
// pointer-leave event: a button is put back when the pointer moves over a
// neighbour or over one of the large background pictures.
#include "browser/form1.h"

namespace skarvel {

// A failed load leaves the mark as it was, so the next move tries again.
void TForm1::light(int button) {
    if (state.lit.at(button) != 0) return;
    category_buttons.at(button)->load_from_file(std::string(shape::categories[button].lit_picture));
    state.lit[button] = 1;
}

void TForm1::restore(int button) {
    if (state.lit.at(button) != 1) return;
    category_buttons.at(button)->load_from_file(std::string(shape::categories[button].plain_picture));
    state.lit[button] = 0;
}

// The pointer over a button: it lights, and its neighbours, the buttons the
// pointer can have come from, are put back (left first).
void TForm1::hover(int button) {
    light(button);
    if (button > 0) restore(button - 1);
    if (button + 1 < shape::category_count) restore(button + 1);
}

void TForm1::pakeisti_demo() { hover(0); }
void TForm1::pakeisti_shareware() { hover(1); }
void TForm1::pakeisti_patch() { hover(2); }
void TForm1::pakeisti_software() { hover(3); }
void TForm1::pakeisti_drivers() { hover(4); }

void TForm1::p_mygtukus() {
    for (int button = 0; button < shape::category_count; ++button) restore(button);
}

}  // namespace skarvel
