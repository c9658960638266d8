// The error box: a modal window of our own with a stop sign, the message and
// one OK button.
#pragma once

#include <string>

#include "toolkit/form.h"

namespace skarvel {

class ErrorBox : public Form {
public:
    ErrorBox(Application& app, std::string title, std::string message);
    bool closed() const { return closed_; }
    void close() { closed_ = true; }

protected:
    void build() override;

private:
    std::string message_;
    bool closed_ = false;
};

// The stop sign: a red disc with a white cross, 32 x 32.
Pixmap stop_icon();

}  // namespace skarvel
