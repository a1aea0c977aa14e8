// The Standalone quits when its window is destroyed from outside, but not when the framework makes
// the window anew for a change of style: the new window is watched in its place.

#include "targets/standalone/WindowLossWatch.h"

#include "support/XConnection.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>

namespace
{
// Pumps the message loop in 10 ms slices until the condition holds or the limit passes; the caller
// checks the outcome itself.
void runLoopUntil (const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (! done() && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

// The native handle as an X window ID, so the windows before and after a remake can be compared
// and destroyed.
Window handleOf (juce::Component& c) { return (Window) (juce::pointer_sized_uint) c.getWindowHandle(); }

struct Remake
{
    const char* name;
    std::function<void (juce::DocumentWindow&)> apply;
};

// Lets gtest name each parameter by its text in failure messages.
void PrintTo (const Remake& remake, std::ostream* out) { *out << remake.name; }

// Each change must make the framework replace its native window; the test asserts that the handle
// differs.
const Remake remakes[] {
    { "the native title bar switched on", [] (juce::DocumentWindow& w) { w.setUsingNativeTitleBar (true); } },
    { "put on the desktop again with other flags",
      [] (juce::DocumentWindow& w) { w.addToDesktop (juce::ComponentPeer::windowIsTemporary); } },
};

class WindowLossWatchTest : public ::testing::TestWithParam<Remake>
{
protected:
    void SetUp() override
    {
        if (x.get() == nullptr)
            GTEST_SKIP() << "no X display: run under xvfb-run";
        testsupport::forgiveXErrors();
        window.setBounds (0, 0, 200, 120);
        window.addToDesktop();
        window.setVisible (true);
        ASSERT_NE (window.getPeer(), nullptr);
    }

    void TearDown() override { window.removeFromDesktop(); }

    XConnection x;
    // Black background, no title-bar buttons, not yet on the desktop: SetUp puts it there and
    // TearDown takes it off.
    juce::DocumentWindow window { "watched", juce::Colours::black, 0, false };
};

TEST_P (WindowLossWatchTest, FollowsTheWindowTheFrameworkMakesAnewAndReportsItsLossOnce)
{
    int losses = 0;
    bool destroyedFromOutside = false, lostBeforeThat = false;
    {
        // lostBeforeThat records any report that came before the test destroyed a window itself.
        standaloneapp::WindowLossWatch watch (window, [&]
        {
            ++losses;
            lostBeforeThat = lostBeforeThat || ! destroyedFromOutside;
        });
        // Lets the watch settle on the first window before it is replaced.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        const auto first = handleOf (window);
        GetParam().apply (window);
        ASSERT_NE (window.getPeer(), nullptr);
        const auto second = handleOf (window);
        ASSERT_NE (second, first) << "the framework kept its window: nothing was made anew";

        // Time for the first window's destruction to reach the watch; a report now is the fault.
        runLoopUntil ([&] { return losses > 0; }, std::chrono::milliseconds (1000));
        EXPECT_EQ (losses, 0) << "reported lost when the framework made its window anew";

        // Set before the destruction so the report it causes is not counted as early.
        destroyedFromOutside = true;
        x.destroy (second);
        runLoopUntil ([&] { return losses > 0; }, std::chrono::seconds (10));
    }
    // Checked after the watch has gone, so a report made while it was destroyed counts too.
    EXPECT_EQ (losses, 1) << "the new window's destruction from outside was not reported once";
    EXPECT_FALSE (lostBeforeThat);
}

// Instances are named by index, since the remakes' names contain spaces.
INSTANTIATE_TEST_SUITE_P (Remakes, WindowLossWatchTest, ::testing::ValuesIn (remakes),
                          [] (const auto& info) { return std::to_string (info.index); });
} // namespace
