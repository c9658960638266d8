/*
 * Turns the command line into a StartRequest and puts into words why a folder cannot be shown as a
 * collection. The caller parses with read_command_line first, then asks collection_problem about a
 * named folder or missing_collection_advice about the program's own. Both answer with text, empty
 * meaning no problem, and both check the path's length before has_data_folder looks for the
 * catalogue.
 */
#include "app/command_line.h"

#include <cctype>
#include <optional>
#include <system_error>

#include "app/system_words.h"
#include "catalogue/native/native_files.h"

namespace skarvel {
namespace {

namespace fs = std::filesystem;

bool is_data_name(const std::string& name) {
    if (name.size() != 4) return false;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which would be
    // undefined behaviour.
    for (std::size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != "data"[i]) return false;
    return true;
}

bool is_folder(const fs::path& path) {
    const std::optional<native::FileFacts> facts = native::file_facts(path);
    return facts && facts->kind == native::FileKind::folder;
}

// A folder named "data" in any letter case, as the catalogue's own names are
// found; through the native calls, which take Windows's long paths.
bool has_data_folder(const fs::path& folder) {
    // The exact name is tried first, so the folder is listed only when that fails, as with "DATA"
    // on a case-sensitive file system.
    if (is_folder(folder / "data")) return true;
    for (const std::string& name : native::folder_names(folder))
        if (is_data_name(name) && is_folder(folder / native::path_from_bytes(name))) return true;
    return false;
}

}  // namespace

const char* const help_text =
    "usage: skarvel [COLLECTION-FOLDER]\n"
    "Shows the software collection in COLLECTION-FOLDER, or, with none, the one the\n"
    "program lies in (its catalogue in the data folder beside the executable).\n"
    "\n"
    "Keys: Left and Right (or Alt+1 to Alt+5) switch the category; Up, Down, Home\n"
    "and End show the previous, next, first and last entry; Enter presses the action\n"
    "button at once and Space when it is let go; Tab moves the focus; Escape closes\n"
    "the picture window or the error box.\n"
    "\n"
    "Environment: SKARVEL_SCALE=1, 2 or 3 sets how many pixels a window unit takes\n"
    "(by default from the screen's dots per inch).\n"
    "\n"
    "Exit status: 0 when the window is closed; 1 when the collection cannot be\n"
    "opened or the program cannot start (no display, no font); 2 for a wrong\n"
    "command line.\n";

StartRequest read_command_line(int argc, char** argv) {
    StartRequest request;
    if (argc <= 1) return request;
    const std::string first = argv[1];
    // Help counts only when alone: "-h" gives argc 2 and sets help, while "-h games" gives argc 3
    // and falls to the usage error below.
    if (argc == 2 && (first == "--help" || first == "-h")) {
        request.help = true;
        return request;
    }
    // "-" alone is no option, but no folder either; "./-x" names a folder "-x".
    if (argc > 2 || first.empty() || first[0] == '-') {
        request.usage_error = true;
        return request;
    }
    request.folder = native::path_from_bytes(first);
    return request;
}

std::string path_length_problem(const fs::path& folder) { return folder_too_long(folder); }

std::string collection_problem(const fs::path& folder) {
    std::error_code ec;
    // Length comes first because asking for the status of an overlong path fails too, and would
    // read as "no such folder". The absolute path is measured, since a short relative name can
    // still lie deep.
    if (std::string too_long = path_length_problem(fs::absolute(folder, ec)); !too_long.empty()) return too_long;
    const std::string shown = "Cannot open the collection " + native::bytes_from_path(folder);
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status)) return shown + ": there is no such folder.";
    if (!fs::is_directory(status)) return shown + ": it is not a folder.";
    if (!has_data_folder(folder)) return shown + ": it has no data folder (the catalogue).";
    return {};
}

std::string missing_collection_advice(const fs::path& home) {
    if (std::string too_long = path_length_problem(home); !too_long.empty()) return too_long;
    if (has_data_folder(home)) return {};
    return "No collection beside the program (" + native::bytes_from_path(home) + " has no data folder). " +
           how_to_open_a_collection();
}

}  // namespace skarvel
