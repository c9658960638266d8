#include "toolkit/picture_file.h"

#include <algorithm>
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

// A plain file, opened for the decoder to read as far as it needs. Its size
// as opened bounds what is read: O_NONBLOCK keeps a pipe put in the file's
// place since the check from hanging the program, and a file that holds more
// than it said (one being written, or a system file elsewhere) is refused
// when read to its end rather than read without end.
class PictureFile final : public PictureStream {
public:
    PictureFile(const std::filesystem::path& path, const std::string& name) : name_(name), file_(path) {
        std::optional<native::FileFacts> info = native::file_facts(path);
        if (!info) cannot_open(name);
        check_kind(*info, name);
        if (!file_.is_open()) cannot_open(name);
        info = file_.facts();
        if (!info) cannot_open(name);
        check_kind(*info, name);
        // The kernel's own files (/proc, /sys) give a size of 0 or 4096
        // whatever they hold, and some are endless: one as a picture would
        // be read until the size limit, hundreds of megabytes, to end in an
        // error anyway.
        if (file_.system_file()) not_a_file(name, "a system file, not a picture");
        if (info->size > max_picture_file_bytes) throw PictureError("File " + name + " is too large to be a picture");
        left_ = static_cast<std::size_t>(info->size);
    }

    std::size_t read(char* into, std::size_t size) override {
        std::size_t filled = 0;
        size = std::min(size, left_);
        while (filled < size) {
            const std::ptrdiff_t got = file_.read(into + filled, size - filled);
            if (got < 0) cannot_open(name_);
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        left_ -= filled;
        if (filled < size) left_ = 0;  // cut short meanwhile: it ends where it ends
        return filled;
    }

    std::string read_rest() override {
        std::string bytes(left_, '\0');
        bytes.resize(read(bytes.data(), bytes.size()));
        // One byte more than the size said is refused.
        char more = 0;
        const std::ptrdiff_t got = file_.read(&more, 1);
        if (got < 0) cannot_open(name_);
        if (got > 0) not_a_file(name_, "longer than its size says: a system file, or one being written");
        return bytes;
    }

private:
    const std::string& name_;
    native::ReadOnlyFile file_;
    std::size_t left_ = 0;
};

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
    PictureFile file(*path, name);
    return media.decode_picture(*format, file, name, shown);
}

}  // namespace skarvel
