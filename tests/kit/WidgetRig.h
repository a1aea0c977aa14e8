#pragma once

#include "support/TestArt.h"

#include "support/ControlInput.h"
#include "support/OnDesktop.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace vktest
{
/** A processor with a parameter tree: "mode" (choice of A, B, C, default B), "gain" (-3..3 dB,
    default 0, shown as "+1.50 dB") and "power" (on/off, default off). */
struct ParameterRig
{
    ParameterRig();

    [[nodiscard]] juce::RangedAudioParameter& parameter (const juce::String& id) const;
    /** A parameter's value in its own range. */
    [[nodiscard]] float valueOf (const juce::String& id) const;

    NullProcessor processor;
    juce::AudioProcessorValueTreeState state;
};

/** Counts how often a component asks to be repainted, without a window: installed as its cached
    image, which every repaint of a visible component invalidates first. Owned by the component. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    /** Installs a counter on the component (made visible) and answers it. */
    static RepaintCounter& install (juce::Component& component);

    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}
};

using testsupport::hostSets;
using testsupport::Mouse;
using testsupport::OnDesktop;
using testsupport::ParameterLog;

/** Puts a display widget in a window, runs change there (so its announcement reaches a live handler)
    and checks what the framework's handler tells a client: static text with these texts, no value,
    no text interface and no actions. */
void expectStaticText (juce::Component& component, const std::function<void()>& change,
                       const juce::String& title, const juce::String& description);

/** Whether a component takes clicks on itself and on its children. */
std::pair<bool, bool> interceptsClicks (const juce::Component& component);

/** Clicks a button as the framework does after a press and release on it, and waits for the click. */
void click (juce::Button& button);

/** Runs the message loop until every message posted before the call has been delivered: the queue
    is first in, first out, so a marker posted now arrives after them, however slow the machine.
    Fails the test when they are not delivered by the deadline, which only bounds a failure (a
    message lost, a loop that no longer dispatches). */
inline void deliverPostedMessages (std::chrono::milliseconds deadline = std::chrono::seconds (20))
{
    // Shared with the marker, which may still be delivered after a failed wait has returned.
    const auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });

    const auto giveUp = std::chrono::steady_clock::now() + deadline;
    while (! *delivered && std::chrono::steady_clock::now() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    if (! *delivered)
        ADD_FAILURE() << "posted messages were not delivered within " << deadline.count() << " ms";
}
} // namespace vktest
