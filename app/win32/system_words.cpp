// The start's words on Windows.
#include "app/system_words.h"

#include "catalogue/native/native_files.h"

namespace skarvel {

std::string folder_too_long(const std::filesystem::path& folder) {
    // Every file is opened by its long form when its path is longer than
    // MAX_PATH, but the working folder, from which pictures and installers
    // are named, is held to MAX_PATH with its closing backslash and zero.
    constexpr std::size_t max_path = 260;
    const std::wstring& text = folder.native();
    if (text.size() + 2 <= max_path) return {};
    std::size_t shown = 40;
    if (text[shown - 1] >= 0xD800 && text[shown - 1] < 0xDC00) --shown;  // whole characters only
    return "Cannot open the collection: the path of its folder (" +
           native::bytes_from_path(std::filesystem::path(text.substr(0, shown))) + "...) is " +
           std::to_string(text.size()) + " characters long, and Windows takes a working folder of at most " +
           std::to_string(max_path - 2) + " characters (MAX_PATH, " + std::to_string(max_path) +
           ", less the closing \\ and the terminating zero). Copy or move the collection to a folder with a "
           "shorter path.";
}

std::string how_to_open_a_collection() {
    return "To open a collection, double-click the skarvel.exe that lies in its folder "
           "in Explorer (a disc or stick starts it by its autorun.inf when inserted), or drag the collection's "
           "folder onto skarvel.exe.";
}

}  // namespace skarvel
