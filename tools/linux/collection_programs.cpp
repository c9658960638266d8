// The programs of a collection as the Linux tool finds them: the portable
// build (or the installed program, or this build tree's stripped copy), and
// the Windows build beside it.
#include "tools/collection_programs.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "catalogue/native/native_files.h"

namespace skarvel::tool {

namespace fs = std::filesystem;

const bool kOnWindows = false;
const char* const kProgramName = "skarvel";

bool is_program(const fs::path& p) {
    const std::optional<native::FileFacts> st = native::file_facts(p);
    return st && st->kind == native::FileKind::regular && ::access(p.c_str(), X_OK) == 0;
}

namespace {

// The portable build's notices lie beside it (scripts/build-portable.sh writes
// them with it).
Program portable_build(const fs::path& path) {
    return Program{path, "the portable build", path.parent_path() / kNoticesName};
}

}  // namespace

// Installed, the program is the one beside skarvel-tool in the same bin
// folder (the package installs the portable build). In a build tree, the
// portable build (scripts/build-portable.sh) when it is there: it starts on
// other machines too. Otherwise the build's stripped copy of the program,
// which needs this machine's libraries. SKARVEL_PORTABLE_PROGRAM names
// another portable build.
std::optional<Program> find_program() {
    if (const char* portable = std::getenv("SKARVEL_PORTABLE_PROGRAM"); portable && *portable) {
        if (is_program(portable)) return portable_build(fs::path(portable).lexically_normal());
        return std::nullopt;
    }
    const fs::path self = native::executable_path();
    if (self.empty()) return std::nullopt;
    const fs::path here = self.parent_path();
    if (is_program(here / kProgramName)) {
        Program installed{here / kProgramName, "the installed program", {}};
        // The package installs the portable build's notices with it.
        const fs::path notices = (here / ".." / "share" / "doc" / "skarvel" / "copyright-libraries").lexically_normal();
        std::error_code ec;
        if (fs::is_regular_file(notices, ec)) installed.notices = notices;
        return installed;
    }
    if (is_program(SKARVEL_PORTABLE_PROGRAM)) return portable_build(SKARVEL_PORTABLE_PROGRAM);
    const fs::path stripped = (here / ".." / "app" / "skarvel-stripped").lexically_normal();
    if (is_program(stripped))
        return Program{stripped,
                       "a stripped copy of this machine's build, which needs this machine's libraries "
                       "(sh scripts/build-portable.sh makes the portable one)",
                       {}};
    return std::nullopt;
}

// The Windows build: SKARVEL_WINDOWS_PROGRAM, else skarvel.exe beside
// skarvel-tool, else the package's ../lib/skarvel/windows/skarvel.exe, else
// the build tree's build-windows/skarvel.exe from scripts/build-windows.sh.
std::optional<OtherProgram> find_other_program() {
    const fs::path here = native::executable_path().parent_path();
    // Linux runs no .exe: a regular file is all it takes.
    const auto file = [](const fs::path& p) {
        const std::optional<native::FileFacts> st = native::file_facts(p);
        return st && st->kind == native::FileKind::regular;
    };
    if (const char* named = std::getenv("SKARVEL_WINDOWS_PROGRAM"); named && *named) {
        if (file(named)) return OtherProgram{fs::path(named).lexically_normal(), "skarvel.exe"};
        return std::nullopt;
    }
    if (!here.empty() && file(here / "skarvel.exe")) return OtherProgram{here / "skarvel.exe", "skarvel.exe"};
    const fs::path packaged = (here / ".." / "lib" / "skarvel" / "windows" / "skarvel.exe").lexically_normal();
    if (!here.empty() && file(packaged)) return OtherProgram{packaged, "skarvel.exe"};
    if (file(SKARVEL_WINDOWS_PROGRAM)) return OtherProgram{SKARVEL_WINDOWS_PROGRAM, "skarvel.exe"};
    return std::nullopt;
}

bool carries_windows_program(const std::optional<OtherProgram>& other) { return other.has_value(); }

void tell_no_other_program() {
    std::printf(
        "No Windows program was found (the package's /usr/lib/skarvel/windows/skarvel.exe, or a build tree's "
        "build-windows/skarvel.exe from sh scripts/build-windows.sh): the collection runs on Linux only, and "
        "it has no autorun.inf. Copy skarvel.exe in later and skarvel-tool check names what is missing.\n");
}

}  // namespace skarvel::tool
