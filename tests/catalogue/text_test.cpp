// Catalogue bytes shown as text: UTF-8 as it is, Windows-1257 otherwise.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/text.h"

namespace skarvel {
namespace {

// Checks how catalogue bytes become UTF-8 text and how UTF-8 goes back to Windows-1257. A table of
// named values drives one parameterised test of decode_for_display, whose results are also passed
// through is_valid_utf8. The remaining tests loop over their own rows and call the two converters
// and the validity check directly. They share no state, so they can run in any order.
struct Shown {
    const char* name;
    std::string bytes;
    std::string shown;
};

// The encoding is chosen for the whole value: in invalid_inside_is_cp1257 the stray E0 makes even
// the well-formed C5 BD read as two Windows-1257 characters, Å and ½, not as Ž. Literals are split
// after an escape such as \xBD because a hex escape would also take in a following a to f.
const Shown kShown[] = {
    {"ascii", "Demo diskas", "Demo diskas"},
    {"utf8_kept", "\xC5\xBD" "aidimai", "\xC5\xBD" "aidimai"},
    {"cp1257_decoded", "\xDE" "aidim\xF8 dirbtuv\xEB", "\xC5\xBD" "aidim\xC5\xB3 dirbtuv\xC4\x97"},
    {"cp1257_euro_and_quotes", "\x80 \x84x\x93", "\xE2\x82\xAC \xE2\x80\x9Ex\xE2\x80\x9C"},
    {"undefined_byte_shows_replacement", "a\x81" "b", "a\xEF\xBF\xBD" "b"},
    // A value cut at capacity - 1 inside a UTF-8 character.
    {"cut_lead_byte_dropped", "\xC5\xBD" "aidimai \xC4", "\xC5\xBD" "aidimai "},
    {"cut_three_byte_char_dropped", "\xE2\x82\xAC 5 \xE2\x82", "\xE2\x82\xAC 5 "},
    {"cut_two_of_three_after_ascii", "price \xE2\x82", "price "},
    {"cut_four_byte_char_dropped", "x\xF0\x9F\x98", "x"},
    // A lone lead byte after plain ASCII is a Windows-1257 letter (ą).
    {"lone_last_letter_is_cp1257", "Diegti program\xE0", "Diegti program\xC4\x85"},
    {"invalid_inside_is_cp1257", "\xC5\xBD\xE0 x", "\xC3\x85\xC2\xBD\xC4\x85 x"},
    {"overlong_is_cp1257", "\xC0\x80", "\xC4\x84\xE2\x82\xAC"},
    {"surrogate_is_cp1257", "\xED\xA0\x80", "\xC4\xB7\xC2\xA0\xE2\x82\xAC"},
    {"empty", "", ""},
};

class DisplayText : public testing::TestWithParam<Shown> {};

TEST_P(DisplayText, ShowsValueAsText) {
    EXPECT_EQ(decode_for_display(GetParam().bytes), GetParam().shown);
    // Holds for cut and undefined input too, where bytes are dropped or replaced.
    EXPECT_TRUE(is_valid_utf8(decode_for_display(GetParam().bytes)));
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Values, DisplayText, testing::ValuesIn(kShown),
                         [](const testing::TestParamInfo<Shown>& info) { return std::string(info.param.name); });

TEST(Cp1257, TableMatchesTheCodePage) {
    struct Row {
        unsigned char byte;
        const char* utf8;
    };
    const Row rows[] = {
        {0x41, "A"},           {0x80, "\xE2\x82\xAC"}, {0x8D, "\xC2\xA8"}, {0x9E, "\xCB\x9B"},
        {0xA0, "\xC2\xA0"},    {0xA8, "\xC3\x98"},     {0xAA, "\xC5\x96"}, {0xAF, "\xC3\x86"},
        {0xC0, "\xC4\x84"},    {0xD0, "\xC5\xA0"},     {0xDE, "\xC5\xBD"}, {0xDF, "\xC3\x9F"},
        {0xE0, "\xC4\x85"},    {0xEB, "\xC4\x97"},     {0xF8, "\xC5\xB3"}, {0xFE, "\xC5\xBE"},
        {0xFF, "\xCB\x99"},    {0x81, "\xEF\xBF\xBD"}, {0xA1, "\xEF\xBF\xBD"},
    };
    for (const Row& row : rows) {
        // As an int, the byte shows in a failure as a number, not a raw character.
        SCOPED_TRACE(static_cast<int>(row.byte));
        EXPECT_EQ(cp1257_to_utf8(std::string(1, static_cast<char>(row.byte))), row.utf8);
    }
}

TEST(Cp1257, EveryDefinedByteRoundTrips) {
    const std::string undefined = "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F\xA1\xA5";
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::optional<std::string> back = utf8_to_cp1257(cp1257_to_utf8(byte));
        // An undefined byte decodes to U+FFFD, which has no Windows-1257 byte, so the way back
        // gives nothing.
        if (undefined.find(static_cast<char>(b)) != std::string::npos) {
            EXPECT_FALSE(back.has_value()) << b;
        } else {
            ++defined;
            EXPECT_EQ(back, byte) << b;
        }
    }
    // 256 byte values less the 12 undefined ones.
    EXPECT_EQ(defined, 244);
}

TEST(Cp1257, CharactersWithoutAPlaceGiveNothing) {
    EXPECT_EQ(utf8_to_cp1257("\xC5\xBD" "aidimai"), std::string("\xDE" "aidimai"));
    // The first three are valid UTF-8 without a Windows-1257 place; the last two are not valid
    // UTF-8.
    for (const char* text : {"\xE6\x97\xA5", "\xC3\xA0", "\xEF\xBF\xBD", "\xC5", "\xFF"}) {
        EXPECT_FALSE(utf8_to_cp1257(text).has_value()) << text;
    }
}

TEST(Utf8, StrictValidity) {
    struct Row {
        std::string bytes;
        bool valid;
    };
    // The valid rows sit on range edges: U+0080, U+07FF, U+0800, U+D7FF and U+10FFFF. The explicit
    // length 3 keeps the zero byte inside the string.
    const Row rows[] = {
        {"", true},
        {"plain", true},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xF4\x8F\xBF\xBF", true},
        {std::string("a\0b", 3), true},
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong
        {"\xF0\x8F\xBF\xBF", false},  // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        {"\xC5", false},
        {"\xE2\x82", false},
        {"\xC5x", false},
        {"\xFF", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(is_valid_utf8(row.bytes), row.valid) << testing::PrintToString(row.bytes);
    }
}

}  // namespace
}  // namespace skarvel
