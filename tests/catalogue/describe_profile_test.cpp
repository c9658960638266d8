// What the reader tells the checker it saw agrees with what its lookups
// give: the checker reports by the same rules the program reads by.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "catalogue/profile.h"

namespace skarvel {
namespace {

// Takes off one matching pair of quotes and keeps the spaces inside them. The size check comes
// first because front() on an empty string is undefined, and it leaves a lone quote as it is.
std::string unquoted(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

TEST(DescribeProfile, EveryKeyItReportsIsWhatALookupGives) {
    // The last two samples hold zero bytes, at which a plain literal would end, so their lengths
    // (19 and 18) are given and must follow any edit of the text.
    const std::string files[] = {
        "[file1]\r\npavadinimas=Pirmas\r\nkurejas = \"  tarpai  \"\r\n; komentaras=ne\r\n[FILE1]\r\npavadinimas=antras\r\n",
        "\xEF\xBB\xBF[Skarvel]\npavadinimas=Su \xC5\xBEenklu\n",
        "klaida=be sekcijos\n[Delta   \nraktas=vertė\r[file2]\rKEY=a=b\rkey=c\n",
        "[\xC5\xBD]\nx=1\n[\xC5\xBE]\nx=2\nniekas\n[tuscias]\n\ty\t=\t'q'\t\n",
        std::string("[nul]\nk=ab\0cd\nl=ef\n", 19),
        std::string("\xFF\xFE[\0s\0]\0\n\0k\0=\0v\0\n\0", 18),
    };
    for (const std::string& bytes : files) {
        const ProfileReport report = describe_profile(bytes);
        std::set<std::string> sections_seen;
        std::map<std::string, std::string> first_values;  // "section\nkey" -> value
        std::string section;
        bool first_of_name = false;
        for (const ProfileLine& line : report.lines) {
            if (line.kind == ProfileLine::Kind::section) {
                section = line.name;
                // True only for the first section of a folded name. In the first sample [FILE1]
                // repeats [file1], so antras is never expected and the lookup must still give
                // Pirmas.
                first_of_name = sections_seen.insert(fold_profile_name(line.name)).second;
            } else if (line.kind == ProfileLine::Kind::key && !section.empty() && first_of_name) {
                // try_emplace leaves an existing entry alone, so a key repeated within a section
                // keeps its first value. Keys ahead of any section, such as klaida, never get
                // here.
                first_values.try_emplace(fold_profile_name(section) + "\n" + fold_profile_name(line.name),
                                         unquoted(line.value));
            }
        }
        // Without this, a report with no usable keys would pass, as the loop below would have
        // nothing to compare.
        ASSERT_FALSE(first_values.empty()) << bytes;
        for (const auto& [where, value] : first_values) {
            const std::size_t cut = where.find('\n');
            // The lookup gets the folded names, not the file's spelling, so it must match
            // regardless of case. The capacity of 1000 is far above the samples' values, so none
            // is cut short.
            const ProfileValue got =
                read_profile_string_from_bytes(bytes, where.substr(0, cut), where.substr(cut + 1), 1000);
            EXPECT_EQ(got.value, value) << where << " in " << bytes;
        }
    }
}

TEST(DescribeProfile, TellsWhatEachLineIs) {
    const ProfileReport report = describe_profile("\xEF\xBB\xBF; c\r\n\r\n[s\r\nk=v\r\nno key here\r\n");
    EXPECT_TRUE(report.utf8_mark);
    ASSERT_EQ(report.lines.size(), 5u);
    EXPECT_EQ(report.lines[0].kind, ProfileLine::Kind::comment);
    EXPECT_EQ(report.lines[1].kind, ProfileLine::Kind::blank);
    EXPECT_EQ(report.lines[2].kind, ProfileLine::Kind::section);
    EXPECT_TRUE(report.lines[2].lacks_bracket);
    EXPECT_EQ(report.lines[2].name, "s");
    EXPECT_EQ(report.lines[3].kind, ProfileLine::Kind::key);
    EXPECT_EQ(report.lines[3].number, 4);
    EXPECT_EQ(report.lines[4].kind, ProfileLine::Kind::ignored);
}

}  // namespace
}  // namespace skarvel
