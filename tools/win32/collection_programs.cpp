// The programs of a collection as the Windows tool finds them: skarvel.exe
// beside skarvel-tool.exe, and the Linux program beside it.
#include "tools/collection_programs.h"

#include <cstdlib>

#include "catalogue/native/native_files.h"

namespace skarvel::tool {

namespace fs = std::filesystem;

const bool kOnWindows = true;
const char* const kProgramName = "skarvel.exe";

bool is_program(const fs::path& p) {
    const std::optional<native::FileFacts> st = native::file_facts(p);
    return st && st->kind == native::FileKind::regular;
}

// The installed program beside skarvel-tool.exe; SKARVEL_PORTABLE_PROGRAM
// names another.
std::optional<Program> find_program() {
    if (const char* portable = std::getenv("SKARVEL_PORTABLE_PROGRAM"); portable && *portable) {
        if (is_program(portable)) {
            const fs::path path = fs::path(portable).lexically_normal();
            return Program{path, "the portable build", path.parent_path() / kNoticesName};
        }
        return std::nullopt;
    }
    const fs::path self = native::executable_path();
    if (self.empty()) return std::nullopt;
    const fs::path here = self.parent_path();
    if (is_program(here / kProgramName)) return Program{here / kProgramName, "the installed program", {}};
    return std::nullopt;
}

std::optional<OtherProgram> find_other_program() {
    const fs::path here = native::executable_path().parent_path();
    if (is_program(here / "skarvel")) return OtherProgram{here / "skarvel", "skarvel"};
    return std::nullopt;
}

// The collection made here always carries this system's skarvel.exe.
bool carries_windows_program(const std::optional<OtherProgram>&) { return true; }

void tell_no_other_program() {}

}  // namespace skarvel::tool
