#pragma once

#include "support/XErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** A component put in a window, so that the framework gives it (and its children) accessibility
    handlers. The test program links KelvaroXErrors. */
class OnDesktop
{
public:
    explicit OnDesktop (juce::Component& c) : control (c)
    {
        forgiveXErrors();
        window.setBounds (0, 0, 200, 200);
        window.addAndMakeVisible (control);
        window.addToDesktop (0);
    }

    ~OnDesktop()
    {
        window.removeFromDesktop();
        window.removeChildComponent (&control);
    }

    OnDesktop (const OnDesktop&) = delete;
    OnDesktop& operator= (const OnDesktop&) = delete;

private:
    juce::Component& control;
    juce::Component window;
};
} // namespace testsupport
