// skarvel-tool replay: runs the program's start-up and handlers on the
// headless backend and plays a script of clicks, moves, keys and closes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/picture_window.h"
#include "app/startup.h"
#include "catalogue/native/native_files.h"
#include "catalogue/native/native_system.h"
#include "browser/form1.h"
#include "catalogue/paths.h"
#include "catalogue/text.h"
#include "toolkit/application.h"
#include "toolkit/error.h"
#include "toolkit/headless/headless_backend.h"
#include "tools/commands.h"
#include "tools/replay_script.h"

namespace skarvel::tool {

namespace {

// Backslashes and quotes get a backslash before them, so the closing quote of a value can be told
// from one inside it: a"b is printed as "a\"b".
std::string dump_quoted(std::string_view bytes) {
    std::string shown = decode_for_display(bytes), out = "\"";
    for (char c : shown) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Prints one line for a control. The casts rely on kind() naming the real class; a kind without a
// case prints just the common fields.
void dump_control(const Control& c) {
    Rect b = c.bounds();
    std::printf("%s visible=%d enabled=%d at=%d,%d size=%dx%d", c.name().c_str(), c.visible() ? 1 : 0,
                c.enabled() ? 1 : 0, b.x, b.y, b.width, b.height);
    if (c.selected()) std::printf(" selected=1");
    switch (c.kind()) {
    case ControlKind::label: std::printf(" text=%s", dump_quoted(static_cast<const Label&>(c).caption()).c_str()); break;
    case ControlKind::button: std::printf(" text=%s", dump_quoted(static_cast<const Button&>(c).caption()).c_str()); break;
    case ControlKind::image: {
        const Image& image = static_cast<const Image&>(c);
        if (image.source() == Image::Source::file) std::printf(" picture=%s", dump_quoted(image.file_name()).c_str());
        else if (image.source() == Image::Source::stored) std::printf(" picture=<stored>");
        else std::printf(" picture=<none>");
        break;
    }
    }
    std::printf("\n");
}

// Prints the state that a script's expected output is compared by eye or by program. It reads the
// globals Form1 and pic, so create_program_windows must have made both windows first.
void dump(Application& app) {
    TForm1& browser = *Form1;
    std::printf("caption: %s\n", dump_quoted(browser.caption()).c_str());
    for (auto& c : browser.controls()) dump_control(*c);
    // This control is reached through the picture window, so it is printed apart from the
    // browser's own list.
    dump_control(*pic->big_pic_show);
    Point at = app.backend().position(pic->window());
    Size size = pic->client_size();
    std::printf("pic visible=%d at=%d,%d size=%dx%d\n", pic->visible() ? 1 : 0, at.x, at.y, size.width,
                size.height);
    const auto& s = browser.state;
    std::printf("state: category_file=%s install_target=%s big_picture_path=%s developer_link=%s publisher_link=%s\n",
                dump_quoted(browser.category_file).c_str(), dump_quoted(s.install_target).c_str(),
                dump_quoted(s.big_picture_path).c_str(), dump_quoted(s.developer_link).c_str(),
                dump_quoted(s.publisher_link).c_str());
    Control* focus = browser.focused();
    std::printf("focus: %s\n", focus ? focus->name().c_str() : "none");
}

// A point given in the script wins; otherwise the name is looked up and the control's centre is
// used. A control at 10,20 of size 75x25 gives 47,32, as the halves are rounded down. An unknown
// name gives nullopt, which replay() reports with the script's line.
std::optional<Point> target_point(const ScriptCommand& command) {
    if (command.point) return command.point;
    Control* c = Form1->find(command.target);
    if (!c) return std::nullopt;
    Rect b = c->bounds();
    return Point{b.x + b.width / 2, b.y + b.height / 2};
}

// For runs that watch for leaks: the resident memory and the open file
// descriptors of this process, on standard error.
void print_stats() {
    const skarvel::native::ProcessUsage usage = skarvel::native::process_usage();
    // Standard output may be buffered while standard error is not. Flushing first keeps the
    // figures behind the events they follow when both go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "stats: rss_kb=%ld fds=%d\n", usage.resident_kb, usage.open_files);
}

// Returns the status for a wrong call, so that callers can report and leave in one statement.
int usage(const char* why) {
    std::fprintf(stderr, "skarvel-tool replay: %s\nusage: skarvel-tool replay [--home DIR] [--png FILE] [--stats] SCRIPT\n", why);
    return 2;
}

}  // namespace

int replay(int argc, char** argv) {
    std::string home, png, script_name;
    bool stats = false;
    // argv holds just the command's own arguments, so index 0 is already an option or the script.
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--stats") {
            stats = true;
        } else if ((arg == "--home" || arg == "--png") && i + 1 < argc) {
            (arg == "--home" ? home : png) = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            // A lone "-" is not caught here, because it names standard input as the script. An
            // option that takes a value but stands last does end here, since the branch above
            // needs a following argument.
            return usage(("unknown option " + arg).c_str());
        } else if (script_name.empty()) {
            script_name = arg;
        } else {
            return usage("more than one script");
        }
    }
    if (script_name.empty()) return usage("no script");

    std::string text;
    // The script is read to its end before anything is played, from standard input too, so
    // commands cannot be fed in one at a time.
    if (script_name == "-") {
        std::ostringstream in;
        in << std::cin.rdbuf();
        text = in.str();
    } else {
        std::ifstream in(native::path_from_bytes(script_name), std::ios::binary);
        if (!in) return usage(("cannot read script " + script_name).c_str());
        std::ostringstream buffer;
        buffer << in.rdbuf();
        text = buffer.str();
    }
    ScriptParse parsed = parse_replay_script(text);
    // Line numbers start at 1, so zero means that the whole script was understood. A bad line
    // anywhere stops the run before a window is made.
    if (parsed.bad_line) {
        std::fprintf(stderr, "bad line %zu: %s\n", parsed.bad_line, parsed.bad_text.c_str());
        return 2;
    }

    // A relative folder is resolved against the current directory now, and the home is in place
    // before create_program_windows runs.
    set_catalogue_home(home.empty() ? std::filesystem::current_path() : std::filesystem::absolute(native::path_from_bytes(home)));
    // Declared before the application that is built on it, and so destroyed after it.
    HeadlessBackend backend;
    Application app(backend);
    // The hooks are set before the windows are created, so that what start-up reports is printed
    // as well. Each hook writes one line to standard output, in the order in which things happen.
    app.error_reporter = [](const std::string& message) { std::printf("error: %s\n", message.c_str()); };
    app.on_picture_load = [](const Control& c, const std::string& name) {
        std::printf("load: %s %s\n", c.name().c_str(), name.c_str());
    };
    app.on_visibility = [](const Form& form, bool visible) {
        // Other windows change visibility silently; a line is printed for the utility role alone.
        if (form.role() == WindowRole::utility) std::printf("%s: %s\n", visible ? "show" : "hide", form.name().c_str());
    };
    app.on_quit = [] { std::printf("quit\n"); };
    app.set_opener(std::make_unique<RecordingOpener>(
        [](const std::string& target) { std::printf("open: %s\n", target.c_str()); }));

    // A script's lines are the user's acts, each a second after the one
    // before as far as the one-start-per-press rule can tell: a script that
    // clicks the action button twice starts its target twice.
    auto now = StartGuard::Clock::now();
    // The clock reads the variable by reference, so time stands still until the loop below moves
    // it on and no real waiting is needed.
    app.start_guard().set_clock([&now] { return now; });

    create_program_windows(app);
    if (Form1) Form1->show();

    for (const ScriptCommand& command : parsed.commands) {
        // Once the program has quit, the remaining commands are dropped without an error, and the
        // run still goes on to the statistics and the picture.
        if (app.quitting()) break;
        now += StartGuard::quiet_time;
        // dump, close and key are finished before target_point is called: they have no point, and
        // their target is not the name of a control to aim at.
        if (command.verb == ScriptVerb::dump) {
            dump(app);
            if (stats) print_stats();
            continue;
        }
        if (command.verb == ScriptVerb::close) {
            // The parser lets through just "pic" and "main", so whatever is not "pic" is the
            // browser.
            Form& form = command.target == "pic" ? static_cast<Form&>(*pic) : static_cast<Form&>(*Form1);
            app.dispatch({EventType::close_request, form.window()});
            continue;
        }
        if (command.verb == ScriptVerb::key) {
            // A key pressed and let go, as a user types it.
            app.dispatch({EventType::key_down, Form1->window(), 0, 0, command.target});
            app.dispatch({EventType::key_up, Form1->window(), 0, 0, command.target});
            continue;
        }
        // Control names can be checked only now, against the living windows. A wrong one therefore
        // ends the run with status 2 after the earlier commands have been played and their output
        // printed.
        std::optional<Point> p = target_point(command);
        if (!p) {
            std::fprintf(stderr, "bad line %zu: no control %s\n", command.line, command.target.c_str());
            return 2;
        }
        if (command.verb == ScriptVerb::move) {
            app.dispatch({EventType::pointer_move, Form1->window(), p->x, p->y});
        } else {
            // A click is a press and a release at the same point; no pointer move is sent before
            // it.
            app.dispatch({EventType::button_down, Form1->window(), p->x, p->y});
            app.dispatch({EventType::button_up, Form1->window(), p->x, p->y});
        }
        app.paint_pending();
    }
    // Puts the events out before anything the steps below write to standard error.
    std::fflush(stdout);
    if (stats) print_stats();
    if (!png.empty()) {
        try {
            // The whole window is painted anew, so the saved picture does not depend on which
            // parts the last command repainted.
            Form1->paint_everything();
            const auto* window = backend.window(Form1->window());
            // The backend may no longer have the window, for instance after a close; the throw
            // turns that into a message and status 1.
            if (!window) throw ToolkitError("the browser window is gone");
            save_png(window->pixels, png);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "skarvel-tool replay: %s\n", error.what());
            return 1;
        }
    }
    return 0;
}

}  // namespace skarvel::tool
