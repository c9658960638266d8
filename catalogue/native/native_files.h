// The few calls on files and folders that differ between Linux and Windows,
// in one place: what kind of file a path names and what identifies its
// state, reading a file without blocking on a pipe, listing a folder, the
// running executable, and how the catalogue's bytes become a path.
// posix.cpp and win32.cpp implement it; the build takes one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::native {

enum class FileKind { regular, folder, pipe, socket, device };

// What a file is, and what changes when it is written. On Windows the device
// is the volume's serial number, the inode the file's index, the mode its
// attributes; owner and group are 0.
struct FileFacts {
    FileKind kind = FileKind::regular;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::int64_t ctime_ns = 0;
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    bool operator==(const FileFacts&) const = default;
};

// Follows symbolic links; nullopt when nothing (reachable) is there.
std::optional<FileFacts> file_facts(const std::filesystem::path& path);
// Whether file_facts(path) would find something, asked with fewer calls: the
// volume's serial number among the facts costs, under Wine, a call to its
// mount manager, another process.
bool path_exists(const std::filesystem::path& path);

// A file opened for reading only. Opening never waits: a pipe is opened
// without waiting for a writer (and is then refused by its kind), and no
// terminal becomes ours.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool is_open() const;
    // The facts of the file as opened.
    std::optional<FileFacts> facts() const;
    // A file of the kernel's own file systems (/proc, /sys), whose size
    // says nothing of what it holds. Never on Windows.
    bool system_file() const;
    // Up to `size` bytes; 0 at the end, -1 on an error (interrupted reads
    // are tried again).
    std::ptrdiff_t read(char* into, std::size_t size);

private:
    std::intptr_t handle_;
};

// The names in a folder, without "." and "..", as bytes: the file system's
// own on Linux, UTF-8 on Windows. Empty when it cannot be listed.
std::vector<std::string> folder_names(const std::filesystem::path& folder);

// The running executable's path; empty when it cannot be found.
std::filesystem::path executable_path();

// A name from a catalogue or a script as a path. On Linux the bytes are the
// name. On Windows they are UTF-8 when they are valid UTF-8 and Windows-1257
// otherwise, converted explicitly: never through the ANSI code page.
std::filesystem::path path_from_bytes(std::string_view bytes);
// A path as bytes again: the file system's bytes on Linux, UTF-8 on Windows.
std::string bytes_from_path(const std::filesystem::path& path);

// The program's arguments (argv[0] first) as bytes: as given on Linux; on
// Windows taken from the system's UTF-16 command line and made UTF-8, not
// the ANSI code page's narrow copy.
std::vector<std::string> arguments(int argc, char** argv);

#ifdef _WIN32
// The path as the Windows file calls take it: as given while its full form
// (with the working folder's) is shorter than MAX_PATH; else that full form
// with the long prefix (\\?\C:\..., \\?\UNC\server\share\...).
std::wstring long_form(const std::filesystem::path& path);
#endif

// Nanoseconds since 1970 by the wall clock, as file times are stamped.
std::int64_t wall_clock_ns();

}  // namespace skarvel::native
