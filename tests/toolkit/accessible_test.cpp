// The keyboard's reach (tab stops, Space and Enter on any of them) and the
// tree assistive technologies are shown: what is in it, what it is called,
// and that its actions go the way of a click, under the error box's rule.
#include <gtest/gtest.h>

#include <functional>

#include "toolkit/accessible_tree.h"
#include "toolkit/application.h"
#include "toolkit/error_box.h"
#include "toolkit/headless/headless_backend.h"

namespace skarvel {
namespace {

class Window : public Form {
public:
    explicit Window(Application& app) : Form(app, {"window", "Rinkinys", {400, 300}}) {}
    std::vector<std::string> clicks;
    Image *back = nullptr, *picture = nullptr;
    Label *caption = nullptr, *link = nullptr, *item1 = nullptr, *item2 = nullptr;
    Button* button = nullptr;

protected:
    void build() override {
        back = &add_image("back", {0, 0, 400, 300});
        item1 = &add_label("item1", {0, 0, 100, 20});
        item2 = &add_label("item2", {0, 30, 100, 20});
        caption = &add_label("caption", {150, 0, 80, 20});
        link = &add_label("link", {230, 0, 100, 20});
        picture = &add_image("picture", {150, 50, 100, 100});
        picture->set_stored_picture(std::make_shared<const Pixmap>(100, 100));
        button = &add_button("button", {300, 250, 80, 25});
        for (Control* c : std::initializer_list<Control*>{item1, item2, link, picture, button})
            c->on_click = [this, c] { clicks.push_back(c->name()); };
        item1->set_caption("Pirmas");
        item2->set_caption("Antras");
        caption->set_caption("K&ūrėjas:");
        link->set_caption("Kūrėjai");
        button->set_caption("ĮDIEGTI");
        for (Label* item : {item1, item2}) item->accessible = {AccessibleRole::list_item, {}, nullptr, nullptr, "click", true};
        link->accessible = {AccessibleRole::link, {}, nullptr, caption, "jump"};
        picture->accessible = {AccessibleRole::image, {}, item1, nullptr, "click"};
        link->set_tab_order(1);
        picture->set_tab_order(2);
    }
};

struct Keyboard : ::testing::Test {
    HeadlessBackend backend;
    Application app{backend};
    Window* form = nullptr;
    void SetUp() override {
        app.error_reporter = [](const std::string&) {};
        app.create_form(form);
        form->show();
    }
    void key(const std::string& name) {
        app.dispatch({EventType::key_down, form->window(), 0, 0, name});
        app.dispatch({EventType::key_up, form->window(), 0, 0, name});
    }
    std::string focus() const { return form->focused() ? form->focused()->name() : "none"; }
};

TEST_F(Keyboard, TabVisitsTheLiveStopsInTheirOrderAndShiftTabGoesBack) {
    EXPECT_EQ(focus(), "button");  // the lowest order has it from the start
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        key("Tab");
        seen.push_back(focus());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"link", "picture", "button", "link"}));
    key("Shift+Tab");
    EXPECT_EQ(focus(), "button");
    // An empty, hidden or disabled stop is passed over.
    form->link->set_caption("");
    key("Tab");
    EXPECT_EQ(focus(), "picture");
    form->picture->set_enabled(false);
    key("Tab");
    EXPECT_EQ(focus(), "button");
    key("Tab");
    EXPECT_EQ(focus(), "button");
}

TEST_F(Keyboard, EnterAndSpaceDoWhatAClickOnTheFocusedStopDoes) {
    key("Tab");
    key("Return");
    key("Tab");
    key("space");
    // Space pressed on one stop and let go after Tab moved away does nothing.
    app.dispatch({EventType::key_down, form->window(), 0, 0, "space"});
    key("Tab");
    app.dispatch({EventType::key_up, form->window(), 0, 0, "space"});
    EXPECT_EQ(form->clicks, (std::vector<std::string>{"link", "picture"}));
}

TEST_F(Keyboard, AClickMovesTheFocusOntoAButtonOnly) {
    key("Tab");
    app.dispatch({EventType::button_down, form->window(), 200, 100});
    app.dispatch({EventType::button_up, form->window(), 200, 100});
    EXPECT_EQ(form->clicks, (std::vector<std::string>{"picture"}));
    EXPECT_EQ(focus(), "link");
}

using Kind = AccessibleNode::Kind;

struct Tree : Keyboard {
    AccessibleTree tree{app};
    AccessibleNode window_node() const { return {Kind::window, form->window(), -1}; }
    AccessibleNode node(const Control& c) const {
        const auto& all = form->controls();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].get() == &c) return {Kind::control, form->window(), int(i)};
        return {};
    }
    std::vector<std::string> names(const AccessibleNode& n) const {
        std::vector<std::string> out;
        for (const auto& child : tree.children(n)) out.push_back(tree.name(child));
        return out;
    }
};

TEST_F(Tree, ShowsTheExposedShownControlsWithTheirNamesAndRoles) {
    app.set_accessible_name("Skarvel");
    EXPECT_EQ(tree.name(AccessibleTree::root()), "Skarvel");
    ASSERT_EQ(tree.children(AccessibleTree::root()), std::vector<AccessibleNode>{window_node()});
    EXPECT_EQ(tree.role(window_node()), AccessibleRole::frame);
    EXPECT_EQ(tree.name(window_node()), "Rinkinys");
    // The background is not told; the list stands where its first item is;
    // the caption's accelerator mark is not read; the picture is named by item1.
    EXPECT_EQ(names(window_node()), (std::vector<std::string>{"", "Kūrėjas:", "Kūrėjai", "Pirmas", "ĮDIEGTI"}));
    const AccessibleNode list{Kind::list, form->window(), -1};
    EXPECT_EQ(tree.role(list), AccessibleRole::list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Pirmas", "Antras"}));
    EXPECT_EQ(tree.parent(node(*form->item2)), list);
    EXPECT_EQ(tree.index_in_parent(node(*form->item2)), 1);
    // A hidden item, or an empty label, is not there, and a node asked for
    // after it went is not found.
    form->item1->set_visible(false);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Antras"}));
    EXPECT_FALSE(tree.exists(node(*form->item1)));
    EXPECT_EQ(tree.name(node(*form->item1)), "");
    EXPECT_FALSE(tree.act(node(*form->item1)));
    EXPECT_EQ(tree.labelled_by(node(*form->link)), node(*form->caption));
    EXPECT_EQ(tree.label_for(node(*form->caption)), node(*form->link));
    form->hide();
    EXPECT_TRUE(tree.children(AccessibleTree::root()).empty());
    EXPECT_FALSE(tree.exists(node(*form->link)));
}

TEST_F(Tree, StatesFollowFocusAndSelection) {
    form->item2->set_selected(true);
    auto s = tree.states(node(*form->item2));
    EXPECT_TRUE(s.selectable && s.selected && !s.focusable);
    EXPECT_TRUE(tree.states(node(*form->button)).focused);
    key("Tab");
    EXPECT_FALSE(tree.states(node(*form->button)).focused);
    EXPECT_EQ(tree.focus(), node(*form->link));
}

TEST_F(Tree, TellsWhatChanged) {
    tree.changes();  // the first look takes everything in
    form->item2->set_caption("Kitas");
    form->item1->set_visible(false);
    key("Tab");
    std::vector<std::pair<AccessibleChange::Kind, AccessibleNode>> got;
    for (const auto& c : tree.changes()) got.emplace_back(c.kind, c.node);
    const AccessibleNode list{Kind::list, form->window(), -1};
    EXPECT_EQ(got, (std::vector<std::pair<AccessibleChange::Kind, AccessibleNode>>{
                       {AccessibleChange::Kind::children, list},
                       {AccessibleChange::Kind::name, node(*form->item2)},
                       {AccessibleChange::Kind::states, node(*form->link)},
                       {AccessibleChange::Kind::states, node(*form->button)},
                       {AccessibleChange::Kind::focus, node(*form->link)},
                   }));
    EXPECT_TRUE(tree.changes().empty());
    form->link->set_caption("");
    EXPECT_EQ(tree.changes().front().kind, AccessibleChange::Kind::children);
}

TEST_F(Tree, AnActionIsAClickTakenByTheEventLoop) {
    ASSERT_TRUE(tree.act(node(*form->item2)));
    EXPECT_TRUE(form->clicks.empty());  // not at once: it waits its turn
    Event event;
    ASSERT_TRUE(app.next_event(event, 0));
    app.dispatch(event);
    EXPECT_EQ(form->clicks, std::vector<std::string>{"item2"});
    // No action on what a click cannot reach: a disabled control.
    form->picture->set_enabled(false);
    EXPECT_EQ(tree.action(node(*form->picture)), "");
    EXPECT_FALSE(tree.act(node(*form->picture)));
}

// A backend on which the error box waits for its answer.
class AnsweringBackend : public HeadlessBackend {
public:
    bool interactive() const override { return true; }
};

// Plays an assistive technology from inside the loops: what it does is
// given by the test, step by step.
class ScriptedBridge : public AccessibilityBridge {
public:
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    void serve() override {
        if (next < steps.size()) steps[next++]();
    }
};

TEST(AccessibleErrorBox, IsAnAlertAndWhileItIsUpOnlyItTakesActions) {
    AnsweringBackend backend;
    Application app{backend};
    app.error_reporter = error_box_reporter(app);  // as the program's start gives it
    Window* form = nullptr;
    app.create_form(form);
    form->show();
    AccessibleTree tree{app};
    auto bridge = std::make_unique<ScriptedBridge>();
    ScriptedBridge& script = *bridge;
    app.set_accessibility(std::move(bridge));
    AccessibleNode box, ok;
    std::string message;
    script.steps = {
        [&] {
            tree.changes();
            const auto windows = tree.children(AccessibleTree::root());
            ASSERT_EQ(windows.size(), 2u);
            box = windows[1];
            EXPECT_EQ(tree.role(box), AccessibleRole::alert);
            for (const auto& c : tree.children(box)) {
                if (tree.role(c) == AccessibleRole::label) message = tree.name(c);
                if (tree.role(c) == AccessibleRole::push_button) ok = c;
            }
            EXPECT_EQ(tree.name(ok), "OK");
            EXPECT_EQ(tree.focus(), ok);
            // A click on the browser's button while the box is up: refused,
            // and held to by the event loop even when it comes as an event.
            EXPECT_FALSE(tree.act({AccessibleNode::Kind::control, form->window(), 6}));
            app.post({EventType::activate, form->window(), 0, 0, "button"});
        },
        [&] { EXPECT_TRUE(tree.act(ok)); },
    };
    app.show_error("Cannot open file a&b.jpg");
    EXPECT_NE(message.find("Cannot open file a&b.jpg"), std::string::npos);
    EXPECT_TRUE(form->clicks.empty());
    EXPECT_EQ(script.next, 2u);
    EXPECT_FALSE(tree.exists(box));
    EXPECT_FALSE(tree.exists(ok));
    // Told: the box went (the application has a child less), the browser is
    // the active window again, and its button has the focus.
    using K = AccessibleChange::Kind;
    std::vector<K> told;
    for (const auto& c : tree.changes()) told.push_back(c.kind);
    EXPECT_EQ(told, (std::vector<K>{K::children, K::states, K::states, K::window_hidden, K::focus}));
}

}  // namespace
}  // namespace skarvel
