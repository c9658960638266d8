// What a reviewer would check in the browser window's definition.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "browser/definition.h"

namespace skarvel {
namespace {

TEST(BrowserDefinition, NamesUniqueBoundsInsideAndHandlersBound) {
    const auto& rows = browser_definition();
    EXPECT_EQ(rows.size(), 41u);
    std::set<std::string> names;
    Rect window{0, 0, browser_client_size.width, browser_client_size.height};
    for (const ControlRow& row : rows) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(window.intersect(row.bounds), row.bounds) << row.name;
        // Every control with a hand cursor does something when clicked.
        if (row.hand) EXPECT_NE(row.click, nullptr) << row.name;
    }
}

TEST(BrowserDefinition, SlotsLieOnTheirStripsInOrder) {
    const auto& rows = browser_definition();
    for (int i = 1; i <= slot_count; ++i) {
        Rect expected{18, 161 + 30 * (i - 1), 200, 20};
        int found = 0;
        for (const ControlRow& row : rows) {
            std::string name = row.name;
            if (name == "m" + std::to_string(i) || name == "game" + std::to_string(i)) {
                EXPECT_EQ(row.bounds, expected) << name;
                ++found;
            }
        }
        EXPECT_EQ(found, 2) << "slot " << i;
    }
    // Drawing order: every strip comes before every title.
    EXPECT_EQ(std::string(rows[14].name), "m1");
    EXPECT_EQ(std::string(rows[22].name), "game1");
    EXPECT_EQ(std::string(rows.back().name), "Button1");
}

}  // namespace
}  // namespace skarvel
