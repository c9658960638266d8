// The one rule by which the opener acts on a target and the checker reports
// on it.
#include <gtest/gtest.h>

#include "toolkit/open_target.h"

namespace skarvel {
namespace {

// Pins down the borders between the kinds: "none" is matched by exact case, a single letter before
// a colon is a drive, and a scheme needs a letter first.
TEST(OpenTarget, EachKindOfTarget) {
    struct Case {
        const char* target;
        TargetKind kind;
        const char* text;
        // Lower case and without the colon; empty for everything that is not an address.
        const char* scheme;
    };
    const Case cases[] = {
        {"", TargetKind::nothing, "", ""},
        {"none", TargetKind::nothing, "none", ""},
        {"None", TargetKind::file, "None", ""},
        {"HTTPS://example.com/A", TargetKind::address, "https://example.com/A", "https"},
        {"steam://run/10", TargetKind::address, "steam://run/10", "steam"},
        {"javascript:alert(1)", TargetKind::address, "javascript:alert(1)", "javascript"},
        {"svn+ssh:x", TargetKind::address, "svn+ssh:x", "svn+ssh"},
        {"www.example.org", TargetKind::address, "http://www.example.org", "http"},
        {"WWW.example.org", TargetKind::address, "http://WWW.example.org", "http"},
        {"D:\\setup.exe", TargetKind::windows_drive, "D:\\setup.exe", ""},
        {"d:", TargetKind::windows_drive, "d:", ""},
        {"1a:b", TargetKind::file, "1a:b", ""},
        {"a b:c", TargetKind::file, "a b:c", ""},
        {"setup\\install.sh", TargetKind::file, "setup\\install.sh", ""},
        {"..\\..\\usr\\bin\\id", TargetKind::file, "..\\..\\usr\\bin\\id", ""},
    };
    for (const Case& c : cases) {
        const OpenTarget got = classify_target(c.target);
        // The target is added to each message because the loop goes on after a failure, and it
        // names the row at fault.
        EXPECT_EQ(got.kind, c.kind) << c.target;
        EXPECT_EQ(got.text, c.text) << c.target;
        EXPECT_EQ(got.scheme, c.scheme) << c.target;
    }
}

}  // namespace
}  // namespace skarvel
