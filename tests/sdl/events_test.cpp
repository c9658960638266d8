// SDL's events as the window layer receives them, under SDL's dummy video
// driver: no real input arrives, so the queue holds exactly what we push.
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit/sdl/sdl_backend.h"

namespace skarvel {

// Lets EXPECT_EQ compare whole vectors of events. It looks at these five fields only, so a
// difference in anything else would pass unnoticed.
bool operator==(const Event& a, const Event& b) {
    return a.type == b.type && a.window == b.window && a.x == b.x && a.y == b.y && a.key == b.key;
}

// googletest finds this by argument-dependent lookup, so it has to stay in Event's own namespace;
// without it a failed comparison could not show the fields by name.
void PrintTo(const Event& e, std::ostream* os) {
    *os << "{type " << int(e.type) << ", window " << e.window << ", " << e.x << "," << e.y << ", key \"" << e.key
        << "\"}";
}

namespace {

class DummyDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the backend is made, since the driver is chosen when SDL's video
        // starts. Override priority also beats an SDL_VIDEODRIVER set in the environment.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        backend = make_sdl_backend({});
        WindowSpec settings;
        settings.client_size = {200, 100};
        window = backend->create_window(settings);
        backend->set_visible(window, true);
        Event e;
        // Empties the queue of whatever creating and showing the window put there; leftovers would
        // come out ahead of the events a test pushes.
        while (backend->wait_event(e, 0)) {
        }
    }
    void TearDown() override {
        // The backend goes first, while its driver's hint still holds; the hint is then reset so
        // that later tests in the same process do not inherit the dummy driver.
        backend.reset();
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }

    std::unique_ptr<Backend> backend;
    WindowId window = no_window;
};

SDL_Event motion(WindowId w, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = w;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event button(Uint32 type, WindowId w, Uint8 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = w;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event key(WindowId w, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = w;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event window_event(WindowId w, Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = w;
    e.window.event = what;
    return e;
}

TEST_F(DummyDriver, SdlEventsBecomeOursOrAreSkipped) {
    // The fixture makes a single window, so an id 100 higher belongs to none.
    const WindowId w = window, stranger = window + 100;
    struct Case {
        SDL_Event in;
        std::optional<Event> out;  // nullopt: skipped
    } cases[] = {
        {motion(w, 12, 34), Event{EventType::pointer_move, w, 12, 34, ""}},
        {button(SDL_MOUSEBUTTONDOWN, w, SDL_BUTTON_LEFT, 5, 6), Event{EventType::button_down, w, 5, 6, ""}},
        {button(SDL_MOUSEBUTTONUP, w, SDL_BUTTON_LEFT, 7, 8), Event{EventType::button_up, w, 7, 8, ""}},
        {button(SDL_MOUSEBUTTONDOWN, w, SDL_BUTTON_RIGHT, 5, 6), std::nullopt},
        {button(SDL_MOUSEBUTTONUP, w, SDL_BUTTON_MIDDLE, 5, 6), std::nullopt},
        {key(w, SDLK_RETURN), Event{EventType::key_down, w, 0, 0, "Return"}},
        {key(w, SDLK_KP_ENTER), Event{EventType::key_down, w, 0, 0, "Return"}},
        {key(w, SDLK_SPACE), Event{EventType::key_down, w, 0, 0, "space"}},
        {key(w, SDLK_TAB), Event{EventType::key_down, w, 0, 0, "Tab"}},
        {key(w, SDLK_ESCAPE), Event{EventType::key_down, w, 0, 0, "Escape"}},
        {key(w, SDLK_a), Event{EventType::key_down, w, 0, 0, "A"}},
        {key(w, SDLK_RETURN, true), std::nullopt},  // auto-repeat of a held key
        {window_event(w, SDL_WINDOWEVENT_CLOSE), Event{EventType::close_request, w, 0, 0, ""}},
        {window_event(w, SDL_WINDOWEVENT_EXPOSED), Event{EventType::expose, w, 0, 0, ""}},
        {window_event(w, SDL_WINDOWEVENT_RESTORED), Event{EventType::expose, w, 0, 0, ""}},
        {window_event(w, SDL_WINDOWEVENT_FOCUS_GAINED), std::nullopt},
        {window_event(w, SDL_WINDOWEVENT_MOVED), std::nullopt},
        // Events of windows we do not know (destroyed, or SDL's own).
        {motion(stranger, 1, 1), std::nullopt},
        {button(SDL_MOUSEBUTTONDOWN, stranger, SDL_BUTTON_LEFT, 1, 1), std::nullopt},
        {key(stranger, SDLK_RETURN), std::nullopt},
        {window_event(stranger, SDL_WINDOWEVENT_CLOSE), std::nullopt},
        {SDL_Event{.type = SDL_QUIT}, Event{EventType::quit, no_window, 0, 0, ""}},
    };

    std::vector<Event> expected;
    for (Case& c : cases) {
        // SDL_PushEvent copies the event and returns 1 when it is queued, 0 when a filter drops it
        // and a negative number on error. Anything but 1 stops the test, as the lists could no
        // longer be compared.
        ASSERT_EQ(SDL_PushEvent(&c.in), 1) << SDL_GetError();
        if (c.out) expected.push_back(*c.out);
    }
    // All 22 events are queued before the first read, and 13 must come out, in order. Even with a
    // zero timeout a call has to pass over skipped events: after the left button's release it must
    // go by the right and middle buttons to reach Return, or this loop would end early.
    std::vector<Event> got;
    Event e;
    while (backend->wait_event(e, 0)) got.push_back(e);
    EXPECT_EQ(got, expected);
}

TEST_F(DummyDriver, WaitingRunsOutOnlyWhenTheTimeDoes) {
    // Skipped events do not end the wait early.
    SDL_Event ignored = button(SDL_MOUSEBUTTONDOWN, window, SDL_BUTTON_RIGHT, 1, 1);
    SDL_PushEvent(&ignored);
    Uint64 start = SDL_GetTicks64();
    Event e;
    EXPECT_FALSE(backend->wait_event(e, 60));
    // The right-button press is already queued when the wait begins, so returning false on meeting
    // it would give nearly 0 ms here. A wait up to 5 ms short of the 60 still passes.
    EXPECT_GE(SDL_GetTicks64() - start, 55u);

    SDL_Event close = window_event(window, SDL_WINDOWEVENT_CLOSE);
    SDL_PushEvent(&close);
    ASSERT_TRUE(backend->wait_event(e, -1));
    EXPECT_EQ(e.type, EventType::close_request);
}

TEST_F(DummyDriver, NoPointerNoTroubleAndNoEventsOfDestroyedWindows) {
    // The dummy driver has no system cursors: shaping the pointer is a no-op.
    EXPECT_NO_THROW({
        backend->set_cursor(CursorShape::hand);
        backend->set_cursor(CursorShape::arrow);
        backend->set_cursor(CursorShape::hand);
    });

    // The fixture's id keeps its value after this, and SDL_PushEvent does not check that the
    // window exists, so the stale event does enter the queue. The false below also means that
    // destroying the window itself left no event to deliver.
    backend->destroy_window(window);
    SDL_Event stale = window_event(window, SDL_WINDOWEVENT_EXPOSED);
    SDL_PushEvent(&stale);
    Event e;
    EXPECT_FALSE(backend->wait_event(e, 0)) << "events of a destroyed window are dropped";
}

}  // namespace
}  // namespace skarvel
