// Skarvel: browse a software collection from the disc it came on.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "bench/start_marks.h"
#include "catalogue/native/native_files.h"
#include "catalogue/paths.h"
#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/error_box.h"
#include "toolkit/media.h"
#include "toolkit/platform.h"

int main(int argc, char** argv) {
    skarvel::start_marks::mark("main");
    // The arguments as UTF-8 on Windows, never through the ANSI code page.
    std::vector<std::string> args = skarvel::native::arguments(argc, argv);
    std::vector<char*> arg_pointers;
    for (std::string& arg : args) arg_pointers.push_back(arg.data());
    arg_pointers.push_back(nullptr);
    const skarvel::StartRequest request = skarvel::read_command_line(int(args.size()), arg_pointers.data());
    if (request.help) {
        std::fputs(skarvel::help_text, stdout);
        return 0;
    }
    if (request.usage_error) {
        std::fprintf(stderr, "%s\n", skarvel::usage_line);
        return 2;
    }
    // What keeps the collection from being shown: told on stderr now, and in
    // the error box once the display is open.
    std::string problem;
    if (request.folder) {
        problem = skarvel::collection_problem(*request.folder);
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::absolute(*request.folder, error);
        if (problem.empty()) {
            // The catalogue from the folder, and every other name (and every
            // program started) from there, as for a copy lying in it.
            skarvel::set_catalogue_home(folder);
            std::filesystem::current_path(folder, error);
            if (error)
                problem = "Cannot open the collection " + skarvel::native::bytes_from_path(folder) + ": " +
                          error.message() + ".";
        }
    } else {
        problem = skarvel::missing_collection_advice(skarvel::catalogue_home());
    }
    if (!problem.empty()) std::fprintf(stderr, "skarvel: %s\n", problem.c_str());

    const std::unique_ptr<skarvel::Platform> platform = skarvel::make_platform();
    // Before any other thread: the environment is set, and unset, only here.
    platform->begin_start(skarvel::application_title);
    skarvel::start_marks::mark("platform");
    std::shared_ptr<skarvel::Media> media;
    std::future<void> prepared;
    try {
        media = platform->make_media();
        prepared = skarvel::prepare_in_background(*platform, media);
        skarvel::start_marks::mark("media");
    } catch (const std::exception& error) {
        // No font engine: not even an error box can be drawn.
        std::fprintf(stderr, "skarvel: no usable font: %s\n", error.what());
        return 1;
    }
    std::unique_ptr<skarvel::Backend> backend;
    try {
        const skarvel::Pixmap icon = skarvel::window_icon();
        backend = platform->open_display({.app_name = skarvel::application_title, .icon = &icon, .media = media});
    } catch (const std::exception& error) {
        // Without a display there is no window to show the error in.
        std::fprintf(stderr, "skarvel: %s\n", error.what());
        return 1;
    }
    skarvel::start_marks::mark("display");
    prepared.wait();
    skarvel::start_marks::mark("prepared");
    try {
        // The error box's font: without it no failure could be shown. The
        // carried faces are always there, so this fails only when the font
        // engine cannot read them.
        media->text().metrics(skarvel::FontSpec{"MS Sans Serif", -12});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "skarvel: no usable font: %s\n", error.what());
        return 1;
    }
    platform->end_start();
    skarvel::start_marks::mark("started");
    skarvel::Application app(*backend);
    app.set_opener(platform->make_opener());
    // A handler's error, and a problem found before the windows, in the error box.
    app.error_reporter = skarvel::error_box_reporter(app);
    if (!problem.empty()) {
        try {
            app.initialize();
            app.set_title(skarvel::application_title);
            app.show_error(problem);
        } catch (const skarvel::DisplayError& error) {
            // The problem itself is on stderr already.
            std::fprintf(stderr, "skarvel: %s\n", error.what());
        }
        return 1;
    }
    try {
        skarvel::create_program_windows(app);
        skarvel::start_marks::mark("windows");
#ifdef SKARVEL_EXIT_AFTER_FIRST_FRAME
        // The start-up benchmark's build: what run() does before its first
        // wait for an event, and out. On Windows the screen readers' bridge
        // comes first, as below (it costs nothing until a client asks).
#ifdef _WIN32
        app.set_accessible_name("Skarvel");
        app.set_accessibility(platform->make_accessibility_bridge(app));
#endif
        app.main_form()->show();
        skarvel::start_marks::mark("shown");
        app.paint_pending();
        skarvel::start_marks::mark("painted");
        // The start-up benchmark reads this line (it times only runs that
        // showed a window on a real display).
        std::puts(platform->first_frame_line().c_str());
#else
        // Screen readers and the like, where the desktop runs their service.
        app.set_accessible_name("Skarvel");
        app.set_accessibility(platform->make_accessibility_bridge(app));
        app.run();
#endif
    } catch (const skarvel::DisplayError& error) {
        std::fprintf(stderr, "skarvel: %s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        try {
            app.show_exception(error);
        } catch (const skarvel::DisplayError& display_error) {
            std::fprintf(stderr, "skarvel: %s\nskarvel: %s\n", error.what(), display_error.what());
            return 1;
        }
    }
    return 0;
}
