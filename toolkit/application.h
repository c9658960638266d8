// The application object: owns the forms, routes the backend's events to
// them, runs the event loop until the main window closes, and hands errors
// that end a handler to its reporter (app/ gives it the error box).
#pragma once

#include <exception>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/accessible.h"
#include "toolkit/backend.h"
#include "toolkit/desktop_open.h"
#include "toolkit/form.h"
#include "toolkit/start_guard.h"

namespace skarvel {

class Control;

class Application final : public FormHost {
public:
    explicit Application(Backend& backend);
    ~Application();

    void initialize() {}
    const std::string& title() const { return title_; }
    void set_title(std::string title) { title_ = std::move(title); }

    Backend& backend() const override { return backend_; }

    // Creates a form of class F, stores it in `variable` and only then builds
    // it and runs its creation handler. The first form becomes the main form.
    template <class F>
    F& create_form(F*& variable) {
        auto form = std::make_unique<F>(*this);
        F& ref = *form;
        variable = &ref;
        forms_.push_back(std::move(form));
        ref.create();
        if (!main_form_) main_form_ = &ref;
        return ref;
    }

    Form* main_form() const { return main_form_; }
    Form* find_form(const std::string& name) const;
    Form* form_of_window(WindowId window) const;
    // Every form, the error box while it is up among them.
    std::vector<Form*> forms() const;
    Form* modal_form() const { return modal_form_; }
    // A window that takes all input while it is up (the error box); returns
    // the one before, to be put back.
    Form* set_modal_form(Form* form) {
        Form* previous = modal_form_;
        modal_form_ = form;
        return previous;
    }

    // The name the desktop's accessibility service lists the program under.
    const std::string& accessible_name() const { return accessible_name_; }
    void set_accessible_name(std::string name) { accessible_name_ = std::move(name); }
    // Answers assistive technologies from the event loop; null: none.
    void set_accessibility(std::unique_ptr<AccessibilityBridge> bridge) { accessibility_ = std::move(bridge); }
    // An event made by the program itself (an assistive technology's click):
    // taken before the next one from the backend, by the same routing.
    void post(const Event& event) { posted_.push_back(event); }
    bool has_posted() const { return !posted_.empty(); }
    // The next event: a posted one, else the backend's (false: none came).
    bool next_event(Event& event, int timeout_ms);

    // Runs a handler; an error it raises ends it and is reported.
    void guarded(const std::function<void()>& handler) override;
    WindowId owner_window() const override { return main_form_ ? main_form_->window() : no_window; }
    void visibility_changed(const Form& form, bool visible) override {
        if (on_visibility) on_visibility(form, visible);
    }
    void picture_loading(const Control& control, const std::string& name) override {
        if (on_picture_load) on_picture_load(control, name);
    }
    void show_exception(const std::exception& error);
    void show_error(const std::string& message);

    // Shows the main form and runs the loop until it closes.
    void run();
    // Handles one event from the backend.
    void dispatch(const Event& event);
    // Paints and presents every form that changed.
    void paint_pending();
    void close_form(Form& form);
    void quit();
    bool quitting() const { return quitting_; }

    // Hands `target` to the desktop opener, once per press (StartGuard):
    // what the action button and the links start goes through here.
    void open_target(const std::string& target);
    StartGuard& start_guard() { return start_guard_; }

    DesktopOpener& opener();
    void set_opener(std::unique_ptr<DesktopOpener> opener) { opener_ = std::move(opener); }
    // Reports failures that openers reported since the last call.
    void report_open_failures();

    // Where a handler's error goes, as the text the user reads: the error
    // box in the program (app/), a line of output in the replay tool, a list
    // in tests. Without one it goes to stderr.
    std::function<void(const std::string& text)> error_reporter;
    // Observers for the replay tool and tests.
    std::function<void(const Control& control, const std::string& name)> on_picture_load;
    std::function<void(const Form& form, bool visible)> on_visibility;
    std::function<void()> on_quit;

private:

    Backend& backend_;
    std::string title_;
    std::vector<std::unique_ptr<Form>> forms_;
    Form* main_form_ = nullptr;
    std::unique_ptr<DesktopOpener> opener_;
    StartGuard start_guard_;
    bool quitting_ = false;
    Form* modal_form_ = nullptr;
    std::string accessible_name_;
    std::unique_ptr<AccessibilityBridge> accessibility_;
    std::deque<Event> posted_;
};

}  // namespace skarvel
