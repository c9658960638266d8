#include "toolkit/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "catalogue/resolve.h"
#include "toolkit/error.h"

namespace skarvel {
namespace {

// Far beyond any picture a collection ships, small enough to read at once.
constexpr std::int64_t max_picture_file_bytes = 256ll * 1024 * 1024;

[[noreturn]] void cannot_open(const std::string& name) { throw PictureError("Cannot open file " + name); }

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads a whole regular file. Anything else (a folder, a device, a pipe)
// cannot be opened as a picture; O_NONBLOCK keeps a pipe without a writer
// from hanging the program while we find that out.
std::string read_regular_file(const std::filesystem::path& path, const std::string& name) {
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) cannot_open(name);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) cannot_open(name);
    if (info.st_size > max_picture_file_bytes) throw PictureError("File " + name + " is too large to be a picture");

    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat.
            if (std::int64_t(bytes.size()) >= max_picture_file_bytes)
                throw PictureError("File " + name + " is too large to be a picture");
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) cannot_open(name);
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace

std::optional<PictureFormat> picture_format_for_extension(std::string_view ext) {
    std::string key(ext);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (key == "jpg" || key == "jpeg") return PictureFormat::jpeg;
    if (key == "bmp") return PictureFormat::bmp;
    if (key == "ico") return PictureFormat::ico;
    if (key == "png") return PictureFormat::png;
    if (key == "gif") return PictureFormat::gif;
    if (key == "wmf") return PictureFormat::wmf;
    if (key == "emf") return PictureFormat::emf;
    return std::nullopt;
}

std::string picture_extension(std::string_view name) {
    const std::size_t at = name.find_last_of(".\\/:");
    if (at == std::string_view::npos || name[at] != '.') return {};
    return std::string(name.substr(at + 1));
}

Pixmap load_picture_file(Media& media, const std::string& name, const PictureShown& shown) {
    const std::string ext = picture_extension(name);
    const std::optional<PictureFormat> format = picture_format_for_extension(ext);
    if (!format) throw PictureError("Unknown picture file extension (." + ext + ")");

    std::optional<std::filesystem::path> path;
    try {
        path = resolve_path(name);
    } catch (const std::filesystem::filesystem_error&) {
        cannot_open(name);
    }
    if (!path) cannot_open(name);
    const std::string bytes = read_regular_file(*path, name);
    return media.decode_picture(*format, bytes, name, shown);
}

}  // namespace skarvel
