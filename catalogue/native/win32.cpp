// The file calls of native_files.h on Windows: wide paths throughout.
#include "catalogue/native/native_files.h"

#include <windows.h>

#include "catalogue/charset.h"
#include "catalogue/text.h"

namespace skarvel::native {
namespace {

// File times count 100 ns from 1601; ours count nanoseconds from 1970.
std::int64_t nanoseconds(std::int64_t file_time) { return (file_time - 116'444'736'000'000'000LL) * 100; }
// The halves are joined as unsigned before the sign is taken. A count of 116,444,736,000,000,001
// is one step past 1970 and gives 100 ns.
std::int64_t nanoseconds(const FILETIME& t) {
    return nanoseconds(std::int64_t(std::uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime));
}

HANDLE handle_of(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Opens without sharing restrictions, folders too (backup semantics), and
// never a reparse point's target twice over: what CreateFileW follows is
// what a program opening the file would see.
HANDLE open_path(const std::filesystem::path& path, DWORD access) {
    // The sharing flags let other programs read, write, rename or delete the file while this
    // handle is open.
    return CreateFileW(long_form(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<FileFacts> facts_of(HANDLE h) {
    FileFacts facts;
    // The handle's type is asked first, since only a disk file has the information read below; a
    // pipe or device returns with its kind set and every other fact 0.
    switch (GetFileType(h)) {
        case FILE_TYPE_PIPE: facts.kind = FileKind::pipe; return facts;
        case FILE_TYPE_CHAR: facts.kind = FileKind::device; return facts;
        case FILE_TYPE_DISK: break;
        default: return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
    facts.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::folder : FileKind::regular;
    facts.device = info.dwVolumeSerialNumber;
    // Two 32-bit halves make one index: high 1 and low 2 give 4,294,967,298.
    facts.inode = std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    facts.size = std::int64_t(std::uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    facts.mtime_ns = nanoseconds(info.ftLastWriteTime);
    facts.mode = info.dwFileAttributes;
    // The change time moves on every write, rename and change of
    // attributes, as the Linux one does; not every file system keeps it.
    FILE_BASIC_INFO basic{};
    // A failure here leaves ctime_ns at 0 and the other facts still stand.
    if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        facts.ctime_ns = nanoseconds(basic.ChangeTime.QuadPart);
    return facts;
}

std::string utf8_of(const wchar_t* text, int length) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (length == 0) return {};
    // The first call only measures, the second fills. As the length is passed explicitly, no
    // terminator is counted or written.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? std::size_t(bytes) : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

// A character past U+FFFF needs two UTF-16 units. U+1F600 less 0x10000 is 0xF600: its upper bits
// 0x3D give 0xD83D, its low ten bits 0x200 give 0xDE00.
void append_utf16(std::wstring& out, char32_t cp) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += wchar_t(0xD800 + (cp >> 10));
        out += wchar_t(0xDC00 + (cp & 0x3FF));
    } else {
        out += wchar_t(cp);
    }
}

}  // namespace

// The long form is taken literally, so the path is made full (resolved
// against the working folder, rid of . and ..) first.
std::wstring long_form(const std::filesystem::path& path) {
    const std::wstring& given = path.native();
    // A relative path is as long as the working folder makes it.
    if (given.size() < MAX_PATH && !path.is_relative()) return given;
    // Already carries the long prefix; a second one would spoil it.
    if (given.rfind(LR"(\\?\)", 0) == 0) return given;
    std::wstring full(given.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (got == 0) return given;
        // On success the count leaves out the terminator and is below the buffer's size; otherwise
        // it is the size needed. The loop asks again because the working folder may change between
        // two calls.
        if (got < full.size()) {
            full.resize(got);
            break;
        }
        full.resize(got + 1);
    }
    // Short enough once made full, so the path goes on as it was given.
    if (full.size() < MAX_PATH) return given;
    // A share loses its two leading backslashes to the UNC prefix: \\server\share\a becomes
    // \\?\UNC\server\share\a, while C:\a would become \\?\C:\a.
    if (full.rfind(LR"(\\)", 0) == 0) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

std::optional<FileFacts> file_facts(const std::filesystem::path& path) {
    // Access 0 asks for the facts only, so a file whose contents may not be read can still be
    // described.
    const HANDLE h = open_path(path, 0);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileFacts> facts = facts_of(h);
    CloseHandle(h);
    return facts;
}

bool path_exists(const std::filesystem::path& path) {
    const HANDLE h = open_path(path, 0);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    // The same three types that facts_of accepts; a handle of unknown type counts as nothing
    // there.
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path)
    : handle_(reinterpret_cast<std::intptr_t>(open_path(path, GENERIC_READ))) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (is_open()) CloseHandle(handle_of(handle_));
}

// CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, so that is the value to compare
// with.
bool ReadOnlyFile::is_open() const { return handle_of(handle_) != INVALID_HANDLE_VALUE; }

std::optional<FileFacts> ReadOnlyFile::facts() const {
    if (!is_open()) return std::nullopt;
    return facts_of(handle_of(handle_));
}

bool ReadOnlyFile::system_file() const { return false; }

std::ptrdiff_t ReadOnlyFile::read(char* into, std::size_t size) {
    DWORD got = 0;
    // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB. Without the cap a size of
    // 0x100000000 would be cut to 0 and the result would look like the end of the file.
    const DWORD asked = size > 0x40000000 ? 0x40000000 : DWORD(size);
    // A pipe whose writer has closed fails with ERROR_BROKEN_PIPE; that is its normal end, so it
    // gives 0 as the end of a file does.
    if (!ReadFile(handle_of(handle_), into, asked, &got, nullptr))
        return GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    return std::ptrdiff_t(got);
}

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // The search takes a pattern rather than a folder, hence the added *.
    const std::filesystem::path pattern = (folder.empty() ? std::filesystem::path(L".") : folder) / L"*";
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileW(long_form(pattern).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next is
    // asked for.
    do {
        const std::wstring_view name(entry.cFileName);
        if (name == L"." || name == L"..") continue;
        names.push_back(utf8_of(name.data(), int(name.size())));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

std::filesystem::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (got == 0) return {};
        // A path that does not fit is cut and the count equals the buffer's size, so only a
        // smaller count proves it whole. The buffer doubles from 260 up to 33,280, then the search
        // gives up.
        if (got < buffer.size()) {
            buffer.resize(got);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path path_from_bytes(std::string_view bytes) {
    std::wstring wide;
    wide.reserve(bytes.size());
    // The text is judged as a whole: one invalid byte makes all of it Windows-1257. The check must
    // come before the loop, since decode_utf8 returns 0 for a bad character and the index would
    // then stand still.
    if (is_valid_utf8(bytes)) {
        char32_t cp = 0;
        for (std::size_t i = 0; i < bytes.size();) {
            i += charset::decode_utf8(bytes, i, cp);
            append_utf16(wide, cp);
        }
    } else {
        for (const char c : bytes) append_utf16(wide, charset::cp1257_char(static_cast<unsigned char>(c)));
    }
    return std::filesystem::path(wide);
}

std::string bytes_from_path(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return utf8_of(wide.data(), int(wide.size()));
}

std::vector<std::string> arguments(int argc, char** argv) {
    // Loading the shell's library, whose parser this is, costs a start
    // more than the rest of the program's libraries together (under Wine a
    // quarter of it): it is loaded only when there are arguments to parse.
    if (argc <= 1) {
        const std::filesystem::path self = executable_path();
        // With no path to put in its place, the narrow argv[0] is used as given.
        if (self.empty()) return {argv, argv + argc};
        return {bytes_from_path(self)};
    }
    using Split = LPWSTR*(WINAPI*)(LPCWSTR, int*);
    // Looks in the system folder only, so a file of the same name beside the program or in the
    // working folder is not loaded.
    const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const auto split =
        shell ? reinterpret_cast<Split>(reinterpret_cast<void*>(GetProcAddress(shell, "CommandLineToArgvW"))) : nullptr;
    int count = 0;
    wchar_t** wide = split ? split(GetCommandLineW(), &count) : nullptr;
    // Without the library, the function or a parsed result, the narrow arguments serve instead.
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(utf8_of(wide[i], int(wcslen(wide[i]))));
    // The array and its strings are one block, freed once and only after every string has been
    // copied.
    LocalFree(wide);
    return out;
}

std::int64_t wall_clock_ns() {
    FILETIME now{};
    // Counts in the same units as file times, so the same conversion serves and the two can be
    // compared.
    GetSystemTimePreciseAsFileTime(&now);
    return nanoseconds(now);
}

}  // namespace skarvel::native
