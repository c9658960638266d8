# The libraries found through pkg-config, as PkgConfig::NAME targets.
#
# With SKARVEL_PORTABLE the program is made to start on any Linux with glibc
# (and Xlib): every library is linked from its static archive, with what
# `pkg-config --static` says it needs in turn, except glibc's own libraries
# and Xlib, which stay shared. libstdc++ and libgcc are linked statically.
include_guard(GLOBAL)

find_package(PkgConfig REQUIRED)

# Shared even in the portable program: they are part of glibc, or Xlib,
# which every X11 desktop has.
set(SKARVEL_SHARED_LIBRARIES c m dl pthread rt X11)

if(SKARVEL_PORTABLE)
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  add_link_options(-static-libstdc++ -static-libgcc)
endif()

# skarvel_pkg_library(NAME MODULE [SHARED]): SHARED keeps the library shared
# in the portable program too (Xlib: linked statically it would bring its own
# copy of libxcb beside the system's).
function(skarvel_pkg_library name module)
  if(NOT SKARVEL_PORTABLE OR "SHARED" IN_LIST ARGN)
    set(CMAKE_FIND_LIBRARY_SUFFIXES .so)
    pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
    return()
  endif()
  pkg_check_modules(${name} REQUIRED ${module})
  if(TARGET PkgConfig::${name})
    return()
  endif()
  set(libraries)
  foreach(lib IN LISTS ${name}_STATIC_LIBRARIES)
    if(lib IN_LIST SKARVEL_SHARED_LIBRARIES)
      list(APPEND libraries ${lib})
      continue()
    endif()
    find_library(SKARVEL_STATIC_${lib} NAMES lib${lib}.a HINTS ${${name}_STATIC_LIBRARY_DIRS})
    if(NOT SKARVEL_STATIC_${lib})
      message(FATAL_ERROR "${module} needs lib${lib}.a, which is not installed")
    endif()
    list(APPEND libraries ${SKARVEL_STATIC_${lib}})
  endforeach()
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${name}_STATIC_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${${name}_STATIC_CFLAGS_OTHER}"
    INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()
