#include "catalogue/paths.h"

#include "catalogue/native/native_files.h"

#include <mutex>
#include <optional>
#include <system_error>

namespace skarvel {
namespace {

std::mutex home_mutex;
std::optional<std::filesystem::path> home_override;

// The catalogue path in the resolver's form: the home folder, then "data\"
// and the file name written as the catalogue's authors wrote it on Windows.
// No length limit: a path cut to fit a buffer would name another file.
std::string in_data_folder(std::string_view file) {
    std::string path = native::bytes_from_path(catalogue_home());
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
    path += "data\\";
    path += file;
    return path;
}

}  // namespace

std::filesystem::path catalogue_home() {
    {
        std::lock_guard lock(home_mutex);
        if (home_override) return *home_override;
    }
    std::error_code error;
    const std::filesystem::path exe = native::executable_path();
    // Without /proc the executable cannot be found; the current folder is
    // then the only sensible place to look.
    if (exe.empty()) return std::filesystem::current_path(error);
    return exe.parent_path();
}

void set_catalogue_home(const std::filesystem::path& home) {
    std::lock_guard lock(home_mutex);
    if (home.empty()) {
        home_override.reset();
    } else {
        home_override = home;
    }
}

std::string title_file_path() { return in_data_folder("data.ini"); }

std::string category_file_path(std::string_view file) { return in_data_folder(file); }

}  // namespace skarvel
