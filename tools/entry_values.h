// An entry's values as an author gives them (on the command line, in a
// table): the keys and categories checked against the collection's shape,
// and what the program's buffers will cut.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "browser/shape.h"

namespace skarvel::tool {

// A category by its button's word (demo, DEMO, video ...), its file's name
// (zaidimai.ini) or that name without .ini; nullptr when none is so named.
const shape::Category* find_category(std::string_view name);

// The entry key of that name, or nullptr.
const shape::EntryKey* find_entry_key(std::string_view key);

class EntryValues {
public:
    // "KEY=VALUE": why it cannot be taken (an unknown key, one given twice,
    // a value that cannot stand in the file), or nothing.
    std::optional<std::string> set_argument(std::string_view argument);
    void set(std::string_view key, std::string utf8) { values_[std::string(key)] = std::move(utf8); }
    bool has(std::string_view key) const { return values_.contains(std::string(key)); }
    // The value given, or none.
    std::string get(std::string_view key) const;

private:
    std::map<std::string, std::string> values_;
};

// What the program's buffer will cut off `bytes` as the value of `key`, in
// words for the author, or nothing when it keeps it whole.
std::optional<std::string> cut_note(const shape::EntryKey& key, std::string_view bytes, bool windows_1257);

}  // namespace skarvel::tool
