#pragma once

#include "kit/ArtKit.h"
#include "kit/ArtSource.h"
#include "kit/ArtStoreCache.h"
#include "kit/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vk
{
/** The maker's editor foundation. A product's editor derives from it, passes its art source and
    design size, builds its widgets, calls applyDesignSize() last in its constructor, places its
    widgets in layoutFace() and paints after EditorBase::paint(). The design size is letterboxed
    into any window size; faceBounds(), faceScale() and scaledLayoutRect() map design pixels. */
class EditorBase : public juce::AudioProcessorEditor,
                   public juce::Timer
{
public:
    struct LogoBadge : public juce::Button
    {
        LogoBadge();
        ~LogoBadge() override;

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        const ArtKit* artKit = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoBadge)
    };

    class AboutPanel : public juce::Component
    {
    public:
        AboutPanel();
        ~AboutPanel() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        void openSite();
        void close();

        juce::Label nameLabel;
        juce::Label versionLabel;
        juce::Label taglineLabel;
        juce::TextButton siteButton;
        juce::TextButton closeButton;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
    };

    EditorBase (juce::AudioProcessor& processor, const ArtSource& source, int designWidth, int designHeight);
    /** An editor without art: the fallback face, no logo. */
    EditorBase (juce::AudioProcessor& processor, int designWidth, int designHeight);
    ~EditorBase() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Places the subclass's widgets; called from resized() with contentRect(). */
    virtual void layoutFace (juce::Rectangle<int> content);

    [[nodiscard]] juce::Rectangle<int> faceBounds() const;
    [[nodiscard]] float faceScale() const;
    [[nodiscard]] juce::Rectangle<int> scaledLayoutRect (const juce::String& name,
                                                         juce::Rectangle<float> fallback) const;
    [[nodiscard]] juce::Rectangle<int> contentRect() const;
    [[nodiscard]] juce::Rectangle<int> logoRect() const;

    void logoClicked();

protected:
    /** Makes the window resizable from the design size up to 6000 by 6000 and gives it the design
        size; the subclass calls it last in its constructor, so the first layout sees its widgets. */
    void applyDesignSize();

    void paintBackdrop (juce::Graphics& g);
    void timerCallback() override;

private:
    std::unique_ptr<AboutPanel> aboutPanel;
    std::shared_ptr<ArtStoreCache> cache;

protected:
    ArtKit artKit;

private:
    LogoBadge logo;
    LookAndFeel lookAndFeel;
    int designWidth = 0;
    int designHeight = 0;

    [[nodiscard]] bool hasPanelArt() const noexcept;
    [[nodiscard]] bool hasArt (const juce::String& name) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};
} // namespace vk
