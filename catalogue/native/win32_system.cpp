// native_system.h on Windows.
#include "catalogue/native/native_system.h"

// Must stand before psapi.h: version 2 maps GetProcessMemoryInfo to the kernel32 export, so
// psapi.lib need not be linked.
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "catalogue/native/native_files.h"

namespace skarvel::native {

bool file_system_ignores_case() { return true; }

bool same_name_ignoring_case(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Ordinal comparison ignores the user's locale; a failed call returns 0, which counts as
    // different names.
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool modes_mark_programs() { return false; }

bool is_runnable_program(const std::filesystem::path& path) {
    // The extension is not checked; a path without facts gives false.
    const std::optional<FileFacts> st = file_facts(path);
    return st && st->kind == FileKind::regular;
}

std::string_view program_suffix() { return ".exe"; }

void binary_standard_streams() {
    // In text mode the C runtime would write "\n" as "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

ProcessUsage process_usage() {
    ProcessUsage usage;
    PROCESS_MEMORY_COUNTERS memory{};
    // If a query fails, its field keeps the default from ProcessUsage.
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory))
        usage.resident_kb = long(memory.WorkingSetSize / 1024);
    DWORD handles = 0;
    // Counts handles of every kind, not just files.
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) usage.open_files = int(handles);
    return usage;
}

}  // namespace skarvel::native
