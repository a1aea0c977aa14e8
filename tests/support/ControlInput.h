#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace testsupport
{
/** What a host sees of one parameter: its values (in the parameter's own range) and the
    gesture brackets, in order. */
class ParameterLog : private juce::AudioProcessorParameter::Listener
{
public:
    struct Entry
    {
        char kind; // 'B' begin, 'E' end, 'V' value
        float value;
    };

    explicit ParameterLog (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterLog() override { parameter.removeListener (this); }

    /** The kinds in order, e.g. "BVVE". */
    [[nodiscard]] std::string shape() const
    {
        std::string s;
        for (const auto& e : entries)
            s += e.kind;
        return s;
    }

    [[nodiscard]] std::vector<float> values() const
    {
        std::vector<float> v;
        for (const auto& e : entries)
            if (e.kind == 'V')
                v.push_back (e.value);
        return v;
    }

    void clear() { entries.clear(); }

    std::vector<Entry> entries;

private:
    void parameterValueChanged (int, float newValue) override
    {
        entries.push_back ({ 'V', parameter.convertFrom0to1 (newValue) });
    }

    void parameterGestureChanged (int, bool starting) override { entries.push_back ({ starting ? 'B' : 'E', 0.0f }); }

    juce::RangedAudioParameter& parameter;
};

/** Sets a parameter as a host would, in its own range. */
inline void hostSets (juce::RangedAudioParameter& p, float value)
{
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

/** Synthesized mouse input on one component, in its own coordinates, shaped as JUCE delivers it:
    the release carries the buttons that were down, and a press remembers where it started. */
class Mouse
{
public:
    explicit Mouse (juce::Component& c) : target (c) {}

    static constexpr int left = juce::ModifierKeys::leftButtonModifier;
    static constexpr int right = juce::ModifierKeys::rightButtonModifier;
    static constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    static constexpr int alt = juce::ModifierKeys::altModifier;

    void move (float x, float y) { target.mouseMove (event ({ x, y }, {}, { x, y }, 1, false)); }
    void enter (float x, float y) { target.mouseEnter (event ({ x, y }, {}, { x, y }, 1, false)); }
    void exit (float x, float y) { target.mouseExit (event ({ x, y }, {}, { x, y }, 1, false)); }

    void press (float x, float y, int mods = left, int clicks = 1)
    {
        downAt = { x, y };
        held = juce::ModifierKeys (mods);
        clickCount = clicks;
        moved = false;
        target.mouseDown (event (downAt, held, downAt, clickCount, false));
    }

    /** A drag; keys may change while the button stays down. */
    void drag (float x, float y, int keys = -1)
    {
        if (keys >= 0)
            held = juce::ModifierKeys ((held.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers) | keys);
        moved = moved || juce::Point<float> (x, y) != downAt;
        target.mouseDrag (event ({ x, y }, held, downAt, clickCount, moved));
    }

    void release (float x, float y) { target.mouseUp (event ({ x, y }, held, downAt, clickCount, moved)); }

    void click (float x, float y, int mods = left, int clicks = 1)
    {
        press (x, y, mods, clicks);
        release (x, y);
    }

    /** The double-click event alone, which JUCE sends after the second click's release. */
    void doubleClickEvent (float x, float y)
    {
        target.mouseDoubleClick (event ({ x, y }, juce::ModifierKeys (left), { x, y }, 2, false));
    }

    /** A double-click as JUCE delivers it: two clicks, then the double-click event. */
    void doubleClick (float x, float y)
    {
        click (x, y);
        click (x, y, left, 2);
        doubleClickEvent (x, y);
    }

    void wheel (float x, float y, float deltaY)
    {
        target.mouseWheelMove (event ({ x, y }, {}, { x, y }, 0, false),
                               juce::MouseWheelDetails { 0.0f, deltaY, false, false, false });
    }

private:
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> down, int clicks,
                            bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &target,
                 &target,
                 now,
                 down,
                 now,
                 clicks,
                 dragged };
    }

    juce::Component& target;
    juce::Point<float> downAt;
    juce::ModifierKeys held;
    int clickCount = 1;
    bool moved = false;
};
} // namespace testsupport
