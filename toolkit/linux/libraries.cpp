#include "toolkit/linux/libraries.h"

#include <dlfcn.h>

#include <cstring>

#include "toolkit/error.h"

namespace skarvel::media_detail {

void LibraryLoader::open(const char* soname) {
    soname_ = soname;
    // A library open already (for an earlier picture, or as another one's
    // dependency) is found by its soname without a search of the disk.
    dlerror();
    library_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library_) return;
    const char* why = dlerror();
    // The loader says "cannot open shared object file" when there is no such
    // file anywhere it looks; anything else is a library that is there but
    // broken or too old.
    if (!why || std::strstr(why, "No such file")) fail(std::string(soname) + " is not installed");
    fail(std::string(soname) + " cannot be loaded: " + why);
}

void* LibraryLoader::find_symbol(const char* symbol) {
    void* found = dlsym(library_, symbol);
    if (!found) fail(std::string(soname_) + " is too old: it has no " + symbol);
    return found;
}

void LibraryLoader::fail(const std::string& why) const {
    throw PictureError(std::string("Cannot show the ") + kind_ + " " + file_ + " (" + why + ")");
}

}  // namespace skarvel::media_detail
