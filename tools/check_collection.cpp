// The collection checker. Index:
//   names        finding a file as the program does, addresses, how values are quoted
//   text         what makes a line's bytes neither UTF-8 nor Windows-1257
//   Checker      the problem list and the files looked at
//   lines        what the reader ignores or never reaches in a file
//   values       counted values, "none", cuts, ampersands
//   pictures     extension, existence, letter case, decoding, size
//   targets      install targets and links
//   files        data.ini, the category files and their entries, buttons/
#include "tools/check_collection.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "browser/definition.h"
#include "catalogue/lookup.h"
#include "catalogue/native/native_files.h"
#include "catalogue/native/native_system.h"
#include "catalogue/profile.h"
#include "catalogue/resolve.h"
#include "catalogue/text.h"
#include "toolkit/error.h"
#include "toolkit/media.h"
#include "toolkit/open_target.h"
#include "toolkit/picture_file.h"
#include "tools/check_fit.h"
#include "tools/check_layout.h"
#include "tools/check_text.h"
#include "tools/current_directory.h"

namespace skarvel::tool {
namespace {

namespace fs = std::filesystem;

// Larger than any line: the whole value, to see how much the program's
// buffer would cut off.
constexpr std::size_t kWholeValue = 1 << 16;

// ---- names ---------------------------------------------------------------

std::string with_slashes(std::string_view name) {
    std::string out(name);
    // Names in the catalogue use backslashes as a Windows path does. Each one is turned in place,
    // so "data\x.ini" becomes "data/x.ini" with the same length, and the rest of this code can
    // split and join on '/' alone.
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// A folder counts as existing too, because the test is whether there are facts at all and not what
// kind they tell of. Callers that need a regular file look at the kind themselves.
bool path_exists(const fs::path& p) { return native::file_facts(p).has_value(); }

}  // namespace

// An empty path in the result means the name was not found. case_only can be true only beside a
// path, so callers test the path first and then ask about letter case.
Located locate(std::string_view name, const fs::path& root) {
    Located out;
    try {
        out.path = resolve_path(name, root);
    } catch (const fs::filesystem_error&) {
        // A file system error while resolving counts as "not found". The caller then reports that
        // one name and the rest of the collection is still checked.
        return out;
    }
    if (!out.path) return out;
    const std::string spelled = with_slashes(name);
    if (!native::file_system_ignores_case()) {
        const fs::path exact = !spelled.empty() && spelled.front() == '/' ? fs::path(spelled) : root / spelled;
        // resolve_path has found something by now, so if nothing stands under the exact spelling,
        // the match came from ignoring letter case. A name starting with a slash, or with a
        // backslash turned into one, is tried from the top and not under the root.
        out.case_only = !path_exists(exact);
        return out;
    }
    // A system that finds a name in any letter case (Windows): the folders'
    // listings say whether it is written as on disc, which a Linux copy needs.
    fs::path at = !spelled.empty() && spelled.front() == '/' ? fs::path(L"/") : root;
    // Walks the name one component at a time. For "pics/a.jpg" (10 bytes) the first slash is at 4,
    // giving "pics" and start 5; the next search finds none, so end is 10, the part is "a.jpg" and
    // start becomes 11, which ends the loop. Empty parts, as in "a//b", are skipped.
    for (std::size_t start = 0; start <= spelled.size();) {
        const std::size_t end = std::min(spelled.find('/', start), spelled.size());
        const std::string part = spelled.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        fs::path component = native::path_from_bytes(part);
        // "." and ".." are steps and not names with a spelling of their own, so they are not
        // looked up in the listing. They are still appended below to keep the path right.
        if (part != "." && part != "..") {
            const std::vector<std::string> names = native::folder_names(at);
            if (std::find(names.begin(), names.end(), native::bytes_from_path(component)) == names.end()) {
                out.case_only = true;
                // The name as it is on disc, which the message shows.
                for (const std::string& name : names) {
                    const fs::path listed = native::path_from_bytes(name);
                    if (native::same_name_ignoring_case(listed, component)) {
                        // From here on the walk uses the name as listed, so that the next folder's
                        // listing is read through the true spelling and the finished path can be
                        // shown as it is on disc.
                        component = listed;
                        break;
                    }
                }
            }
        }
        at /= component;
    }
    // The rebuilt path replaces the resolved one only when some component differed. With nothing
    // to correct, the path from resolve_path stays.
    if (out.case_only) out.path = at;
    return out;
}

namespace {

// Only A to Z change. Bytes from 0x80 up pass untouched and no locale is asked, so the text may be
// in any encoding that keeps ASCII as it is.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Two bytes are enough: "D:" and "d:\x.exe" both match, while ":x" and "ab:" do not. The length is
// tested first because the other tests index the name.
bool names_a_drive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// A value as a person reads it: decoded as the window decodes it, control
// bytes spelled out, in double quotes.
std::string in_quotes(std::string_view bytes) {
    std::string out = "\"";
    for (const char c : decode_for_display(bytes)) {
        // The cast matters where char is signed: a byte such as 0xC4 would otherwise be negative,
        // pass the test for less than 0x20 and be spelled out in the middle of a UTF-8 letter. A
        // line feed comes out as \x0a.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// What the error box shows for a toolkit error, full stop rule included.
std::string error_box(const std::string& message) { return "\"" + error_box_text(message) + "\""; }

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// ---- text ----------------------------------------------------------------

bool is_undefined_in_cp1257(unsigned char b) {
    // The decoder itself is asked, one byte at a time, so there is no second table here to keep in
    // step with it. The three bytes compared with are U+FFFD, the replacement character, in UTF-8.
    const std::string one(1, static_cast<char>(b));
    return cp1257_to_utf8(one) == "\xEF\xBF\xBD";
}

// Why a line's bytes would show as garbage, or nothing when they are fine.
// UTF-8 is shown as it is and anything else as Windows-1257, so a line is
// wrong when it holds a control character, when it is not UTF-8 and uses a
// byte Windows-1257 leaves undefined, or when it is not UTF-8 and runs four
// or more upper-half bytes together: Baltic words mix their accented letters
// with plain ones, but text from another code page (Cyrillic, Greek) does not.
struct TextVerdict {
    // Sets how sure the verdict is: false makes the caller report an error, true a warning. Only
    // the guess from a run of upper-half bytes is a warning.
    bool warning = false;
    std::string why;
};

std::optional<TextVerdict> text_problem(std::string_view text) {
    // Control characters are looked for before the encoding is, because they are valid UTF-8 and
    // would pass the test that follows. A tab is allowed. The first finding is returned, so a line
    // gets one verdict at most.
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t') || b == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", b);
            return TextVerdict{false, std::string("control character ") + hex + " in the text"};
        }
    }
    // Plain ASCII leaves here as well, being valid UTF-8. What remains below holds at least one
    // byte of 0x80 or more.
    if (is_valid_utf8(text)) return std::nullopt;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && is_undefined_in_cp1257(b)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", b);
            return TextVerdict{false, std::string("text is neither UTF-8 nor Windows-1257 (byte ") + hex +
                                          " has no character in Windows-1257)"};
        }
    }
    int run = 0;
    for (const char c : text) {
        // A plain byte sets the run back to 0, so three upper-half bytes, one letter and three
        // more give no finding. The return comes as soon as the run reaches 4, so that is the
        // number in the message however long the run is.
        run = static_cast<unsigned char>(c) >= 0x80 ? run + 1 : 0;
        if (run >= 4)
            return TextVerdict{true, "text is not UTF-8 and does not read as Windows-1257 either (" +
                                         std::to_string(run) +
                                         " accented letters in a row): saved in another code page?"};
    }
    return std::nullopt;
}

// ---- Checker -------------------------------------------------------------

struct PictureVerdict {
    Located where;
    std::optional<std::string> load_error;  // the loader's message
    // Both stay 0 when the picture was not decoded, be it missing, broken or without a decoder on
    // this machine. check_picture takes 0 by 0 as "size unknown" and compares nothing.
    int width = 0, height = 0;
};

class Checker {
public:
    // The root should be absolute and also be the current directory while run() works: shown()
    // makes paths relative to it, and the picture loader is given names relative to the current
    // directory.
    explicit Checker(fs::path root) : root_(std::move(root)) {}

    // Meant for one call per object, since the problem list is moved out at the end. A missing
    // data folder ends only the catalogue checks; the buttons and the programs do not depend on it
    // and are still looked at.
    CheckReport run() {
        const Located data = locate("data", root_);
        if (!data.path) {
            error("data", 0, "missing: the program finds no catalogue (an empty caption and eight empty strips)");
        } else {
            // Has to be set before the title and category files are read. It keeps the folder as
            // spelled on disc, so a file inside is judged by its own letter case and a wrongly
            // spelled folder is not reported again with each file.
            data_dir_ = *data.path;
            if (data.case_only) case_warning(shown(data_dir_), 0, "the catalogue folder", "data", data_dir_);
            check_title_file();
            for (const shape::Category& category : shape::categories) check_category_file(category);
        }
        check_buttons();
        check_programs();

        CheckReport report;
        report.problems = std::move(problems_);
        // Problems are found in the order of the checks, and one file can be named by several of
        // them. Sorting brings them into the one order that Problem defines for the report.
        std::sort(report.problems.begin(), report.problems.end());
        report.files_checked = looked_at_.size();
        return report;
    }

private:
    void error(const std::string& file, int line, std::string message) {
        problems_.push_back({file, line, false, std::move(message)});
    }
    void warning(const std::string& file, int line, std::string message) {
        problems_.push_back({file, line, true, std::move(message)});
    }

    // Works on the text of the paths without asking the disc, so it also serves for files that are
    // missing. A path beside the root comes out with a leading "..".
    std::string shown(const fs::path& p) const { return p.lexically_relative(root_).generic_string(); }

    void looked_at(const fs::path& p) {
        std::error_code ec;
        // One file may be reached by several spellings or through a link. The canonical path makes
        // them one entry in the set, so the count in the report is of files and not of mentions.
        // If it cannot be worked out, the path is kept as given.
        const fs::path canonical = fs::weakly_canonical(p, ec);
        looked_at_.insert(ec ? p : canonical);
    }

    // `file` and `line` say where the name is written and `found` what it led to. For a picture
    // named in an entry the first is the category file and the last the picture.
    void case_warning(const std::string& file, int line, std::string_view what, std::string_view name,
                      const fs::path& found) {
        warning(file, line,
                std::string(what) + " " + in_quotes(name) + " is found only by ignoring letter case, as " +
                    shown(found) + ": this program finds it, but write the name as it is on disc");
    }

    // ---- lines -----------------------------------------------------------

    // Sections and keys the reader reaches, and every line it ignores or never
    // reaches. Returns, for each section the program asks for (folded name),
    // the index of its first line; only the first section of a name counts.
    std::map<std::string, std::size_t> check_lines(const std::string& file, const ProfileReport& scan,
                                                   const std::set<std::string>& known_sections,
                                                   const std::set<std::string>& known_keys,
                                                   std::string_view section_hint) {
        // Names are compared in folded form, so known_sections and known_keys must hold folded
        // names too. The values are indexes into scan.lines, not line numbers; key_line starts its
        // search from them.
        std::map<std::string, std::size_t> first_section;
        std::map<std::string, int> keys_of_open;  // folded key -> line, in the first of its sections
        bool in_section = false;
        bool open_is_first = false;
        bool open_is_known = false;
        for (std::size_t i = 0; i < scan.lines.size(); ++i) {
            const ProfileLine& line = scan.lines[i];
            if (line.has_nul) error(file, line.number, "NUL byte: the reader ignores the rest of the line");
            // Only sections and keys have their bytes judged. A comment may hold anything, and an
            // ignored line gets its own error below.
            if (line.kind == ProfileLine::Kind::section || line.kind == ProfileLine::Kind::key) {
                if (const auto verdict = text_problem(line.text)) {
                    if (verdict->warning)
                        warning(file, line.number, verdict->why);
                    else
                        error(file, line.number, verdict->why);
                }
            }
            switch (line.kind) {
                case ProfileLine::Kind::blank:
                case ProfileLine::Kind::comment:
                    break;
                case ProfileLine::Kind::ignored:
                    error(file, line.number,
                          "line " + in_quotes(line.text) +
                              " is ignored: it is no key (no '='), no [section] and no comment (';')");
                    break;
                case ProfileLine::Kind::section: {
                    if (line.lacks_bracket) warning(file, line.number, "the section line lacks its bracket");
                    in_section = true;
                    // A key may stand once in each section, so what was seen in the section before
                    // must be forgotten here. Without this, the second slot's title would be
                    // reported as a repeat of the first one's.
                    keys_of_open.clear();
                    const std::string folded = fold_profile_name(line.name);
                    const auto [it, inserted] = first_section.try_emplace(folded, i);
                    open_is_first = inserted;
                    open_is_known = known_sections.contains(folded);
                    // A repeated section gets this one error, known or not. The warning about a
                    // section nobody reads is given at its first appearance only.
                    if (!inserted) {
                        error(file, line.number,
                              "[" + line.name + "] comes again (first at line " +
                                  std::to_string(scan.lines[it->second].number) +
                                  "): the reader reads only the first, so nothing here is ever read");
                    } else if (!open_is_known) {
                        warning(
                            file, line.number,
                            "section " + in_quotes(line.name) + " is never read (" + std::string(section_hint) + ")");
                    }
                    break;
                }
                case ProfileLine::Kind::key: {
                    // The value of such a key belongs to no section and can't be asked for. The
                    // check stands before the one on open_is_first, which is still false here and
                    // would pass over the key in silence.
                    if (!in_section) {
                        error(file, line.number,
                              "key " + in_quotes(line.name) + " stands before any [section]: it is never read");
                        break;
                    }
                    // The heading of a repeated or unknown section has been reported already.
                    // Going on would add a line for each key under it with the same cause.
                    if (!open_is_first || !open_is_known) break;
                    const std::string folded = fold_profile_name(line.name);
                    if (!known_keys.contains(folded)) {
                        warning(file, line.number, "key " + in_quotes(line.name) + " is never read (a misspelt key?)");
                        break;
                    }
                    // The first line number of the key is kept, so a third copy is also reported
                    // against the first and not against the second.
                    const auto [it, inserted] = keys_of_open.try_emplace(folded, line.number);
                    if (!inserted)
                        error(file, line.number,
                              line.name + " comes again in this section (first at line " + std::to_string(it->second) +
                                  "): only the first is read");
                    break;
                }
            }
        }
        // Only the program's sections count from here on.
        std::erase_if(first_section, [&](const auto& entry) { return !known_sections.contains(entry.first); });
        return first_section;
    }

    // The line of `key` in the section starting at scan.lines[section], or 0.
    static int key_line(const ProfileReport& scan, std::size_t section, std::string_view key) {
        // The search ends at the next heading, so a key missing from one slot is not found in the
        // slot after it. `key` must be passed in folded form, because only the name from the file
        // is folded here.
        for (std::size_t i = section + 1; i < scan.lines.size(); ++i) {
            const ProfileLine& line = scan.lines[i];
            if (line.kind == ProfileLine::Kind::section) break;
            if (line.kind == ProfileLine::Kind::key && fold_profile_name(line.name) == key) return line.number;
        }
        return 0;
    }

    // Holds two views of one file. The scan gives line numbers and tells which keys are there,
    // while read_value goes back to `path` through the program's own reader for the values.
    struct ReadFile {
        fs::path path;
        std::string shown;
        ProfileReport scan;
    };

    // A catalogue file as the program finds it ("<home>/data\NAME").
    std::optional<ReadFile> read_catalogue_file(std::string_view name, std::string_view missing_effect) {
        // Spelled with the backslash so that case warnings quote the name as the program asks for
        // it. locate() turns the slash before it looks.
        const std::string program_name = "data\\" + std::string(name);
        const Located where = locate(program_name, root_);
        if (!where.path) {
            // No path was found to show, so the name expected in the data folder is put together
            // for the report.
            error(shown(data_dir_ / std::string(name)), 0, "missing: " + std::string(missing_effect));
            return std::nullopt;
        }
        ReadFile file;
        file.path = *where.path;
        file.shown = shown(file.path);
        looked_at(file.path);
        // The folder's own letter case is reported once, with the folder.
        if (!path_exists(data_dir_ / std::string(name)))
            case_warning(file.shown, 0, "the catalogue file", program_name, file.path);
        native::ReadOnlyFile opened(file.path);
        const std::optional<native::FileFacts> st = opened.facts();
        // A name can be found and still be no file, for instance a folder called like the
        // catalogue file. The effect for the program is the one given for a missing file.
        if (!st || st->kind != native::FileKind::regular) {
            error(file.shown, 0, "cannot be read as a file: " + std::string(missing_effect));
            return std::nullopt;
        }
        std::string bytes;
        char buffer[65536];
        for (;;) {
            const std::ptrdiff_t got = opened.read(buffer, sizeof buffer);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        // The lines and the text findings are worked out from the bytes just read, before the
        // caller asks for any value. Text findings are warnings, whatever they are about.
        file.scan = describe_profile(bytes);
        for (const TextFinding& finding : text_findings(file.scan)) warning(file.shown, finding.line, finding.message);
        return file;
    }

    // ---- values ----------------------------------------------------------

    struct Value {
        bool present = false;
        int line = 0;
        std::string whole;  // as the reader reads it, before the cut
        std::string kept;   // what the program's buffer holds
        // A value needs at least three bytes: "ab" does not count, "abc" does. It is measured on
        // what the buffer holds and not on the whole value.
        bool counts() const { return kept.size() > 2; }
    };

    Value read_value(const ReadFile& file, std::size_t section_index, std::string_view section, std::string_view key,
                     std::size_t capacity) {
        Value v;
        v.line = key_line(file.scan, section_index, key);
        v.present = v.line != 0;
        if (!v.present) return v;
        v.whole = read_profile_string(file.path, section, key, kWholeValue).value;
        // One byte of the buffer goes to the terminator, so a capacity of 64 keeps 63 bytes. The
        // capacity must be at least 1, since the subtraction is unsigned.
        v.kept = v.whole.substr(0, std::min(v.whole.size(), capacity - 1));
        return v;
    }

    // Nearly "none": what an author writes meaning none but the program takes
    // as text ("None", "NONE", "'none '").
    static bool almost_none(std::string_view value) {
        std::string_view s = value;
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        // is_none sees the value untrimmed, so whatever the program itself accepts is ruled out
        // first. The trimmed text must match as a whole: "NONE " is caught, "none of these" is an
        // ordinary value.
        return !is_none(value) && ascii_lower(s) == "none";
    }

    // Where the program's buffer cuts a value, with the last words it keeps.
    void check_cut(const ReadFile& file, const Value& v, std::string_view key, std::size_t capacity) {
        // A value that just fits is no problem. With a capacity of 64, 63 bytes pass and 64 bytes
        // lose the last one.
        if (v.whole.size() <= capacity - 1) return;
        // Picks where the quoted end starts. For 63 kept bytes that is byte 43, so the last 20 are
        // shown; a shorter value is shown from its beginning.
        std::size_t tail = v.kept.size() > 20 ? v.kept.size() - 20 : 0;
        // Not from the middle of a UTF-8 character.
        if (is_valid_utf8(v.whole))
            while (tail > 0 && (static_cast<unsigned char>(v.kept[tail]) & 0xC0) == 0x80) --tail;
        // The message opens the quotation itself, before the three dots. in_quotes adds its own
        // pair, and substr(1) drops the opening one of these so that the closing one remains.
        error(file.shown, v.line,
              std::string(key) + " is " + std::to_string(v.whole.size()) +
                  " bytes long: the program keeps only the first " + std::to_string(capacity - 1) + ", up to \"..." +
                  in_quotes(v.kept.substr(tail)).substr(1));
    }

    void check_ampersand(const ReadFile& file, const Value& v, std::string_view key) {
        // Pairs are taken from the left: "A && B" passes, and in "A &&& B" the first two make a
        // pair and the third is reported. One at the very end is single too. The first single one
        // ends the check, so a value gets one warning.
        for (std::size_t i = 0; i < v.kept.size(); ++i) {
            if (v.kept[i] != '&') continue;
            if (i + 1 < v.kept.size() && v.kept[i + 1] == '&') {
                // Steps over the second half of the pair. Otherwise it would be looked at again in
                // the next round and taken for a single one.
                ++i;
                continue;
            }
            warning(file.shown, v.line,
                    std::string(key) + " " + in_quotes(v.kept) +
                        ": a single & is not shown (it underlines the next letter); write && for an ampersand");
            return;
        }
    }

    // ---- pictures --------------------------------------------------------

    Media* media() {
        if (!media_tried_) {
            // Set before the attempt, so a failure is remembered as well: the note on stderr
            // appears once and later calls return null at once. Callers must expect null, and then
            // leave out decoding and measuring while the other checks go on.
            media_tried_ = true;
            try {
                media_ = make_media();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "skarvel-tool check: pictures are not decoded: %s\n", e.what());
            }
        }
        return media_.get();
    }

    // Each name is looked up and decoded once, however many entries use it; only the reporting is
    // repeated for each use. The reference stays good while more pictures are added, because
    // std::map does not move its elements.
    const PictureVerdict& picture(const std::string& name) {
        const auto cached = pictures_.find(name);
        if (cached != pictures_.end()) return cached->second;
        PictureVerdict verdict;
        verdict.where = locate(name, root_);
        if (verdict.where.path) {
            // Noted even if the picture turns out not to load, since the count is of files looked
            // at and not of good ones.
            looked_at(*verdict.where.path);
            // The program's own loader, from the collection's folder as the
            // current directory, so its messages are the program's.
            if (Media* m = media()) {
                try {
                    const Pixmap pixmap = load_picture_file(*m, name);
                    verdict.width = pixmap.width;
                    verdict.height = pixmap.height;
                } catch (const std::exception& e) {
                    // The message is kept and not reported here, because this function does not
                    // know which line named the picture. Being cached, it serves each later use of
                    // the same name.
                    verdict.load_error = e.what();
                }
            }
        }
        return pictures_.emplace(name, std::move(verdict)).first->second;
    }

    struct PictureUse {
        std::string file;  // where to report
        int line = 0;
        std::string label;  // "pic_small: " or ""
        std::string when;   // what makes the program load it
        // Left empty where no fixed place is known, as for the big picture. The dimensions are
        // then not compared at all.
        std::optional<Size> size;
        bool auto_size = false;
        bool size_is_error = false;  // a button or header of the wrong size spoils the window
        std::string extra;           // what else the failure costs
    };

    // The steps run from the name to the content: extension, existence, letter case, decoding,
    // size. Each failure returns, so a picture gets one error at most; the letter case warning is
    // the one finding that lets the later steps go on.
    void check_picture(const std::string& name, const PictureUse& use) {
        const std::string ext = picture_extension(name);
        // Decided from the name alone, before the disc is asked. A name with an unknown extension
        // is reported for that even if no such file exists.
        if (!picture_format_for_extension(ext)) {
            error(use.file, use.line,
                  use.label + in_quotes(name) + ": the program cannot load a picture named so (" + use.when +
                      " reports " + error_box(unknown_extension_message(name)) + use.extra +
                      "); use .jpg, .png, .gif, .bmp or .ico");
            return;
        }
        const PictureVerdict& verdict = picture(name);
        if (!verdict.where.path) {
            error(use.file, use.line,
                  use.label + in_quotes(name) + " does not exist" + missing_hint(name) + " (" + use.when + " reports " +
                      error_box("Cannot open file " + name) + use.extra + ")");
            return;
        }
        if (verdict.where.case_only) case_warning(use.file, use.line, use.label + "picture", name, *verdict.where.path);
        if (verdict.load_error) {
            error(use.file, use.line,
                  use.label + in_quotes(name) + " does not load (" + use.when + " reports " +
                      error_box(*verdict.load_error) + use.extra + ")");
            return;
        }
        // Zero by zero comes from a picture that was not decoded. Comparing it would report a
        // wrong size for each picture on a machine without a decoder.
        if (!use.size || (verdict.width == 0 && verdict.height == 0)) return;
        if (verdict.width == use.size->width && verdict.height == use.size->height) return;
        const std::string is = use.label + in_quotes(name) + " is " + size_text(verdict.width, verdict.height) + ", ";
        // Tested before size_is_error because the consequence differs: a control that takes its
        // picture's size shows all of it, so a picture of 80x30 in a place of 75x30 moves an edge
        // and is not cut.
        if (use.auto_size) {
            warning(use.file, use.line,
                    is + "not " + size_text(use.size->width, use.size->height) +
                        ": the button takes the picture's size and covers or uncovers its neighbour");
        } else if (use.size_is_error) {
            error(use.file, use.line,
                  is + "but its place in the window is " + size_text(use.size->width, use.size->height) +
                      ": it shows cut off or with an empty border");
        } else {
            warning(use.file, use.line,
                    is + "but shows in " + size_text(use.size->width, use.size->height) +
                        " from its top-left corner (cut off or with an empty border)");
        }
    }

    // Why a name that is not there might have been meant.
    std::string missing_hint(std::string_view name) {
        // The drive comes first, because such a name usually holds backslashes too and the advice
        // about the drive is the one that helps.
        if (names_a_drive(name)) return " (it names a Windows drive; write it relative to the collection's folder)";
        // The name goes to the disc with its backslashes unturned. Where a backslash is an
        // ordinary character in a file name, this finds a single file called "pics\a.jpg" lying in
        // the root folder.
        if (name.find('\\') != std::string_view::npos && path_exists(root_ / std::string(name)))
            return " (a file whose own name holds the backslashes is there: unpacked from a Windows archive as one "
                   "name?)";
        return "";
    }

    // ---- targets ---------------------------------------------------------

    // ---- programs --------------------------------------------------------

    // The programs the collection carries for each system, and the autorun
    // file that starts one when the medium is inserted.
    void check_programs() {
        // The Linux program is looked for under its exact name, as it would be started on a system
        // that minds letter case. The Windows one goes through locate() and may be written in any
        // case.
        const fs::path linux_program = root_ / "skarvel";
        const Located windows = locate("skarvel.exe", root_);
        const std::optional<native::FileFacts> linux_facts = native::file_facts(linux_program);
        const bool has_linux = linux_facts && linux_facts->kind == native::FileKind::regular;
        const bool has_windows = windows.path.has_value();
        if (has_linux) looked_at(linux_program);
        if (has_windows) looked_at(*windows.path);
        if (has_linux && !has_windows)
            warning("skarvel", 0,
                    "the collection carries the Linux program only: on Windows nothing starts it (skarvel-tool new "
                    "lays out skarvel.exe too when it finds one: the package's, or sh scripts/build-windows.sh)");
        if (has_windows && !has_linux)
            warning(shown(*windows.path), 0,
                    "the collection carries the Windows program only: on Linux nothing starts it but an installed "
                    "skarvel (copy the portable skarvel beside it)");
        // A missing program leaves an empty ProgramBytes, with no version and no library found, so
        // the comparisons below pass over it without asking again whether it is there.
        const ProgramBytes linux_bytes = has_linux ? read_program(linux_program) : ProgramBytes{};
        const ProgramBytes windows_bytes = has_windows ? read_program(*windows.path) : ProgramBytes{};
        // Both versions must be known. A program without a mark gives an empty string, which would
        // otherwise differ from each real version and raise a false alarm.
        if (!linux_bytes.version.empty() && !windows_bytes.version.empty() && linux_bytes.version != windows_bytes.version)
            warning(shown(*windows.path), 0,
                    "skarvel.exe is version " + windows_bytes.version + " and skarvel version " + linux_bytes.version +
                        ": the collection shows differently on the two systems (lay out both from one release)");
        if (has_linux && linux_bytes.system_libraries)
            warning("skarvel", 0,
                    "the Linux program is not the portable one: it needs this machine's libraries (SDL, FreeType, "
                    "TurboJPEG...) and does not start where they are missing (sh scripts/build-portable.sh makes "
                    "the portable one, which skarvel-tool new lays out)");
        // Both programs go through one test. A missing one has no facts and is skipped; the empty
        // path that stands in for the Windows program is then not used.
        for (const auto& [program, facts] : {std::pair{linux_program, linux_facts},
                                             std::pair{windows.path.value_or(fs::path()), has_windows
                                                           ? native::file_facts(*windows.path)
                                                           : std::nullopt}})
            if (facts && facts->kind == native::FileKind::regular && facts->size == 0)
                error(shown(program), 0, "the program is empty (0 bytes): it does not start");
        check_autorun_inf();
    }

    // What a program's bytes tell without running it: whether it links the
    // system's own libraries rather than carrying them (their names stand in
    // its dynamic section), and the version it was built as (its version mark,
    // app/version_mark.cpp), empty when it has none.
    struct ProgramBytes {
        bool system_libraries = false;
        std::string version;
    };

    // Searches the file piece by piece and keeps the end of each piece in `carry`, so the whole
    // program is not held in memory. A file that can't be opened gives the same empty result as
    // one with no marks.
    static ProgramBytes read_program(const fs::path& program) {
        ProgramBytes out;
        native::ReadOnlyFile file(program);
        if (!file.is_open()) return out;
        static constexpr std::string_view kSystemLibrary = "libturbojpeg.so";
        static constexpr std::string_view kMark = "skarvel-version:";
        std::string carry;
        char buffer[1 << 16];
        for (;;) {
            const std::ptrdiff_t got = file.read(buffer, sizeof buffer);
            if (got <= 0) break;
            carry.append(buffer, std::size_t(got));
            if (carry.find(kSystemLibrary) != std::string::npos) out.system_libraries = true;
            // The first version found stays, since the search result is used only while
            // out.version is empty.
            if (const std::size_t at = carry.find(kMark); out.version.empty() && at != std::string::npos) {
                const std::size_t end = carry.find(';', at);
                // In "skarvel-version:1.2;" the mark takes 16 bytes and the semicolon is at 19
                // from its start, so 3 bytes are copied: "1.2". The limit of 64 keeps a distant
                // semicolon from turning unrelated bytes into a version.
                if (end != std::string::npos && end - at < 64) out.version = carry.substr(at + kMark.size(), end - at - kMark.size());
                else if (end == std::string::npos) continue;  // the rest comes with the next read
            }
            // Kept: enough for a name or a mark that the read cut in two.
            if (carry.size() > 64) carry.erase(0, carry.size() - 64);
        }
        return out;
    }

    void check_autorun_inf() {
        const Located inf = locate("autorun.inf", root_);
        // The autorun file is optional, so its absence is not reported.
        if (!inf.path) return;
        looked_at(*inf.path);
        native::ReadOnlyFile opened(*inf.path);
        std::string bytes;
        char buffer[4096];
        // The size is tested before the read, so no further piece is fetched once 64 KiB are
        // there. An autorun file is a few lines long; the bound keeps a huge file of that name
        // from being read to its end.
        for (std::ptrdiff_t got; bytes.size() < (1 << 16) && (got = opened.read(buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, std::size_t(got));
        const ProfileReport scan = describe_profile(bytes);
        for (const ProfileLine& line : scan.lines) {
            // Each "open" key is looked at, whichever section it stands in, and the other keys are
            // left alone.
            if (line.kind != ProfileLine::Kind::key || fold_profile_name(line.name) != "open") continue;
            // The program, before any arguments.
            std::string program = line.value;
            // A quoted program may hold spaces: in "a b.exe" /x with its quotes the closing one is
            // at 8, so 7 bytes from 1 are taken. Without quotes the name ends at the first space,
            // or at the end of the value if there is none.
            if (!program.empty() && program.front() == '"') program = program.substr(1, program.find('"', 1) - 1);
            else program = program.substr(0, program.find(' '));
            if (!locate(program, root_).path)
                error(shown(*inf.path), line.number,
                      "it starts " + in_quotes(program) +
                          ", which the collection lacks: Windows offers to run a program that is not there");
        }
    }

    // What the opener does with a target (classify_target, the opener's own
    // rule), and what will go wrong when it does.
    void check_target(const ReadFile& file, const Value& v, std::string_view key, std::string_view when) {
        // The kept text is used and not the whole value, because the program opens what its buffer
        // holds. A target that was cut is looked for under its shortened name, beside the error
        // about the cut.
        const std::string& target = v.kept;
        const OpenTarget what = classify_target(target);
        // Neither of these names a file. An address is not visited, so nothing is said about
        // whether it answers.
        if (what.kind == TargetKind::nothing || what.kind == TargetKind::address) return;
        const std::string head = std::string(key) + ": " + in_quotes(target);
        const Located where = locate(target, root_);
        if (!where.path) {
            error(file.shown, v.line,
                  head + " does not exist" + missing_hint(target) + " (" + std::string(when) + " reports " +
                      error_box("Cannot open file " + target) + ")");
            return;
        }
        looked_at(*where.path);
        if (where.case_only) case_warning(file.shown, v.line, std::string(key) + ":", target, *where.path);
        std::error_code ec;
        // Following links matters here: a link inside the collection may point anywhere on this
        // machine, and a name with ".." may climb out of the folder. Both look harmless as written
        // and show their real place only in canonical form.
        const fs::path real = fs::weakly_canonical(*where.path, ec);
        if (!ec && !inside_root(real))
            warning(file.shown, v.line,
                    head + " lies outside the collection, at " + native::bytes_from_path(real) +
                        ": it is there on this machine only, and " + std::string(when) + " opens that");
        const std::optional<native::FileFacts> st = native::file_facts(*where.path);
        // A folder is a fair target and has nothing to run, so the checks on programs end here for
        // it.
        if (!st || st->kind != native::FileKind::regular) return;
        const std::string ext = ascii_lower(native::bytes_from_path(where.path->extension()));
        // Windows goes by the extension, so these files count as programs even where their mode
        // bits say nothing. The extension was lowered before, which lets "SETUP.EXE" match.
        const bool windows_program = ext == ".exe" || ext == ".com" || ext == ".bat" || ext == ".msi";
        const bool program = starts_like_program(*where.path);
        // An empty file has no first bytes to tell a program by, so the extension or an executable
        // bit must show that it was meant to be one. An empty text file is not reported.
        if (st->size == 0 && (windows_program || (st->mode & 0111) != 0)) {
            error(file.shown, v.line, head + " is empty (0 bytes): there is no program to start");
            return;
        }
        // Where the mode bits say what runs (not on Windows).
        if (!native::modes_mark_programs()) return;
        // 0111 covers the execute bits of owner, group and others, and one of them is enough: mode
        // 0644 gives 0 and is reported, 0744 gives 0100 and is not. The content must also look
        // like a program, or each document would be warned about.
        if ((st->mode & 0111) == 0 && program) {
            warning(file.shown, v.line,
                    head +
                        " is a program or script without the executable bit: the desktop opens it (in an editor, "
                        "say) instead of running it");
        }
        if (const auto interpreter = script_interpreter(*where.path)) {
            // The interpreter is looked up on the machine that runs the check, so the outcome can
            // differ from one system to another. For "#!/usr/bin/env python3" it is /usr/bin/env
            // that is looked for, not python3.
            const std::optional<native::FileFacts> at = native::file_facts(native::path_from_bytes(*interpreter));
            if (interpreter->empty() || interpreter->front() != '/')
                error(file.shown, v.line,
                      head + " names its interpreter as \"" + *interpreter +
                          "\" after #!, not as a full path: the system cannot start it");
            else if (!at || at->kind != native::FileKind::regular || (at->mode & 0111) == 0)
                error(file.shown, v.line,
                      head + " needs the interpreter " + *interpreter +
                          " (its #! line), which this system does not have: it does not start");
        }
    }

    // Compares whole components and not text. With the root /a/cd, the path /a/cd2/x fails at the
    // third component although its text begins with that of the root. The root itself counts as
    // inside. `real` must be canonical, as the root is made so here.
    bool inside_root(const fs::path& real) const {
        std::error_code ec;
        const fs::path top = fs::weakly_canonical(root_, ec);
        auto a = real.begin();
        for (auto b = top.begin(); b != top.end(); ++b, ++a) {
            if (b->empty()) continue;
            if (a == real.end() || *a != *b) return false;
        }
        return true;
    }

    // The interpreter a "#!" line names (its first word), or nothing for a
    // file that has no such line.
    static std::optional<std::string> script_interpreter(const fs::path& p) {
        native::ReadOnlyFile file(p);
        if (!file.is_open()) return std::nullopt;
        char head[256] = {};
        const std::ptrdiff_t got = file.read(head, sizeof head);
        // Fewer than two bytes cannot hold "#!", so the length is tested before the bytes are.
        if (got < 2 || head[0] != '#' || head[1] != '!') return std::nullopt;
        // The view covers just the bytes that were read, without the two of "#!". A first line
        // longer than the buffer is judged by its first 256 bytes.
        std::string_view line(head + 2, std::size_t(got - 2));
        // Cutting at a carriage return as well keeps it out of the name when the script was saved
        // with Windows line ends.
        line = line.substr(0, line.find_first_of("\r\n"));
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        // With no blank in the line, find_first_of gives npos and the whole of it is the
        // interpreter. "#!" with nothing after it gives an empty string, which differs from the
        // empty optional of a file without such a line.
        return std::string(line.substr(0, line.find_first_of(" \t")));
    }

    static bool starts_like_program(const fs::path& p) {
        native::ReadOnlyFile file(p);
        if (!file.is_open()) return false;
        char head[4] = {};
        const std::ptrdiff_t got = file.read(head, sizeof head);
        // The literal is in two parts because E is a hexadecimal digit: written as one, the escape
        // would run on into it. These four bytes open each ELF program, and "#!" below covers
        // scripts.
        if (got == 4 && std::string_view(head, 4) ==
                            "\x7f"
                            "ELF")
            return true;
        return got >= 2 && head[0] == '#' && head[1] == '!';
    }

    // ---- files -----------------------------------------------------------

    void check_title_file() {
        const auto file = read_catalogue_file(shape::title_file, "the window caption stays empty");
        if (!file) return;
        // Runs before any value is read: it reports what is wrong with the lines and gives the
        // section index that the value needs. The steps after it return at the first failure, so
        // one cause leaves one error about the caption.
        const auto sections = check_lines(file->shown, file->scan, {fold_profile_name(shape::title_section)},
                                          {std::string(shape::title_key)}, "this file holds only [Skarvel]");
        // The map is keyed by folded names, so the section's name has to be folded for the search
        // too.
        const auto section = sections.find(fold_profile_name(shape::title_section));
        if (section == sections.end()) {
            error(file->shown, 0, "no section [Skarvel]: the window caption stays empty");
            return;
        }
        const Value title =
            read_value(*file, section->second, shape::title_section, shape::title_key, shape::title_capacity);
        if (!title.present) {
            // The key has no line of its own to point at, so the section's line is given.
            error(file->shown, file->scan.lines[section->second].number,
                  "[Skarvel] has no pavadinimas: the window caption stays empty");
            return;
        }
        if (!title.counts()) {
            error(file->shown, title.line,
                  "pavadinimas " + in_quotes(title.kept) +
                      " has fewer than 3 bytes and does not count: the window caption stays empty");
            return;
        }
        check_cut(*file, title, shape::title_key, shape::title_capacity);
        if (is_none(title.kept) || almost_none(title.kept))
            warning(file->shown, title.line,
                    "pavadinimas " + in_quotes(title.kept) +
                        " becomes the window caption as it is: the title is never hidden");
    }

    void check_category_file(const shape::Category& category) {
        const std::string button(category.word);
        const auto file = read_catalogue_file(
            category.file,
            "the " + button + " category has no entries of its own: its slots keep what they showed before");
        if (!file) return;
        // slot_section's names are compared with folded names from the file and then used to
        // search the result, so they have to be in folded form already.
        std::set<std::string> sections;
        for (int n = 1; n <= shape::slot_count; ++n) sections.insert(shape::slot_section(n));
        std::set<std::string> keys;
        for (const shape::EntryKey& k : shape::entry_keys) keys.insert(std::string(k.key));
        const auto first = check_lines(file->shown, file->scan, sections, keys, "the slots are [file1] to [file8]");
        for (int n = 1; n <= shape::slot_count; ++n) {
            const std::string name = shape::slot_section(n);
            const auto found = first.find(name);
            if (found == first.end()) {
                error(file->shown, 0,
                      "no section [" + name + "]: slot " + std::to_string(n) +
                          " keeps what it showed before (write pavadinimas=none there to hide the slot)");
                continue;
            }
            check_entry(*file, found->second, name, n);
        }
    }

    // Follows the keys in the order of shape::entry_keys and stops where the program would stop
    // reading. That order carries meaning: the title has to come before what it hides, and the
    // screenshot before the big picture whose check depends on it.
    void check_entry(const ReadFile& file, std::size_t section_index, const std::string& section, int slot) {
        const int section_line = file.scan.lines[section_index].number;
        const std::string slot_text = "slot " + std::to_string(slot);
        std::vector<std::string> absent;
        bool screenshot_shown = false;
        for (const shape::EntryKey& k : shape::entry_keys) {
            const Value v = read_value(file, section_index, section, k.key, k.capacity);
            const bool title = k.key == "pavadinimas";
            if (!v.present) {
                if (title) {
                    error(file.shown, section_line,
                          "[" + section + "] has no pavadinimas: " + slot_text + " keeps what it showed before");
                }
                // Collected for a single warning at the end. An early return drops the list, so
                // keys that would not have been read anyway are not asked for.
                absent.emplace_back(k.key);
                continue;
            }
            // The key is there but its value is too short, so it acts like an absent one. Its own
            // line is reported, and it does not go into the list of absent keys.
            if (!v.counts()) {
                const std::string what = v.kept.empty()
                                             ? std::string(k.key) + " is empty"
                                             : std::string(k.key) + " " + in_quotes(v.kept) + " has fewer than 3 bytes";
                const std::string effect =
                    title ? slot_text + " keeps what it showed before (write none to hide the slot)"
                    : k.role == shape::KeyRole::label || k.role == shape::KeyRole::picture
                        ? "the entry shown before leaves " + std::string(k.what) + " as it was (write none to hide it)"
                        : "the entry shown before leaves " + std::string(k.what) + " (write none for no target)";
                error(file.shown, v.line, what + " and does not count: " + effect);
                continue;
            }
            check_cut(file, v, k.key, k.capacity);
            // Asked after the length check, which "none" passes with its four bytes.
            if (title && is_none(v.kept)) return;  // a hidden slot: nothing else of it is ever read
            if (almost_none(v.kept)) {
                const std::string is_text = k.role == shape::KeyRole::label    ? "it is shown as text"
                                            : k.role == shape::KeyRole::target ? "it is opened as a file of that name"
                                                                        : "it is loaded as a picture file of that name";
                error(file.shown, v.line,
                      std::string(k.key) + " " + in_quotes(v.kept) + " is not none (only none in lower case hides a " +
                          (k.role == shape::KeyRole::label || k.role == shape::KeyRole::picture ? "field" : "target") +
                          "): " + is_text);
                if (k.role == shape::KeyRole::picture) return;  // the load fails there and nothing after it is read
                // The value has been explained, so its ordinary check is left out. A target "None"
                // would otherwise get a second error, saying that no such file exists.
                continue;
            }
            switch (k.role) {
                case shape::KeyRole::label:
                    check_ampersand(file, v, k.key);
                    // The title appears in two places: for slot 3 it is measured against "game3"
                    // and then against its detail label. The two may differ in width, so it can
                    // fit one and not the other.
                    if (title) check_fit(file, v, "game" + std::to_string(slot), "the slot title");
                    check_fit(file, v, label_of(k.key), std::string(k.key));
                    break;
                case shape::KeyRole::picture:
                    if (is_none(v.kept)) break;
                    // Set for a picture that is named, before it is known to load. A "none" leaves
                    // it false, and a later pic_big=none then gives no warning.
                    screenshot_shown = true;
                    check_picture(v.kept, {file.shown, v.line, "pic_small: ", "a click on the entry",
                                           control_size("screenshot"), false, false,
                                           "; the entry's install target, big picture and links are then not read"});
                    break;
                case shape::KeyRole::big:
                    // "none" is no hidden field here. Beside a screenshot it gets its own warning,
                    // without one it passes, and in neither case is it looked up as a picture.
                    if (is_none(v.kept)) {
                        if (screenshot_shown)
                            warning(file.shown, v.line,
                                    "pic_big is none while the entry has a screenshot: a click on the screenshot "
                                    "reports " +
                                        error_box("Unknown picture file extension (.)"));
                        break;
                    }
                    check_picture(v.kept, {file.shown, v.line, "pic_big: ", "a click on the screenshot", std::nullopt,
                                           false, false, ""});
                    break;
                case shape::KeyRole::target:
                    check_target(file, v, k.key,
                                 k.key == "install"         ? "the action button"
                                 : k.key == "kurejo_linkas" ? "a click on the developer"
                                                            : "a click on the publisher");
                    break;
            }
        }
        // Title first: an entry without one is reported above, once.
        std::erase(absent, std::string("pavadinimas"));
        if (!absent.empty()) {
            std::string list;
            // The separator goes before each key but the first, which gives "a, b, c" with nothing
            // to trim at the end.
            for (const std::string& key : absent) list += (list.empty() ? "" : ", ") + key;
            warning(file.shown, section_line,
                    "[" + section + "] has no " + list +
                        ": the entry shown before leaves its values there (write none to hide a field)");
        }
    }

    // The label that shows a detail value.
    static std::string label_of(std::string_view key) { return key == "rusis" ? "zanras" : std::string(key); }

    void check_fit(const ReadFile& file, const Value& v, const std::string& control, const std::string& what) {
        Media* m = media();
        // Measuring needs the fonts that come with the media object. Without it the texts are left
        // unmeasured and the other findings stand.
        if (!m) return;
        for (const ControlRow& row : browser_definition()) {
            // Only the row with the control's name matters, and the function returns after it. A
            // name with no row gives no finding.
            if (control != row.name) continue;
            if (auto message = fit_problem(m->text(), row, v.kept, what)) warning(file.shown, v.line, *message);
            check_characters(file, v, row, m->text(), what);
            return;
        }
    }

    // Characters the program's carried fonts lack: shown only where the
    // system has a font with them, else as empty boxes (CJK, emoji).
    void check_characters(const ReadFile& file, const Value& v, const ControlRow& row, TextRenderer& text,
                          const std::string& what) {
        // The text is decoded first, so the characters asked about are those the window would draw
        // and not the bytes in the file. Different controls may have different fonts, hence the
        // row's own.
        const std::u32string missing = text.missing_characters(row.font, decode_for_display(v.kept));
        // A title shows in its slot and above the details: told once.
        if (missing.empty() || !characters_told_.emplace(file.shown, v.line).second) return;
        std::string listed;
        // At most eight are written out: of 12 missing characters the message lists 8 and adds
        // "and 4 more". A long text in a foreign script would fill the report otherwise.
        for (std::size_t i = 0; i < missing.size() && i < 8; ++i) {
            char code[16];
            // Four digits are the least, not the most: U+4E2D has four and an emoji such as
            // U+1F600 has five. The buffer has room for both.
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing[i]));
            listed += (listed.empty() ? "" : ", ") + std::string(code);
        }
        if (missing.size() > 8) listed += " and " + std::to_string(missing.size() - 8) + " more";
        warning(file.shown, v.line,
                what + " " + in_quotes(v.kept) + " has characters the program's fonts lack (" + listed +
                    "): they show only where the system has a font with them, else as empty boxes");
    }

    // An unknown control gives no size, and check_picture then leaves out the comparison.
    static std::optional<Size> control_size(std::string_view control) {
        for (const ControlRow& row : browser_definition())
            if (control == row.name) return Size{row.bounds.width, row.bounds.height};
        return std::nullopt;
    }

    static bool control_auto_size(std::string_view control) {
        for (const ControlRow& row : browser_definition())
            if (control == row.name) return row.auto_size;
        return false;
    }

    void check_buttons() {
        for (const ButtonPicture& b : button_pictures()) {
            const std::string name(b.name);
            const Located where = locate(name, root_);
            // A picture that is there is shown as spelled on disc. A missing one is shown under
            // the name the program asks for, with slashes turned so that it looks like the other
            // files in the report.
            const std::string file = where.path ? shown(*where.path) : with_slashes(name);
            const bool auto_size = control_auto_size(b.control);
            check_picture(name, {file, 0, "", std::string(b.when), control_size(b.control), auto_size, !auto_size, ""});
        }
    }

    fs::path root_;
    fs::path data_dir_;
    std::vector<Problem> problems_;
    std::set<fs::path> looked_at_;
    // Keyed by the name as written, so two spellings of one file are decoded separately. That is
    // needed because the loader's messages may quote the name.
    std::map<std::string, PictureVerdict> pictures_;
    // File and line together stand for one value, since a line holds one key.
    std::set<std::pair<std::string, int>> characters_told_;
    std::unique_ptr<Media> media_;
    // A null media_ alone could mean "not tried yet" or "failed"; this tells them apart.
    bool media_tried_ = false;
};

}  // namespace

CheckReport check_collection(const fs::path& root) {
    // Made absolute before the current directory changes below. A relative root would afterwards
    // be taken from the new directory and point elsewhere.
    fs::path absolute = fs::absolute(root).lexically_normal();
    // A root given as "/x/cd/" keeps its last slash through normalizing and has an empty filename,
    // so the parent path is taken to get "/x/cd". The root of the file system also has an empty
    // filename and is left alone.
    if (absolute.filename().empty() && absolute.has_parent_path() && absolute != absolute.root_path())
        absolute = absolute.parent_path();
    // Has to live until run() has returned, because pictures are loaded by names relative to this
    // directory. The current directory belongs to the whole process, so other threads should not
    // count on it meanwhile.
    CurrentDirectory here(absolute);
    return Checker(absolute).run();
}

// Tells whether the folder itself is what should be called data. One that contains a data folder
// is not, even if catalogue files lie beside it; otherwise a single known file is enough.
bool looks_like_catalogue_folder(const fs::path& dir) {
    if (locate("data", dir).path) return false;
    if (locate(shape::title_file, dir).path) return true;
    for (const shape::Category& category : shape::categories)
        if (locate(category.file, dir).path) return true;
    return false;
}

// An empty result means the folder can be checked; otherwise the text says why not. An empty name
// is taken as missing without asking the disc.
std::optional<std::string> not_a_collection(const std::string& dir) {
    const std::optional<native::FileFacts> st = dir.empty() ? std::nullopt : native::file_facts(native::path_from_bytes(dir));
    if (!st) return dir + " does not exist";
    if (st->kind != native::FileKind::folder) return dir + " is not a folder";
    // Comes before the test for data/, which would fail for the same folder. Asked in the other
    // order, someone who gave the inner folder would not learn that its parent is wanted.
    if (looks_like_catalogue_folder(dir)) return dir + " looks like the catalogue folder; give its parent";
    if (!locate("data", dir).path) return dir + " holds no data/ folder: it is not a collection";
    return std::nullopt;
}

std::string format_problem(const Problem& problem) {
    std::string out = problem.file;
    if (problem.line > 0) out += ":" + std::to_string(problem.line);
    out += problem.warning ? ": warning: " : ": error: ";
    return out + problem.message;
}

}  // namespace skarvel::tool
