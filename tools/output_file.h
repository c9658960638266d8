// A file the tools write whole or not at all: written under a temporary name
// beside it and renamed over it when complete, so that a failure or an
// interruption never leaves half a picture or half an image behind.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace skarvel::tool {

class OutputFile {
public:
    // Makes the temporary file (empty) beside `path`; nullptr with the reason
    // in `problem` when `path` is a folder, exists but is no regular file (a
    // rename would replace a device node, a FIFO or a symbolic link with a
    // file), lies inside `collection` (when given: the output would end up in
    // what it is made from) or its folder cannot be written.
    static std::unique_ptr<OutputFile> claim(const std::string& path, std::string& problem,
                                             const std::filesystem::path& collection = {});
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& temporary() const { return temporary_; }
    // Renames the temporary file to the path; throws std::runtime_error.
    void commit();

private:
    OutputFile(std::string path, std::string temporary) : path_(std::move(path)), temporary_(std::move(temporary)) {}
    std::string path_, temporary_;
    bool committed_ = false;
};

}  // namespace skarvel::tool
