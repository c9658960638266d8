#include "catalogue/resolve.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/charset.h"
#include "catalogue/native/native_files.h"
#include "catalogue/native/native_system.h"
#include "catalogue/text.h"

namespace skarvel {
namespace {

namespace fs = std::filesystem;

// A name for comparison without regard to case. Names on disc are usually
// UTF-8 while a catalogue written on Windows spells them in Windows-1257, so
// each side is read as UTF-8 when it is valid UTF-8 and as Windows-1257
// otherwise, and the characters are compared after simple case folding
// (Latin-1, every Baltic letter, Greek, Cyrillic). "ŽAIDIMAI.JPG" in the
// catalogue's bytes therefore finds "žaidimai.jpg" on a UTF-8 disc.
std::u32string folded(std::string_view name) {
    std::u32string out;
    out.reserve(name.size());
    if (is_valid_utf8(name)) {
        char32_t cp = 0;
        for (std::size_t i = 0; i < name.size();) {
            i += charset::decode_utf8(name, i, cp);
            out += charset::fold_char(cp);
        }
    } else {
        for (const char c : name) out += charset::fold_char(charset::cp1257_char(static_cast<unsigned char>(c)));
    }
    return out;
}

// stat() follows symbolic links and answers ELOOP for a loop of them, so a
// loop is simply a name that does not exist here; nothing walks it.
bool path_exists(const fs::path& p) { return native::path_exists(p); }

bool is_folder(const fs::path& p) {
    const auto facts = native::file_facts(p);
    return facts && facts->kind == native::FileKind::folder;
}

// The entries of `dir` whose names equal `component` but for case, in byte
// order of their names, so that the choice among "Demo.jpg" and "demo.JPG"
// is the same on every run and every file system. A folder that cannot be
// listed has no such entries.
std::vector<std::string> case_variants(const fs::path& dir, std::string_view component) {
    std::vector<std::string> found;
    const std::u32string wanted = folded(component);
    for (std::string& name : native::folder_names(dir))
        if (folded(name) == wanted) found.push_back(std::move(name));
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string_view> components(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (end > start) parts.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::optional<fs::path> resolve_path(std::string_view name, const fs::path& base) {
    if (name.empty()) return std::nullopt;
    if (native::file_system_ignores_case()) {
        // Such file systems (Windows's) match names without regard to case
        // themselves, by their own rules, and know drive letters and both
        // separators.
        const fs::path named = native::path_from_bytes(name);
        const fs::path whole = base.empty() ? named : base / named;
        if (path_exists(whole)) return whole;
        return std::nullopt;
    }
    const bool absolute = name.front() == '/' || name.front() == '\\';
    const std::vector<std::string_view> parts = components(name);
    const fs::path start = absolute ? fs::path("/") : base;

    fs::path exact = start;
    for (const auto part : parts) exact /= native::path_from_bytes(part);
    if (path_exists(exact)) return exact;

    // Component by component. Every component but the last must lead on, so
    // only folders are taken for it; among the names that differ only by case,
    // the first in byte order that fits is taken, an exact spelling before all.
    // The walk does not go back to try another spelling of an earlier folder.
    fs::path current = start;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string part(parts[i]);
        if (part == "." || part == "..") {
            current /= part;
            continue;
        }
        const bool last = i + 1 == parts.size();
        auto fits = [&](const fs::path& p) { return last ? path_exists(p) : is_folder(p); };
        if (fits(current / part)) {
            current /= part;
            continue;
        }
        bool found = false;
        for (const std::string& variant : case_variants(current, part)) {
            if (fits(current / variant)) {
                current /= variant;
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    if (current.empty() || !path_exists(current)) return std::nullopt;
    return current;
}

std::optional<fs::path> resolve_path(std::string_view name) { return resolve_path(name, fs::path()); }

}  // namespace skarvel
