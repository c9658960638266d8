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

namespace {

namespace fs = std::filesystem;

// What a path that exists but is no regular file is, for the message.
const char* kind_of(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISBLK(mode)) return "a block device (a disk or a stick)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// True when `path` names something at or below `folder`, both made absolute
// and free of symbolic links as far as they exist.
bool inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path where = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path top = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    auto a = where.begin();
    for (auto b = top.begin(); b != top.end(); ++b, ++a) {
        if (b->empty()) continue;  // the trailing "" of a path ending in '/'
        if (a == where.end() || *a != *b) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::claim(const std::string& name, std::string& problem,
                                              const fs::path& collection) {
    struct stat st {};
    if (name.empty()) {
        problem = "no output file named";
        return nullptr;
    }
    // Absolute: the tools change their current directory while they work.
    const std::string path = fs::absolute(name).string();
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        problem = name + " is a folder";
        return nullptr;
    }
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        problem = name + " is " + kind_of(st.st_mode) +
                  ": only a regular file is written (under a temporary name, then renamed over it). To put a disc "
                  "image on a stick, write the image to a file first, then copy that file to the stick with a disk "
                  "writer (GNOME Disks: Restore Disk Image) or with dd (sudo dd if=IMAGE.iso of=/dev/sdX bs=4M "
                  "conv=fsync)";
        return nullptr;
    }
    if (!collection.empty() && inside(path, collection)) {
        problem = name + " lies inside the collection " + collection.string() +
                  ": it would become part of what it is made from; write it outside the collection's folder";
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
