/* A medium that stops answering (a scratched disc, a share gone away), for
   the signal test: preloaded into the program, it makes a read of any file
   whose name ends in "stall.jpg" wait for ever, after writing the file named
   by STALL_MARK so that the test knows the program is inside it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

ssize_t read(int fd, void* into, size_t size) {
    static ssize_t (*real_read)(int, void*, size_t);
    if (!real_read) real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length > 9) {
        target[length] = '\0';
        if (strcmp(target + length - 9, "stall.jpg") == 0) {
            const char* mark = getenv("STALL_MARK");
            if (mark) close(open(mark, O_WRONLY | O_CREAT, 0644));
            for (;;) pause();
        }
    }
    return real_read(fd, into, size);
}
