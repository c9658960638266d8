/*
 * Runs the program's event loop: each round takes one event, routes it to the form whose window it
 * names, reports failed starts and repaints what changed. Events come from the backend or from a
 * queue the program fills itself, and both kinds go through dispatch(). Errors from handlers and
 * from opening targets end in show_error(), which also keeps start_guard_ informed. Quitting only
 * sets a flag, so the round in progress is finished before the loop ends.
 */
#include "toolkit/application.h"

#include <algorithm>
#include <cstdio>

#include "toolkit/error.h"

namespace skarvel {

Application::Application(Backend& backend) : backend_(backend) {}

Application::~Application() {
    // The bridge asks the forms about themselves: it goes first.
    accessibility_.reset();
    // Forms go before the backend they live in; the last created goes first.
    while (!forms_.empty()) forms_.pop_back();
}

// The modal form may live outside forms_, so it is added at the end unless it is already there.
std::vector<Form*> Application::forms() const {
    std::vector<Form*> out;
    for (auto& f : forms_) out.push_back(f.get());
    if (modal_form_ && std::find(out.begin(), out.end(), modal_form_) == out.end()) out.push_back(modal_form_);
    return out;
}

bool Application::next_event(Event& event, int timeout_ms) {
    // The bridge is served only when nothing is posted, so an earlier request's click is
    // dispatched before more requests are read. serve() may itself post an event, which is why the
    // queue is looked at after it.
    if (accessibility_ && posted_.empty()) {
        accessibility_->serve();
        backend_.watch_descriptors(accessibility_->descriptors());
    }
    if (!posted_.empty()) {
        event = posted_.front();
        posted_.pop_front();
        return true;
    }
    // A busy bridge turns the wait into a mere poll, so that its remaining requests are served in
    // the next round without delay.
    return backend_.wait_event(event, accessibility_ && accessibility_->busy() ? 0 : timeout_ms);
}

Form* Application::find_form(const std::string& name) const {
    for (auto& f : forms_)
        if (f->name() == name) return f.get();
    return nullptr;
}

Form* Application::form_of_window(WindowId window) const {
    for (auto& f : forms_)
        if (f->window() == window) return f.get();
    if (modal_form_ && modal_form_->window() == window) return modal_form_;
    return nullptr;
}

// Only errors derived from std::exception are reported here; anything else passes on to the
// caller.
void Application::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const DisplayError&) {
        throw;  // nothing could show it: the program ends on it
    } catch (const std::exception& error) {
        show_exception(error);
    }
}

void Application::show_exception(const std::exception& error) { show_error(error.what()); }

void Application::show_error(const std::string& message) {
    std::string text = error_box_text(message);
    if (error_reporter)
        error_reporter(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    // Told after the reporter has returned, not when the failure is first noted by failing().
    start_guard_.failures_shown();
}

DesktopOpener& Application::opener() {
    if (!opener_) opener_ = make_desktop_opener();
    return *opener_;
}

void Application::open_target(const std::string& target) {
    // A target that is not admitted is dropped silently, without an error.
    if (!start_guard_.admit(target)) return;
    try {
        opener().open(target);
    } catch (...) {
        // Reported in the error box when the handler ends.
        start_guard_.failing(target);
        throw;
    }
}

void Application::report_open_failures() {
    // Asks the pointer and not opener(), which would create an opener merely to find that it has
    // no failures.
    if (!opener_) return;
    for (const OpenFailure& failure : opener_->collect_failures()) {
        start_guard_.failing(failure.target);
        show_error(failure.message);
    }
}

// Closing the main form ends the program; any other form is only hidden, stays alive and can be
// shown again.
void Application::close_form(Form& form) {
    if (&form == main_form_) {
        quit();
    } else {
        form.hide();
        // The keyboard goes back to the browser, not to whatever window the
        // desktop would pick.
        if (main_form_ && main_form_->visible()) backend_.raise(main_form_->window());
    }
}

void Application::quit() {
    if (quitting_) return;
    // Set before the observer runs, so a quit() called from within on_quit returns at once and the
    // observer is told once.
    quitting_ = true;
    if (on_quit) on_quit();
}

void Application::dispatch(const Event& event) {
    // Handled before the window lookup, as it concerns the whole program. Other events whose
    // window is no longer known are dropped.
    if (event.type == EventType::quit) {
        quit();
        return;
    }
    Form* form = form_of_window(event.window);
    if (!form) return;
    Point p{event.x, event.y};
    switch (event.type) {
    case EventType::pointer_move: form->pointer_move(p); break;
    case EventType::button_down: form->button_down(p); break;
    case EventType::button_up: form->button_up(p); break;
    case EventType::key_down:
        // Escape puts away a secondary window, as its close button would.
        // (Alt+F4 reaches us only where no window manager took it.)
        if ((event.key == "Escape" || event.key == "Alt+F4") && form != main_form_) close_form(*form);
        else form->key_down(event.key);
        break;
    case EventType::key_up: form->key_up(event.key); break;
    case EventType::close_request: close_form(*form); break;
    case EventType::activate: form->activate(event.key); break;
    case EventType::expose:
        form->invalidate_all();
        break;
    default: break;
    }
}

void Application::paint_pending() {
    for (auto& f : forms_)
        if (f->visible()) f->paint_pending();
}

void Application::run() {
    if (!main_form_) return;
    main_form_->show();
    paint_pending();
    Event event;
    while (!quitting_) {
        // The 250 ms limit lets the loop go round without any event, so that failures an opener
        // reports later are still shown.
        bool got = next_event(event, 250);
        if (got) dispatch(event);
        report_open_failures();
        paint_pending();
    }
}

}  // namespace skarvel
