// The start's words on Linux.
#include "app/system_words.h"

#include <limits.h>

#include <algorithm>

#include "browser/shape.h"

namespace skarvel {

std::string folder_too_long(const std::filesystem::path& folder) {
#ifdef PATH_MAX
    // The catalogue's files, named from the folder's path: the longest of
    // them, "/data/shareware.ini", with its terminating zero, must fit.
    std::size_t longest_file = shape::title_file.size();
    for (const shape::Category& category : shape::categories) longest_file = std::max(longest_file, category.file.size());
    const std::size_t longest_name = 1 + shape::data_folder.size() + 1 + longest_file + 1;
    const std::string text = folder.string();
    if (text.size() + longest_name <= PATH_MAX) return {};
    return "Cannot open the collection: the path of its folder (" + text.substr(0, 40) + "...) is " +
           std::to_string(text.size()) +
           " bytes long, and this system takes paths of at most " + std::to_string(PATH_MAX) +
           " bytes (PATH_MAX). Copy or move the collection to a folder with a shorter path.";
#else
    (void)folder;
    return {};
#endif
}

std::string how_to_open_a_collection() {
    return "To open a collection, start the copy of the program that lies in "
           "it (or its autorun.sh), or run: skarvel FOLDER, or open the collection's folder with Skarvel "
           "from the file manager.";
}

}  // namespace skarvel
