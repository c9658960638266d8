// Names written for Windows ("buttons\Demo.JPG", "DATA\patch.ini") resolved
// against the Linux file system. Every file the program opens goes through here.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace skarvel {

// Backslashes and slashes separate components. An exact match wins; otherwise
// each component is matched without regard to letter case (the first match in
// byte order of the names when several differ only by case). A relative name
// is taken relative to `base`. Returns the existing path, or nullopt when
// nothing matches.
std::optional<std::filesystem::path> resolve_path(std::string_view name,
                                                  const std::filesystem::path& base);

// As above, relative to the current directory.
std::optional<std::filesystem::path> resolve_path(std::string_view name);

}  // namespace skarvel
