// skarvel-tool add DIR CATEGORY KEY=VALUE... [--screenshot FILE]
// [--picture FILE] [--installer FILE] [--slot N]: one entry written into the
// first free slot of a category (a [fileN] that is missing or titled none),
// its files copied into the folders `new` lays out. The screenshot is fitted
// to the screenshot control (scaled to cover it, cut at the centre, JPEG);
// the big picture is kept, fitted to 1366 x 768 when larger; without one the
// screenshot's own file is the big picture. Keys not given are none. Values
// are written in the file's encoding. Exit status 0: written; 1: refused
// (nothing written); 2: called wrongly.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/resolve.h"
#include "catalogue/text.h"
#include "toolkit/media.h"
#include "toolkit/picture_file.h"
#include "tools/catalogue_edit.h"
#include "tools/check_collection.h"
#include "browser/shape.h"
#include "tools/commands.h"
#include "tools/entry_values.h"
#include "tools/picture_fit.h"

namespace skarvel::tool {
namespace {

namespace fs = std::filesystem;

// The picture window takes its picture's size: larger than a small laptop's
// screen, a big picture shows only in part.
constexpr Size kBigPictureLimit{1366, 768};

// Prints the reason, then the call's form, and gives back 2, so that a caller can write return
// usage(...). add() calls it only before its first write.
int usage(const std::string& why) {
    std::fprintf(stderr,
                 "skarvel-tool add: %s\n"
                 "usage: skarvel-tool add DIR CATEGORY KEY=VALUE... [--screenshot FILE] [--picture FILE] "
                 "[--installer FILE] [--slot N]\n"
                 "  CATEGORY: demo, shareware, patch, software or video (or the file's name, zaidimai.ini ...)\n"
                 "  KEY: pavadinimas (required), kurejas, leidejas, dydis, rusis, reikalavimai, aprasymas, tipas,\n"
                 "       pic_small, install, pic_big, kurejo_linkas, leidejo_linkas; a key not given is none\n",
                 why.c_str());
    return 2;
}

// Thrown inside add()'s try block for what turns up once the arguments have passed; it ends as
// exit status 1. It does not derive from std::exception, so it needs its own catch.
struct Refused {
    std::string message;
};

// A name in `folder` not yet taken: stem.ext, else stem-2.ext, stem-3.ext ...
fs::path free_name(const fs::path& folder, const std::string& stem, const std::string& ext) {
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // taken and is not written through. With stem zaidimai3 and ext .jpg the names tried are
    // zaidimai3.jpg, zaidimai3-2.jpg, zaidimai3-3.jpg.
    std::error_code ec;
    for (int n = 1;; ++n) {
        const fs::path p = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ext);
        if (!fs::exists(fs::symlink_status(p, ec))) return p;
    }
}

// Files written so far; removed again unless the whole entry is written.
class Written {
public:
    // Runs while an exception unwinds add(), before the catch block prints its message. The
    // error_code form of remove keeps a failed removal from throwing out of a destructor. Folders
    // made on the way are left.
    ~Written() {
        if (kept_) return;
        std::error_code ec;
        for (const fs::path& p : files_) fs::remove(p, ec);
    }
    // Called once the file has been written by this run: a path that was there before must not be
    // put in, or a refusal would delete it.
    void add(const fs::path& p) { files_.push_back(p); }
    void keep() { kept_ = true; }
    const std::vector<fs::path>& files() const { return files_; }

private:
    std::vector<fs::path> files_;
    bool kept_ = false;
};

// Looks at the first bytes, not at the name or extension: the four bytes of an ELF file, or the #!
// of a script. A file shorter than four bytes leaves the rest of head zero, and gcount tells how
// much is real, so a two-byte file of #! still counts.
bool starts_like_program(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    const auto got = in.gcount();
    return (got == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (got >= 2 && head[0] == '#' && head[1] == '!');
}

// The name as a value: relative to the collection, with backslashes as the
// catalogue writes them.
std::string catalogue_name(const fs::path& root, const fs::path& file) {
    // Works on the text of the paths alone, so file must be built from the same root:
    // root/screens/zaidimai3.jpg gives screens\zaidimai3.jpg.
    std::string name = file.lexically_relative(root).generic_string();
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

}  // namespace

// argv starts at DIR, without the program's name or the word add. Everything that can be judged
// from the arguments is judged first; then files are copied, since their new names become values,
// and the catalogue is written last.
int add(int argc, char** argv) {
    std::vector<std::string> plain;
    std::string screenshot, picture, installer, slot_text;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // Points at the string the option fills; null means a plain argument.
        std::string* option = arg == "--screenshot" ? &screenshot
                              : arg == "--picture"  ? &picture
                              : arg == "--installer" ? &installer
                              : arg == "--slot"      ? &slot_text
                                                     : nullptr;
        if (option) {
            if (i + 1 >= argc) return usage(arg + " needs a value");
            // An empty string stands for an option not given. That is why an empty value is
            // refused below: it would pass for a missing option later, and the option could be
            // given twice.
            if (!option->empty()) return usage(arg + " is given twice");
            *option = argv[++i];
            if (option->empty()) return usage(arg + " needs a value");
            continue;
        }
        // Only a dash argument without = is taken for a mistyped option. A lone dash, or anything
        // with = in it, goes on as plain and is judged by its place.
        if (arg.size() > 1 && arg[0] == '-' && arg.find('=') == std::string::npos) return usage("unknown option " + arg);
        plain.push_back(arg);
    }
    // The folder and the category are the two that must be there; a missing title gets its own
    // message further down.
    if (plain.size() < 2) return usage("give the collection's folder, a category and the entry's values");
    const std::string dir = plain[0];
    if (const auto why = not_a_collection(dir)) return usage(*why);
    const shape::Category* category = find_category(plain[1]);
    if (!category) return usage("no category " + plain[1]);

    EntryValues values;
    for (std::size_t i = 2; i < plain.size(); ++i) {
        if (const auto why = values.set_argument(plain[i])) return usage(*why);
    }
    if (!values.has("pavadinimas")) return usage("give the entry's title: pavadinimas=...");
    // Each file option sets its key itself after the copy, so a value given for the same key would
    // be silently overwritten. The three pairs are refused instead.
    if (!screenshot.empty() && values.has("pic_small")) return usage("give --screenshot or pic_small=, not both");
    if (!picture.empty() && values.has("pic_big")) return usage("give --picture or pic_big=, not both");
    if (!installer.empty() && values.has("install")) return usage("give --installer or install=, not both");
    if (!picture.empty() && screenshot.empty() && !values.has("pic_small"))
        return usage("a big picture is shown by a click on the screenshot: give --screenshot too");
    int wanted_slot = 0;
    if (!slot_text.empty()) {
        // One character is compared with the digits, which holds as long as slot_count is at most
        // 9. "3" gives '3' - '0' = 3; "0", "12" and "x" are refused.
        if (slot_text.size() != 1 || slot_text[0] < '1' || slot_text[0] > '0' + shape::slot_count)
            return usage("--slot takes 1 to " + std::to_string(shape::slot_count));
        wanted_slot = slot_text[0] - '0';
    }

    // Absolute and free of dot parts, since names are later made relative to it by comparing path
    // text.
    const fs::path root = fs::absolute(dir).lexically_normal();
    try {
        // When resolve_path gives nothing the plain name is used. The file's own fallback builds
        // on the data folder found here, so a new catalogue file goes into the folder already in
        // use. A missing file is no error: CatalogueEdit starts it empty.
        const fs::path data = resolve_path("data", root).value_or(root / "data");
        const fs::path file =
            resolve_path("data\\" + std::string(category->file), root).value_or(data / std::string(category->file));
        CatalogueEdit edit(file);
        const std::string shown = file.lexically_relative(root).generic_string();

        // 0 means no slot chosen yet. With --slot the loop does not run at all, so an entry
        // already in that slot is replaced; without it the loop stops at the first free one.
        int slot = wanted_slot;
        for (int n = 1; n <= shape::slot_count && slot == 0; ++n) {
            const std::string section = "file" + std::to_string(n);
            if (!edit.has_section(section) || edit.value(section, "pavadinimas") == "none") slot = n;
        }
        if (slot == 0)
            throw Refused{"all " + std::to_string(shape::slot_count) + " slots of " + shown + " (" + std::string(category->word) +
                          ") hold entries: the program shows no more than " + std::to_string(shape::slot_count) +
                          " per category. Hide one with pavadinimas=none, or replace one with --slot N"};

        // Made on first use and shared by the screenshot and the picture, so an entry without
        // picture files makes no decoders.
        std::unique_ptr<Media> media;
        const auto decoder = [&]() -> Media& {
            if (!media) media = make_media();
            return *media;
        };
        // Declared inside the try block so that any throw below, even for a bad value after the
        // copies, removes the files copied so far.
        Written written;
        // Category file and slot name the pictures: zaidimai.ini and slot 3 give zaidimai3.
        const std::string stem = fs::path(std::string(category->file)).stem().string() + std::to_string(slot);
        std::error_code ec;
        if (!screenshot.empty()) {
            const Pixmap source = read_picture(decoder(), screenshot);
            fs::create_directories(root / "screens", ec);
            const fs::path to = free_name(root / "screens", stem, ".jpg");
            save_jpeg(cover_and_crop(source, {shape::screenshot_size.width, shape::screenshot_size.height}), to.string());
            written.add(to);
            values.set("pic_small", catalogue_name(root, to));
            // Without a picture of its own, the screenshot's file is the big one.
            if (picture.empty()) picture = screenshot;
        }
        if (!picture.empty()) {
            // Decoded even if the file is then only copied, because its size decides which. When
            // the screenshot doubles as the big picture, this reads the uncut source file, not the
            // cropped JPEG.
            const Pixmap source = read_picture(decoder(), picture);
            fs::create_directories(root / "big", ec);
            fs::path to;
            if (fitted_size({source.width, source.height}, kBigPictureLimit) == Size{source.width, source.height}) {
                // It fits: kept as it is, in its own format.
                std::string ext = fs::path(picture).extension().string();
                // The cast matters: tolower is undefined for a negative char, which a letter
                // beyond ASCII can be. The copy of a .PNG ends in .png.
                for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
                to = free_name(root / "big", stem, ext);
                fs::copy_file(picture, to, ec);
                if (ec) throw Refused{"cannot copy " + picture + ": " + ec.message()};
            } else {
                // Always .jpg here, whatever the source was, as the picture is encoded anew: one
                // of 2732 x 1536 is halved to 1366 x 768.
                to = free_name(root / "big", stem, ".jpg");
                save_jpeg(shrink_to_fit(source, kBigPictureLimit), to.string());
            }
            written.add(to);
            values.set("pic_big", catalogue_name(root, to));
        }
        if (!installer.empty()) {
            const fs::path from = installer;
            if (fs::is_directory(from, ec))
                throw Refused{installer + " is a folder: give the installer's file (or copy the folder into the "
                              "collection and write install=FOLDER\\FILE)"};
            if (!fs::is_regular_file(from, ec)) throw Refused{installer + " is not a file"};
            fs::create_directories(root / "setup", ec);
            // The installer keeps its own name, unlike the pictures, so a name already taken is
            // refused rather than numbered.
            const fs::path to = root / "setup" / from.filename();
            if (fs::exists(fs::symlink_status(to, ec)))
                throw Refused{to.lexically_relative(root).generic_string() + " exists already: rename the installer, or write "
                              "install=" + catalogue_name(root, to) + " to use the one there"};
            fs::copy_file(from, to, ec);
            if (ec) throw Refused{"cannot copy " + installer + ": " + ec.message()};
            written.add(to);
            // A script or program the desktop is to run needs its executable bit.
            if (starts_like_program(to))
                fs::permissions(to, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                                fs::perm_options::add, ec);
            values.set("install", catalogue_name(root, to));
        }

        std::vector<std::string> lines;
        std::vector<std::string> notes;
        // Must come after the copies, which set pic_small, pic_big and install. Every key gets a
        // line, given or not, so the new section leaves no key out.
        for (const shape::EntryKey& k : shape::entry_keys) {
            const std::string utf8 = values.get(k.key);
            const std::optional<std::string> bytes = edit.encode(utf8);
            if (!bytes)
                throw Refused{std::string(k.key) + " \"" + utf8 + "\" has a character Windows-1257 lacks, and " +
                              shown + " is written in Windows-1257 (skarvel-tool fix " + dir +
                              " --write makes it UTF-8)"};
            // Counts bytes as written, not letters: "ąž" is 4 bytes in a UTF-8 file and passes,
            // but 2 bytes in a Windows-1257 file and is refused.
            if (bytes->size() < 3)
                throw Refused{std::string(k.key) + " \"" + utf8 +
                              "\" has fewer than 3 bytes: the program ignores it and keeps what the entry shown "
                              "before left there; write none, or a longer text"};
            // A value that will be cut is still written; the note waits until the entry is in
            // place.
            if (const auto cut = cut_note(k, *bytes, edit.windows_1257())) notes.push_back(*cut);
            lines.push_back(key_line(k.key, *bytes));
        }
        const std::string section = "file" + std::to_string(slot);
        // Read before put_section, which overwrites the old title.
        const std::string replaced = edit.has_section(section) ? edit.value(section, "pavadinimas") : "";
        edit.put_section(section, lines);
        fs::create_directories(file.parent_path(), ec);
        // The files are kept only after the catalogue has been renamed into place. If commit
        // throws, keep() is not reached and the copies go, so no file is left without an entry
        // that names it.
        edit.commit();
        written.keep();

        std::printf("%s (%s), slot %d: %s\n", shown.c_str(), std::string(category->word).c_str(), slot,
                    values.get("pavadinimas").c_str());
        // The old title is in the file's own bytes, possibly Windows-1257, so it is decoded before
        // printing.
        if (!replaced.empty() && replaced != "none")
            std::printf("  it replaces \"%s\"\n", decode_for_display(replaced).c_str());
        for (const fs::path& p : written.files())
            std::printf("  wrote %s\n", p.lexically_relative(root).generic_string().c_str());
        for (const std::string& note : notes) std::printf("  note: %s\n", note.c_str());
        return 0;
    } catch (const Refused& r) {
        std::fprintf(stderr, "skarvel-tool add: %s\n", r.message.c_str());
    } catch (const EditError& e) {
        std::fprintf(stderr, "skarvel-tool add: %s\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel-tool add: %s\n", e.what());
    }
    return 1;
}

}  // namespace skarvel::tool
