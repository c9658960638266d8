#include "catalogue/lookup.h"

#include "catalogue/paths.h"
#include "catalogue/profile.h"
#include "catalogue/resolve.h"

namespace skarvel {

Lookup lookup_in(std::string_view path_name, std::string_view section, std::string_view key,
                 std::size_t capacity) {
    // A file that is not there reads as empty, as the Windows reader gives the
    // empty default for a missing file: the lookup simply does not count.
    const auto file = resolve_path(path_name);
    if (!file) return {};
    ProfileValue found = read_profile_string(*file, section, key, capacity);
    return {std::move(found.value), found.count};
}

Lookup catalogue_lookup(std::string_view file, std::string_view section, std::string_view key,
                        std::size_t capacity) {
    return lookup_in(category_file_path(file), section, key, capacity);
}

Lookup title_lookup() { return lookup_in(title_file_path(), "Skarvel", "pavadinimas", 80); }

}  // namespace skarvel
