/*
 * Builds the shared widget-test helpers. These are a parameter tree on a null processor, lookups
 * by parameter id that throw on unknown ids, a repaint counter installed as a component's cached
 * image, an accessibility check for display widgets run while on the desktop, and a button click
 * that waits for its posted message.
 */
#include "WidgetRig.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vktest
{
namespace
{
    juce::AudioProcessorValueTreeState::ParameterLayout rigLayout()
    {
        // Positive values gain a "+" and two decimals: 1.5 gives "+1.50 dB", 0 gives "0.00 dB",
        // and negatives keep their own minus sign.
        auto gainText = [] (float v, int) { return (v > 0.0f ? "+" : "") + juce::String (v, 2) + " dB"; };

        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                  juce::StringArray { "A", "B", "C" }, 1));
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-3.0f, 3.0f, 0.01f), 0.0f,
            juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (gainText)));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "power", 1 }, "Power", false));
        return layout;
    }
} // namespace

ParameterRig::ParameterRig() : state (processor, nullptr, "STATE", rigLayout()) {}

juce::RangedAudioParameter& ParameterRig::parameter (const juce::String& id) const
{
    auto* p = state.getParameter (id);

    // An unknown id throws, so a mistyped id stops the test instead of dereferencing null.
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());

    return *p;
}

float ParameterRig::valueOf (const juce::String& id) const
{
    auto& p = parameter (id);
    // `getValue` is normalised, and `convertFrom0to1` maps it back to the range: for gain, 0.75
    // gives −3 + 0.75 × 6 = 1.5.
    return p.convertFrom0to1 (p.getValue());
}

RepaintCounter& RepaintCounter::install (juce::Component& component)
{
    auto* counter = new RepaintCounter();
    // Made visible first, since only a visible component's repaint invalidates its cached image.
    component.setVisible (true);
    component.setCachedComponentImage (counter);
    counter->count = 0; // installing it asked for one
    return *counter;
}

void expectStaticText (juce::Component& component, const std::function<void()>& change,
                       const juce::String& title, const juce::String& description)
{
    component.setSize (60, 20);
    // The host keeps the component in a window until this function returns, so `change` and every
    // query below happen while it is there.
    OnDesktop host (component);
    change();

    auto* handler = component.getAccessibilityHandler();
    // A missing handler ends the function here, skipping the checks that would dereference it.
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (handler->getTitle(), title);
    EXPECT_EQ (handler->getDescription(), description);
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getTextInterface(), nullptr);
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::press));
}

std::pair<bool, bool> interceptsClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return { self, children };
}

void click (juce::Button& button)
{
    // The framework's click arrives as a posted message.
    button.triggerClick();
    deliverPostedMessages();
}
} // namespace vktest
