#pragma once

#include "targets/clap/ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace clapwrap
{

/** The processor's editor embedded in a host's X11 window.

    The editor sits in this component, which goes on the desktop as a child of the host's window.
    Sizes towards the host are in the host's pixels: the editor's size times the scale, where the
    scale is the host's (set_scale), put on the editor as its transform, or else the display's.
*/
class EditorWindow final : public juce::Component
{
public:
    /** Asks the host for a new size in host pixels when the editor resizes itself; true if the
        host took it. A refused size is taken back. */
    using ResizeCallback = std::function<bool (uint32_t width, uint32_t height)>;

    EditorWindow (juce::AudioProcessor& processor, ResizeCallback onEditorResized);
    ~EditorWindow() override;

    [[nodiscard]] bool hasEditor() const noexcept { return editor != nullptr; }

    void getHostSize (uint32_t& width, uint32_t& height) const;

    /** The size for the host's get_size, which the host's window holds from then on. */
    void tellHostSize (uint32_t& width, uint32_t& height);

    [[nodiscard]] bool canResize() const noexcept;
    void getResizeHints (clap_gui_resize_hints& hints) const;
    bool adjustHostSize (uint32_t& width, uint32_t& height) const;
    bool setHostSize (uint32_t width, uint32_t height);
    bool setHostScale (double scale);
    bool embedInto (clap_xwnd parent);
    void setShown (bool shouldBeShown);

    void paint (juce::Graphics& g) override;
    void childBoundsChanged (juce::Component* child) override;

private:
    [[nodiscard]] double displayScale() const;
    [[nodiscard]] double totalScale() const;
    [[nodiscard]] juce::Point<int> constrainedEditorSize (uint32_t width, uint32_t height) const;
    [[nodiscard]] juce::Point<int> toHostPixels (juce::Point<int> editorSize) const;
    void applyEditorScale();
    static void flushToDisplay();
    void fitToEditor();

    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    ResizeCallback onResizeCallback;
    // The editor's size (unscaled) that the host's window holds, once the host has asked for or
    // set one; before that the editor sizes itself freely.
    std::optional<juce::Point<int>> agreedSize;
    double hostScale = 0.0;
    bool applyingHostChange = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};

} // namespace clapwrap
