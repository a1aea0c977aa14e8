#include "WidgetRig.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A message loop that no longer dispatches fails the wait at its deadline instead of hanging the
// test until ctest's timeout. The loop cannot be restarted, so this runs in a child of its own.
TEST (WidgetRigDeathTest, AWaitForMessagesThatNeverComeFailsInsteadOfHanging)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            juce::MessageManager::getInstance()->stopDispatchLoop();
            vktest::deliverPostedMessages (std::chrono::milliseconds (200));
            std::_Exit (::testing::Test::HasFailure() ? 3 : 0);
        },
        ::testing::ExitedWithCode (3), "");
}
} // namespace
