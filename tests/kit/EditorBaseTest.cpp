/*
 * Checks vk::EditorBase, the base a product's editor derives from. It fits a fixed design size
 * into the window at one scale with letterbox margins, places content and logo from art JSON
 * layout entries or built-in defaults, and paints panel art at the screen's density or a fallback
 * header with name, version and rule. It also fills the letterbox with a vignetted backdrop and
 * shows a logo badge whose click opens an about panel. TestEditor plays a product editor and
 * records each layoutFace call; Art builds a vktest::TestArt bundle from ArtParts flags, and
 * snapshot renders the editor at a chosen density for pixel checks.
 */
#include "support/TestArt.h"

#include "kit/EditorBase.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace
{
using vktest::colourDistance;
using vktest::solidImage;
using IntRect = juce::Rectangle<int>;

/** A product's editor as the kit expects one: its widgets built before applyDesignSize(). */
class TestEditor : public vk::EditorBase
{
public:
    // Widgets are set up and added before applyDesignSize(), so the layout it leads to already
    // places them.
    TestEditor (juce::AudioProcessor& p, const vk::ArtSource& source, int w = 520, int h = 416)
        : vk::EditorBase (p, source, w, h)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setValue (6.0, juce::dontSendNotification);
        toggle.setButtonText ("ON");
        toggle.setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (knob);
        addAndMakeVisible (toggle);
        applyDesignSize();
    }

    // Builds without art; passing false skips applyDesignSize() for a zero design size, whose
    // resize limits the framework rejects.
    TestEditor (juce::AudioProcessor& p, int w, int h, bool withDesignSize = true)
        : vk::EditorBase (p, w, h)
    {
        if (withDesignSize)
            applyDesignSize();
    }

    // Records the content rectangle and counts calls, then puts the knob at the content's corner
    // and the toggle 140 right and 44 down from it, offsets the snapshot checks rely on.
    void layoutFace (IntRect content) override
    {
        lastContent = content;
        ++layouts;
        knob.setBounds (content.getX(), content.getY(), 120, 120);
        toggle.setBounds (content.getX() + 140, content.getY() + 44, 90, 32);
    }

    // Exposes the editor's art kit for checks on scale, store and panel.
    [[nodiscard]] const vk::ArtKit& kit() const { return artKit; }

    [[nodiscard]] vk::EditorBase::LogoBadge* badge() const { return childOfType<vk::EditorBase::LogoBadge>(); }
    [[nodiscard]] vk::EditorBase::AboutPanel* about() const { return childOfType<vk::EditorBase::AboutPanel>(); }

    IntRect lastContent;
    int layouts = 0;
    juce::Slider knob;
    juce::ToggleButton toggle;

private:
    // Returns the single child of type T, nullptr when there is none, and fails the test when
    // there are two or more.
    template <typename T>
    T* childOfType() const
    {
        T* found = nullptr;
        for (auto* child : getChildren())
            if (auto* c = dynamic_cast<T*> (child))
            {
                EXPECT_EQ (found, nullptr) << "more than one";
                found = c;
            }
        return found;
    }
};

// One colour per picture and density, so a single pixel tells which art was drawn.
const juce::Colour panel1x (0xff2f5560);
const juce::Colour panel2x (0xff5a3a6e);
const juce::Colour logo1x (0xffe0b040);
const juce::Colour logo2x (0xff40c0e0);
const juce::Colour backdropGrey (0xff808080);

/** A picture of a face plate, so a snapshot looks like one; its base colour tells the density. */
juce::Image panelPicture (int scale, juce::Colour base)
{
    // Made at the design size 520 by 416 times scale, with the graphics scaled so the shapes below
    // are given in design units.
    juce::Image image (juce::Image::ARGB, 520 * scale, 416 * scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    g.fillAll (base);
    g.setColour (base.brighter (0.4f));
    g.drawRoundedRectangle (4.0f, 4.0f, 512.0f, 408.0f, 10.0f, 2.0f);
    g.setColour (base.darker (0.5f));
    g.fillRect (12, 30, 496, 2);
    for (int i = 0; i < 6; ++i)
        g.fillRoundedRectangle (270.0f + 38.0f * (float) i, 60.0f, 8.0f, 150.0f, 4.0f);
    g.setColour (base.brighter (0.8f));
    g.setFont (vk::boldFont (14.0f));
    g.drawText ("PANEL " + juce::String (scale) + "x", 16, 6, 200, 20, juce::Justification::centredLeft);
    return image;
}

// A filled circle of 24 by 24 design pixels; its corners stay transparent.
juce::Image logoPicture (int scale, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 24 * scale, 24 * scale, true);
    juce::Graphics g (image);
    g.setColour (colour);
    g.fillEllipse (image.getBounds().toFloat());
    return image;
}

// Bit flags, combined with | to pick which entries an Art bundle holds.
enum ArtParts
{
    panelArt = 1,
    logoArt = 2,
    backdropArt = 4,
    // Supplies the design size plus a content and a logo rectangle.
    layoutEntries = 8,
    contentEntryOnly = 16,
    // A solid square instead of a circle, so even its edge pixels carry the logo colour.
    squareLogoArt = 32
};

struct Art
{
    vktest::TestArt art;
    vk::ArtSource source;

    explicit Art (int parts)
    {
        // Frame counts and knob angles go into every bundle, whatever the flags.
        art.addJson ("common_json", R"({ "frames": { "button": 2 }, "knob": { "startDegrees": -150, "endDegrees": 150 } })");

        if ((parts & layoutEntries) != 0)
            art.addJson ("art_json", R"({ "design": { "width": 520, "height": 416 },
                                          "layout": { "content": [20, 40, 480, 360], "logo": [490, 6, 20, 20] } })");
        if ((parts & contentEntryOnly) != 0)
            art.addJson ("art_json", R"({ "layout": { "content": [20, 40, 480, 360] } })");
        if ((parts & panelArt) != 0)
            art.addPng ("panel1x_png", panelPicture (1, panel1x)).addPng ("panel2x_png", panelPicture (2, panel2x));
        if ((parts & logoArt) != 0)
            art.addPng ("logo1x_png", logoPicture (1, logo1x)).addPng ("logo2x_png", logoPicture (2, logo2x));
        if ((parts & squareLogoArt) != 0)
            art.addPng ("logo1x_png", solidImage (24, 24, logo1x));
        if ((parts & backdropArt) != 0)
            art.addPng ("backdrop1x_png", solidImage (8, 8, backdropGrey));

        // Taken last, after every entry is in the bundle.
        source = art.source();
    }
};

using vktest::snapshot;

//==============================================================================
TEST (EditorBase, LetterboxesTheDesignSize)
{
    struct Case
    {
        int w, h;
        IntRect face;
        float scale;
        IntRect fallbackContent, logo;
    };

    // At 1000 by 1000 the width limits: s = 1000/520 ≈ 1.923, the face is 800 high and starts at y
    // 100, and the content's 12, 42, 496, 362 become 23, 181, 954, 696, each rounded by itself. At
    // 530 by 420 the height limits, the face is 525 wide, its 2.5-pixel offset becomes 3, and the
    // reported scale is 525/520, taken from the rounded face.
    const Case cases[] = {
        { 520, 416, { 0, 0, 520, 416 }, 1.0f, { 12, 42, 496, 362 }, { 484, 3, 24, 24 } },
        { 1040, 416, { 260, 0, 520, 416 }, 1.0f, { 272, 42, 496, 362 }, { 744, 3, 24, 24 } },
        { 1000, 1000, { 0, 100, 1000, 800 }, 1000.0f / 520.0f, { 23, 181, 954, 696 }, { 931, 106, 46, 46 } },
        { 522, 417, { 1, 0, 521, 417 }, 521.0f / 520.0f, { 13, 42, 497, 363 }, { 486, 3, 24, 24 } },
        { 780, 624, { 0, 0, 780, 624 }, 1.5f, { 18, 63, 744, 543 }, { 726, 4, 36, 36 } },
        { 530, 420, { 3, 0, 525, 420 }, 525.0f / 520.0f, { 15, 42, 501, 366 }, { 492, 3, 24, 24 } },
    };

    vktest::NullProcessor processor;
    Art withLogo (logoArt);
    // One editor resized through every case, so each setSize must redo the whole layout.
    TestEditor editor (processor, withLogo.source);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.w << " by " << c.h);
        editor.setSize (c.w, c.h);
        EXPECT_EQ (editor.faceBounds(), c.face);
        EXPECT_FLOAT_EQ (editor.faceScale(), c.scale);
        EXPECT_FLOAT_EQ (editor.kit().scale, c.scale);
        EXPECT_EQ (editor.contentRect(), c.fallbackContent);
        // The rectangle handed to layoutFace equals contentRect().
        EXPECT_EQ (editor.lastContent, c.fallbackContent);
        EXPECT_EQ (editor.logoRect(), c.logo);
        ASSERT_NE (editor.badge(), nullptr);
        EXPECT_TRUE (editor.badge()->isVisible());
        EXPECT_EQ (editor.badge()->getBounds(), c.logo);
    }
}

TEST (EditorBase, PanelArtAndLayoutEntriesPlaceContentAndLogo)
{
    struct Case
    {
        int parts;
        int w, h;
        IntRect content, logo;
    };

    // With panel art and no entries the content defaults to 12, 30, 496, 374 in design units,
    // starting at 30 rather than below the fallback header at 42. Layout entries replace it with
    // 20, 40, 480, 360, which at 1040 by 832 (scale 2) doubles to 40, 80, 960, 720.
    const Case cases[] = {
        { panelArt, 520, 416, { 12, 30, 496, 374 }, { 484, 3, 24, 24 } },
        { panelArt, 780, 624, { 18, 45, 744, 561 }, { 726, 4, 36, 36 } },
        { panelArt | layoutEntries, 520, 416, { 20, 40, 480, 360 }, { 490, 6, 20, 20 } },
        { panelArt | layoutEntries, 1040, 832, { 40, 80, 960, 720 }, { 980, 12, 40, 40 } },
        { panelArt | layoutEntries, 1040, 416, { 280, 40, 480, 360 }, { 750, 6, 20, 20 } },
        // Either panel art or a "content" entry selects the layout; the logo needs both.
        { layoutEntries, 520, 416, { 20, 40, 480, 360 }, { 484, 3, 24, 24 } },
        { contentEntryOnly, 780, 624, { 30, 60, 720, 540 }, { 726, 4, 36, 36 } },
    };

    vktest::NullProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "parts " << c.parts << ", " << c.w << " by " << c.h);
        // Logo art is always added so the badge exists and has bounds to compare.
        Art art (c.parts | logoArt);
        TestEditor editor (processor, art.source);
        editor.setSize (c.w, c.h);
        EXPECT_EQ (editor.contentRect(), c.content);
        EXPECT_EQ (editor.lastContent, c.content);
        EXPECT_EQ (editor.logoRect(), c.logo);
        EXPECT_EQ (editor.badge()->getBounds(), c.logo);
    }
}

TEST (EditorBase, SizesAndLimits)
{
    vktest::NullProcessor processor;
    Art none (0);
    TestEditor editor (processor, none.source);

    EXPECT_EQ (editor.getWidth(), 520);
    EXPECT_EQ (editor.getHeight(), 416);
    EXPECT_GE (editor.layouts, 1);
    EXPECT_TRUE (editor.isResizable());
    EXPECT_TRUE (editor.isOpaque());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The design size is the smallest window, the largest is 6000 on each side, and an aspect
    // ratio of 0 leaves the proportions free.
    EXPECT_EQ (constrainer->getMinimumWidth(), 520);
    EXPECT_EQ (constrainer->getMinimumHeight(), 416);
    EXPECT_EQ (constrainer->getMaximumWidth(), 6000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 6000);
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);

    // Without logo art the badge stays hidden.
    ASSERT_NE (editor.badge(), nullptr);
    EXPECT_FALSE (editor.badge()->isVisible());
    EXPECT_EQ (editor.badge()->getName(), "Marrowind");
    EXPECT_EQ (editor.badge()->getTitle(), "Marrowind");
}

TEST (EditorBase, ZeroDesignSizeUsesTheWholeWindow)
{
    vktest::NullProcessor processor;
    // The framework rejects zero resize limits, so this one is sized by hand.
    TestEditor editor (processor, 0, 0, false);
    editor.setSize (300, 200);
    // A zero design size takes the whole window as the face at scale 1, so the content is inset 12
    // on three sides and 42 from the top: 300 − 24 = 276 wide, 200 − 54 = 146 high.
    EXPECT_EQ (editor.faceBounds(), IntRect (0, 0, 300, 200));
    EXPECT_FLOAT_EQ (editor.faceScale(), 1.0f);
    EXPECT_EQ (editor.contentRect(), IntRect (12, 42, 276, 146));
}

TEST (EditorBase, InstallsTheKitsLookAndFeelOnItsArtKit)
{
    vktest::NullProcessor processor;
    Art art (panelArt);
    TestEditor editor (processor, art.source);

    // The editor's look and feel is the kit's own class, pointed at this editor's art kit.
    auto* lf = dynamic_cast<vk::LookAndFeel*> (&editor.getLookAndFeel());
    ASSERT_NE (lf, nullptr);
    EXPECT_EQ (lf->artKit, &editor.kit());
    // The knob has no look and feel of its own, so it inherits the editor's.
    EXPECT_EQ (&editor.knob.getLookAndFeel(), lf);
    EXPECT_EQ (editor.badge()->artKit, &editor.kit());
    EXPECT_NE (editor.kit().panel, nullptr);
}

//==============================================================================
TEST (EditorBase, FallbackHeaderShowsNameVersionAndRule)
{
    // The header is rnd(30 s) high and inset rnd(12 s); the version and the rule stop rnd(6 s)
    // short of the logo when it is shown.
    struct Case
    {
        int w, h;
        int ruleY, ruleStart, ruleEndWithoutLogo, ruleEndWithLogo;
        juce::Point<int> logoCentre;
        juce::Colour logo; // scale 1.5 draws the 2x art
    };

    // At scale 1.5 the rule lies at 30 × 1.5 = 45 and runs from 18 to 780 − 18 = 762, or with the
    // logo at 726 stops 9 short, at 717. At 1040 by 416 the face starts at 260, so the rule runs
    // from 272 to 768, or to 744 − 6 = 738 with the logo.
    const Case cases[] = {
        { 520, 416, 30, 12, 508, 478, { 496, 15 }, logo1x },
        { 780, 624, 45, 18, 762, 717, { 744, 22 }, logo2x },
        { 1040, 416, 30, 272, 768, 738, { 756, 15 }, logo1x },
    };

    vktest::NullProcessor processor;

    for (const bool withLogo : { false, true })
    {
        // A fresh editor for each logo setting, resized through every case.
        Art art (withLogo ? logoArt : 0);
        TestEditor editor (processor, art.source);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << (withLogo ? "with logo, " : "without logo, ") << c.w << " by " << c.h);
            editor.setSize (c.w, c.h);
            const auto image = snapshot (editor);
            const auto ruleEnd = withLogo ? c.ruleEndWithLogo : c.ruleEndWithoutLogo;

            EXPECT_EQ (image.getPixelAt (c.ruleStart, c.ruleY), vk::palette::outline);
            EXPECT_EQ (image.getPixelAt (ruleEnd - 1, c.ruleY), vk::palette::outline);
            EXPECT_EQ (image.getPixelAt (ruleEnd + 1, c.ruleY), vk::palette::background);
            EXPECT_EQ (image.getPixelAt (c.ruleStart - 1, c.ruleY), vk::palette::background);
            const auto middle = (c.ruleStart + ruleEnd) / 2;
            // Only the row at ruleY is drawn; the rows above and below are background.
            EXPECT_EQ (image.getPixelAt (middle, c.ruleY + 1), vk::palette::background);
            EXPECT_EQ (image.getPixelAt (middle, c.ruleY - 1), vk::palette::background);

            // Counts name pixels in text colour within 190 of the rule's start and version pixels
            // in dim text colour within 100 of its end, all above the rule.
            int name = 0, version = 0;
            for (int y = 0; y < c.ruleY; ++y)
                for (int x = c.ruleStart; x < ruleEnd; ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    name += (x < c.ruleStart + 190 && colourDistance (pixel, vk::palette::text) < 30) ? 1 : 0;
                    version += (x > ruleEnd - 100 && colourDistance (pixel, vk::palette::textDim) < 30) ? 1 : 0;
                }
            EXPECT_GT (name, 40);
            EXPECT_GT (version, 10);

            if (withLogo)
            {
                // Nothing of the version lies in the gap before the logo.
                int inGap = 0;
                // Scans from the rule's end up to the badge's left edge.
                for (int y = 0; y < c.ruleY; ++y)
                    for (int x = ruleEnd; x < editor.badge()->getX(); ++x)
                        inGap += colourDistance (image.getPixelAt (x, y), vk::palette::textDim) < 30 ? 1 : 0;
                EXPECT_EQ (inGap, 0);
            }

            // The logo's centre shows the art picked for the density, or plain background when no
            // logo is given.
            EXPECT_EQ (image.getPixelAt (c.logoCentre.x, c.logoCentre.y), withLogo ? c.logo : vk::palette::background);
        }
    }
}

TEST (EditorBase, ScaledLayoutRectRoundsEachValueByItself)
{
    vktest::NullProcessor processor;
    Art art (0);
    TestEditor editor (processor, art.source);

    // At scale 1.5 every value lands on a half: 7.5, 10.5, 13.5 and 4.5 round to the even neighbour.
    // Rounding the right edge instead would give a width of 13.
    editor.setSize (780, 624);
    EXPECT_EQ (editor.scaledLayoutRect ("absent", { 5, 7, 9, 3 }), IntRect (8, 10, 14, 4));

    editor.setSize (1040, 416);
    // At 1040 by 416 the scale is 1 and only the face's 260 offset is added, so 5 becomes 265.
    EXPECT_EQ (editor.scaledLayoutRect ("absent", { 5, 7, 9, 3 }), IntRect (265, 7, 9, 3));
}

TEST (EditorBase, PanelArtIsDrawnAtTheScreensDensity)
{
    vktest::NullProcessor processor;
    Art art (panelArt | logoArt | layoutEntries);
    TestEditor editor (processor, art.source);
    editor.setSize (1040, 416);

    // The face sits at x 260 here; densities 1 and 2 stand for a normal and a doubled screen.
    const auto one = snapshot (editor, 1.0f);
    EXPECT_EQ (one.getPixelAt (100, 200), vk::palette::background); // letterbox, no backdrop
    EXPECT_EQ (one.getPixelAt (260 + 40, 380), panel1x);
    // The logo entry shifted by 260 is 750, 6, 20, 20, and 760, 16 lies inside it.
    EXPECT_EQ (one.getPixelAt (260 + 500, 16), logo1x);

    const auto two = snapshot (editor, 2.0f);
    EXPECT_EQ (two.getPixelAt (200, 400), vk::palette::background);
    // At density 2 every coordinate doubles and the 2x pictures are drawn.
    EXPECT_EQ (two.getPixelAt (2 * (260 + 40), 760), panel2x);
    EXPECT_EQ (two.getPixelAt (2 * (260 + 500), 32), logo2x);
}

TEST (EditorBase, BackdropTilesAndVignettesTheLetterbox)
{
    vktest::NullProcessor processor;
    Art art (panelArt | backdropArt);
    TestEditor editor (processor, art.source);

    // The darkest vignette: the backdrop grey moved 77/255 of the way to black.
    const auto darkest = backdropGrey.interpolatedWith (juce::Colours::black, 77.0f / 255.0f);

    struct Case
    {
        int w, h;
        bool vignette;
        juce::Colour panel; // a face scale just above 1 already asks for the 2x art
    };

    for (const auto& c : { Case { 1040, 416, true, panel1x }, Case { 600, 416, true, panel1x },
                           Case { 530, 420, false, panel2x } })
    {
        SCOPED_TRACE (testing::Message() << c.w << " by " << c.h);
        editor.setSize (c.w, c.h);
        const auto image = snapshot (editor);
        const auto corner = image.getPixelAt (0, 0);

        // The corner darkens at 1040 and 600 wide; at 530 by 420 the letterbox is only a few
        // pixels wide and the corner keeps plain grey.
        if (c.vignette)
            EXPECT_LE (colourDistance (corner, darkest), 3);
        else
            EXPECT_EQ (corner, backdropGrey);

        // A point below the centre falls on the panel's fill in every case.
        EXPECT_EQ (image.getPixelAt (c.w / 2, c.h / 2 + 100), c.panel);
    }

    // Inside the circle through the face's corners the backdrop stays clear.
    editor.setSize (1040, 416);
    const auto image = snapshot (editor);
    // The face centred at 520, 208 has corners on a circle of radius √(260² + 208²) ≈ 333. The
    // point 258, 208 lies inside it, 180, 0 lies about 399 out and is barely darkened, and 60, 0
    // lies about 505 out and is clearly darker.
    EXPECT_EQ (image.getPixelAt (258, 208), backdropGrey);
    EXPECT_LT (colourDistance (image.getPixelAt (180, 0), backdropGrey), 20);
    EXPECT_GT (colourDistance (image.getPixelAt (60, 0), backdropGrey), 10);
}

//==============================================================================
TEST (LogoBadge, PressedHoveredAndPlainDrawing)
{
    vktest::NullProcessor processor;
    Art art (squareLogoArt);
    TestEditor editor (processor, art.source);
    auto* badge = editor.badge();
    ASSERT_NE (badge, nullptr);
    // The default logo rectangle at scale 1, matching the 24-pixel art.
    ASSERT_EQ (badge->getBounds(), IntRect (484, 3, 24, 24));

    // Paints the badge straight onto a black 24 by 24 image, outside the component tree, so only
    // paintButton's own drawing shows.
    const auto paint = [badge] (bool highlighted, bool down)
    {
        auto image = solidImage (24, 24, juce::Colours::black);
        juce::Graphics g (image);
        badge->paintButton (g, highlighted, down);
        return image;
    };

    // Pressed: the art shrinks by 0.96 on every side, into (0.96, 0.96, 22.08, 22.08).
    const auto pressed = paint (false, true);
    const auto plain = paint (false, false);
    EXPECT_EQ (plain.getPixelAt (12, 0), logo1x);
    // Row 0 lies above the shrunk art's top edge at 0.96 and stays near black, while row 1 is
    // mostly covered.
    EXPECT_LT (pressed.getPixelAt (12, 0).getRed(), 16);
    EXPECT_GT (pressed.getPixelAt (12, 1).getRed(), 180);
    EXPECT_EQ (plain.getPixelAt (12, 23), logo1x);
    EXPECT_LT (pressed.getPixelAt (12, 23).getRed(), 16);
    // The centre keeps the plain colour, so pressing only shrinks the art and does not tint it.
    EXPECT_EQ (pressed.getPixelAt (12, 12), logo1x);

    // Hover brightens only when not pressed.
    const auto hover = paint (true, false).getPixelAt (12, 12);
    // The brightening shows as a blue channel above the art's own.
    EXPECT_GT (hover.getBlue(), logo1x.getBlue());
    EXPECT_EQ (paint (true, true).getPixelAt (12, 12), logo1x);

    // Without an art kit or logo art nothing is drawn.
    badge->artKit = nullptr;
    EXPECT_EQ (paint (false, false).getPixelAt (12, 12), juce::Colours::black);
    // Restored so the badge points at the editor's kit again.
    badge->artKit = &editor.kit();
}

//==============================================================================
/** In front of every sibling except the framework's always-on-top corner resizer. */
void expectInFront (juce::Component& parent, juce::Component* front)
{
    // Every child after the given one must be always-on-top, and the given one must also come
    // after the badge.
    const auto index = parent.getIndexOfChildComponent (front);
    for (int i = index + 1; i < parent.getNumChildComponents(); ++i)
        EXPECT_TRUE (parent.getChildComponent (i)->isAlwaysOnTop()) << "child " << i;
    EXPECT_GT (index, parent.getIndexOfChildComponent (dynamic_cast<TestEditor&> (parent).badge()));
}

TEST (AboutPanel, OpensFromTheLogoWithItsRows)
{
    vktest::NullProcessor processor;
    Art art (logoArt);
    TestEditor editor (processor, art.source);
    // No panel exists before the first click.
    EXPECT_EQ (editor.about(), nullptr);

    ASSERT_TRUE (editor.badge()->onClick != nullptr);
    // onClick is called directly, as a click on the badge would call it.
    editor.badge()->onClick();

    auto* about = editor.about();
    ASSERT_NE (about, nullptr);
    EXPECT_TRUE (about->isVisible());
    EXPECT_TRUE (about->isOpaque());
    EXPECT_EQ (about->getBounds(), editor.getLocalBounds());
    expectInFront (editor, about);

    struct Row
    {
        juce::Component* component;
        juce::String text;
        IntRect bounds;
    };

    // The rows form a column 300 wide and centred: (520 − 300)/2 = 110. Heights 38, 28 and 28,
    // then a 12 gap, 28, a 4 gap and 28 make 166, so the column starts at (416 − 166)/2 = 125 and
    // the rows at 125, 163, 191, 231 and 263.
    const Row rows[] = {
        { &about->nameLabel, "Kelvaro VLB-350", { 110, 125, 300, 38 } },
        { &about->versionLabel, "Version 0.1.1", { 110, 163, 300, 28 } },
        { &about->taglineLabel, "Free, from Marrowind.", { 110, 191, 300, 28 } },
        { &about->siteButton, "marrowind.example", { 110, 231, 300, 28 } },
        { &about->closeButton, "Close", { 110, 263, 300, 28 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.component->getBounds(), row.bounds);
        EXPECT_TRUE (row.component->isVisible());
        if (auto* label = dynamic_cast<juce::Label*> (row.component))
        {
            EXPECT_EQ (label->getText(), row.text);
            EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        }
        else
        {
            EXPECT_EQ (static_cast<juce::Button*> (row.component)->getButtonText(), row.text);
        }
    }

    EXPECT_FLOAT_EQ (about->nameLabel.getFont().getHeight(), 26.0f);
    EXPECT_TRUE (about->nameLabel.getFont().isBold());
    EXPECT_FLOAT_EQ (about->versionLabel.getFont().getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (about->taglineLabel.getFont().getHeight(), 14.0f);
    EXPECT_EQ (about->siteButton.getTitle(), "Open marrowind.example");
    // Only the site button carries a title; the panel and the other rows leave theirs empty.
    for (juce::Component* untitled : { static_cast<juce::Component*> (about), static_cast<juce::Component*> (&about->nameLabel),
                                       static_cast<juce::Component*> (&about->versionLabel),
                                       static_cast<juce::Component*> (&about->taglineLabel),
                                       static_cast<juce::Component*> (&about->closeButton) })
        EXPECT_TRUE (untitled->getTitle().isEmpty());
    EXPECT_EQ (about->versionLabel.findColour (juce::Label::textColourId), vk::palette::textDim);

    // Its paint: background with a thin accent strip on top.
    const auto image = snapshot (editor);
    // The top rows hold the accent strip, and by row 4 it gives way to background.
    EXPECT_EQ (image.getPixelAt (5, 1), vk::palette::accentDim);
    EXPECT_EQ (image.getPixelAt (5, 4), vk::palette::background);
    EXPECT_EQ (image.getPixelAt (496, 15), vk::palette::background); // covers the logo
}

TEST (AboutPanel, CloseHidesAndTheNextClickShowsTheSamePanel)
{
    vktest::NullProcessor processor;
    Art art (logoArt);
    TestEditor editor (processor, art.source);

    // The same path as the badge's onClick.
    editor.logoClicked();
    auto* about = editor.about();
    ASSERT_NE (about, nullptr);

    about->closeButton.onClick();
    EXPECT_FALSE (about->isVisible());

    // Still sized with the editor while hidden; shown again at the bounds of the moment.
    editor.setSize (1000, 1000);
    EXPECT_EQ (about->getBounds(), IntRect (0, 0, 1000, 1000));
    // At 1000 by 1000 the column starts at (1000 − 300)/2 = 350 and (1000 − 166)/2 = 417.
    EXPECT_EQ (about->nameLabel.getBounds(), IntRect (350, 417, 300, 38));

    // Bringing the toggle forward puts it above the hidden panel, so showing the panel again must
    // also raise it.
    editor.toggle.toFront (false);
    editor.logoClicked();
    // The panel is reused, not rebuilt.
    EXPECT_EQ (editor.about(), about);
    EXPECT_TRUE (about->isVisible());
    expectInFront (editor, about);
}

TEST (AboutPanel, NarrowPanelsShrinkTheColumn)
{
    // Built on its own, outside any editor.
    vk::EditorBase::AboutPanel about;
    about.setBounds (0, 0, 200, 100);
    // At 200 wide the column is 200 − 2 × 12 = 176 wide. At 100 high it starts at (100 − 166)/2 =
    // −33, so the close button lands at −33 + 138 = 105.
    EXPECT_EQ (about.nameLabel.getBounds(), IntRect (12, -33, 176, 38));
    EXPECT_EQ (about.closeButton.getBounds(), IntRect (12, 105, 176, 28));

    // Narrower than the margins: the column keeps its 12-pixel left margin at zero width, and
    // the odd height's halving truncates toward zero ((99 - 166) / 2 = -33).
    about.setBounds (0, 0, 10, 99);
    // The site button sits 106 below the column top: −33 + 106 = 73.
    EXPECT_EQ (about.siteButton.getBounds(), IntRect (12, 73, 0, 28));
    EXPECT_EQ (about.nameLabel.getBounds(), IntRect (12, -33, 0, 38));
}

//==============================================================================
TEST (EditorBase, EditorsShareTheParsedArtUntilTheLastCloses)
{
    vktest::NullProcessor processor;
    Art art (panelArt | logoArt | layoutEntries);

    int perBuild = 0;
    {
        TestEditor first (processor, art.source);
        // The number of lookups one editor makes while parsing the art.
        perBuild = art.art.lookups();
        ASSERT_GT (perBuild, 0);

        auto second = std::make_unique<TestEditor> (processor, art.source);
        // A second editor from the same source makes no lookups and shares both the store and the
        // panel image.
        EXPECT_EQ (art.art.lookups(), perBuild);
        EXPECT_EQ (second->kit().store, first.kit().store);
        EXPECT_EQ (second->kit().panel, first.kit().panel);

        // One editor closing keeps the art for the other.
        second.reset();
        // With the first editor still open, a new editor again reuses the store.
        TestEditor third (processor, art.source);
        EXPECT_EQ (art.art.lookups(), perBuild);
    }

    TestEditor next (processor, art.source);
    // Once every editor is gone the store is released, and the next editor parses again, doubling
    // the count.
    EXPECT_EQ (art.art.lookups(), 2 * perBuild);
}

TEST (EditorBase, AnEditorWithoutArt)
{
    vktest::NullProcessor processor;
    TestEditor editor (processor, 520, 416);
    // An editor built without a source finds no panel entry.
    EXPECT_EQ (editor.kit().find ("panel"), nullptr);
    EXPECT_FALSE (editor.badge()->isVisible());
    EXPECT_EQ (editor.contentRect(), IntRect (12, 42, 496, 362));

    const auto image = snapshot (editor);
    // The fallback header rule starts at 12, 30.
    EXPECT_EQ (image.getPixelAt (12, 30), vk::palette::outline);
    EXPECT_EQ (image.getPixelAt (300, 300), vk::palette::background);
}

//==============================================================================
TEST (EditorBase, Snapshots)
{
    vktest::NullProcessor processor;

    {
        Art art (panelArt | logoArt | layoutEntries);
        TestEditor editor (processor, art.source);

        const auto one = snapshot (editor, 1.0f);
        const auto two = snapshot (editor, 2.0f);
        // Written out so the renders can be checked by eye.
        vktest::savePng (one, "kit_editor_panel_1x.png");
        vktest::savePng (two, "kit_editor_panel_2x.png");

        // Density 2 doubles the 520 by 416 face to 1040 by 832.
        ASSERT_EQ (one.getWidth(), 520);
        ASSERT_EQ (two.getWidth(), 1040);
        ASSERT_EQ (two.getHeight(), 832);
        EXPECT_EQ (one.getPixelAt (40, 380), panel1x);
        EXPECT_EQ (two.getPixelAt (80, 760), panel2x);
        EXPECT_EQ (one.getPixelAt (500, 16), logo1x);
        EXPECT_EQ (two.getPixelAt (1000, 32), logo2x);

        // The widgets inherit the kit's look: the vector knob's body and the lit toggle.
        EXPECT_EQ (one.getPixelAt (80, 100), vk::palette::panel);
        EXPECT_EQ (two.getPixelAt (160, 200), vk::palette::panel);
        // 20 + 145, 40 + 50 lies inside the toggle, which sits 140, 44 from the content origin 20,
        // 40 and is 90 by 32.
        EXPECT_EQ (one.getPixelAt (20 + 145, 40 + 50), vk::palette::accent);
        EXPECT_EQ (two.getPixelAt (2 * (20 + 145), 2 * (40 + 50)), vk::palette::accent);
    }

    {
        Art art (0);
        TestEditor editor (processor, art.source);

        const auto one = snapshot (editor, 1.0f);
        const auto two = snapshot (editor, 2.0f);
        vktest::savePng (one, "kit_editor_fallback_1x.png");
        vktest::savePng (two, "kit_editor_fallback_2x.png");

        EXPECT_EQ (one.getPixelAt (12, 30), vk::palette::outline);
        // At density 2 the rule is two rows thick, rows 60 and 61.
        EXPECT_EQ (two.getPixelAt (24, 60), vk::palette::outline);
        EXPECT_EQ (two.getPixelAt (24, 61), vk::palette::outline);
        EXPECT_EQ (two.getPixelAt (24, 62), vk::palette::background);
        EXPECT_EQ (one.getPixelAt (40, 380), vk::palette::background);
        EXPECT_EQ (two.getPixelAt (80, 760), vk::palette::background);
        // The knob's body, 60, 60 into the fallback content that starts at 12, 42.
        EXPECT_EQ (one.getPixelAt (12 + 60, 42 + 60), vk::palette::panel);
    }
}
} // namespace
