// The toolkit's exception family: what ends a handler and reaches the error box.
#pragma once

#include <stdexcept>
#include <string>

namespace skarvel {

class ToolkitError : public std::runtime_error {
public:
    explicit ToolkitError(const std::string& message) : std::runtime_error(message) {}
};

// A picture that could not be loaded; the message names the file.
class PictureError : public ToolkitError {
public:
    using ToolkitError::ToolkitError;
};

// The window system cannot show our windows at all (a window it will not
// make, or one it gives nothing to draw in): no error box can be shown
// either, so this is never put in one; the program says it on stderr and ends.
class DisplayError : public ToolkitError {
public:
    using ToolkitError::ToolkitError;
};

// The error box's text: a full stop is added when the message is not empty and
// its last byte, compared unsigned, is greater than '.'.
std::string error_box_text(const std::string& message);

}  // namespace skarvel
