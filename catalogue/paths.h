// Where the catalogue lies: the folder "data" beside the running executable.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace skarvel {

// The folder of the running executable (from /proc/self/exe), unless a home
// folder was set (the replay tool sets one to stand for it). Setting an empty
// path goes back to the executable's folder.
std::filesystem::path catalogue_home();
void set_catalogue_home(const std::filesystem::path& home);

// "<home>/data\data.ini" and "<home>/data\<file>": names in the resolver's
// form, composed afresh from the home folder each time.
std::string title_file_path();
std::string category_file_path(std::string_view file);

}  // namespace skarvel
