/*
 * Checks what an author gives for an entry against the shape tables and gathers it by key.
 * EntryValues::set_argument looks the key up with find_entry_key and stores the value only after
 * every test has passed; a refusal comes back as text, not as an exception. cut_note works apart
 * from the stored values, on bytes already in the file's encoding.
 */
#include "tools/entry_values.h"

#include "catalogue/text.h"
#include "tools/catalogue_edit.h"
#include "catalogue/profile.h"

namespace skarvel::tool {

const shape::Category* find_category(std::string_view name) {
    const std::string folded = fold_profile_name(name);
    for (const shape::Category& c : shape::categories) {
        const std::string file(c.file);
        // Only the word is folded on the table's side, so its file names must already be in folded
        // form; the last four characters are taken as the extension.
        if (folded == fold_profile_name(c.word) || folded == file || folded == file.substr(0, file.size() - 4)) return &c;
    }
    return nullptr;
}

const shape::EntryKey* find_entry_key(std::string_view key) {
    for (const shape::EntryKey& k : shape::entry_keys)
        if (k.key == key) return &k;
    return nullptr;
}

std::optional<std::string> EntryValues::set_argument(std::string_view argument) {
    // The first '=' splits, so the value may hold more of them.
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return "\"" + std::string(argument) + "\" is not KEY=VALUE";
    const std::string key(argument.substr(0, equals));
    if (!find_entry_key(key)) return "no key " + key + " in an entry";
    if (has(key)) return key + " is given twice";
    const std::string_view value = argument.substr(equals + 1);
    if (const auto why = unwritable(value)) return key + ": " + *why;
    set(key, std::string(value));
    return std::nullopt;
}

std::string EntryValues::get(std::string_view key) const {
    // A value given as empty comes back empty, not as "none".
    const auto found = values_.find(std::string(key));
    return found == values_.end() ? "none" : found->second;
}

std::optional<std::string> cut_note(const shape::EntryKey& key, std::string_view bytes, bool windows_1257) {
    const std::size_t kept = key.capacity - 1;
    if (bytes.size() <= kept) return std::nullopt;
    std::string shown(bytes.substr(0, kept));
    // Not the half of a UTF-8 character.
    if (!windows_1257)
        while (!shown.empty() && (static_cast<unsigned char>(bytes[shown.size()]) & 0xC0) == 0x80) shown.pop_back();
    std::string cut(bytes.substr(shown.size()));
    return std::string(key.key) + " is " + std::to_string(bytes.size()) + " bytes" +
           (windows_1257 ? " in Windows-1257" : " in UTF-8") + ": the program keeps the first " +
           std::to_string(kept) + ", so \"" + decode_for_display(cut) + "\" will not show";
}

}  // namespace skarvel::tool
