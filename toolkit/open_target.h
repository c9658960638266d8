// What a target from the catalogue is, before anything is opened: the one
// rule the Linux opener (toolkit/linux/desktop_open.cpp) acts on and
// skarvel-tool check reports by, so the two cannot disagree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skarvel {

enum class TargetKind {
    nothing,        // "" or "none": nothing is started
    address,        // handed to the desktop as an address
    windows_drive,  // "C:…": no name on Linux reaches a Windows drive
    file,           // a file name written for Windows, resolved from the collection
};

struct OpenTarget {
    TargetKind kind = TargetKind::nothing;
    // For an address: as handed to the desktop (the scheme lower-cased,
    // "http://" before a bare www. name). Otherwise the target as written.
    std::string text;
    std::string scheme;  // an address's scheme, lower-case ("https", "steam")
};

// An address starts with a scheme of two or more characters (a letter, then
// letters, digits, "+", "-" or ".") and a colon: the web's, and every other
// one the desktop may have a handler for (steam:, magnet:, irc:...). A single
// letter before the colon is a Windows drive.
OpenTarget classify_target(std::string_view target);

}  // namespace skarvel
