// Catalogue lookups and the rule by which a looked-up value changes anything.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skarvel {

struct Lookup {
    std::string value;  // bytes as stored in the catalogue, cut to capacity - 1
    std::size_t count = 0;
    // A value counts only with three or more bytes; one that does not count changes nothing.
    bool counts() const { return count > 2; }
};

// Looks up `key` of `section` in the category file `file` ("patch.ini") of the catalogue.
Lookup catalogue_lookup(std::string_view file, std::string_view section, std::string_view key,
                        std::size_t capacity);

// The collection title: section "Skarvel", key "pavadinimas" of data.ini, capacity 80.
Lookup title_lookup();

// Looks up a key in a file named by its resolver-form path (as the paths
// module composes them).
Lookup lookup_in(std::string_view path_name, std::string_view section, std::string_view key,
                 std::size_t capacity);

// The sentinel for a field an entry does not have: exactly "none", byte for byte.
inline bool is_none(std::string_view value) { return value == "none"; }

}  // namespace skarvel
