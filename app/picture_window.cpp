/*
 * Defines the picture window as a form holding one image, which build() adds.
 */
#include "app/picture_window.h"

namespace skarvel {

Tpic* pic = nullptr;

namespace {

FormSpec picture_window_spec() {
    FormSpec settings;
    settings.name = "pic";
    settings.caption = "pic";
    settings.client_size = {115, 105};
    settings.position = Point{302, 277};
    settings.role = WindowRole::utility;
    settings.auto_size = true;
    return settings;
}

}  // namespace

Tpic::Tpic(Application& app) : Form(app, picture_window_spec()) {}

void Tpic::build() {
    big_pic_show = &add_image("big_pic_show", {0, 0, 105, 105});
    // The form has auto_size as well, so 105 by 105 is only the starting size.
    big_pic_show->set_auto_size(true);
}

}  // namespace skarvel
