// Decoders that the first window does not need live in system libraries that
// are opened by their sonames the first time a picture needs them, not linked:
// linked, they would be loaded and started before the program shows anything
// (librsvg alone brings cairo, pango, GLib's object system and some thirty
// more libraries). The program stays one executable that runs from a disc.
//
// A table of functions is filled from the libraries once, and kept with them
// for the life of the program: the libraries are never closed (GLib's types
// cannot be unregistered). The function types come from the libraries' own
// headers, so a call through the table is checked like a direct call.
//
// Only the Linux decoders and text (toolkit/linux/) include this.
#pragma once

#include <string>

namespace skarvel::media_detail {

// Opens libraries one after another and finds functions in the one opened
// last, for one picture file. Each failure throws PictureError naming the
// picture: "Cannot show the <kind> <file> (<soname> is not installed)".
class LibraryLoader {
public:
    LibraryLoader(const char* kind, const std::string& file) : kind_(kind), file_(file) {}

    // Opens the library (or finds it open already) with its dependencies.
    void open(const char* soname);

    // A function of the library opened last.
    template <typename Function>
    void find(const char* symbol, Function& out) {
        out = reinterpret_cast<Function>(find_symbol(symbol));
    }

private:
    void* find_symbol(const char* symbol);
    [[noreturn]] void fail(const std::string& why) const;

    const char* kind_;
    std::string file_;
    const char* soname_ = nullptr;
    void* library_ = nullptr;
};

// A function table's members and their filling, for a list macro that calls
// X(function) for each function: LIST(SKARVEL_LIBRARY_MEMBER) in the table,
// LIST(SKARVEL_LIBRARY_FIND) after loader.open(), with the table named `table`.
#define SKARVEL_LIBRARY_MEMBER(function) decltype(&::function) function = nullptr;
#define SKARVEL_LIBRARY_FIND(function) loader.find(#function, table.function);

}  // namespace skarvel::media_detail
