// The browser window: the category buttons, the list of eight slots, the
// details of the entry last clicked and the action button.
#pragma once

#include <array>
#include <string>

#include "browser/shape.h"
#include "toolkit/application.h"
#include "toolkit/form.h"

namespace skarvel {

// The controls, named as the definition names them.
#define SKARVEL_BROWSER_IMAGES(X) \
    X(Fonas) X(skarvel) X(demo) X(shareware) X(patch) X(software) X(drivers) X(aprasas) X(screenshot) X(Image1)
#define SKARVEL_BROWSER_LABELS(X)                                                                          \
    X(zanras1) X(kurejas1) X(leidejas1) X(dydis1) X(pavadinimas) X(tipas1) X(tipas) X(dydis) X(leidejas) \
    X(kurejas) X(zanras) X(reikalavimai1) X(reikalavimai) X(aprasymas)

// The browser window made ready ahead of building it: start-up runs these on
// other threads while the display opens. One decodes the stored pictures,
// the other opens the fonts of the definition (with the glyphs of its fixed
// captions); they share nothing and may run at the same time, but nothing
// else may use `media` meanwhile. Failures are left for the building and
// painting to meet and report.
void prepare_browser_pictures(Media& media);
void prepare_browser_fonts(Media& media);

class TForm1 : public Form {
public:
    explicit TForm1(Application& app);
    // The application the browser's handlers work with (opening targets,
    // the picture window); the toolkit's form itself knows only its host.
    Application& application() const { return app_; }

#define SKARVEL_DECLARE(name) Image* name = nullptr;
    SKARVEL_BROWSER_IMAGES(SKARVEL_DECLARE)
#undef SKARVEL_DECLARE
#define SKARVEL_DECLARE(name) Label* name = nullptr;
    SKARVEL_BROWSER_LABELS(SKARVEL_DECLARE)
#undef SKARVEL_DECLARE
    std::array<Image*, shape::slot_count> m{};     // slot strips m1 .. m8
    std::array<Label*, shape::slot_count> game{};  // slot titles game1 .. game8
    // The category buttons (demo .. drivers), in the shape's order.
    std::array<Image*, shape::category_count> category_buttons{};
    Button* Button1 = nullptr;

    // The file, within the catalogue folder, of the current category.
    std::string category_file;

    // Creation handler and list loader.
    void pradzia();
    void duomenu_ivedimas();
    void uzdaryti();

    // Category buttons.
    void click_demo();
    void click_shareware();
    void click_patch();
    void click_software();
    void click_video();

    // Lighting the category buttons under the pointer.
    void pakeisti_demo();
    void pakeisti_shareware();
    void pakeisti_patch();
    void pakeisti_software();
    void pakeisti_drivers();
    void p_mygtukus();

    // List slots.
    void rodyti_game1();
    void rodyti_game2();
    void rodyti_game3();
    void rodyti_game4();
    void rodyti_game5();
    void rodyti_game6();
    void rodyti_game7();
    void rodyti_game8();

    // Entry actions.
    void diegti();
    void kurejo_linkas();
    void leidejo_linkas();
    void big_pic();

    // State shared by the handlers; lives as long as the window.
    struct State {
        std::string slot_title;
        std::string field_value;
        std::string install_target;
        std::string big_picture_path;
        std::string developer_link;
        std::string publisher_link;
        // 1 while a category's header is showing, by the row of the first
        // category that shows that header (shape::header_of).
        std::array<int, shape::category_count> header_shown{};
        std::array<int, shape::category_count> lit{};  // by category row: 1 while its button is lit
        int category = 0;          // the row of the category listed
        int slot_shown = 0;        // 1 to 8: the slot of this list shown last; 0: none yet
    } state;

    // One body for the handlers of many names.
    void select_category(int row);
    void show_entry(int slot);
    // Marks the slot of the entry on show, if it belongs to the list shown.
    void mark_slot_shown();
    void store_targets(const std::string& path, const std::string& section);
    void light(int button);
    void restore(int button);
    void hover(int button);

    // The keyboard's way to what a click does.
    void press_category_key(int step);
    void press_entry_key(const std::string& key);

protected:
    void build() override;
    void describe_for_assistive_technologies();
    void on_create() override { pradzia(); }
    bool on_key(const std::string& key) override;

private:
    Application& app_;
};

extern TForm1* Form1;

}  // namespace skarvel
