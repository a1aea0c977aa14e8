#include "face/KelvaroEditor.h"

#include "face/EmbeddedResources.h"
#include "face/FaceLayout.h"
#include "kit/ArtStoreCache.h"
#include "kit/Palette.h"
#include "processor/KelvaroProcessor.h"
#include "support/ControlInput.h"
#include "support/TestArt.h"
#include "support/XErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using IntRect = juce::Rectangle<int>;
using FloatRect = juce::Rectangle<float>;

//==============================================================================
// The product's art without the caps: the panel alone does not make the pictured face.
bool isCapResource (const char* name)
{
    return std::strncmp (name, "cap", 3) == 0 && name[3] >= '0' && name[3] <= '9';
}

const char* findWithoutCaps (const char* name, int& size)
{
    size = 0;
    return isCapResource (name) ? nullptr : findEmbeddedResource (name, size);
}

vk::ArtSource artWithoutCaps()
{
    static const auto names = []
    {
        std::vector<const char*> kept;
        for (int i = 0; i < embeddedResourceCount; ++i)
            if (! isCapResource (embeddedResourceNames[i]))
                kept.push_back (embeddedResourceNames[i]);
        return kept;
    }();
    return { names.data(), (int) names.size(), &findWithoutCaps };
}

juce::Image embeddedImage (const juce::String& resource)
{
    int size = 0;
    const auto* data = findEmbeddedResource (resource.toRawUTF8(), size);
    return data != nullptr ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
}

//==============================================================================
/** Records every region the editor and its children ask to repaint, in the editor's pixels. */
struct RepaintRecorder final : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return false;
    }
    bool invalidate (const IntRect& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        everything = false;
    }

    [[nodiscard]] bool covers (IntRect r) const
    {
        juce::RectangleList<int> all;
        for (const auto& a : areas)
            all.add (a);
        return all.containsRectangle (r);
    }

    std::vector<IntRect> areas;
    bool everything = false;
};

juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                             juce::Point<float> downAt = {}, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, dragged ? downAt : position, now, 1, dragged);
}

/** The editor on a processor, with its controls found among its children. */
class Face
{
public:
    explicit Face (int outputChannels = 2, std::optional<vk::ArtSource> art = std::nullopt)
    {
        if (outputChannels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (processor.setBusesLayout (mono));
        }

        editor = art ? std::make_unique<KelvaroEditor> (processor, *art) : std::make_unique<KelvaroEditor> (processor);
        editor->setVisible (true);

        for (auto* child : editor->getChildren())
        {
            if (auto* f = dynamic_cast<kelvaroui::Fader*> (child))
                faders.push_back (f);
            if (auto* s = dynamic_cast<kelvaroui::Selector*> (child))
                selector = s;
            if (auto* b = dynamic_cast<kelvaroui::OnButton*> (child))
                onButton = b;
            if (auto* e = dynamic_cast<KelvaroEditor::Eject*> (child))
                eject = e;
        }
    }

    ~Face()
    {
        if (editor != nullptr)
            editor->setCachedComponentImage (nullptr);
    }

    void set (const char* id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    RepaintRecorder& record()
    {
        auto recorder = std::make_unique<RepaintRecorder>();
        auto* r = recorder.get();
        editor->setCachedComponentImage (recorder.release());
        return *r;
    }

    void stopRecording() { editor->setCachedComponentImage (nullptr); }

    /** The face's rectangle of a layout key in editor pixels, unrounded. */
    [[nodiscard]] FloatRect face (const char* key) const { return editor->designToFace (kelvaroui::defaultLayoutRect (key)); }

    [[nodiscard]] juce::Image snapshot() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    KelvaroProcessor processor;
    std::unique_ptr<KelvaroEditor> editor;
    std::vector<kelvaroui::Fader*> faders;
    kelvaroui::Selector* selector = nullptr;
    kelvaroui::OnButton* onButton = nullptr;
    KelvaroEditor::Eject* eject = nullptr;
};

bool controlsFound (const Face& f)
{
    return f.faders.size() == (size_t) numBands && f.selector != nullptr && f.onButton != nullptr && f.eject != nullptr;
}

//==============================================================================
TEST (KelvaroEditor, OpensResizableAtTheDesignSizeWithItsControlsAndTexts)
{
    Face f;
    ASSERT_TRUE (controlsFound (f));
    auto& e = *f.editor;

    EXPECT_TRUE (e.hasFaceArt());
    EXPECT_EQ (e.getWidth(), 520);
    EXPECT_EQ (e.getHeight(), 416);
    EXPECT_TRUE (e.isResizable());
    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 520);
    EXPECT_EQ (e.getConstrainer()->getMinimumHeight(), 416);
    EXPECT_EQ (e.getConstrainer()->getMaximumWidth(), 6000);
    EXPECT_EQ (e.getConstrainer()->getMaximumHeight(), 6000);

    const char* const names[] { "Weight", "Body", "Box", "Voice", "Bite", "Air" };
    for (size_t i = 0; i < f.faders.size(); ++i)
    {
        SCOPED_TRACE (bandParameterIds[i]);
        EXPECT_TRUE (f.faders[i]->artMode);
        EXPECT_TRUE (f.faders[i]->isVisible());
        EXPECT_EQ (f.faders[i]->getTitle(), names[i]);
        EXPECT_TRUE (f.faders[i]->getDescription().startsWith (juce::String (names[i]) + ": ")) << f.faders[i]->getDescription();
        EXPECT_EQ (f.faders[i]->getMinimum(), -3.0);
        EXPECT_EQ (f.faders[i]->getMaximum(), 3.0);
    }

    EXPECT_TRUE (f.onButton->artMode);
    EXPECT_TRUE (f.selector->stereo);
    EXPECT_TRUE (f.eject->isVisible());
    EXPECT_EQ (f.eject->getTitle(), "Eject");
    EXPECT_EQ (f.eject->getDescription(), "Tries to open the CD tray.");
    EXPECT_EQ (f.eject->getHelpText(), "Eject. The tray has not opened in years.");
}

// The parsed art lives while an editor is open, is shared by the open editors, and goes with the
// last of them.
TEST (KelvaroEditor, SharesItsArtWhileOpenAndLeavesNothingBehind)
{
    const auto cached = []
    {
        const auto cache = vk::ArtStoreCache::shared();
        const juce::ScopedLock lock (cache->lock);
        return cache->stores.size();
    };

    EXPECT_EQ (cached(), 0u);
    {
        auto first = std::make_unique<Face>();
        EXPECT_EQ (cached(), 1u);
        Face second;
        EXPECT_EQ (cached(), 1u);
        first.reset();
        EXPECT_EQ (cached(), 1u);
    }
    EXPECT_EQ (cached(), 0u);
}

TEST (KelvaroEditor, PlacesItsHitAreasFromTheArtLayoutAtAnySize)
{
    struct Case
    {
        int width, height;
        std::array<IntRect, numBands> faders;
        std::array<float, numBands> grabRadii;
        IntRect selector, knob, onButton, eject;
    };

    // Travel rounded to whole pixels, grown at both ends by the slider's thumb radius (half its width,
    // at most 12); the knob inside the selector.
    const Case cases[] {
        { 520, 416,
          { { { 103, 183, 23, 106 }, { 147, 182, 24, 108 }, { 195, 183, 22, 106 }, { 243, 183, 22, 106 }, { 291, 183, 23, 106 }, { 340, 183, 23, 106 } } },
          { 11.305f, 11.55f, 11.83f, 11.165f, 11.165f, 11.69f },
          { 404, 150, 101, 115 }, { 7, 28, 84, 84 }, { 436, 278, 31, 48 }, { 443, 377, 50, 25 } },
        { 1040, 832,
          { { { 205, 377, 46, 192 }, { 295, 377, 48, 192 }, { 389, 377, 45, 192 }, { 486, 377, 45, 192 }, { 582, 377, 46, 192 }, { 680, 377, 47, 192 } } },
          { 22.61f, 23.1f, 23.66f, 22.33f, 22.33f, 23.38f },
          { 809, 300, 202, 230 }, { 14, 55, 169, 169 }, { 873, 556, 62, 97 }, { 886, 754, 101, 50 } },
        // Letterboxed: the face keeps its aspect and is centred.
        { 1240, 832,
          { { { 305, 377, 46, 192 }, { 395, 377, 48, 192 }, { 489, 377, 45, 192 }, { 586, 377, 45, 192 }, { 682, 377, 46, 192 }, { 780, 377, 47, 192 } } },
          { 22.61f, 23.1f, 23.66f, 22.33f, 22.33f, 23.38f },
          { 909, 300, 202, 230 }, { 14, 55, 169, 169 }, { 973, 556, 62, 97 }, { 986, 754, 101, 50 } },
    };

    Face f;
    ASSERT_TRUE (controlsFound (f));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " by " << c.height);
        f.editor->setSize (c.width, c.height);

        for (size_t i = 0; i < (size_t) numBands; ++i)
        {
            EXPECT_EQ (f.faders[i]->getBounds(), c.faders[i]) << "fader " << i;
            EXPECT_NEAR (f.faders[i]->grabRadius, c.grabRadii[i], 1e-4f) << "fader " << i;

            // The slider's range covers exactly the travel: +3 dB at its top, -3 dB at its bottom.
            const auto travel = f.face (("travel" + juce::String (i)).toRawUTF8());
            const auto y = (float) f.faders[i]->getY();
            EXPECT_NEAR (y + (float) f.faders[i]->getPositionOfValue (3.0), travel.getY(), 1.0f);
            EXPECT_NEAR (y + (float) f.faders[i]->getPositionOfValue (-3.0), travel.getBottom(), 1.0f);
        }

        EXPECT_EQ (f.selector->getBounds(), c.selector);
        EXPECT_EQ (f.selector->knob.getBounds(), c.knob);
        EXPECT_EQ (f.onButton->getBounds(), c.onButton);
        EXPECT_EQ (f.eject->getBounds(), c.eject);

        // A click on each word's picture chooses it.
        const char* const words[] { "wordSide", "wordMid", "wordBoth" };
        for (int w = 0; w < 3; ++w)
        {
            const auto centre = f.face (words[w]).getCentre() - f.selector->getPosition().toFloat();
            f.selector->mouseDown (mouseEvent (*f.selector, centre));
            f.selector->mouseUp (mouseEvent (*f.selector, centre));
            EXPECT_EQ (f.selector->knob.getValue(), 2 - w) << words[w];
        }
    }
}

TEST (KelvaroEditor, FallsBackToThePlainLayoutWithoutItsArt)
{
    struct Case
    {
        int width, height;
        IntRect firstFader, lastFader, selector, onButton;
    };

    // Six equal columns of faders with labels below, the selector and the ON button in a column on
    // the right, all in the kit's content area: under its header without art, the whole face when
    // the panel alone is there.
    const struct
    {
        const char* name;
        vk::ArtSource art;
        std::vector<Case> cases;
    } arts[] {
        { "no art", vk::ArtSource {},
          { { 520, 416, { 12, 48, 58, 310 }, { 302, 48, 58, 310 }, { 368, 42, 140, 170 }, { 386, 325, 104, 30 } },
            { 1040, 832, { 24, 96, 116, 620 }, { 604, 96, 116, 620 }, { 736, 84, 280, 340 }, { 772, 650, 208, 60 } } } },
        { "panel without caps", artWithoutCaps(),
          { { 520, 416, { 0, 6, 62, 364 }, { 310, 6, 62, 364 }, { 380, 0, 140, 170 }, { 398, 337, 104, 30 } },
            { 1040, 832, { 0, 12, 124, 728 }, { 620, 12, 124, 728 }, { 760, 0, 280, 340 }, { 796, 674, 208, 60 } } } },
    };

    for (const auto& art : arts)
    {
        SCOPED_TRACE (art.name);
        Face f (2, art.art);
        ASSERT_TRUE (controlsFound (f));
        EXPECT_FALSE (f.editor->hasFaceArt());
        EXPECT_FALSE (f.eject->isVisible());
        EXPECT_FALSE (f.onButton->artMode);

        for (const auto& c : art.cases)
        {
            SCOPED_TRACE (testing::Message() << c.width << " by " << c.height);
            f.editor->setSize (c.width, c.height);

            for (size_t i = 0; i < (size_t) numBands; ++i)
            {
                EXPECT_FALSE (f.faders[i]->artMode);
                EXPECT_EQ (f.faders[i]->getBounds(), c.firstFader.translated ((int) i * c.firstFader.getWidth(), 0)) << i;
            }
            EXPECT_EQ (f.faders.back()->getBounds(), c.lastFader);
            EXPECT_EQ (f.selector->getBounds(), c.selector);
            EXPECT_EQ (f.onButton->getBounds(), c.onButton);
            EXPECT_TRUE (f.eject->getBounds().isEmpty());
        }
    }
}

//==============================================================================
// What each change repaints: the part that moved, not the window.
TEST (KelvaroEditor, ChangesRepaintWhatTheyMoveAndOnlyInArtMode)
{
    Face f;
    ASSERT_TRUE (controlsFound (f));
    auto& recorder = f.record();

    // A fader: its own area with a margin for the cap's shadow, and the curve's window.
    recorder.clear();
    f.set ("voice", 2.0f);
    ASSERT_FALSE (recorder.areas.empty());
    EXPECT_FALSE (recorder.everything);
    EXPECT_TRUE (recorder.covers (f.faders[3]->getBounds().expanded (12)));
    EXPECT_TRUE (recorder.covers (f.face ("window").getSmallestIntegerContainer()));
    EXPECT_FALSE (recorder.covers (f.faders[2]->getBounds())) << "the neighbour stays";

    // The ON switch: the button, the lamp above it, and the window whose brightness follows it.
    for (const auto bypass : { 1.0f, 0.0f })
    {
        recorder.clear();
        f.set ("bypass", bypass);
        EXPECT_EQ (f.onButton->getToggleState(), bypass < 0.5f);
        EXPECT_TRUE (recorder.covers (f.onButton->getBounds()));
        EXPECT_TRUE (recorder.covers (f.face ("lampLit").getSmallestIntegerContainer())) << "the top of the lamp lies above the button";
        EXPECT_TRUE (recorder.covers (f.face ("window").getSmallestIntegerContainer()));
    }

    recorder.clear();
    f.set ("stereo", 1.0f);
    EXPECT_TRUE (recorder.covers (f.selector->getBounds()));

    // Without the art a fader repaints only itself.
    Face plain (2, vk::ArtSource {});
    ASSERT_TRUE (controlsFound (plain));
    auto& plainRecorder = plain.record();
    plain.set ("voice", 2.0f);
    ASSERT_FALSE (plainRecorder.areas.empty());
    for (const auto& area : plainRecorder.areas)
        EXPECT_TRUE (plain.faders[3]->getBounds().contains (area)) << area.toString();
}

class Animation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (controlsFound (f));
        recorder = &f.record();
    }

    // One tick, and whether it repainted exactly within a region (in design pixels) and covered it.
    void expectTickRepaints (FloatRect designRegion, const char* what)
    {
        recorder->clear();
        f.editor->animationTick();
        const auto region = f.editor->designToFace (designRegion).getSmallestIntegerContainer();
        ASSERT_FALSE (recorder->areas.empty()) << what;
        for (const auto& area : recorder->areas)
            EXPECT_TRUE (region.contains (area)) << what << ": " << area.toString() << " outside " << region.toString();
        EXPECT_TRUE (recorder->covers (region)) << what;
    }

    void expectIdleTick()
    {
        recorder->clear();
        f.editor->animationTick();
        EXPECT_TRUE (recorder->areas.empty()) << recorder->areas.front().toString();
        EXPECT_FALSE (recorder->everything);
    }

    Face f;
    RepaintRecorder* recorder = nullptr;
};

// On the desktop the window's vertical blanks drive the ticks by themselves, and only when the art
// is there; off the desktop nothing ticks. A plug-in's editor is a window of its own; the
// Standalone's sits inside the application's window, which goes on the desktop after it.
TEST (KelvaroEditor, AnimatesOnItsWindowsBlanksOnlyWithItsArt)
{
    const struct
    {
        const char* name;
        bool withArt, inAWindow;
    } cases[] { { "art", true, false }, { "art, in a window", true, true }, { "no art", false, false } };

    for (const auto& [name, withArt, inAWindow] : cases)
    {
        SCOPED_TRACE (name);
        Face f (2, withArt ? std::nullopt : std::optional<vk::ArtSource> (vk::ArtSource {}));
        ASSERT_TRUE (controlsFound (f));
        EXPECT_EQ (f.editor->getAnimator() != nullptr, withArt);
        const auto reels = f.editor->designToFace (kelvaroui::reelsRegion (kelvaroui::defaultLayoutRect ("reelLeft"),
                                                                           kelvaroui::defaultLayoutRect ("reelRight")))
                               .getSmallestIntegerContainer();

        // Audio runs: the sample count moves on while the loop runs for a while, or with the face
        // on screen and its art, until the blanks have ticked twice (a busy machine may delay them).
        const auto play = [&f, &reels] (int rounds, bool untilTheReelsTurn)
        {
            auto& recorder = f.record();
            for (int round = 0; round < rounds && ! (untilTheReelsTurn && recorder.covers (reels)); ++round)
            {
                f.processor.samplesProcessed += 800;
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }
            return recorder.areas;
        };

        EXPECT_TRUE (play (10, false).empty()) << "off screen";

        testsupport::forgiveXErrors();
        juce::Component window;
        auto& onDesktop = inAWindow ? window : *f.editor;
        if (inAWindow)
        {
            window.setSize (f.editor->getWidth(), f.editor->getHeight());
            window.addAndMakeVisible (*f.editor);
        }
        onDesktop.addToDesktop (0);
        ASSERT_NE (f.editor->getPeer(), nullptr);
        const auto onScreen = play (withArt ? 1000 : 20, withArt);
        juce::RectangleList<int> drawn;
        for (const auto& a : onScreen)
            drawn.add (a);
        EXPECT_EQ (drawn.containsRectangle (reels), withArt);
        if (! withArt)
        {
            EXPECT_TRUE (onScreen.empty());
        }

        onDesktop.removeFromDesktop();
        EXPECT_TRUE (play (10, false).empty()) << "off screen again";
        window.removeChildComponent (f.editor.get());
    }
}

// Each blank runs the ticks due by the face's clock: the reels, turned by the audio between blanks,
// are repainted at the blanks that tick (here at 100 Hz, three in five) and at no others.
TEST_F (Animation, BlanksRunTheTicksDueByTheFacesClock)
{
    double now = 1000.0;
    f.editor->setClock ([&now] { return now; });
    auto* animator = f.editor->getAnimator();
    ASSERT_NE (animator, nullptr);
    animator->vBlank(); // the first ticks, reading the clock and placing the pointer
    const auto reels = f.editor->designToFace (kelvaroui::reelsRegion (kelvaroui::defaultLayoutRect ("reelLeft"),
                                                                       kelvaroui::defaultLayoutRect ("reelRight")))
                           .getSmallestIntegerContainer();

    const struct
    {
        double ms;
        bool ticks;
    } blanks[] {
        { 1010.0, true }, { 1020.0, false }, { 1030.0, true }, { 1040.0, false }, { 1050.0, true }, { 1060.0, true },
        { 1060.0, false }, // the same time again
        { 4000.0, true },  // after a stall, once
        { 4005.0, false }, { 4016.0, true }, { 4033.0, true },
        { 50.0, true }, // a new clock behind the old one
    };

    for (const auto& b : blanks)
    {
        now = b.ms;
        f.processor.samplesProcessed += 480;
        recorder->clear();
        animator->vBlank();
        EXPECT_EQ (recorder->covers (reels), b.ticks) << "at " << b.ms << " ms";
        if (! b.ticks)
        {
            EXPECT_TRUE (recorder->areas.empty()) << "at " << b.ms << " ms";
        }
    }
}

TEST_F (Animation, ATickWithNothingMovingRepaintsNothing)
{
    // The first tick reads the clock and places the pointer; none of that moves anything on screen.
    f.processor.samplesProcessed = 48000;
    expectIdleTick();
    for (int i = 0; i < 10; ++i)
        expectIdleTick();
}

TEST_F (Animation, ReelsTurnWithTheClockAndGlowFollowsTheLevel)
{
    expectIdleTick();

    const auto reels = kelvaroui::reelsRegion (kelvaroui::defaultLayoutRect ("reelLeft"), kelvaroui::defaultLayoutRect ("reelRight"));
    f.processor.samplesProcessed += 800;
    expectTickRepaints (reels, "reels by the sample count");

    f.processor.positionValid = true;
    f.processor.transportSeconds = 0.02;
    expectTickRepaints (reels, "reels by the host's position");
    f.processor.transportSeconds = 12.0;
    expectIdleTick(); // a locate

    const auto window = kelvaroui::windowRegion (kelvaroui::defaultLayoutRect ("window"));
    f.processor.outputLevel = 1.0f;
    for (int tick = 0; tick < 17; ++tick)
        expectTickRepaints (window, "glow");
    expectIdleTick(); // settled
}

TEST_F (Animation, PointerSwingsToTheChosenWordAndRests)
{
    expectIdleTick();
    f.set ("stereo", 2.0f);
    EXPECT_EQ (f.selector->knob.getValue(), 2.0);
    EXPECT_FLOAT_EQ (f.editor->pointerTargetDegrees(), 73.9f);

    const auto pointer = kelvaroui::pointerRegion (kelvaroui::defaultLayoutRect ("pointer"));
    for (int tick = 0; tick < 27; ++tick)
        expectTickRepaints (pointer, "pointer");
    expectIdleTick();
}

// On a mono track the knob is disabled: pressing it leaves the pointer on its word.
TEST (KelvaroEditor, APressedMonoKnobLeavesThePointerStill)
{
    const float turns[] { 0.0f, 37.3f, 73.9f };
    for (int word = 0; word < 3; ++word)
    {
        SCOPED_TRACE (word);
        Face f (1);
        ASSERT_TRUE (controlsFound (f));
        f.set ("stereo", (float) word);
        auto& knob = f.selector->knob;
        const auto centre = knob.getLocalBounds().toFloat().getCentre();
        knob.mouseDown (mouseEvent (knob, centre));
        EXPECT_FLOAT_EQ (f.editor->pointerTargetDegrees(), turns[word]);
        knob.mouseDrag (mouseEvent (knob, centre.translated (30.0f, 0.0f), juce::ModifierKeys::leftButtonModifier, centre, true));
        EXPECT_FLOAT_EQ (f.editor->pointerTargetDegrees(), turns[word]);
        knob.mouseUp (mouseEvent (knob, centre.translated (30.0f, 0.0f), {}, centre, true));
    }
}

TEST_F (Animation, EjectJuddersOnceAndIgnoresClicksWithinFiveSeconds)
{
    double now = 1000.0;
    f.editor->setClock ([&now] { return now; });
    expectIdleTick();
    const auto eject = kelvaroui::ejectRegion (kelvaroui::defaultLayoutRect ("cdTray"), kelvaroui::defaultLayoutRect ("ejectButton"));

    // Every tick of the 1.2 s repaints the tray and the button; the first tick after it once more.
    f.eject->onClick();
    for (now = 1000.0; now <= 2200.0; now += 50.0)
        expectTickRepaints (eject, "eject");
    now = 2200.5;
    expectTickRepaints (eject, "the tick that ends it");
    expectIdleTick();

    now = 5999.0; // 4999 ms after the accepted click
    f.eject->onClick();
    expectIdleTick();

    now = 6000.0; // 5000 ms after it
    f.eject->onClick();
    expectTickRepaints (eject, "a new animation");
}

//==============================================================================
// The road of a fader drag: press, drag and release on the face's fader; the glide carries the
// value to the parameter inside the gesture, the engine's sound changes, and the face follows.
struct GestureLog final : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ({ 'v', index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }

    struct Event
    {
        char kind;
        int index;
        float value;
    };
    std::vector<Event> events;
};

double levelAt (KelvaroProcessor& processor, double frequency)
{
    constexpr int blockSize = 480, blocks = 40;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0;

    for (int b = 0; b < blocks; ++b)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            const auto x = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (b * blockSize + n) / 48000.0));
            buffer.setSample (0, n, x);
            buffer.setSample (1, n, x);
        }
        processor.processBlock (buffer, midi);
        if (b >= blocks / 2)
            sum += (double) buffer.getRMSLevel (0, 0, blockSize);
    }

    return juce::Decibels::gainToDecibels (sum / (blocks / 2) / (0.25 / std::sqrt (2.0)));
}

IntRect regionOf (FloatRect r)
{
    return r.getSmallestIntegerContainer();
}

bool regionsDiffer (const juce::Image& a, const juce::Image& b, IntRect region)
{
    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}

TEST (KelvaroEditor, AFaderDragReachesTheSoundAndTheFaceFollows)
{
    Face f;
    ASSERT_TRUE (controlsFound (f));
    f.processor.prepareToPlay (48000.0, 480);
    GestureLog log;
    f.processor.addListener (&log);

    const auto flatLevel = levelAt (f.processor, 1200.0);
    const auto before = f.snapshot();

    // Press on the Voice cap and drag it up by half its travel: +1.5 dB.
    auto& voice = *f.faders[3];
    const auto travel = f.face ("travel3");
    const juce::Point<float> cap (voice.getWidth() * 0.5f, (float) voice.getPositionOfValue (0.0));
    const auto target = cap.translated (0.0f, -travel.getHeight() * 0.25f);

    voice.mouseDown (mouseEvent (voice, cap));
    voice.mouseDrag (mouseEvent (voice, target, juce::ModifierKeys::leftButtonModifier, cap, true));

    // The fader's own timer glides the value there while the button is held, until it lands.
    const auto* value = f.processor.apvts.getRawParameterValue ("voice");
    for (int wait = 0; wait < 1000 && voice.isTimerRunning(); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    voice.mouseUp (mouseEvent (voice, target, {}, cap, true));
    f.processor.removeListener (&log);
    EXPECT_NEAR (value->load(), 1.5f, 0.05f);

    // Every value reached the parameter between the press's begin and the release's end.
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front().kind, 'b');
    EXPECT_EQ (log.events.front().index, 3);
    EXPECT_EQ (log.events.back().kind, 'e');
    auto values = 0;
    for (const auto& e : log.events)
    {
        EXPECT_EQ (e.index, 3);
        values += e.kind == 'v' ? 1 : 0;
    }
    EXPECT_GT (values, 3) << "a glide, not a jump";

    EXPECT_NEAR (levelAt (f.processor, 1200.0) - flatLevel, 1.5, 0.25) << "the engine follows";

    // The cap and the curve moved on the face; the other faders did not.
    const auto after = f.snapshot();
    EXPECT_TRUE (regionsDiffer (before, after, regionOf (f.face ("cap3"))));
    EXPECT_TRUE (regionsDiffer (before, after, regionOf (f.face ("window"))));
    EXPECT_FALSE (regionsDiffer (before, after, regionOf (f.face ("cap1"))));

    // A change from the host moves the cap at once, with no gesture and no glide.
    auto& recorder = f.record();
    f.set ("voice", -2.0f);
    EXPECT_EQ (voice.getValue(), -2.0);
    EXPECT_TRUE (recorder.covers (regionOf (f.face ("window"))));
    f.stopRecording();
    EXPECT_TRUE (regionsDiffer (after, f.snapshot(), regionOf (f.face ("window"))));
}

//==============================================================================
// A VST3 host's automation reaches a parameter as setValueNotifyingHost, NaN included, on the
// message thread or on the audio thread. The parameter keeps its last finite value, but the
// framework still hands the NaN itself to the parameter's listeners: the controls must go on
// showing the parameter's value, paint nothing new, and send nothing back.
TEST (KelvaroEditor, AHostsNaNLeavesEveryControlShowingTheParametersValue)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        std::optional<vk::ArtSource> art;
    } faces[] { { "art", std::nullopt }, { "plain", vk::ArtSource {} } };

    for (const auto& face : faces)
    {
        for (const auto bypass : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << face.name << ", bypass " << bypass);
            Face f (2, face.art);
            ASSERT_TRUE (controlsFound (f));
            f.editor->setClock ([] { return 0.0; });
            f.set ("weight", 1.5f);
            f.set ("air", -2.0f);
            f.set ("stereo", 1.0f);
            f.set ("bypass", bypass);
            const auto settle = [&f]
            {
                for (int tick = 0; tick < 40; ++tick)
                    f.editor->animationTick();
            };
            settle();
            const auto before = f.snapshot();

            // On the message thread the controls take the reported value at once; from the audio
            // thread they take it later through the same conversion.
            GestureLog log;
            f.processor.addListener (&log);
            for (auto* parameter : f.processor.getParameters())
                parameter->setValueNotifyingHost (nan);
            settle();
            f.processor.removeListener (&log);

            EXPECT_EQ (log.events.size(), (size_t) f.processor.getParameters().size()) << "the face sent nothing back";
            for (size_t i = 0; i < (size_t) numBands; ++i)
            {
                const auto value = f.processor.apvts.getRawParameterValue (bandParameterIds[i])->load();
                EXPECT_FLOAT_EQ (value, i == 0 ? 1.5f : i == 5 ? -2.0f : 0.0f) << bandParameterIds[i];
                EXPECT_EQ (f.faders[i]->getValue(), (double) value) << bandParameterIds[i];
            }
            EXPECT_EQ (f.selector->knob.getValue(), 1.0) << "MID";
            EXPECT_EQ (f.onButton->getToggleState(), bypass < 0.5f);
            EXPECT_FALSE (regionsDiffer (before, f.snapshot(), before.getBounds())) << "the face looks as before";
        }
    }
}

//==============================================================================
// A host's NaN or infinity to every parameter while the processor plays and the editor is open:
// the audio must be what the controls show, and one click on ON must switch it. A twin processor
// that only ever gets the controls' finite values stands for what the face shows; the two outputs
// must match bit for bit, through the bypass crossfade too.
TEST (KelvaroEditor, AHostsValuesThatAreNotFiniteLeaveEveryControlShowingWhatTheAudioDoes)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float sent;
    } values[] { { "NaN", std::numeric_limits<float>::quiet_NaN() }, { "+infinity", infinity }, { "-infinity", -infinity } };

    const auto prepare = [] (KelvaroProcessor& p)
    {
        p.setRateAndBufferSizeDetails (48000.0, 512);
        p.prepareToPlay (48000.0, 512);
    };

    for (const auto& value : values)
    {
        for (const auto bypass : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << value.name << ", bypass " << bypass);
            Face f;
            ASSERT_TRUE (controlsFound (f));
            f.editor->setClock ([] { return 0.0; });
            KelvaroProcessor twin;
            prepare (f.processor);
            prepare (twin);

            // Values that survive normalisation exactly, so the twin's copies are the same floats.
            f.set ("weight", 1.5f);
            f.set ("air", -1.5f);
            f.set ("stereo", 1.0f);
            f.set ("bypass", bypass);

            juce::Random random (0x6e6f6e66);
            juce::MidiBuffer midi;
            const auto playsAsShown = [&]
            {
                for (int tick = 0; tick < 40; ++tick)
                    f.editor->animationTick();

                const auto copy = [&twin] (const char* id, double shown)
                {
                    auto* p = twin.apvts.getParameter (id);
                    p->setValueNotifyingHost (p->convertTo0to1 ((float) shown));
                };
                for (size_t i = 0; i < (size_t) numBands; ++i)
                    copy (bandParameterIds[i], f.faders[i]->getValue());
                copy ("stereo", f.selector->knob.getValue());
                copy ("bypass", f.onButton->getToggleState() ? 0.0 : 1.0);

                // Longer than the bypass crossfade, in blocks of the host's size.
                for (int block = 0; block < 3; ++block)
                {
                    juce::AudioBuffer<float> played (2, 512);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int n = 0; n < played.getNumSamples(); ++n)
                            played.setSample (ch, n, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
                    juce::AudioBuffer<float> shown (played);
                    f.processor.processBlock (played, midi);
                    twin.processBlock (shown, midi);

                    for (int ch = 0; ch < 2; ++ch)
                        if (std::memcmp (played.getReadPointer (ch), shown.getReadPointer (ch), sizeof (float) * 512) != 0)
                            return testing::AssertionFailure() << "block " << block << ", channel " << ch << ": the audio is not what the face shows "
                                                               << "(ON " << (f.onButton->getToggleState() ? "lit" : "dark") << ", bypass "
                                                               << f.processor.apvts.getRawParameterValue ("bypass")->load() << ")";
                }
                return testing::AssertionSuccess();
            };

            ASSERT_TRUE (playsAsShown());

            for (auto* parameter : f.processor.getParameters())
                parameter->setValueNotifyingHost (value.sent);
            EXPECT_TRUE (playsAsShown()) << "after the host's value";

            const auto wasOn = f.onButton->getToggleState();
            testsupport::Mouse (*f.onButton).click (f.onButton->getWidth() * 0.5f, f.onButton->getHeight() * 0.5f);
            EXPECT_NE (f.onButton->getToggleState(), wasOn) << "one click switches ON";
            EXPECT_TRUE (playsAsShown()) << "after the click";
        }
    }
}

//==============================================================================
// Snapshots of the whole face, written into the build tree for a person to look at, with pixel
// checks of what must be there.
void save (const juce::Image& image, const juce::String& name)
{
    vktest::savePng (image, "snapshots/" + name + ".png");
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

/** Which picture a patch of the snapshot shows: the art drawn into a rectangle, or the panel. */
class ArtCheck
{
public:
    ArtCheck (const juce::Image& shot, float scale) : snapshot (shot), s (scale)
    {
        panel = embeddedImage (juce::String ("panel") + juce::String ((int) scale) + "x_png");
    }

    /** Of the opaque pixels of the art placed at rect (editor pixels) with an opacity, the share
        that the snapshot shows closer to that than to the bare panel. */
    [[nodiscard]] float shareShowing (const juce::String& art, FloatRect rect, float opacity = 1.0f) const
    {
        const auto image = embeddedImage (art + juce::String ((int) s) + "x_png");
        int opaque = 0, shown = 0;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto a = image.getPixelAt (x, y);
                const auto px = juce::roundToInt (rect.getX() + ((float) x + 0.5f) * rect.getWidth() / (float) image.getWidth() - 0.5f);
                const auto py = juce::roundToInt (rect.getY() + ((float) y + 0.5f) * rect.getHeight() / (float) image.getHeight() - 0.5f);
                const auto p = panel.getPixelAt (px, py);
                const auto expected = p.interpolatedWith (a, opacity);

                if (a.getAlpha() < 250 || distance (expected, p) < 40)
                    continue;

                ++opaque;
                shown += distance (snapshot.getPixelAt (px, py), expected) < distance (snapshot.getPixelAt (px, py), p) ? 1 : 0;
            }

        return opaque > 0 ? (float) shown / (float) opaque : -1.0f;
    }

    /** How many pixels inside rect differ clearly from the panel. */
    [[nodiscard]] int changedPixels (IntRect rect) const
    {
        int changed = 0;
        for (int y = rect.getY(); y < rect.getBottom(); ++y)
            for (int x = rect.getX(); x < rect.getRight(); ++x)
                changed += distance (snapshot.getPixelAt (x, y), panel.getPixelAt (x, y)) > 30 ? 1 : 0;
        return changed;
    }

    const juce::Image& snapshot;
    float s;
    juce::Image panel;
};

/** Where the pointer's needle lies in its picture, as a point relative to the picture's centre. */
juce::Point<float> needleOffset (const juce::Image& pointer)
{
    juce::Point<float> sum;
    int count = 0;
    for (int y = 0; y < pointer.getHeight(); ++y)
        for (int x = 0; x < pointer.getWidth(); ++x)
        {
            const auto c = pointer.getPixelAt (x, y);
            if (c.getAlpha() > 240 && c.getRed() > c.getBlue() + 80)
            {
                sum += { (float) x + 0.5f, (float) y + 0.5f };
                ++count;
            }
        }
    return sum / (float) std::max (count, 1) - juce::Point<float> ((float) pointer.getWidth() * 0.5f, (float) pointer.getHeight() * 0.5f);
}

/** Whether the needle is drawn turned by degrees from its picture's own heading. */
bool needleAt (const juce::Image& shot, const Face& f, float scale, float degrees, int warmth)
{
    const auto offset = needleOffset (embeddedImage ("pointer" + juce::String ((int) scale) + "x_png"));
    const auto centre = f.face ("pointer").getCentre();
    const auto tip = centre + offset.rotatedAboutOrigin (degrees * juce::MathConstants<float>::pi / 180.0f);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = shot.getPixelAt (juce::roundToInt (tip.x) + dx, juce::roundToInt (tip.y) + dy);
            if (c.getRed() > c.getBlue() + warmth)
                return true;
        }
    return false;
}

struct SnapshotCase
{
    const char* name;
    int outputChannels;
    float weight, air, stereo, bypass;
    bool eject;
};

class Snapshots : public ::testing::TestWithParam<int>
{
};

TEST_P (Snapshots, ShowTheArtWithCapsLampAndPointerWhereTheValuesSay)
{
    const auto scale = GetParam();
    const SnapshotCase cases[] {
        { "on", 2, 3.0f, -1.5f, 1.0f, 0.0f, false },
        { "bypassed", 2, 0.0f, 0.0f, 0.0f, 1.0f, false },
        { "mono", 1, -3.0f, 1.5f, 2.0f, 0.0f, false },
        { "mid-eject", 2, 1.0f, 0.0f, 2.0f, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Face f (c.outputChannels);
        ASSERT_TRUE (controlsFound (f));
        f.editor->setSize (520 * scale, 416 * scale);
        f.set ("weight", c.weight);
        f.set ("air", c.air);
        f.set ("stereo", c.stereo);
        f.set ("bypass", c.bypass);
        f.processor.outputLevel = 0.5f;
        for (int tick = 0; tick < 40; ++tick)
            f.editor->animationTick(); // the pointer and the glow settle

        juce::Image shot;
        if (c.eject)
        {
            // Mid-judder: the tray lowered and shaking, 0.45 s after the click.
            double now = 0.0;
            f.editor->setClock ([&now] { return now; });
            f.eject->onClick();
            now = 450.0;
            f.editor->animationTick();
            shot = f.snapshot();
        }
        else
        {
            shot = f.snapshot();
        }

        save (shot, juce::String ("editor-") + c.name + "-" + juce::String (scale) + "x");
        ArtCheck check (shot, (float) scale);

        // The caps: Weight and Air at their values (half the travel per 3 dB), the others at 0.
        const float values[] { c.weight, 0.0f, 0.0f, 0.0f, 0.0f, c.air };
        for (int i = 0; i < numBands; ++i)
        {
            const auto travel = f.face (("travel" + juce::String (i)).toRawUTF8());
            const auto rest = f.face (("cap" + juce::String (i)).toRawUTF8());
            const auto capAt = rest.translated (0.0f, -values[i] / 3.0f * travel.getHeight() * 0.5f);
            const auto opacity = c.outputChannels == 2 ? 1.0f : 0.45f; // dimmed with the selector
            EXPECT_GT (check.shareShowing ("cap" + juce::String (i), capAt, opacity), 0.9f) << "cap " << i;
            if (values[i] != 0.0f)
            {
                EXPECT_LT (check.shareShowing ("cap" + juce::String (i), rest), 0.5f) << "cap " << i << " left its rest";
            }
        }

        // The lamp lit and the button latched while ON; the panel's dark lamp while bypassed.
        const auto lit = check.shareShowing ("lampLit", f.face ("lampLit"));
        if (c.bypass < 0.5f)
            EXPECT_GT (lit, 0.75f);
        else
            EXPECT_LT (lit, 0.1f);

        // The needle on the chosen word and on no other; faint and shaded on a mono track.
        const float turns[] { 0.0f, 37.3f, 73.9f };
        for (int word = 0; word < 3; ++word)
            EXPECT_EQ (needleAt (shot, f, (float) scale, turns[word], c.outputChannels == 2 ? 60 : 20), word == (int) c.stereo) << "word " << word;

        // The panel's tray at rest, or the tray drawn out of it while it judders.
        const auto trayArea = f.face ("cdTray").getSmallestIntegerContainer();
        const auto changed = check.changedPixels (trayArea);
        if (c.eject)
            EXPECT_GT (changed, trayArea.getWidth() * 2) << "the gap above the lowered tray at least";
        else
            EXPECT_EQ (changed, 0);

        // Mono: the selector shaded, the knob's face darker than the panel's.
        const auto knobCentre = f.face ("knob").getCentre().roundToInt();
        const auto panelKnob = check.panel.getPixelAt (knobCentre.x, knobCentre.y);
        const auto shotKnob = shot.getPixelAt (knobCentre.x, knobCentre.y);
        if (c.outputChannels == 1)
            EXPECT_NEAR (shotKnob.getBrightness(), panelKnob.getBrightness() * 0.55f, 0.05f);
        else
            EXPECT_NEAR (shotKnob.getBrightness(), panelKnob.getBrightness(), 0.02f);
    }
}

TEST_P (Snapshots, ShowThePlainFaceWithoutArt)
{
    const auto scale = GetParam();
    Face f (2, vk::ArtSource {});
    ASSERT_TRUE (controlsFound (f));
    f.editor->setSize (520 * scale, 416 * scale);
    f.set ("box", 3.0f);
    f.set ("stereo", 1.0f);
    const auto shot = f.snapshot();
    save (shot, "editor-fallback-" + juce::String (scale) + "x");

    // The labels are drawn in the text colours in each label cell below its fader; the rest of the
    // face is the kit's background.
    const auto s = (float) scale;
    for (size_t i = 0; i < (size_t) numBands; ++i)
    {
        const auto fader = f.faders[i]->getBounds();
        const IntRect label (fader.getX(), fader.getBottom() + juce::roundToInt (6 * s), fader.getWidth(), juce::roundToInt (40 * s));
        auto bright = 0;
        for (int y = label.getY(); y < label.getBottom(); ++y)
            for (int x = label.getX(); x < label.getRight(); ++x)
                bright += shot.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        EXPECT_GT (bright, 20 * scale * scale) << "label " << i;
    }

    EXPECT_EQ (shot.getPixelAt (2, shot.getHeight() - 2), vk::palette::background);

    // The Box fader's own cap sits at the top of its track.
    auto& box = *f.faders[2];
    const auto capY = box.getY() + juce::roundToInt (box.getPositionOfValue (3.0));
    const auto cx = box.getBounds().getCentreX();
    EXPECT_GT (shot.getPixelAt (cx - juce::roundToInt (10 * s), capY - juce::roundToInt (4 * s)).getBrightness(), 0.6f);
    EXPECT_LT (shot.getPixelAt (cx - juce::roundToInt (10 * s), box.getY() + juce::roundToInt (box.getPositionOfValue (0.0)) + juce::roundToInt (5 * s)).getBrightness(), 0.4f);
}

INSTANTIATE_TEST_SUITE_P (Scales, Snapshots, ::testing::Values (1, 2), [] (const auto& info) { return std::to_string (info.param) + "x"; });
} // namespace
