#include "app/startup.h"

#include "app/picture_window.h"
#include "browser/form1.h"

namespace skarvel {

void create_program_windows(Application& app) {
    app.initialize();
    app.set_title(application_title);
    app.create_form(Form1);
    app.create_form(pic);
}

}  // namespace skarvel
