// The programs skarvel-tool new lays out in a collection, as this system's
// tool finds them: this system's program, and the other system's beside it.
// tools/linux/collection_programs.cpp and tools/win32/collection_programs.cpp
// hold the two ways; the build takes the one of its platform.
#pragma once

#include <filesystem>
#include <optional>

namespace skarvel::tool {

// The program a collection carries, and what to tell the author about it.
struct Program {
    std::filesystem::path path;
    const char* what;
    // The notices of the libraries linked into the portable build, which go
    // beside it (kNoticesName); empty for a build that links the system's.
    std::filesystem::path notices;
};

inline constexpr const char* kNoticesName = "LIBRARIES.txt";

// Whether this is the Windows tool, whose collections are made for Windows
// first (examples of .exe installers; autorun.sh only beside the Linux program).
extern const bool kOnWindows;

// The program's file name in a collection: "skarvel", "skarvel.exe".
extern const char* const kProgramName;

// Whether `p` is a program this system runs.
bool is_program(const std::filesystem::path& p);

std::optional<Program> find_program();

// The other system's program.
struct OtherProgram {
    std::filesystem::path path;
    const char* name;  // its name in the collection
};
std::optional<OtherProgram> find_other_program();

// Whether the collection carries a Windows program, so that autorun.inf,
// which names it, goes beside it.
bool carries_windows_program(const std::optional<OtherProgram>& other);

// Said when no other program was found: what that means for the collection.
void tell_no_other_program();

}  // namespace skarvel::tool
