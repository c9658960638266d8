#include "toolkit/error.h"

namespace skarvel {

std::string error_box_text(const std::string& message) {
    // Compared as unsigned bytes, so a message ending in a UTF-8 letter gets
    // its full stop like one ending in a plain letter.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace skarvel
