// The profile reader's rules, one row each: what a file holds, what is asked,
// and what the Windows reader would store for it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "catalogue/profile.h"
#include "test_files.h"

namespace skarvel {
namespace {

using namespace std::string_literals;

// Checks the profile reader against a table in which each row holds a file's bytes, a question and
// the expected value. Every row runs twice: once straight from the bytes in memory, and once
// through a real file that is looked up two times, so that the second answer comes from the cache.
// Both paths must give the same value and count. The cached run changes settings shared by the
// whole process, so it sets up the cache before reading and restores the settling time afterwards.
struct Rule {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // Held as std::string because some rows contain NUL bytes. Their literals need the s suffix;
    // without it the text would end at the first NUL.
    std::string file;
    std::string section;
    std::string key;
    // One byte of the capacity is not available to the value: "abcdef" fits whole at 7, becomes
    // "abcde" at 6, and is empty at both 1 and 0.
    std::size_t capacity;
    std::string value;  // expected; the count is always its size
};

// UTF-16 with a byte-order mark, from UTF-16 code units.
std::string utf16le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    // Code units are written as they come, low byte first, so U+017D becomes 7D 01. A character
    // beyond U+FFFF arrives as two surrogate units and needs no special handling.
    for (const char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    // The mark is part of every result, so a row that appends a second piece has to drop that
    // piece's first two bytes with substr(2).
    return out;
}

// Same as above with the high byte first: U+0105 becomes 01 05 behind the mark FE FF.
std::string utf16be(std::u16string_view text) {
    std::string out = "\xFE\xFF";
    for (const char16_t unit : text) {
        out += static_cast<char>(unit >> 8);
        out += static_cast<char>(unit & 0xFF);
    }
    return out;
}

// Rows that combine rules fix the order in which they apply. Quotes go before the cut, so "abcdef"
// in quotes at capacity 4 gives abc. A NUL ends the line before quotes are matched, so the closing
// quote behind it is lost and the opening one stays. UTF-16 text is converted before the cut: four
// characters become DE F0 61 62, and capacity 3 keeps DE F0. Only the first section of a name is
// searched, so a key found just in its repetition gives an empty value. Literals are split where a
// letter after a hex escape would be taken into it.
const Rule kRules[] = {
    {"plain_key", "[s]\nk=v1\n", "s", "k", 80, "v1"},
    {"section_name_ignores_case", "[File1]\nk=v\n", "fILE1", "k", 80, "v"},
    {"key_name_ignores_case", "[s]\nPavadinimas=v\n", "s", "PAVADINIMAS", 80, "v"},
    // Windows-1257 capitals and small letters: [ŽAIDIMAI] asked as žaidimai.
    {"baltic_letters_ignore_case", "[\xDE" "AIDIMAI]\n\xC8k=v\n", "\xFE" "aidimai", "\xE8K", 80, "v"},
    {"blanks_inside_brackets", "[  s  ]\nk=v\n", "s", "k", 80, "v"},
    {"blanks_around_asked_names", "[s]\nk=v\n", "  s\t", " k ", 80, "v"},
    {"blanks_before_section_line", "  \t[s]\nk=v\n", "s", "k", 80, "v"},
    {"blanks_around_key_equals_value", "[s]\n  k \t=   v  v \t\n", "s", "k", 80, "v  v"},
    {"inner_blanks_of_names_count", "[my section]\nmy key=v\n", "my section", "my key", 80, "v"},
    {"inner_blanks_must_match", "[my section]\nk=v\n", "mysection", "k", 80, ""},
    {"double_quotes_removed_blanks_kept", "[s]\nk=\"  v  \"\n", "s", "k", 80, "  v  "},
    {"single_quotes_removed", "[s]\nk='v'\n", "s", "k", 80, "v"},
    {"blanks_outside_quotes_trimmed", "[s]\nk =  \"v\"  \n", "s", "k", 80, "v"},
    {"unmatched_quotes_kept", "[s]\nk=\"v'\n", "s", "k", 80, "\"v'"},
    {"lone_quote_kept", "[s]\nk=\"\n", "s", "k", 80, "\""},
    {"empty_quotes_give_empty", "[s]\nk=\"\"\n", "s", "k", 80, ""},
    {"quote_only_at_start_kept", "[s]\nk=\"a\" b\n", "s", "k", 80, "\"a\" b"},
    {"inner_quotes_kept", "[s]\nk=a \"b\" c\n", "s", "k", 80, "a \"b\" c"},
    {"comment_line_skipped", "[s]\n;k=bad\nk=good\n", "s", "k", 80, "good"},
    {"indented_comment_skipped", "[s]\n   ; k=bad\nk=good\n", "s", "k", 80, "good"},
    {"comment_cannot_be_asked_for", "[s]\n;k=x\n", "s", ";k", 80, ""},
    {"hash_is_no_comment", "[s]\n#k=x\n", "s", "#k", 80, "x"},
    {"semicolon_inside_value_kept", "[s]\nk=a ; b\n", "s", "k", 80, "a ; b"},
    {"text_after_bracket_ignored", "[s] ; first entry\nk=v\n", "s", "k", 80, "v"},
    {"first_bracket_ends_name", "[a]b]\nk=v\n", "a", "k", 80, "v"},
    {"section_line_with_equals", "[s]=x\nk=v\n", "s", "k", 80, "v"},
    // A section line without its ']' still opens the section, blanks at its end trimmed.
    {"missing_bracket_opens_section", "[Delta   \nk=4\n", "Delta", "k", 80, "4"},
    {"missing_bracket_ends_section_before", "[s]\nk=1\n[t\t\nk=2\n", "s", "k", 80, "1"},
    {"missing_bracket_keys_not_in_section_before", "[s]\n[t\nj=2\n", "s", "j", 80, ""},
    {"missing_bracket_keeps_inner_blanks", "[my t \nk=2\n", "my t", "k", 80, "2"},
    {"value_may_start_with_bracket", "[s]\nk=[x]\n", "s", "k", 80, "[x]"},
    {"line_without_equals_ignored", "[s]\nk\nk=v\n", "s", "k", 80, "v"},
    {"line_without_equals_no_value", "[s]\nk\n", "s", "k", 80, ""},
    {"first_equals_splits", "[s]\nk=a=b\n", "s", "k", 80, "a=b"},
    {"empty_value", "[s]\nk=\n", "s", "k", 80, ""},
    {"blank_value", "[s]\nk=   \t\n", "s", "k", 80, ""},
    {"empty_key_name", "[s]\n=v\n", "s", "", 80, "v"},
    {"duplicate_key_first_wins", "[s]\nk=1\nK=2\n", "s", "k", 80, "1"},
    {"duplicate_section_first_wins", "[s]\nk=1\n[t]\n[S]\nk=2\n", "s", "k", 80, "1"},
    {"repeated_section_keys_unseen", "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "b", 80, ""},
    {"key_in_next_section_unseen", "[s]\na=1\n[t]\nb=2\n", "s", "b", 80, ""},
    {"keys_before_sections_never_match", "k=v\n[s]\n", "", "k", 80, ""},
    {"keys_before_sections_not_in_first", "k=v\n[s]\n", "s", "k", 80, ""},
    {"empty_section_name", "k=no\n[]\nk=yes\n", "", "k", 80, "yes"},
    {"missing_section", "[s]\nk=v\n", "t", "k", 80, ""},
    {"missing_key", "[s]\nk=v\n", "s", "j", 80, ""},
    {"empty_file", "", "s", "k", 80, ""},
    {"crlf_line_ends", "[s]\r\na=1\r\nk=v\r\n", "s", "k", 80, "v"},
    {"cr_line_ends", "[s]\ra=1\rk=v\r", "s", "k", 80, "v"},
    {"lf_line_ends", "[s]\na=1\nk=v\n", "s", "k", 80, "v"},
    {"mixed_line_ends", "[s]\r\na=1\rk=v\n\rj=w", "s", "j", 80, "w"},
    {"no_line_end_at_end", "[s]\nk=v", "s", "k", 80, "v"},
    {"dos_end_of_file_mark", "[s]\r\nk=v\x1a", "s", "k", 80, "v"},
    {"utf8_mark_skipped", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", 80, "v"},
    {"utf8_mark_only_at_start", "[s]\n\xEF\xBB\xBFk=v\n", "s", "k", 80, ""},
    {"bytes_kept_as_stored", "[s]\nk=\xE0\xE8 \xC3\xA9\n", "s", "k", 80, "\xE0\xE8 \xC3\xA9"},
    {"nul_ends_value", "[s]\nk=ab\0cd\n"s, "s", "k", 80, "ab"},
    {"nul_drops_closing_quote", "[s]\nk=\"ab\0\"\n"s, "s", "k", 80, "\"ab"},
    {"nul_in_name_leaves_no_key", "[s]\nk\0=v\n"s, "s", "k", 80, ""},
    // What a NUL hides is never seen, ']' included: "[s" is then a section line.
    {"nul_in_section_line", "[s\0]\nk=v\n[s]\nk=w\n"s, "s", "k", 80, "v"},
    {"cut_to_capacity_minus_one", "[s]\nk=abcdef\n", "s", "k", 4, "abc"},
    {"exact_fit", "[s]\nk=abcdef\n", "s", "k", 7, "abcdef"},
    {"one_short", "[s]\nk=abcdef\n", "s", "k", 6, "abcde"},
    {"capacity_one_stores_nothing", "[s]\nk=abcdef\n", "s", "k", 1, ""},
    {"capacity_zero_stores_nothing", "[s]\nk=abcdef\n", "s", "k", 0, ""},
    {"quotes_removed_before_cut", "[s]\nk=\"abcdef\"\n", "s", "k", 4, "abc"},
    {"quotes_removed_exact_fit", "[s]\nk=\"abcdef\"\n", "s", "k", 7, "abcdef"},
    {"cut_counts_bytes", "[s]\nk=\xC5\xBD" "aidimai\n", "s", "k", 2, "\xC5"},
    // UTF-16 files: Windows-1257 where every character fits, else UTF-8.
    {"utf16le_in_cp1257", utf16le(u"[s]\r\nk=\u017Daidimai\r\n"), "s", "k", 80, "\xDE" "aidimai"},
    {"utf16le_cut_in_cp1257_bytes", utf16le(u"[s]\r\nk=\u017D\u0161ab\r\n"), "s", "k", 3, "\xDE\xF0"},
    {"utf16le_outside_cp1257_as_utf8", utf16le(u"[s]\r\nk=\u017D \u65E5\r\n"), "s", "k", 80,
     "\xC5\xBD \xE6\x97\xA5"},
    {"utf16le_astral_kept", utf16le(u"[s]\nk=\U0001F600\n"), "s", "k", 80, "\xF0\x9F\x98\x80"},
    {"utf16le_names_ignore_case", utf16le(u"[\u017DAIDIMAI]\nK=v\n"), "\xFE" "aidimai", "k", 80, "v"},
    {"utf16le_rules_apply", utf16le(u"k=0\n[s] x\n;k=1\n k = \"2 \" \n"), "s", "k", 80, "2 "},
    {"utf16be_read_too", utf16be(u"[s]\nk=\u0105\n"), "s", "k", 80, "\xE0"},
    {"utf16_odd_last_byte_dropped", utf16le(u"[s]\nk=v") + "\x41", "s", "k", 80, "v"},
    {"utf16_lone_surrogate_replaced", utf16le(u"[s]\nk=a") + "\x00\xD8"s + utf16le(u"b").substr(2), "s",
     "k", 80, "a\xEF\xBF\xBD" "b"},
};

// Carries nothing but the row; each TEST_P below is run once for every entry of kRules.
class ProfileRule : public testing::TestWithParam<Rule> {};

// Passes the bytes directly to the reader, with no file and no cache involved, so a failure here
// points at the rules themselves.
TEST_P(ProfileRule, StoresWhatTheWindowsReaderStores) {
    const Rule& rule = GetParam();
    const ProfileValue got = read_profile_string_from_bytes(rule.file, rule.section, rule.key, rule.capacity);
    EXPECT_EQ(got.value, rule.value);
    // A missing key and an empty value look the same in this check: both give an empty string and
    // a count of 0.
    EXPECT_EQ(got.count, rule.value.size());
}

// A file kept in the cache is indexed instead of scanned; the rules hold there too.
TEST_P(ProfileRule, HoldsForACachedFile) {
    const Rule& rule = GetParam();
    // A new folder for each row keeps rows from meeting each other's rule.ini.
    test::TempDir dir;
    test::write_file(dir / "rule.ini", rule.file);
    // The old date and the zero settling time below let the file be kept on its first read,
    // although it was written only a moment ago.
    test::set_mtime(dir / "rule.ini", std::time(nullptr) - 3600);
    // The switch, the settling time and the kept files are shared by the process, so all three are
    // set here instead of relying on what an earlier test left.
    set_profile_cache_enabled(true);
    set_profile_settle_time(std::chrono::nanoseconds(0));
    clear_profile_cache();
    // The counter keeps running across tests, so only its difference from this point means
    // anything.
    const std::uint64_t reads = profile_files_read();
    for (const char* round : {"first read", "from the cache"}) {
        SCOPED_TRACE(round);
        const ProfileValue got = read_profile_string(dir / "rule.ini", rule.section, rule.key, rule.capacity);
        EXPECT_EQ(got.value, rule.value);
        EXPECT_EQ(got.count, rule.value.size());
    }
    // Two lookups must cost exactly one read. Without this check the second round could go back to
    // the disk and still give the right values, leaving the cached path untested. It holds for
    // rows that find nothing too, including the empty file and capacity 0.
    EXPECT_EQ(profile_files_read(), reads + 1);
    // The checks above are EXPECT rather than ASSERT, so a mismatch does not return early and this
    // reset is still reached.
    reset_profile_settle_time();
}

// Names each case after its row instead of its index, as in
// Rules/ProfileRule.HoldsForACachedFile/plain_key, so a failing rule can be recognised and run
// alone with a filter.
INSTANTIATE_TEST_SUITE_P(Rules, ProfileRule, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skarvel
