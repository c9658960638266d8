// The error box: a modal window of our own with a stop sign, the message and
// one OK button, built on forms and controls. app/ gives the application
// error_box_reporter, so that a handler's error is shown in it.
#pragma once

#include <functional>
#include <string>

#include "toolkit/form.h"

namespace skarvel {

class Application;

class ErrorBox : public Form {
public:
    ErrorBox(FormHost& host, std::string title, std::string message);
    bool closed() const { return closed_; }
    void close() { closed_ = true; }

protected:
    void build() override;

private:
    std::string message_;
    bool closed_ = false;
};

// Shows `text` in the box and waits until it is put away (OK, Escape, its
// close button), or the program ends.
void run_error_box(Application& app, const std::string& text);
// The application's reporter that shows each error in the box.
std::function<void(const std::string&)> error_box_reporter(Application& app);

// The stop sign: a red disc with a white cross, 32 x 32.
Pixmap stop_icon();

}  // namespace skarvel
