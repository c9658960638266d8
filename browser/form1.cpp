// The browser window: building it from its definition, the creation handler
// and the list loader.
#include "browser/form1.h"

#include <array>
#include <map>
#include <utility>

#include "assets/assets.h"
#include "browser/definition.h"
#include "catalogue/lookup.h"
#include "catalogue/profile.h"
#include "catalogue/text.h"
#include "toolkit/error.h"

namespace skarvel {

TForm1* Form1 = nullptr;

namespace {

FormSpec browser_spec() {
    FormSpec settings;
    settings.name = "Form1";
    settings.client_size = browser_client_size;
    settings.role = WindowRole::main;
    return settings;
}

// Each stored picture is decoded once, however many controls show it. The
// start-up's preparation may fill this on its own thread before the window is
// built on the main thread; never both at once.
std::shared_ptr<const Pixmap> stored_picture(Media& media, const char* name) {
    static std::map<std::string, std::shared_ptr<const Pixmap>> decoded;
    auto it = decoded.find(name);
    if (it != decoded.end()) return it->second;
    std::shared_ptr<const Pixmap> picture;
    std::string_view bytes = stored_asset(name);
    if (!bytes.empty()) picture = std::make_shared<const Pixmap>(media.decode_picture(PictureFormat::jpeg, bytes, name));
    decoded.emplace(name, picture);
    return picture;
}

template <class T>
T* bound(Form& form, const char* name) {
    T* control = dynamic_cast<T*>(form.find(name));
    if (!control) throw ToolkitError(std::string("The window definition has no control ") + name);
    return control;
}

}  // namespace

namespace {

template <class Step>
void attempt(Step&& step) {
    try {
        step();
    } catch (const std::exception&) {
        // Met again, and reported, when the window is built and painted.
    }
}

}  // namespace

void prepare_browser_pictures(Media& media) {
    for (const ControlRow& row : browser_definition())
        if (row.stored_picture) attempt([&] { stored_picture(media, row.stored_picture); });
}

void prepare_browser_fonts(Media& media) {
    TextRenderer& text = media.text();
    attempt([&] { text.metrics(browser_spec().font); });
    for (const ControlRow& row : browser_definition()) {
        if (row.kind == ControlKind::image) continue;
        // The font itself also where the caption comes later, from the catalogue.
        attempt([&] { text.metrics(row.font); });
        attempt([&] { text.text_width(row.font, decode_for_display(row.text)); });
    }
}

TForm1::TForm1(Application& app) : Form(app, browser_spec()), app_(app) {}

void TForm1::build() {
    for (const ControlRow& row : browser_definition()) {
        Control* control = nullptr;
        switch (row.kind) {
        case ControlKind::image: {
            Image& image = add_image(row.name, row.bounds);
            image.set_auto_size(row.auto_size);
            if (row.stored_picture) image.set_stored_picture(stored_picture(application().media(), row.stored_picture));
            control = &image;
            break;
        }
        case ControlKind::label: {
            Label& label = add_label(row.name, row.bounds);
            label.font = row.font;
            label.alignment = row.alignment;
            label.center_vertically = row.center_vertically;
            label.word_wrap = row.word_wrap;
            label.transparent = !row.opaque;
            label.background = row.background;
            label.set_caption(row.text);
            control = &label;
            break;
        }
        case ControlKind::button: {
            Button& button = add_button(row.name, row.bounds);
            button.font = row.font;
            button.set_caption(row.text);
            control = &button;
            break;
        }
        }
        control->set_visible(row.visible);
        if (row.hand) control->set_cursor(CursorShape::hand);
        if (Handler click = row.click) control->on_click = [this, click] { (this->*click)(); };
        if (Handler move = row.pointer_move) control->on_pointer_move = [this, move](Point) { (this->*move)(); };
    }
#define SKARVEL_BIND(name) name = bound<Image>(*this, #name);
    SKARVEL_BROWSER_IMAGES(SKARVEL_BIND)
#undef SKARVEL_BIND
#define SKARVEL_BIND(name) name = bound<Label>(*this, #name);
    SKARVEL_BROWSER_LABELS(SKARVEL_BIND)
#undef SKARVEL_BIND
    for (int i = 1; i <= slot_count; ++i) {
        m[i - 1] = bound<Image>(*this, ("m" + std::to_string(i)).c_str());
        game[i - 1] = bound<Label>(*this, ("game" + std::to_string(i)).c_str());
    }
    for (int row = 0; row < shape::category_count; ++row)
        category_buttons[row] = bound<Image>(*this, shape::categories[row].button.data());
    Button1 = bound<Button>(*this, "Button1");
    // The keyboard reaches what the pointer does: after the action button,
    // the links and the screenshot (each while it can be clicked).
    kurejas->set_tab_order(1);
    leidejas->set_tab_order(2);
    screenshot->set_tab_order(3);
    describe_for_assistive_technologies();
}

// What a screen reader says of each control: the words on the category
// buttons' pictures, the entries as a list, each detail value with the
// caption beside it. Backgrounds, strips and the logo are not told.
void TForm1::describe_for_assistive_technologies() {
    for (int row = 0; row < shape::category_count; ++row)
        category_buttons[row]->accessible = {AccessibleRole::push_button, std::string(shape::categories[row].word),
                                             nullptr, nullptr, "press"};
    for (Label* slot : game) {
        slot->accessible.role = AccessibleRole::list_item;
        slot->accessible.in_list = true;
        slot->accessible.action = "click";
    }
    const std::array<std::pair<Label*, Label*>, 5> captioned = {
        {{zanras, zanras1}, {kurejas, kurejas1}, {leidejas, leidejas1}, {dydis, dydis1}, {reikalavimai, reikalavimai1}}};
    for (auto [value, caption] : captioned) value->accessible.labelled_by = caption;
    for (Label* link : {kurejas, leidejas}) {
        link->accessible.role = AccessibleRole::link;
        link->accessible.action = "jump";
    }
    screenshot->accessible = {AccessibleRole::image, {}, pavadinimas, nullptr, "click"};
}

void TForm1::pradzia() {
    ProfileSnapshot one_read_per_file;
    screenshot->set_enabled(false);
    Lookup title = title_lookup();
    // The collection title has no "none" test: a title "none" is shown as it is.
    if (title.counts()) set_caption(title.value);
    category_file = shape::categories[shape::first_category].file;
    duomenu_ivedimas();
}

void TForm1::duomenu_ivedimas() {
    // A click or key looks at each catalogue file once, however often it
    // changes meanwhile (catalogue/profile.h).
    ProfileSnapshot one_read_per_file;
    constexpr const shape::EntryKey& slot_title = shape::entry_key("pavadinimas");
    for (int i = 1; i <= slot_count; ++i) {
        Lookup title = catalogue_lookup(category_file, shape::slot_section(i), slot_title.key, slot_title.capacity);
        // A title that does not count leaves the slot as it was, with its old text.
        if (!title.counts()) continue;
        state.slot_title = title.value;
        bool shown = !is_none(state.slot_title);
        m[i - 1]->set_visible(shown);
        game[i - 1]->set_visible(shown);
        if (shown) game[i - 1]->set_caption(title.value);
    }
}

void TForm1::uzdaryti() { application().close_form(*this); }

}  // namespace skarvel
