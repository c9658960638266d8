# The Windows platform, for the top CMakeLists.txt. The Windows build
# (scripts/build-windows.sh): the system's own window system, imaging, GDI
# and shell; the C and C++ runtimes linked in, so no MinGW DLL goes beside
# the programs.
add_link_options(-static -static-libgcc -static-libstdc++)
# Both programs side by side in the build folder, as a collection holds them.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# GCC 12's string headers warn of overlapping copies that cannot happen
# (its bug 105329), once for every file that builds a string.
add_compile_options(-Wno-restrict)

# The file and system calls (catalogue/native/), and those the toolkit's core
# makes (the opener, the pages of large pictures): the system's own calls only.
set(SKARVEL_NATIVE_SOURCES ${PROJECT_SOURCE_DIR}/catalogue/native/win32.cpp
    ${PROJECT_SOURCE_DIR}/catalogue/native/win32_system.cpp)
# The shell is loaded when it is needed, not linked.
set(SKARVEL_NATIVE_LIBRARIES)
set(SKARVEL_SYSTEM_SOURCES ${PROJECT_SOURCE_DIR}/toolkit/win32/desktop_open.cpp
    ${PROJECT_SOURCE_DIR}/toolkit/win32/pixel_memory.cpp)
set(SKARVEL_SYSTEM_LIBRARIES)
