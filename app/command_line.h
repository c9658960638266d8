// What the program reads from its command line: nothing, or the folder of a
// collection to show. `skarvel DIR` shows the collection in DIR exactly as a
// copy of the program lying in DIR would: its catalogue from DIR/data, every
// other name resolved against DIR, programs started in DIR. So an installed
// program (and the desktop's "Open with") opens any collection.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace skarvel {

struct StartRequest {
    bool usage_error = false;                      // several arguments, or an option
    bool help = false;                             // --help (or -h) alone
    std::optional<std::filesystem::path> folder;  // the collection asked for
};
StartRequest read_command_line(int argc, char** argv);

inline constexpr const char* usage_line = "usage: skarvel [COLLECTION-FOLDER]";

// What --help prints: the usage line and what the program reads.
extern const char* const help_text;

// Why `folder` cannot be shown as a collection (it does not exist, is not a
// folder, or has no data folder in any letter case), or empty when it can.
std::string collection_problem(const std::filesystem::path& folder);

// Why a collection in `folder` cannot be read on this system: its path, with
// the catalogue's names added, is longer than the system takes (PATH_MAX);
// empty when it fits.
std::string path_length_problem(const std::filesystem::path& folder);

// For the program started without a folder and with no catalogue beside it
// (an installed program run on its own): what to do instead, or empty when
// `home` holds a collection.
std::string missing_collection_advice(const std::filesystem::path& home);

}  // namespace skarvel
