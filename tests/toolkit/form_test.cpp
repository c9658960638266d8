// Pointer routing, focus and keys, picture loading into controls, and
// repainting only what changed, on the headless backend.
#include <gtest/gtest.h>

#include <filesystem>

#include "toolkit/application.h"
#include "toolkit/error_box.h"
#include "toolkit/error.h"
#include "toolkit/headless/headless_backend.h"

namespace skarvel {
namespace {

const std::filesystem::path collection = std::filesystem::path(SKARVEL_TEST_DATA) / "scenarios" / "collection";

class TestForm : public Form {
public:
    explicit TestForm(Application& app) : Form(app, {"test", "", {400, 300}}) {}
    std::vector<std::string> events;
    Image* back = nullptr;
    Image* picture = nullptr;
    Label* hidden = nullptr;
    Label* link = nullptr;
    Button* button = nullptr;

protected:
    void build() override {
        back = &add_image("back", {0, 0, 400, 300});
        back->on_pointer_move = [this](Point p) { events.push_back("move back " + std::to_string(p.x)); };
        back->on_click = [this] { events.push_back("click back"); };
        picture = &add_image("picture", {10, 10, 50, 50});
        picture->set_cursor(CursorShape::hand);
        picture->on_click = [this] { events.push_back("click picture"); };
        hidden = &add_label("hidden", {0, 0, 100, 100});
        hidden->set_visible(false);
        hidden->on_click = [this] { events.push_back("click hidden"); };
        link = &add_label("link", {100, 100, 50, 20});  // transparent and empty, still catches the pointer
        link->set_cursor(CursorShape::hand);
        link->on_click = [this] { events.push_back("click link"); };
        button = &add_button("button", {200, 200, 80, 25});
        button->on_click = [this] { events.push_back("click button"); };
    }
};

struct FormTest : ::testing::Test {
    HeadlessBackend backend;
    Application app{backend};
    TestForm* form = nullptr;
    std::vector<std::string> errors;
    void SetUp() override {
        app.error_reporter = [this](const std::string& m) { errors.push_back(m); };
        app.create_form(form);
        form->show();
    }
    void click(int x, int y) {
        app.dispatch({EventType::button_down, form->window(), x, y});
        app.dispatch({EventType::button_up, form->window(), x, y});
    }
};

TEST_F(FormTest, PointerGoesToTopmostVisibleEnabledControl) {
    click(20, 20);  // picture lies over back, hidden label over both
    form->picture->set_enabled(false);
    click(20, 20);
    form->picture->set_enabled(true);
    form->picture->set_visible(false);
    click(20, 20);
    click(110, 105);
    EXPECT_EQ(form->events, (std::vector<std::string>{"click picture", "click back", "click back", "click link"}));
}

TEST_F(FormTest, HandCursorOnlyOverVisibleEnabledControlThatAsksForIt) {
    struct Case {
        bool enabled, visible;
        CursorShape expected;
    } cases[] = {{true, true, CursorShape::hand}, {false, true, CursorShape::arrow}, {true, false, CursorShape::arrow}};
    for (const Case& c : cases) {
        form->picture->set_enabled(c.enabled);
        form->picture->set_visible(c.visible);
        app.dispatch({EventType::pointer_move, form->window(), 20, 20});
        EXPECT_EQ(backend.cursor(), c.expected);
    }
    app.dispatch({EventType::pointer_move, form->window(), 300, 20});
    EXPECT_EQ(backend.cursor(), CursorShape::arrow);
}

TEST_F(FormTest, ClickNeedsReleaseOverTheSameControl) {
    app.dispatch({EventType::button_down, form->window(), 20, 20});
    app.dispatch({EventType::button_up, form->window(), 300, 20});
    app.dispatch({EventType::pointer_move, form->window(), 300, 20});
    EXPECT_EQ(form->events, (std::vector<std::string>{"move back 300"}));
}

TEST_F(FormTest, FocusedButtonActsAtOnceOnReturnAndWhenSpaceIsLetGo) {
    EXPECT_EQ(form->focused(), form->button);
    auto key = [this](EventType type, const char* name) { app.dispatch({type, form->window(), 0, 0, name}); };
    key(EventType::key_down, "Return");
    EXPECT_EQ(form->events, (std::vector<std::string>{"click button"}));
    // Space held: the button looks pressed and nothing happens yet.
    key(EventType::key_down, "space");
    EXPECT_TRUE(form->button->pressed());
    for (const char* other : {"Escape", "Tab"}) key(EventType::key_down, other);
    EXPECT_EQ(form->events.size(), 1u);
    key(EventType::key_up, "space");
    EXPECT_FALSE(form->button->pressed());
    EXPECT_EQ(form->events, (std::vector<std::string>{"click button", "click button"}));
    // A Space let go that did not go down on the button presses nothing.
    key(EventType::key_up, "space");
    EXPECT_EQ(form->events.size(), 2u);
    EXPECT_EQ(form->focused(), form->button);  // the only control that takes the focus keeps it
    // The mouse holds it down the same way.
    app.dispatch({EventType::button_down, form->window(), 210, 210});
    EXPECT_TRUE(form->button->pressed());
    app.dispatch({EventType::button_up, form->window(), 210, 210});
    EXPECT_FALSE(form->button->pressed());
    EXPECT_EQ(form->events.size(), 3u);
}

TEST_F(FormTest, ErrorInHandlerIsReportedAndTheLoopCarriesOn) {
    form->picture->on_click = [] { throw ToolkitError("Broken thing"); };
    click(20, 20);
    click(110, 105);
    EXPECT_EQ(errors, (std::vector<std::string>{"Broken thing."}));
    EXPECT_EQ(form->events, (std::vector<std::string>{"click link"}));
}

TEST_F(FormTest, FailedLoadKeepsThePictureAndGoodLoadAutoSizes) {
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(collection);
    form->picture->set_auto_size(true);
    form->picture->load_from_file("buttons\\Demo.JPG");
    EXPECT_EQ(form->picture->bounds(), (Rect{10, 10, 81, 31}));
    EXPECT_THROW(form->picture->load_from_file("buttons\\nothing.jpg"), PictureError);
    EXPECT_THROW(form->picture->load_from_file("buttons\\demo.txt"), PictureError);
    EXPECT_EQ(form->picture->file_name(), "buttons\\Demo.JPG");
    EXPECT_EQ(form->picture->bounds(), (Rect{10, 10, 81, 31}));
    std::filesystem::current_path(cwd);
}

TEST_F(FormTest, OnlyTheChangedControlIsRepainted) {
    app.paint_pending();
    auto before = backend.window(form->window())->presented.size();
    form->link->set_caption("changed");
    app.paint_pending();
    const auto& presented = backend.window(form->window())->presented;
    ASSERT_EQ(presented.size(), before + 1);
    EXPECT_EQ(presented.back(), (Rect{100, 100, 50, 20}));
    // A move that changes nothing paints nothing.
    app.dispatch({EventType::pointer_move, form->window(), 300, 20});
    app.paint_pending();
    EXPECT_EQ(backend.window(form->window())->presented.size(), before + 1);
}

class SizedForm : public Form {
public:
    explicit SizedForm(Application& app) : Form(app, {"pic", "pic", {115, 105}, Point{302, 277}, WindowRole::utility,
                                                      colors::button_face, {}, true}) {}
    Image* image = nullptr;

protected:
    void build() override {
        image = &add_image("image", {0, 0, 105, 105});
        image->set_auto_size(true);
    }
};

TEST_F(FormTest, AutoSizedWindowFollowsItsPictureAndReturnsWhereItWas) {
    SizedForm* sized = nullptr;
    app.create_form(sized);
    EXPECT_EQ(sized->client_size(), (Size{105, 105}));
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(collection);
    sized->image->load_from_file("big\\one.jpg");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(sized->client_size(), (Size{640, 480}));
    sized->show();
    backend.set_position(sized->window(), {500, 40});  // the user moved it
    app.dispatch({EventType::close_request, sized->window()});
    EXPECT_FALSE(sized->visible());
    EXPECT_FALSE(app.quitting());
    backend.set_position(sized->window(), {0, 0});  // a window manager may place it anew
    sized->show();
    EXPECT_EQ(backend.position(sized->window()), (Point{500, 40}));
    app.dispatch({EventType::close_request, form->window()});
    EXPECT_TRUE(app.quitting());
}

// A picture keeps no more pixels than its control shows: a fixed control
// its top-left part, a window that takes its picture's size no more than
// the screen's work area (here 400 x 272: a 400 x 300 screen less its panel).
TEST(PictureShownTest, ControlsKeepOnlyThePixelsTheyShow) {
    HeadlessBackend backend({400, 300});
    Application app(backend);
    TestForm* form = nullptr;
    SizedForm* sized = nullptr;
    app.create_form(form);
    app.create_form(sized);
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(collection);
    form->picture->load_from_file("big\\one.jpg");  // 640 x 480 in a 50 x 50 control
    sized->image->load_from_file("big\\one.jpg");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(form->picture->picture()->width, 50);
    EXPECT_EQ(form->picture->picture()->height, 50);
    EXPECT_EQ(form->picture->bounds(), (Rect{10, 10, 50, 50}));
    EXPECT_EQ(sized->image->picture()->width, 363);
    EXPECT_EQ(sized->image->picture()->height, 272);
    EXPECT_EQ(sized->client_size(), (Size{363, 272}));
}

}  // namespace
}  // namespace skarvel

namespace skarvel {
namespace {

class FailingForm;
FailingForm* failing_variable = nullptr;

// Its creation handler reaches the form through its variable, then fails.
class FailingForm : public Form {
public:
    explicit FailingForm(Application& app) : Form(app, {"failing", "", {100, 100}}) {}
    bool saw_itself = false;

protected:
    void on_create() override {
        saw_itself = failing_variable == this;
        throw ToolkitError("Cannot open file x.jpg");
    }
};

TEST(ApplicationTest, CreationHandlerErrorIsReportedAndTheWindowStillShows) {
    HeadlessBackend backend;
    Application app(backend);
    std::vector<std::string> errors;
    app.error_reporter = [&](const std::string& m) { errors.push_back(m); };
    FailingForm& form = app.create_form(failing_variable);
    EXPECT_TRUE(form.saw_itself);
    EXPECT_EQ(app.main_form(), &form);
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot open file x.jpg."}));
    // run() shows the main window first; the headless backend has no events,
    // so a close request queued beforehand ends the loop.
    backend.queue_event({EventType::close_request, form.window()});
    app.run();
    EXPECT_TRUE(backend.window(form.window())->visible);
    EXPECT_TRUE(app.quitting());
}


// A display that makes windows but gives them nothing to draw in.
class BlankDisplay : public HeadlessBackend {
public:
    WindowSurface surface(WindowId) override { throw DisplayError("cannot draw in a window"); }
};

TEST(ApplicationTest, DisplayErrorIsNeverShownInABoxButEndsTheRun) {
    {
        // A handler's own display failure passes the error reporter by.
        HeadlessBackend backend;
        Application app(backend);
        std::vector<std::string> errors;
        app.error_reporter = [&](const std::string& m) { errors.push_back(m); };
        EXPECT_THROW(app.guarded([] { throw DisplayError("cannot create a window"); }), DisplayError);
        EXPECT_TRUE(errors.empty());
    }
    {
        // An ordinary error whose box cannot be drawn: the failure to draw
        // comes out, every time (the box does not stay half open).
        BlankDisplay backend;
        Application app(backend);
        app.error_reporter = error_box_reporter(app);  // as the program's start gives it
        for (int i = 0; i < 2; ++i)
            EXPECT_THROW(app.guarded([] { throw ToolkitError("Cannot open file x.jpg"); }), DisplayError) << i;
    }
}

// Layers: a label with its own background under everything; over it, on the
// left, a picture that hides it (its last column is see-through, so the label
// shows there) and, on the right, a half see-through white picture and a
// picture smaller than its control.
class LayeredForm : public Form {
public:
    explicit LayeredForm(Application& app) : Form(app, {"layers", "", {40, 20}, std::nullopt, WindowRole::main, colors::white}) {}
    Label* label = nullptr;
    Image* cover = nullptr;

protected:
    void build() override {
        label = &add_label("label", {0, 0, 40, 20});
        label->transparent = false;
        label->background = Color::from_rgb(0, 0x80, 0);
        Pixmap cover_pixels(20, 20, 0xff0000ffu);
        for (int y = 0; y < 20; ++y) cover_pixels.at(19, y) = 0x00000000u;
        cover = &add_image("cover", {0, 0, 20, 20});
        cover->set_stored_picture(std::make_shared<const Pixmap>(cover_pixels));
        add_image("glass", {20, 0, 10, 20}).set_stored_picture(std::make_shared<const Pixmap>(10, 20, 0x80ffffffu));
        add_image("small", {30, 0, 10, 20}).set_stored_picture(std::make_shared<const Pixmap>(10, 10, 0xffff0000u));
    }
};
LayeredForm* layered = nullptr;

TEST(FormPainting, WhatLiesUnderOpaquePixelsIsHiddenAndTheRestShows) {
    HeadlessBackend backend;
    Application app(backend);
    LayeredForm& form = app.create_form(layered);
    form.show();
    app.paint_pending();
    const Pixmap& screen = backend.window(form.window())->pixels;
    const std::uint32_t green = 0xff008000u;
    const std::uint32_t half_white_over_green = 0xff80c080u;
    struct Case {
        int x, y;
        std::uint32_t expected;
    } cases[] = {{0, 0, 0xff0000ffu},  {18, 19, 0xff0000ffu}, {19, 5, green},        {25, 5, half_white_over_green},
                 {35, 5, 0xffff0000u}, {35, 15, green},       {39, 19, green}};
    for (const Case& c : cases) EXPECT_EQ(screen.at(c.x, c.y), c.expected) << c.x << "," << c.y;

    // Each point repainted alone, over a scribbled surface, comes out the
    // same: whatever shows there is painted, however little is asked for.
    const Canvas canvas = backend.surface(form.window()).canvas;
    for (const Case& c : cases) {
        canvas.at(c.x, c.y) = 0xffff00ffu;
        form.invalidate({c.x, c.y, 1, 1});
        app.paint_pending();
        EXPECT_EQ(screen.at(c.x, c.y), c.expected) << c.x << "," << c.y << " alone";
    }

    // A fully opaque picture makes the label below it disappear there too.
    form.cover->set_stored_picture(std::make_shared<const Pixmap>(20, 20, 0xff0000ffu));
    app.paint_pending();
    EXPECT_EQ(screen.at(19, 5), 0xff0000ffu);
}

}  // namespace
}  // namespace skarvel
