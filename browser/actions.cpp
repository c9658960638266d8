// What the user can do with the entry last shown: open its installer or
// video, its developer's and publisher's links, and its big picture.
#include "browser/form1.h"
#include "catalogue/lookup.h"

namespace skarvel {

void TForm1::diegti() { application().open_target(state.install_target); }

void TForm1::kurejo_linkas() { application().open_target(state.developer_link); }

void TForm1::leidejo_linkas() {
    if (is_none(state.publisher_link)) return;
    application().open_target(state.publisher_link);
}

void TForm1::big_pic() {
    Form* picture_window = application().find_form("pic");
    if (!picture_window) return;
    // Showing a window that is already open neither moves nor raises it.
    picture_window->show();
    if (auto* shown = dynamic_cast<Image*>(picture_window->find("big_pic_show")))
        shown->load_from_file(state.big_picture_path);
}

}  // namespace skarvel
