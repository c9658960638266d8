// Handing a target (a program, a document, a folder, a web address) to the
// desktop: toolkit/linux/desktop_open.cpp on Linux (no command shell ever
// interprets it), toolkit/win32/desktop_open.cpp (the Windows shell).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace skarvel {

// A start that its opener reported as failed once it had finished.
struct OpenFailure {
    std::string target;   // as it was handed to open()
    std::string message;  // for the error box
};

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Starts what opens `target` and returns at once. Throws ToolkitError for a
    // failure known at once (a file that does not exist, no Wine for a Windows
    // program).
    virtual void open(const std::string& target) = 0;
    // Failures reported later by an opener that has finished (xdg-open's
    // exit status). Reaps every finished child.
    virtual std::vector<OpenFailure> collect_failures() = 0;
};

// The real opener: on Linux posix_spawn of xdg-open, wine or the program
// itself; on Windows ShellExecuteW.
std::unique_ptr<DesktopOpener> make_desktop_opener();

}  // namespace skarvel
