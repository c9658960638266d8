// The system's fonts, through fontconfig opened at run time. The program
// draws its own windows with the faces it carries (assets/fonts); the
// system's fonts are only asked for a family the program does not carry and
// for characters its faces lack. fontconfig is opened on the first such
// question, by soname: a machine without it (or with one too old to have a
// function used here) just has no system fonts.
//
// Only the Linux decoders and text (toolkit/linux/) include this.
#pragma once

#include <optional>
#include <string>

#include "toolkit/media/internal.h"

namespace skarvel::media_detail::system_fonts {

// A face that the system has for `family` at that weight, with whether it is
// fixed-pitch; nullopt when there is none or no fontconfig.
struct Found {
    FaceChoice face;
    bool fixed_pitch = false;
};
std::optional<Found> match(const std::string& family, bool bold);

// A face that has the character `c`, as close to `family` as the system has.
std::optional<FaceChoice> with_character(const std::string& family, bool bold, char32_t c);

// Lets go of fontconfig's configuration and font list, if it was opened.
// The next question reads them again.
void release();

}  // namespace skarvel::media_detail::system_fonts
