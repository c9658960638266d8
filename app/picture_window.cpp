#include "app/picture_window.h"

namespace skarvel {

Tpic* pic = nullptr;

namespace {

FormSpec picture_window_spec() {
    FormSpec spec;
    spec.name = "pic";
    spec.caption = "pic";
    spec.client_size = {115, 105};
    spec.position = Point{302, 277};
    spec.role = WindowRole::utility;
    spec.auto_size = true;
    return spec;
}

}  // namespace

Tpic::Tpic(Application& app) : Form(app, picture_window_spec()) {}

void Tpic::build() {
    big_pic_show = &add_image("big_pic_show", {0, 0, 105, 105});
    big_pic_show->set_auto_size(true);
}

}  // namespace skarvel
