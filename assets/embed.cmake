# Turns pictures into a C++ source that serves them by name through
# skarvel::stored_asset. Runs as a script at build time:
#   cmake -DSOURCE_DIR=dir -DNAMES=a.jpg,buttons/b.jpg -DOUTPUT=file.cpp -P embed.cmake
# NAMES are paths below SOURCE_DIR and become the lookup names as written.
# Files with the same bytes share one array, so the buttons/ copies of the
# stored pictures cost nothing.
cmake_minimum_required(VERSION 3.18...3.25)

foreach(var SOURCE_DIR NAMES OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed.cmake: ${var} is not set")
  endif()
endforeach()
string(REPLACE "," ";" names "${NAMES}")

# Sixteen bytes a line.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 sixteen_bytes)

set(arrays "")
set(rows "")
set(count 0)
foreach(name IN LISTS names)
  set(file "${SOURCE_DIR}/${name}")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "embed.cmake: ${file} does not exist")
  endif()
  file(SHA256 "${file}" digest)
  if(DEFINED array_of_${digest})
    set(array "${array_of_${digest}}")
    set(size "${size_of_${digest}}")
  else()
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    set(array "picture_${count}")
    math(EXPR count "${count} + 1")
    if(size EQUAL 0)
      # An array cannot be empty; the row's size keeps the view empty.
      set(bytes "0x00,")
    else()
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
      string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n" bytes "${bytes}")
    endif()
    string(APPEND arrays "// ${name}\nconstexpr unsigned char ${array}[] = {\n${bytes}\n};\n\n")
    set(array_of_${digest} "${array}")
    set(size_of_${digest} "${size}")
  endif()
  string(APPEND rows "    {\"${name}\", ${array}, ${size}},\n")
endforeach()

set(text "// Generated at build time by assets/embed.cmake from the pictures in assets/.
#include \"assets/assets.h\"

#include <cstddef>

namespace skarvel {
namespace {

${arrays}struct StoredPicture {
    std::string_view name;
    const unsigned char* bytes;
    std::size_t size;
};

constexpr StoredPicture stored_pictures[] = {
${rows}};

}  // namespace

std::string_view stored_asset(std::string_view name) {
    for (const StoredPicture& picture : stored_pictures) {
        if (picture.name == name) {
            return {reinterpret_cast<const char*>(picture.bytes), picture.size};
        }
    }
    return {};
}

}  // namespace skarvel
")

file(WRITE "${OUTPUT}" "${text}")
