#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace skarvel::tool {

std::unique_ptr<OutputFile> OutputFile::claim(const std::string& name, std::string& problem) {
    struct stat st {};
    if (name.empty()) {
        problem = "no output file named";
        return nullptr;
    }
    // Absolute: the tools change their current directory while they work.
    const std::string path = std::filesystem::absolute(name).string();
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        problem = name + " is a folder";
        return nullptr;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Hidden and unique, in the same folder so that the rename is atomic.
    std::string temporary = folder + (folder.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        problem = "cannot write " + name + ": " + std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes it 0600; the finished file gets the usual mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return std::unique_ptr<OutputFile>(new OutputFile(path, temporary));
}

OutputFile::~OutputFile() {
    if (!committed_) ::unlink(temporary_.c_str());
}

void OutputFile::commit() {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
    committed_ = true;
}

}  // namespace skarvel::tool
