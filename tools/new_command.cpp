// skarvel-tool new DIR: lays out a collection to start from. The program is
// copied in beside its catalogue, as a disc or stick would carry it, with the
// button pictures it loads, a catalogue of one example entry per category
// and an autorun.sh that desktops offer to start when the medium is inserted.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "assets/assets.h"
#include "catalogue/native/native_files.h"
#include "catalogue/text.h"
#include "tools/check_layout.h"
#include "tools/collection_programs.h"
#include "tools/commands.h"

namespace skarvel::tool {
namespace {

namespace fs = std::filesystem;

// Nothing is written until new_collection has accepted the folder and found a program with the
// notices it needs. It then hands both systems' programs to lay_out, which makes the folders,
// copies the programs and writes texts and pictures through write_file. Both of these report
// trouble by throwing Failure, which new_collection turns into a message and exit status 1; wrong
// arguments end in usage and status 2. The catalogue texts join the shape's tables with
// kKeyMeanings and kExamples by index, so the order of those tables matters.
int usage() {
    std::fputs("usage: skarvel-tool new DIR  (DIR: a folder that does not exist yet, or an empty one)\n", stderr);
    return 2;
}

struct Failure {
    std::string message;
};

// Replaces the file whole and sets its mode, throwing Failure if either goes wrong. The folder
// must exist already, since ofstream makes none. Binary mode writes the bytes as given, so line
// ends stay as the caller chose them on Windows too.
void write_file(const fs::path& path, std::string_view bytes, fs::perms perms) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes what is still buffered, so a disk that turns out full only
    // at the flush is noticed. A failed open is caught by the same test.
    out.close();
    if (!out) throw Failure{"cannot write " + native::bytes_from_path(path)};
    std::error_code ec;
    fs::permissions(path, perms, ec);
    if (ec) throw Failure{"cannot set the permissions of " + native::bytes_from_path(path) + ": " + ec.message()};
}

constexpr fs::perms kFile =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kProgram = kFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// Catalogue files in UTF-8 without a byte-order mark, which the program shows
// as it is on both systems and every editor keeps as it is; CRLF line ends,
// which Windows editors want and Linux editors keep.
void write_catalogue_file(const fs::path& path, std::string_view utf8) {
    // Puts a CR before each LF, so a, LF, b grows from 3 bytes to 4. The text passed in must have
    // bare LF line ends: a CRLF would come out as CR CR LF.
    std::string crlf;
    for (const char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    write_file(path, crlf, kFile);
}

constexpr std::string_view kTitleText =
    "; The collection's title: the caption of the program's window (up to 79 bytes).\n"
    "; Text in UTF-8, as here, or in Windows-1257.\n"
    "[Skarvel]\n"
    "pavadinimas=Mano rinkinys\n";

// What the guide atop each category file says of each key, in the shape's
// order; the byte limits come from the shape.
constexpr std::string_view kKeyMeanings[] = {
    "the title, in the list and above the details",
    "the developer, shown as a link",
    "the publisher, shown as a link",
    "the size",
    "the genre",
    "the system requirements",
    "the description, two lines",
    "the type",
    "the screenshot: a ",  // the size follows, from the shape
    "what the action button opens: a program, a file, a folder\n;                   or a web address",
    "the picture a click on the screenshot shows",
    "what a click on the developer opens",
    "what a click on the publisher opens",
};
// A key added to the shape without a meaning here stops the build. Only the number is compared,
// not the order: a reordered shape would still compile and give keys the wrong meanings.
static_assert(std::size(kKeyMeanings) == shape::entry_keys.size());

// Takes slot names, keys and byte limits from the shape, so a changed limit shows up in new
// collections without an edit here. Each line begins with a semicolon, which keeps the guide a
// comment in the INI file; added lines need one too.
std::string key_guide() {
    std::string text = ";\n; Each section [" + shape::slot_section(1) + "] to [" +
                       shape::slot_section(shape::slot_count) +
                       "] is one slot of the list. Its keys, with the\n"
                       "; longest value the program keeps (in bytes):\n";
    for (std::size_t i = 0; i < shape::entry_keys.size(); ++i) {
        const shape::EntryKey& k = shape::entry_keys[i];
        std::string meaning(kKeyMeanings[i]);
        if (k.role == shape::KeyRole::picture)
            meaning += std::to_string(shape::screenshot_size.width) + " x " +
                       std::to_string(shape::screenshot_size.height) + " JPEG picture";
        std::string key(k.key);
        // Pads the key so that the meanings start in one column: the 14 characters of
        // leidejo_linkas get two blanks. A key longer than 16 would be cut, and one of exactly 16
        // would touch its meaning.
        key.resize(16, ' ');
        text += ";   " + key + meaning + " (" + std::to_string(k.max_bytes()) + ")\n";
    }
    text +=
        ";\n"
        "; - none, in lower case, hides a field; as the title it hides the slot.\n"
        "; - A missing key or a value of fewer than 3 bytes changes nothing: the field\n"
        ";   keeps what the entry shown before left there. So give every entry all\n"
        ";   thirteen keys, none where it has nothing.\n"
        "; - File names are relative to this collection's folder; \\ and / both work.\n"
        "; - Write && for an ampersand: a single & underlines the next letter.\n"
        "; - Text in UTF-8, as here, or in Windows-1257; one or the other for a whole\n"
        ";   file (skarvel-tool fix mends a file that mixes them).\n"
        "; - Add an entry with its pictures and installer: skarvel-tool add FOLDER ...\n"
        "; - Check the collection with: skarvel-tool check FOLDER\n"
        ";\n"
        "; An example entry; replace it with your own, and fill [file2] and on likewise.\n";
    return text;
}

// One example entry per category, in the shape's order.
struct Example {
    std::string_view about;  // the category, for the file's first comment
    std::string_view title;
    std::string_view genre;
    std::string_view type;
    std::string_view target;  // a commented-out install example
    std::string_view windows_target;  // the same for a collection made on Windows
    std::string_view windows_type = {};  // the type there, where it differs
};

constexpr Example kExamples[] = {
    {"game demos", "Pavyzdinis žaidimas", "Nuotykių žaidimas", "Demonstracinė versija", "setup\\zaidimas.sh",
     "setup\\zaidimas.exe"},
    {"shareware", "Pavyzdinė shareware programa", "Galvosūkis", "Shareware, 30 dienų", "setup\\shareware.sh",
     "setup\\shareware.exe"},
    {"patches and add-ons", "Pavyzdinė pataisa", "Pataisa", "Pataisa", "setup\\pataisa.sh", "setup\\pataisa.exe"},
    {"programs", "Pavyzdinė programa", "Teksto rengyklė", "Nemokama programa", "setup\\programa.sh",
     "setup\\programa.exe"},
    {"videos", "Pavyzdinis vaizdo įrašas", "Vaizdo įrašas", "WebM, 2 min.", "videos\\irasas.webm",
     "videos\\irasas.mp4", "MP4, 2 min."},
};
static_assert(std::size(kExamples) == shape::categories.size());

// Puts one category file together: heading, key guide, the example in slot 1 and a hidden entry
// for each further slot. The example gives all thirteen keys a value, as the guide asks. Line ends
// are bare LF here; write_catalogue_file makes them CRLF.
std::string category_text(const shape::Category& category, const Example& e) {
    std::string text =
        "; Skarvel catalogue: " + std::string(e.about) + " (button " + std::string(category.word) + ").\n";
    text += key_guide();
    text += "[" + shape::slot_section(1) + "]\n";
    text += "pavadinimas=" + std::string(e.title) + "\n";
    text += "kurejas=Jūsų studija\n";
    text += "leidejas=Jūsų leidykla\n";
    text += "dydis=12 MB\n";
    text += "rusis=" + std::string(e.genre) + "\n";
    text += "reikalavimai=Linux arba Windows, 256 MB RAM\n";
    text +=
        "aprasymas=Pavyzdinis įrašas: čia rašomas aprašymas, ne ilgesnis kaip dvi eilutės. "
        "Įrašą pakeiskite savo arba parašykite pavadinimas=none.\n";
    // An empty windows_type means the type is the same on both systems. Only the video example
    // sets one: made on Windows it reads MP4, on Linux WebM, in step with the .mp4 and .webm
    // targets used for install below.
    text += "tipas=" + std::string(kOnWindows && !e.windows_type.empty() ? e.windows_type : e.type) + "\n";
    // From here on, each key that names a file or an address is none, with a sample commented out
    // beneath it, since the new collection holds none of the sample files.
    text += "pic_small=none\n";
    text += "; pic_small=screens\\pavyzdys.jpg\n";
    text += "install=none\n";
    text += "; install=" + std::string(kOnWindows ? e.windows_target : e.target) + "\n";
    text += "pic_big=none\n";
    text += "; pic_big=big\\pavyzdys.jpg\n";
    text += "kurejo_linkas=none\n";
    text += "; kurejo_linkas=https://www.example.com/\n";
    text += "leidejo_linkas=none\n";
    text += "; leidejo_linkas=apie\\leidykla.html\n";
    // Slot 1 holds the example, so the hidden ones start at 2 and run up to the shape's
    // slot_count. A title of none is enough to hide a slot.
    for (int n = 2; n <= shape::slot_count; ++n) text += "\n[" + shape::slot_section(n) + "]\npavadinimas=none\n";
    return text;
}

// Goes through write_file, not write_catalogue_file, and so keeps bare LF line ends: a CR after
// /bin/sh would become part of the interpreter's name and the script would not start. The shell
// gives 126 for a program it found but could not run and 127 for one it did not find; other
// statuses are passed on unchanged. The comparison with $here/skarvel keeps the script from trying
// the same program a second time.
constexpr std::string_view kAutorun = R"script(#!/bin/sh
# Desktops offer to run this when a disc or stick holding the collection is
# inserted (the freedesktop autostart rule for removable media). It starts the
# collection's own program from this folder (the program opens the names in
# its catalogue from its current directory). When that program cannot start
# at all, it says why and opens the collection with an installed skarvel.
here="$(cd "$(dirname "$0")" && pwd)" || exit 1
cd "$here" || exit 1
./skarvel
status=$?
case $status in
126) why="the collection's program may not be run from here (the medium is mounted without the right to run programs, or the program lost its execute permission)" ;;
127) why="the collection's program is missing or does not run on this system (a library or the system's loader is missing)" ;;
*) exit $status ;;
esac

tell() {
    if command -v notify-send > /dev/null 2>&1 && notify-send -i skarvel Skarvel "$1" 2> /dev/null; then
        return
    fi
    echo "autorun.sh: $1" >&2
}

installed="$(command -v skarvel 2> /dev/null)"
if [ -n "$installed" ] && [ "$installed" != "$here/skarvel" ]; then
    tell "Cannot start $here/skarvel (exit status $status): $why. Opening the collection with $installed instead."
    exec "$installed" "$here"
fi
tell "Cannot start $here/skarvel (exit status $status): $why. No installed skarvel to open it with: install Skarvel, or copy the collection to a disk that allows running programs."
exit $status
)script";

// Windows starts a disc's program from autorun.inf (when the user lets it);
// the Linux desktops read autorun.sh.
constexpr std::string_view kAutorunInf =
    "[autorun]\r\n"
    "open=skarvel.exe\r\n"
    "icon=skarvel.exe,0\r\n"
    "label=SKARVEL\r\n";

// Expects a folder that new_collection has found to be missing or empty. The folders come first,
// since neither copy_file nor write_file makes them. One ec serves all the calls and each call
// overwrites it, so a test must come directly after the call it belongs to.
void lay_out(const fs::path& dir, const Program& program, const std::optional<OtherProgram>& other) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw Failure{"cannot make " + native::bytes_from_path(dir) + ": " + ec.message()};
    for (const char* sub : {"data", "buttons", "screens", "big", "setup"}) {
        fs::create_directory(dir / sub, ec);
        if (ec) throw Failure{"cannot make " + native::bytes_from_path(dir / sub) + ": " + ec.message()};
    }

    fs::copy_file(program.path, dir / kProgramName, ec);
    if (ec) throw Failure{"cannot copy " + native::bytes_from_path(program.path) + ": " + ec.message()};
    fs::permissions(dir / kProgramName, kProgram, ec);
    // Empty notices mean there is nothing to copy: on Linux, find_program leaves them empty for
    // the stripped copy and for an installed program whose notices were not found.
    if (!program.notices.empty()) {
        fs::copy_file(program.notices, dir / kNoticesName, ec);
        if (ec) throw Failure{"cannot copy " + native::bytes_from_path(program.notices) + ": " + ec.message()};
        fs::permissions(dir / kNoticesName, kFile, ec);
    }

    write_catalogue_file(dir / shape::data_folder / shape::title_file, kTitleText);
    for (std::size_t i = 0; i < shape::categories.size(); ++i)
        write_catalogue_file(dir / shape::data_folder / shape::categories[i].file,
                             category_text(shape::categories[i], kExamples[i]));

    for (const ButtonPicture& b : button_pictures()) {
        std::string name(b.name);
        // The picture names use a backslash, while assets are looked up and files written with a
        // slash. Each name must hold a backslash: without one, find gives npos and replace throws
        // std::out_of_range, not Failure. Only the first is replaced.
        name.replace(name.find('\\'), 1, "/");
        const std::string_view bytes = stored_asset(name);
        if (bytes.empty()) throw Failure{"this build carries no " + name};
        write_file(dir / name, bytes, kFile);
    }

    // On Windows autorun.sh would start nothing without the Linux program.
    if (!kOnWindows || other) write_file(dir / "autorun.sh", kAutorun, kProgram);
    if (other) {
        fs::copy_file(other->path, dir / other->name, ec);
        if (ec) throw Failure{"cannot copy " + native::bytes_from_path(other->path) + ": " + ec.message()};
        fs::permissions(dir / other->name, kProgram, ec);
    }
    // autorun.inf names skarvel.exe: without it beside, Windows would offer
    // to start a program that is not there.
    if (carries_windows_program(other)) write_file(dir / "autorun.inf", kAutorunInf, kFile);
}

}  // namespace

int new_collection(int argc, char** argv) {
    // argc is tested first because argv[0] is null when nothing follows the command. A word with a
    // leading dash, such as --help, gets the usage; a lone - passes as a folder name, and a folder
    // called -x can be given as ./-x.
    if (argc != 1 || argv[0][0] == '\0' || (argv[0][0] == '-' && argv[0][1] != '\0')) return usage();
    const fs::path dir = native::path_from_bytes(argv[0]);
    const std::string shown = argv[0];

    std::error_code ec;
    // ec is not looked at here: exists is false for a folder that is not there yet and also when
    // its status cannot be read. In both cases create_directories in lay_out makes the folder or
    // reports the trouble.
    const fs::file_status status = fs::status(dir, ec);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            std::fprintf(stderr, "skarvel-tool new: %s exists and is not a folder\n", shown.c_str());
            return 1;
        }
        if (!fs::is_empty(dir, ec) || ec) {
            std::fprintf(stderr, "skarvel-tool new: %s is not empty; name a new or an empty folder\n", shown.c_str());
            return 1;
        }
    }
    const std::optional<Program> program = find_program();
    if (!program) {
        std::fputs("skarvel-tool new: cannot find the program skarvel (beside skarvel-tool, in the build, or where "
                   "SKARVEL_PORTABLE_PROGRAM says)\n",
                   stderr);
        return 1;
    }
    // The portable build goes nowhere without the notices of the libraries
    // linked into it.
    if (!program->notices.empty() && !fs::is_regular_file(program->notices, ec)) {
        std::fprintf(stderr,
                     "skarvel-tool new: %s has no %s beside it, the notices of the libraries it carries "
                     "(sh scripts/build-portable.sh writes them with it)\n",
                     native::bytes_from_path(program->path).c_str(), kNoticesName);
        return 1;
    }
    // Unlike the program itself, the other system's one may be missing: that changes what lay_out
    // writes and the closing words, not the exit status.
    const std::optional<OtherProgram> other = find_other_program();
    try {
        lay_out(dir, *program, other);
    } catch (const Failure& f) {
        std::fprintf(stderr, "skarvel-tool new: %s\n", f.message.c_str());
        return 1;
    }
    std::printf(
        "New collection in %s:\n"
        "  %-13s the program (it shows the catalogue beside it)\n"
        "  data/         data.ini (the title) and the five category files, one example entry each\n"
        "  buttons/      the category headers and the buttons, normal and lit\n"
        "  screens/ big/ setup/  for your screenshots, big pictures and installers\n",
        shown.c_str(), kProgramName);
    // These lines must match what lay_out wrote. On Linux autorun.sh is always there and
    // autorun.inf only with skarvel.exe beside it; on Windows autorun.sh depends on having the
    // Linux program.
    if (kOnWindows) {
        std::puts("  autorun.inf   starts skarvel.exe when a disc or stick made from the folder is inserted");
        if (other) std::puts("  autorun.sh    the same on Linux, for skarvel");
    } else {
        std::puts("  autorun.sh    starts the program when a disc or stick made from the folder is inserted");
        if (carries_windows_program(other)) std::puts("  autorun.inf   the same on Windows, for skarvel.exe");
    }
    if (!program->notices.empty())
        std::printf("  %s the notices of the libraries the program carries, from %s\n", kNoticesName,
                    native::bytes_from_path(program->notices).c_str());
    std::printf("The program is %s: %s\n", program->what, native::bytes_from_path(program->path).c_str());
    std::printf("Fill in the catalogue, then run: skarvel-tool check %s\n", shown.c_str());
    if (other) {
        std::printf("The other system's program %s is a copy of %s\n", other->name,
                    native::bytes_from_path(other->path).c_str());
    } else {
        tell_no_other_program();
    }
    return 0;
}

}  // namespace skarvel::tool
