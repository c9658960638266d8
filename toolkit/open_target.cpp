#include "toolkit/open_target.h"

namespace skarvel {
namespace {

// Plain ranges don't depend on the locale, and bytes of a UTF-8 sequence never count as letters.
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

OpenTarget classify_target(std::string_view target) {
    OpenTarget out;
    out.text = std::string(target);
    if (target.empty() || target == "none") return out;
    const std::size_t colon = target.find(':');
    if (colon != std::string_view::npos && colon >= 2 && ascii_letter(target[0])) {
        bool scheme = true;
        for (std::size_t i = 1; i < colon && scheme; ++i) {
            const char c = target[i];
            scheme = ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        }
        if (scheme) {
            // xdg-open picks the handler by the scheme as written.
            out.kind = TargetKind::address;
            out.scheme = ascii_lower(target.substr(0, colon));
            out.text = out.scheme + std::string(target.substr(colon));
            return out;
        }
    }
    if (target.size() >= 4 && ascii_lower(target.substr(0, 4)) == "www.") {
        out.kind = TargetKind::address;
        out.scheme = "http";
        out.text = "http://" + std::string(target);
        return out;
    }
    if (target.size() >= 2 && ascii_letter(target[0]) && target[1] == ':') {
        out.kind = TargetKind::windows_drive;
        return out;
    }
    out.kind = TargetKind::file;
    return out;
}

}  // namespace skarvel
