// X events that Xlib has already read are answered while the desktop is otherwise quiet: the
// framework's loop waits on the display's descriptor, which no longer shows them.

#include "targets/common/BufferedDisplayEvents.h"

#include "kit/WindowAtoms.h"
#include "support/XConnection.h"
#include "support/XErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// Last: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

namespace juce
{
// The framework's Linux message dispatch: one round over whatever its descriptors show.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
struct ClosableWindow final : public juce::Component
{
    void userTriedToCloseWindow() override { ++closeRequests; }
    int closeRequests = 0;
};

void runLoopUntil (const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (! done() && std::chrono::steady_clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

class BufferedDisplayEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (x.get() == nullptr)
            GTEST_SKIP() << "no X display: run under xvfb-run";

        testsupport::forgiveXErrors();
        // As the product does before its windows: without a window manager nothing else makes the
        // atoms that a close request is named by.
        vk::makeWindowAtoms();
        window.setBounds (0, 0, 120, 80);
        window.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    void TearDown() override
    {
        window.removeFromDesktop();
    }

    // A close request that the framework's connection reads ahead while asking the server
    // something else, as painting or a pointer query does, and then holds unseen.
    void closeRequestReadAhead()
    {
        x.askToClose ((Window) window.getWindowHandle());
        XSync (x.get(), False);
        juce::ignoreUnused (juce::Desktop::getMousePosition());
    }

    XConnection x;
    ClosableWindow window;
};
} // namespace

TEST_F (BufferedDisplayEvents, ACloseRequestReadAheadIsAnsweredByThePump)
{
    closeRequestReadAhead();
    ASSERT_TRUE (displayevents::anyBuffered());

    const displayevents::Pump pump;
    runLoopUntil ([this] { return window.closeRequests > 0; }, std::chrono::seconds (20));

    EXPECT_EQ (window.closeRequests, 1);
    EXPECT_FALSE (displayevents::anyBuffered());
}

// Nothing else arrives after the message that read the request ahead: the round that handled the
// message must also hand the request over, or it waits for traffic that may never come.
TEST_F (BufferedDisplayEvents, ACloseRequestReadAheadByAMessageIsAnsweredInTheSameRound)
{
    const displayevents::Pump pump;
    runLoopUntil ([] { return ! displayevents::anyBuffered(); }, std::chrono::seconds (20));

    // Messages the window posted for itself on a loaded machine may still be queued ahead of
    // this one: go round until this one has been handled, and look at that round alone.
    bool readAhead = false;
    juce::MessageManager::callAsync ([this, &readAhead] { closeRequestReadAhead(); readAhead = true; });
    for (int round = 0; round < 10000 && ! readAhead; ++round)
        ASSERT_TRUE (juce::dispatchNextMessageOnSystemQueue (true));

    ASSERT_TRUE (readAhead);
    EXPECT_EQ (window.closeRequests, 1);
    EXPECT_FALSE (displayevents::anyBuffered());
}

TEST_F (BufferedDisplayEvents, DispatchingHandsOverWhatIsBufferedAndNothingWhenEmpty)
{
    displayevents::dispatchBuffered();
    EXPECT_EQ (window.closeRequests, 0);

    closeRequestReadAhead();
    displayevents::dispatchBuffered();

    EXPECT_EQ (window.closeRequests, 1);
    EXPECT_FALSE (displayevents::anyBuffered());
}
