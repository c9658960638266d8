// A catalogue file being written is read once per click or key, not at
// every lookup: the category file here has just been written, so the cache
// does not keep it, and each action must still read it only once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "browser/form1.h"
#include "catalogue/paths.h"
#include "catalogue/profile.h"
#include "toolkit/application.h"
#include "toolkit/headless/headless_backend.h"

namespace fs = std::filesystem;

namespace skarvel {
namespace {

TEST(OneReadPerAction, FileBeingWrittenIsReadOncePerClickOrKey) {
    const fs::path root = fs::temp_directory_path() / ("skarvel-one-read-" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    std::string entries;
    for (int i = 1; i <= 8; ++i)
        entries += "[file" + std::to_string(i) + "]\npavadinimas=Entry " + std::to_string(i) +
                   "\nkurejas=Kurejas\nleidejas=Leidejas\ndydis=1 MB\nrusis=Demo\nreikalavimai=none\n"
                   "aprasymas=Apie\ntipas=Demo\npic_small=none\ninstall=setup\\x.sh\npic_big=none\n"
                   "kurejo_linkas=none\nleidejo_linkas=none\n";
    std::ofstream(root / "data" / "zaidimai.ini") << entries;
    set_catalogue_home(root);
    reset_profile_settle_time();
    clear_profile_cache();
    {
        HeadlessBackend backend;
        Application app(backend);
        create_program_windows(app);
        Form1->show();
        const auto click = [&](const std::string& name) {
            const Rect b = Form1->find(name)->bounds();
            const int x = b.x + b.width / 2, y = b.y + b.height / 2;
            app.dispatch({EventType::button_down, Form1->window(), x, y, {}});
            app.dispatch({EventType::button_up, Form1->window(), x, y, {}});
        };
        for (const char* control : {"game1", "game2", "demo", "game8"}) {
            const std::uint64_t reads = profile_files_read();
            click(control);
            EXPECT_EQ(profile_files_read(), reads + 1) << control;
        }
        EXPECT_EQ(Form1->pavadinimas->caption(), "Entry 8");
    }
    set_catalogue_home({});
    fs::remove_all(root);
}

}  // namespace
}  // namespace skarvel
