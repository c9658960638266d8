#include "toolkit/linux/fontconfig.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <mutex>

namespace skarvel::media_detail::system_fonts {
namespace {

// The functions used, from fontconfig's own header, so each call is checked
// as a direct call would be. All are in every fontconfig since 2.3.
#define SKARVEL_FONTCONFIG_FUNCTIONS(X)                                                                          \
    X(FcInit)                                                                                                     \
    X(FcFini)                                                                                                     \
    X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternAddString) X(FcPatternAddInteger) X(FcPatternAddBool)     \
        X(FcPatternAddCharSet) X(FcPatternGetString) X(FcPatternGetInteger) X(FcPatternGetCharSet)               \
            X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) X(FcCharSetCreate) X(FcCharSetDestroy) \
                X(FcCharSetAddChar) X(FcCharSetHasChar)

struct Fontconfig {
#define SKARVEL_MEMBER(f) decltype(&::f) f = nullptr;
    SKARVEL_FONTCONFIG_FUNCTIONS(SKARVEL_MEMBER)
#undef SKARVEL_MEMBER
    bool loaded = false;
    bool started = false;  // FcInit succeeded since the last release
};

// Opened once and never closed (its configuration may still be referred
// to by the libraries that draw metafiles, which link it themselves).
Fontconfig& library() {
    static Fontconfig fc;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return;
        bool all = true;
#define SKARVEL_FIND(f)                                                   \
    fc.f = reinterpret_cast<decltype(&::f)>(dlsym(handle, #f));  \
    all = all && fc.f;
        SKARVEL_FONTCONFIG_FUNCTIONS(SKARVEL_FIND)
#undef SKARVEL_FIND
        fc.loaded = all;
    });
    return fc;
}

std::mutex& lock() {
    static std::mutex m;
    return m;
}

// fontconfig itself, started; nullptr when it is missing or will not start.
Fontconfig* ready() {
    Fontconfig& fc = library();
    if (!fc.loaded) return nullptr;
    if (!fc.started) fc.started = fc.FcInit();
    return fc.started ? &fc : nullptr;
}

FcPattern* request(Fontconfig& fc, const std::string& family, bool bold) {
    FcPattern* pattern = fc.FcPatternCreate();
    fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc.FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    fc.FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // No FC_SPACING in the request: the match would copy it into the answer
    // for a face that has none, and we need the face's own pitch.
    return pattern;
}

// The best match for `pattern` (which it takes), as a face and its pitch.
std::optional<Found> best(Fontconfig& fc, FcPattern* pattern, bool bold, char32_t needs = 0) {
    fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult status = FcResultNoMatch;
    FcPattern* found = fc.FcFontMatch(nullptr, pattern, &status);
    fc.FcPatternDestroy(pattern);
    if (!found) return std::nullopt;
    std::optional<Found> result;
    FcChar8* file = nullptr;
    FcCharSet* chars = nullptr;
    const bool has = needs == 0 || (fc.FcPatternGetCharSet(found, FC_CHARSET, 0, &chars) == FcResultMatch &&
                                    fc.FcCharSetHasChar(chars, needs));
    if (has && fc.FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
        result.emplace();
        result->face.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (fc.FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) result->face.index = index;
        int weight = FC_WEIGHT_REGULAR;
        fc.FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        result->face.synthetic_bold = bold && weight < FC_WEIGHT_DEMIBOLD;
        int spacing = FC_PROPORTIONAL;
        fc.FcPatternGetInteger(found, FC_SPACING, 0, &spacing);
        result->fixed_pitch = spacing == FC_MONO || spacing == FC_CHARCELL;
    }
    fc.FcPatternDestroy(found);
    return result;
}

}  // namespace

std::optional<Found> match(const std::string& family, bool bold) {
    std::lock_guard<std::mutex> hold(lock());
    Fontconfig* fc = ready();
    if (!fc) return std::nullopt;
    return best(*fc, request(*fc, family, bold), bold);
}

std::optional<FaceChoice> with_character(const std::string& family, bool bold, char32_t c) {
    std::lock_guard<std::mutex> hold(lock());
    Fontconfig* fc = ready();
    if (!fc) return std::nullopt;
    FcPattern* pattern = request(*fc, family, bold);
    FcCharSet* chars = fc->FcCharSetCreate();
    fc->FcCharSetAddChar(chars, c);
    fc->FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    fc->FcCharSetDestroy(chars);
    std::optional<Found> found = best(*fc, pattern, bold, c);
    if (!found) return std::nullopt;
    return found->face;
}

void release() {
    std::lock_guard<std::mutex> hold(lock());
    Fontconfig& fc = library();
    if (fc.loaded && fc.started) {
        fc.FcFini();
        fc.started = false;
    }
}

}  // namespace skarvel::media_detail::system_fonts
