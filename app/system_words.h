// What the start says that differs between the systems: how long a
// collection's folder may be, and how a collection is opened there.
// app/linux/ and app/win32/ hold the two; the build takes its platform's.
#pragma once

#include <filesystem>
#include <string>

namespace skarvel {

// Why the collection's files cannot be opened from `folder` (an absolute
// path): it is longer than the system takes; empty when it fits.
std::string folder_too_long(const std::filesystem::path& folder);

// How a person opens a collection on this system, for the message of a
// program started with none beside it.
std::string how_to_open_a_collection();

}  // namespace skarvel
