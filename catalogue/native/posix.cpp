// The file calls of native_files.h on Linux.
#include "catalogue/native/native_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace skarvel::native {
namespace {

// Answers questions about files through the stat family and raw descriptors, and passes names on
// as the bytes they are. A query by path and one on an opened file both end in facts_of, so their
// results can be compared field by field. ReadOnlyFile owns one descriptor from constructor to
// destructor; after a failed open it holds a negative one, and facts() and system_file() then
// answer nullopt and false. Times become one count of nanoseconds: 2 s and 5 ns give
// 2,000,000,005.
std::int64_t nanoseconds(const struct timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

FileFacts facts_of(const struct stat& st) {
    FileFacts facts;
    // Whatever is none of the four tested kinds, block and character devices among them, ends as
    // device.
    if (S_ISREG(st.st_mode)) facts.kind = FileKind::regular;
    else if (S_ISDIR(st.st_mode)) facts.kind = FileKind::folder;
    else if (S_ISFIFO(st.st_mode)) facts.kind = FileKind::pipe;
    else if (S_ISSOCK(st.st_mode)) facts.kind = FileKind::socket;
    else facts.kind = FileKind::device;
    facts.device = st.st_dev;
    facts.inode = st.st_ino;
    facts.size = st.st_size;
    facts.mtime_ns = nanoseconds(st.st_mtim);
    facts.ctime_ns = nanoseconds(st.st_ctim);
    // The whole st_mode, with its file type bits as well as the permissions.
    facts.mode = st.st_mode;
    facts.owner = st.st_uid;
    facts.group = st.st_gid;
    return facts;
}

int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

std::optional<FileFacts> file_facts(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return facts_of(st);
}

bool path_exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// O_CLOEXEC keeps the descriptor out of programs this process starts.
ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}

ReadOnlyFile::~ReadOnlyFile() {
    if (is_open()) ::close(descriptor(handle_));
}

bool ReadOnlyFile::is_open() const { return handle_ >= 0; }

std::optional<FileFacts> ReadOnlyFile::facts() const {
    struct stat st {};
    // Asks the descriptor, not the path, so the answer stays with the opened file even if another
    // takes its name.
    if (!is_open() || ::fstat(descriptor(handle_), &st) != 0) return std::nullopt;
    return facts_of(st);
}

bool ReadOnlyFile::system_file() const {
    struct statfs where {};
    if (!is_open() || ::fstatfs(descriptor(handle_), &where) != 0) return false;
    const auto type = static_cast<unsigned long>(where.f_type);
    return type == PROC_SUPER_MAGIC || type == SYSFS_MAGIC || type == DEBUGFS_MAGIC || type == TRACEFS_MAGIC ||
           type == SECURITYFS_MAGIC || type == CGROUP_SUPER_MAGIC || type == CGROUP2_SUPER_MAGIC;
}

std::ptrdiff_t ReadOnlyFile::read(char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(descriptor(handle_), into, size);
        // A signal arrived before any byte was read; nothing is lost by asking again.
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // opendir refuses an empty name, so an empty path is taken as the working folder.
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return names;
    // Names come in the file system's own order, unsorted.
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

std::filesystem::path executable_path() {
    std::error_code error;
    // With an error code passed in, a missing /proc gives an empty path instead of an exception.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return exe;
}

std::filesystem::path path_from_bytes(std::string_view bytes) { return std::filesystem::path(std::string(bytes)); }

std::string bytes_from_path(const std::filesystem::path& path) { return path.string(); }

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::int64_t wall_clock_ns() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

}  // namespace skarvel::native
