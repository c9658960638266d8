// The program resolves picture and target names against its current
// directory; the tools that run it on a collection stand in its folder for
// as long as they need to.
#pragma once

#include <filesystem>
#include <system_error>

namespace skarvel::tool {

class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::filesystem::path& to) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(to);
    }
    ~CurrentDirectory() {
        std::error_code ec;
        std::filesystem::current_path(before_, ec);
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    std::filesystem::path before_;
};

}  // namespace skarvel::tool
