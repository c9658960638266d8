// Texts that an editor spoilt or that the window will show otherwise than
// their author saw them: replacement characters, a file that mixes UTF-8 with
// Windows-1257, UTF-8 saved twice.
#pragma once

#include <string>
#include <vector>

#include "catalogue/profile.h"

namespace skarvel::tool {

struct TextFinding {
    int line = 0;
    std::string message;
};

// Looks at the value of every key line of a file.
std::vector<TextFinding> text_findings(const ProfileReport& scan);

}  // namespace skarvel::tool
