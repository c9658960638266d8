#include "toolkit/wayland/shm_file.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace skarvel::wayland {

int shared_memory_file(std::size_t bytes) {
    // memfd_create by its system call: glibc's wrapper came only in 2.27,
    // and the portable program keeps to 2.17.
    int fd = -1;
#ifdef SYS_memfd_create
    fd = int(syscall(SYS_memfd_create, "skarvel-window", 1u /* MFD_CLOEXEC */));
#endif
    if (fd < 0) {
        // Kernels before 3.17: a file without a name in the runtime folder.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string folder = runtime && *runtime ? runtime : "/tmp";
        fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::string name = folder + "/skarvel-window-XXXXXX";
            fd = mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0) unlink(name.c_str());
        }
    }
    if (fd < 0) return -1;
    int status;
    do status = ftruncate(fd, off_t(bytes));
    while (status < 0 && errno == EINTR);
    if (status < 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace skarvel::wayland
