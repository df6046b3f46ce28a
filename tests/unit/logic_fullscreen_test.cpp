#include "logic/fullscreen.h"

#include "lib/foreground.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

namespace tamsel {
namespace {

constexpr ScreenRect primary = {0, 0, 1920, 1080};

void set_class(ForegroundAnswers& a, std::u16string_view name) {
    std::ranges::copy(name, a.class_units.begin());
    a.class_length = name.size();
}

// A program's borderless window exactly over the primary monitor.
ForegroundAnswers game_in_front() {
    ForegroundAnswers a;
    a.foreground = 0x30042;
    a.desktop = 0x10010;
    a.shell = 0x10016;
    set_class(a, u"GameMainWindow");
    a.window = primary;
    a.monitor = primary;
    return a;
}

TEST(FullscreenDecision, FollowsTheQueriesInOrder) {
    struct Case {
        const char* what;
        std::function<void(ForegroundAnswers&)> change;
        bool fullscreen;
    };
    const std::vector<Case> cases = {
        {"equal edges", [](auto&) {}, true},
        {"past every edge",
         [](auto& a) {
             a.window = ScreenRect{-8, -8, 1928, 1088};
         },
         true},
        {"taskbar uncovered",
         [](auto& a) {
             a.window = ScreenRect{0, 0, 1920, 1040};
         },
         false},
        {"left edge short", [](auto& a) { a.window->left = 1; }, false},
        {"top edge short", [](auto& a) { a.window->top = 1; }, false},
        {"right edge short", [](auto& a) { a.window->right = 1919; }, false},
        {"bottom edge short", [](auto& a) { a.window->bottom = 1079; }, false},
        // A monitor left of the primary one has negative edges: compared as unsigned numbers, -8
        // would be above 0 and this window would seem short at the top.
        {"past every edge of a monitor at negative coordinates",
         [](auto& a) {
             a.monitor = ScreenRect{-1280, 0, 0, 1024};
             a.window = ScreenRect{-1288, -8, 8, 1032};
         },
         true},
        {"on another monitor than the one given",
         [](auto& a) {
             a.window = ScreenRect{1920, 0, 3840, 1080};
         },
         false},
        {"no window in front", [](auto& a) { a.foreground = 0; }, false},
        {"the desktop window in front", [](auto& a) { a.foreground = a.desktop; }, false},
        {"the shell window in front", [](auto& a) { a.foreground = a.shell; }, false},
        {"no shell window at all", [](auto& a) { a.shell = 0; }, true},
        {"desktop background WorkerW", [](auto& a) { set_class(a, u"WorkerW"); }, false},
        {"desktop background Progman", [](auto& a) { set_class(a, u"Progman"); }, false},
        {"another case of WorkerW", [](auto& a) { set_class(a, u"workerw"); }, true},
        {"Progman as a prefix", [](auto& a) { set_class(a, u"ProgmanHost"); }, true},
        {"a prefix of WorkerW", [](auto& a) { set_class(a, u"Worker"); }, true},
        // Only the units GetClassNameW returned are the name, whatever the buffer holds after.
        {"WorkerW read short",
         [](auto& a) {
             set_class(a, u"WorkerW");
             a.class_length = 6;
         },
         true},
        {"unreadable class name, covering", [](auto& a) { set_class(a, u""); }, true},
        {"unreadable class name, not covering",
         [](auto& a) {
             set_class(a, u"");
             a.window->bottom = 1040;
         },
         false},
        {"window rectangle failed", [](auto& a) { a.window.reset(); }, false},
        {"monitor information failed", [](auto& a) { a.monitor.reset(); }, false},
    };
    for (const auto& c : cases) {
        auto answers = game_in_front();
        c.change(answers);
        EXPECT_EQ(fullscreen_in_front(answers), c.fullscreen) << c.what;
    }
}

TEST(FullscreenDecision, AsksTheSeamOnEveryCall) {
    sim::reset();
    EXPECT_FALSE(foreground_is_fullscreen()); // nothing in front after a reset
    sim::set_foreground(game_in_front());
    EXPECT_TRUE(foreground_is_fullscreen());
    auto windowed = game_in_front();
    windowed.window = ScreenRect{100, 100, 900, 700};
    sim::set_foreground(windowed);
    EXPECT_FALSE(foreground_is_fullscreen());
    sim::set_foreground(game_in_front());
    sim::reset();
    EXPECT_FALSE(foreground_is_fullscreen());
}

} // namespace
} // namespace tamsel
