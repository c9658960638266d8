#include "toolkit/picture_file.h"

#include <cstdint>
#include <filesystem>

#include "catalogue/native/native_files.h"
#include "catalogue/resolve.h"
#include "toolkit/error.h"

namespace skarvel {
namespace {

// Far beyond any picture a collection ships, small enough to read at once.
constexpr std::int64_t max_picture_file_bytes = 256ll * 1024 * 1024;

[[noreturn]] void cannot_open(const std::string& name) { throw PictureError("Cannot open file " + name); }

[[noreturn]] void not_a_file(const std::string& name, const char* what) {
    throw PictureError("Cannot open file " + name + " (it is " + what + ")");
}

// Only a plain file is a picture. Anything else is refused before it is
// opened at all: opening a device can rewind a tape or wait on a terminal.
void check_kind(const native::FileFacts& info, const std::string& name) {
    switch (info.kind) {
        case native::FileKind::regular: return;
        case native::FileKind::folder: not_a_file(name, "a folder");
        case native::FileKind::pipe: not_a_file(name, "a pipe, not a file");
        case native::FileKind::socket: not_a_file(name, "a socket, not a file");
        case native::FileKind::device: break;
    }
    not_a_file(name, "a device, not a file");
}

// Reads a whole plain file into a buffer of its size, no larger. O_NONBLOCK
// keeps a pipe put in the file's place since the check from hanging the
// program.
std::string read_regular_file(const std::filesystem::path& path, const std::string& name) {
    std::optional<native::FileFacts> info = native::file_facts(path);
    if (!info) cannot_open(name);
    check_kind(*info, name);
    native::ReadOnlyFile file(path);
    if (!file.is_open()) cannot_open(name);
    info = file.facts();
    if (!info) cannot_open(name);
    check_kind(*info, name);
    // The kernel's own files (/proc, /sys) give a size of 0 or 4096 whatever
    // they hold, and some are endless: one as a picture would be read until
    // the size limit, hundreds of megabytes, to end in an error anyway.
    if (file.system_file()) not_a_file(name, "a system file, not a picture");
    if (info->size > max_picture_file_bytes) throw PictureError("File " + name + " is too large to be a picture");

    std::string bytes(static_cast<std::size_t>(info->size), '\0');
    std::size_t filled = 0;
    for (;;) {
        // One byte more than the size: a file that holds more than it says
        // (one being written, or a system file elsewhere) is refused rather
        // than read without end.
        char more = 0;
        const bool full = filled == bytes.size();
        const std::ptrdiff_t got = full ? file.read(&more, 1) : file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0) cannot_open(name);
        if (got == 0) break;
        if (full) not_a_file(name, "longer than its size says: a system file, or one being written");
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

std::string unknown_extension_message(std::string_view name) {
    // "x.jpg." would read "(.)": say what is wrong with the name instead.
    if (!name.empty() && name.back() == '.')
        return "Picture file name " + std::string(name) + " ends in a dot: it has no extension";
    return "Unknown picture file extension (." + picture_extension(name) + ")";
}

Pixmap load_picture_file(Media& media, const std::string& name, const PictureShown& shown) {
    const std::optional<PictureFormat> format = picture_format_for_extension(picture_extension(name));
    if (!format) throw PictureError(unknown_extension_message(name));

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
