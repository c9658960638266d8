// The window definition against the collection's shape: the program shows a
// collection the way the tools describe it only while the two agree.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/assets.h"
#include "browser/definition.h"
#include "browser/shape.h"

namespace skarvel {
namespace {

// Names are compared by content and the first match wins. Null means no such row, so callers
// assert before they dereference. The pointer leads into the table browser_definition() gives and
// is good only as long as that table is.
const ControlRow* row_named(std::string_view name) {
    for (const ControlRow& row : browser_definition())
        if (name == row.name) return &row;
    return nullptr;
}

// Both overloads end in Size, so a size from the shape and the bounds of a control can be compared
// directly; the position in the bounds is dropped.
Size size_of(shape::PixelSize size) { return {size.width, size.height}; }
Size size_of(const Rect& bounds) { return {bounds.width, bounds.height}; }

TEST(CollectionShape, EachCategoryButtonIsAControlOfItsSizeThatClicksAndLights) {
    for (const shape::Category& category : shape::categories) {
        const std::string button(category.button);
        const ControlRow* row = row_named(button);
        // The assertion leaves the test at once because the lines below dereference the row, while
        // the expectations let the remaining checks run and report together.
        ASSERT_NE(row, nullptr) << button;
        EXPECT_EQ(row->kind, ControlKind::image) << button;
        EXPECT_EQ(size_of(row->bounds), size_of(category.button_size)) << button;
        EXPECT_EQ(row->auto_size, category.button_auto_size) << button;
        ASSERT_NE(row->stored_picture, nullptr) << button;
        EXPECT_EQ(row->stored_picture, category.start_picture) << button;
        EXPECT_TRUE(row->hand) << button;
        EXPECT_NE(row->click, nullptr) << button;
        EXPECT_NE(row->pointer_move, nullptr) << button;
    }
}

TEST(CollectionShape, ButtonsStandLeftToRightInTheShapesOrderWithOwnHandlers) {
    // Left and Right step through the buttons in the shape's order, so that
    // must be the order they stand in.
    const ControlRow* last = nullptr;
    for (const shape::Category& category : shape::categories) {
        const ControlRow* row = row_named(category.button);
        ASSERT_NE(row, nullptr);
        // The first button has no left neighbour. Comparing neighbours is enough for the order,
        // since x must rise strictly from each to the next; two buttons at the same x fail too.
        if (last) {
            EXPECT_GT(row->bounds.x, last->bounds.x) << category.button;
            EXPECT_NE(row->click, last->click) << category.button;
            EXPECT_NE(row->pointer_move, last->pointer_move) << category.button;
        }
        last = row;
    }
}

TEST(CollectionShape, WindowHeaderScreenshotAndSlotsHaveTheShapesSizes) {
    EXPECT_EQ(browser_client_size, size_of(shape::window_size));
    const ControlRow* header = row_named(shape::header_control);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(size_of(header->bounds), size_of(shape::header_size));
    const ControlRow* screenshot = row_named(shape::screenshot_control);
    ASSERT_NE(screenshot, nullptr);
    EXPECT_EQ(size_of(screenshot->bounds), size_of(shape::screenshot_size));
    EXPECT_NE(screenshot->click, nullptr);

    int strips = 0, titles = 0;
    for (const ControlRow& row : browser_definition()) {
        const std::string name = row.name;
        // A strip is an m and exactly one more character: m8 counts, m10 would not, so more than
        // nine slots would need another rule here and in the size check below.
        if (name.size() == 2 && name[0] == 'm') ++strips;
        if (name.rfind("game", 0) == 0) ++titles;
        if (name.rfind("game", 0) == 0 || (name.size() == 2 && name[0] == 'm')) {
            EXPECT_EQ(size_of(row.bounds), size_of(shape::slot_size)) << name;
        }
    }
    // The counts are needed beside the size checks: a strip or title absent from the definition
    // would never reach the loop's comparison and would go unnoticed.
    EXPECT_EQ(strips, shape::slot_count);
    EXPECT_EQ(titles, shape::slot_count);
}

TEST(CollectionShape, FilesAndPicturesAreDistinctAndCarried) {
    // Lit and plain pictures share one set, so a picture used as lit for one category and plain
    // for another fails as a duplicate. Header pictures stay out of the sets because categories
    // may share one.
    std::set<std::string_view> files, buttons, pictures;
    for (int row = 0; row < shape::category_count; ++row) {
        const shape::Category& category = shape::categories[row];
        EXPECT_TRUE(files.insert(category.file).second) << category.file;
        EXPECT_TRUE(buttons.insert(category.button).second) << category.button;
        EXPECT_TRUE(pictures.insert(category.lit_picture).second) << category.lit_picture;
        EXPECT_TRUE(pictures.insert(category.plain_picture).second) << category.plain_picture;
        EXPECT_FALSE(category.action_caption.empty()) << category.file;
        // A shared header is one picture; two headers are never one file.
        const int header = shape::header_of(row);
        // A row with its own header compares with itself; row 1 has header_of 0, so its header
        // picture must be the one named in row 0.
        EXPECT_EQ(category.header_picture, shape::categories[header].header_picture);
        // `new` lays out the pictures of buttons/ from the stored ones.
        for (std::string_view name : {category.header_picture, category.lit_picture, category.plain_picture}) {
            std::string stored(name);
            // The shape writes a backslash after the folder, the stored assets a slash. Only the
            // first backslash is changed; a name without one makes replace throw
            // std::out_of_range, which fails the test.
            stored.replace(stored.find('\\'), 1, "/");
            EXPECT_FALSE(stored_asset(stored).empty()) << stored;
        }
        EXPECT_FALSE(stored_asset(category.start_picture).empty()) << category.start_picture;
    }
    EXPECT_EQ(shape::header_of(1), 0) << "DEMO and SHAREWARE share the games header";
}

TEST(CollectionShape, EntryKeysAreUniqueAndKeepTheirLimits) {
    std::set<std::string_view> keys;
    for (const shape::EntryKey& key : shape::entry_keys) EXPECT_TRUE(keys.insert(key.key).second) << key.key;
    // The limits are written out as numbers, so changing one in the shape fails here until this
    // line is changed along with it.
    EXPECT_EQ(shape::entry_key("aprasymas").max_bytes(), 249u);
    EXPECT_EQ(shape::entry_key("pavadinimas").max_bytes(), 79u);
    // Slot sections count from 1, so the last slot's number is the slot count itself; this also
    // pins that count to 8.
    EXPECT_EQ(shape::slot_section(shape::slot_count), "file8");
}

}  // namespace
}  // namespace skarvel
