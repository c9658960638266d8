// skarvel-tool sheet DIR OUT.png: the whole collection on one picture, for an
// author to review before burning it. Every visible entry of every category
// is clicked in the program run headless, and the browser window is kept as
// it shows that entry, then each big picture as the picture window shows it.
// Exit status 0: the sheet is written; 1: written, but the program met
// errors (listed, and written on their tiles), or it could not be written;
// 2: called wrongly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/picture_window.h"
#include "app/startup.h"
#include "browser/definition.h"
#include "browser/form1.h"
#include "catalogue/paths.h"
#include "catalogue/text.h"
#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/headless/headless_backend.h"
#include "toolkit/paint.h"
#include "tools/check_collection.h"
#include "tools/commands.h"
#include "tools/current_directory.h"
#include "tools/output_file.h"

namespace skarvel::tool {
namespace {

namespace fs = std::filesystem;

// The space between tiles and around the sheet's edge. Both the sheet's width in sheet() and the
// wrapping in Composer are worked out from it.
constexpr int kGap = 12;
constexpr int kColumns = 3;
// The height of one line of text above a picture. tile() reserves space with it and paint() steps
// down by it, so the two must agree.
constexpr int kLabelLine = 18;
// A big picture is shown at its own size; on the sheet at most this much of it.
constexpr Size kMostOfBigPicture{1200, 900};
constexpr std::uint32_t kSheetColour = 0xffd8d8d8u;

// One picture for the sheet, with the error boxes that came up while it was made. The picture is
// empty when the picture window did not open.
struct Tile {
    std::string label;
    std::vector<std::string> errors;
    Pixmap picture;
};

// The control's name, to find the button by, and the word for the label. They need not match:
// "drivers" is labelled VIDEO.
struct CategoryButton {
    const char* control;
    const char* word;
};
constexpr CategoryButton kButtons[] = {
    {"demo", "DEMO"}, {"shareware", "SHAREWARE"}, {"patch", "PATCH"}, {"software", "SOFTWARE"}, {"drivers", "VIDEO"}};

// Copies the top-left part, at most the given size; a smaller picture keeps its own size. A copy
// is needed because the window's pixels change with the next click.
Pixmap copy_of(const Pixmap& from, Size most) {
    Pixmap out(std::min(from.width, most.width), std::min(from.height, most.height));
    for (int y = 0; y < out.height; ++y)
        std::copy_n(&from.at(0, y), out.width, &out.at(0, y));
    return out;
}

// Plays the collection and gathers the tiles: construct it, call run() once, then read the
// results. errors_ is the shared collecting place: it is emptied before a click, filled by the
// error reporter during it, and copied into the tile afterwards.
class SheetRun {
public:
    SheetRun() : app_(backend_) {
        // Set before the windows are made, so that an error raised at start-up also goes into the
        // list.
        app_.error_reporter = [this](const std::string& message) { errors_.push_back(error_box_text(message)); };
        app_.set_opener(std::make_unique<RecordingOpener>([](const std::string&) {}));
        create_program_windows(app_);
        if (!Form1 || !pic) throw std::runtime_error("the program's windows were not made");
        Form1->show();
    }

    void run() {
        for (const CategoryButton& button : kButtons) {
            click(*Form1->find(button.control));
            for (int slot = 1; slot <= 8; ++slot) {
                Label& title = *Form1->game[slot - 1];
                // A hidden title means that the slot has nothing to click, so it gets no tile.
                if (!title.visible()) continue;
                errors_.clear();
                click(title);
                Form1->paint_everything();
                const std::string label = std::string(button.word) + ", slot " + std::to_string(slot) + ": " +
                                          decode_for_display(title.caption());
                // The errors and pixels must be copied before add_big_picture runs, as that
                // empties errors_ and clicks again.
                entries_.push_back({label, errors_, copy_of(window_pixels(*Form1), browser_client_size)});
                add_big_picture(label);
            }
        }
    }

    std::vector<Tile>& entries() { return entries_; }
    std::vector<Tile>& big_pictures() { return big_; }
    TextRenderer& text() { return backend_.media().text(); }
    std::string title() const { return Form1->caption(); }

private:
    // Gives a reference to the backend's own pixels, not a copy, so callers copy what they want to
    // keep before the next event.
    const Pixmap& window_pixels(Form& form) {
        const auto* window = backend_.window(form.window());
        if (!window) throw std::runtime_error("a window of the program is gone");
        return window->pixels;
    }

    // Presses and releases at the control's centre. The events go to the browser's window, so it
    // suits the browser's controls, not those of the picture window.
    void click(Control& c) {
        const Rect b = c.bounds();
        const int x = b.x + b.width / 2, y = b.y + b.height / 2;
        app_.dispatch({EventType::button_down, Form1->window(), x, y});
        app_.dispatch({EventType::button_up, Form1->window(), x, y});
        // The pointer leaves for the background, so no button stays lit.
        app_.dispatch({EventType::pointer_move, Form1->window(), 4, 420});
        app_.paint_pending();
    }

    void add_big_picture(const std::string& label) {
        const std::string& name = Form1->state.big_picture_path;
        // No big picture is expected when the screenshot is hidden or the path is empty or the
        // word "none"; the entry then gets no second tile.
        if (!Form1->screenshot->visible() || name.empty() || name == "none") return;
        errors_.clear();
        click(*Form1->screenshot);
        if (pic->visible()) {
            pic->paint_everything();
            const Pixmap& shown = window_pixels(*pic);
            std::string what = label + " (" + decode_for_display(name) + ", " + std::to_string(shown.width) + "x" +
                               std::to_string(shown.height);
            // The label gives the full size even when the tile is cut: a 1600x1000 window is
            // labelled 1600x1000 with this note, and its tile holds 1200x900.
            if (shown.width > kMostOfBigPicture.width || shown.height > kMostOfBigPicture.height)
                what += ", its top-left part";
            big_.push_back({what + ")", errors_, copy_of(shown, kMostOfBigPicture)});
            // Closed again, so that a visible picture window after the next entry's click means
            // that this click opened it.
            app_.dispatch({EventType::close_request, pic->window()});
        } else if (!errors_.empty()) {
            // The window stayed shut but an error was shown: a tile without a picture keeps the
            // error on the sheet.
            big_.push_back({label + " (" + decode_for_display(name) + ")", errors_, Pixmap()});
        }
    }

    // Must stand before app_, since members are built in this order and app_ is constructed from
    // it.
    HeadlessBackend backend_;
    Application app_;
    std::vector<std::string> errors_;
    std::vector<Tile> entries_;
    std::vector<Tile> big_;
};

// Tiles in rows of the sheet's width, each under its label and errors.
class Composer {
public:
    Composer(TextRenderer& text, int width) : text_(text), width_(width) {}

    // A heading ends the current row and takes the full width; the next tile starts 30 pixels
    // lower, 24 for the text and half a gap.
    void heading(const std::string& utf8) {
        end_row();
        items_.push_back({Rect{kGap, y_, width_ - 2 * kGap, 24}, utf8, true, nullptr});
        y_ += 24 + kGap / 2;
    }

    // Only works out the place; drawing waits for paint(). The tile's address is kept, so the
    // vector it lives in must neither grow nor go away before then. With two errors the text takes
    // 3 * 18 = 54 pixels above the picture.
    void tile(const Tile& t) {
        const int labels = kLabelLine * (1 + static_cast<int>(t.errors.size()));
        // The least width leaves room for the label when the picture is narrow or absent.
        const int w = std::max(t.picture.width, 240), h = labels + t.picture.height;
        // The second test asks whether the row already holds a tile; one too wide for the sheet
        // stays at the start of its row.
        if (x_ + w > width_ - kGap && x_ > kGap) end_row();
        items_.push_back({Rect{x_, y_, w, h}, t.label, false, &t});
        x_ += w + kGap;
        row_height_ = std::max(row_height_, h);
    }

    // Call it last. Ending the open row first brings y_ below the lowest tile, and y_ then serves
    // as the sheet's height.
    Pixmap paint() {
        end_row();
        Pixmap sheet(width_, y_, kSheetColour);
        const Canvas canvas(sheet);
        const FontSpec label_font{"Arial", -13, true};
        FontSpec error_font{"Arial", -13, true};
        error_font.color = Color::from_rgb(200, 0, 0);
        const FontSpec heading_font{"Arial", -19, true};
        for (const Item& item : items_) {
            const Rect r = item.at;
            // Headings have no tile, so they must be done with before the code below follows the
            // pointer.
            if (item.heading) {
                draw_caption(text_, canvas, sheet.bounds(), r, item.text, heading_font, {});
                continue;
            }
            draw_caption(text_, canvas, sheet.bounds(), {r.x, r.y, r.width, kLabelLine}, item.text, label_font, {});
            int y = r.y + kLabelLine;
            for (const std::string& e : item.tile->errors) {
                draw_caption(text_, canvas, sheet.bounds(), {r.x, y, r.width, kLabelLine}, "error box: " + e,
                             error_font, {});
                y += kLabelLine;
            }
            if (item.tile->picture.width > 0) copy_picture(canvas, sheet.bounds(), {r.x, y}, item.tile->picture);
        }
        return sheet;
    }

private:
    struct Item {
        Rect at;
        std::string text;
        bool heading = false;
        const Tile* tile = nullptr;
    };

    // An empty row adds no height, so calling this twice in succession leaves no blank band.
    void end_row() {
        if (row_height_ > 0) y_ += row_height_ + kGap;
        x_ = kGap;
        row_height_ = 0;
    }

    TextRenderer& text_;
    int width_;
    int x_ = kGap, y_ = kGap, row_height_ = 0;
    std::vector<Item> items_;
};

int usage(const std::string& why) {
    std::fprintf(stderr, "skarvel-tool sheet: %s\nusage: skarvel-tool sheet DIR OUT.png\n", why.c_str());
    return 2;
}

}  // namespace

int sheet(int argc, char** argv) {
    if (argc != 2) return usage("give the collection's folder and the picture to write");
    const std::string dir = argv[0], out = argv[1];
    if (const auto why = not_a_collection(dir)) return usage(*why);
    // Made absolute before the current directory changes below, so a relative folder keeps its
    // meaning.
    const fs::path root = fs::absolute(dir).lexically_normal();
    std::string problem;
    // Claimed before the run, so that an unusable output name is reported without playing the
    // whole collection.
    auto output = OutputFile::claim(out, problem, root);
    if (!output) {
        std::fprintf(stderr, "skarvel-tool sheet: %s\n", problem.c_str());
        return 1;
    }
    std::size_t error_boxes = 0;
    try {
        CurrentDirectory here(root);
        set_catalogue_home(root);
        SheetRun run;
        run.run();
        // Room for three browser windows with gaps. Were the client area 600 wide, the sheet would
        // be 3 * 612 + 12 = 1848; the third tile would end at 1836, exactly the limit that tile()
        // allows.
        Composer composer(run.text(), kColumns * (browser_client_size.width + kGap) + kGap);
        composer.heading(decode_for_display(run.title()) + " (" + root.string() + "): " +
                         std::to_string(run.entries().size()) + " entries");
        for (const Tile& t : run.entries()) composer.tile(t);
        composer.heading("Big pictures, as the picture window shows them");
        for (const Tile& t : run.big_pictures()) composer.tile(t);
        for (const auto* tiles : {&run.entries(), &run.big_pictures()})
            for (const Tile& t : *tiles)
                for (const std::string& e : t.errors) {
                    std::fprintf(stderr, "skarvel-tool sheet: %s: error box \"%s\"\n", t.label.c_str(), e.c_str());
                    ++error_boxes;
                }
        // Written under the temporary name first and committed only after that succeeds; a failure
        // in between skips the commit and ends with status 1.
        save_png(composer.paint(), output->temporary());
        output->commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel-tool sheet: %s\n", e.what());
        return 1;
    }
    // The sheet has been written by now, but the status still tells a calling script that the
    // collection showed errors.
    if (error_boxes > 0) {
        std::printf("%s written; the program showed %zu error box%s (above, and on the sheet)\n", out.c_str(),
                    error_boxes, error_boxes == 1 ? "" : "es");
        return 1;
    }
    std::printf("%s written\n", out.c_str());
    return 0;
}

}  // namespace skarvel::tool
