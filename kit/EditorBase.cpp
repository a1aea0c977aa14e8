/*
 * Letterboxes a fixed design size into any editor window and draws either panel art or a plain
 * fallback face. The constructor takes the art store of its source from the process-wide cache,
 * copies a kit from it, and points the look-and-feel and logo badge at that copy. resized updates
 * the kit's scale from faceScale, places the logo and hands contentRect to the subclass's
 * layoutFace; paint draws the backdrop, panel and lettering, or a header with name and version.
 * Rectangles come from manifest layout entries scaled into the face, or from fixed margins.
 * Clicking the logo shows an about panel over the whole window.
 */
#include "kit/EditorBase.h"

#include "kit/Manifest.h"
#include "kit/Palette.h"
#include "kit/WindowAtoms.h"

namespace vk
{
namespace
{
    // Upper resize limit on both axes, in window pixels.
    constexpr int maxEditorSize = 6000;
    constexpr float headerHeight = 30.0f;
    constexpr float margin = 12.0f;
    constexpr float logoSize = 24.0f;
    constexpr float logoTop = 3.0f;
    constexpr float logoGap = 6.0f;
    constexpr float vignetteLimit = 1.02f;
    constexpr juce::uint32 vignetteColour = 0x4d000000;
    constexpr int aboutColumnHeight = 166;

    // Name, version and maker come from the plugin's build macros.
    const juce::String productName { JucePlugin_Name };
    const juce::String versionText { JucePlugin_VersionString };
    const juce::String makerName { JucePlugin_Manufacturer };

    // The host part of the maker's website, shown on the about panel's site button and in its
    // accessible title.
    juce::String makerDomain()
    {
        return juce::URL (JucePlugin_ManufacturerWebsite).getDomain();
    }

    int rnd (float x) noexcept
    {
        return juce::roundToInt (x);
    }

    // A non-empty area and a valid image, or nothing is drawn.
    void drawStretched (juce::Graphics& g, const ImageSet& set, juce::Rectangle<float> area, float pixelScale)
    {
        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            return;

        // best picks the image whose density suits the graphics context's pixel scale.
        const auto& image = set.best (pixelScale);

        if (image.isValid())
            g.drawImage (image, area, juce::RectanglePlacement::stretchToFit, false);
    }
} // namespace

//==============================================================================
EditorBase::LogoBadge::LogoBadge()
    : juce::Button (JucePlugin_Manufacturer)
{
}

EditorBase::LogoBadge::~LogoBadge() = default;

void EditorBase::LogoBadge::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                         bool shouldDrawButtonAsDown)
{
    if (artKit == nullptr)
        return;

    const auto* set = artKit->find ("logo");

    if (set == nullptr)
        return;

    auto r = getLocalBounds().toFloat();

    if (shouldDrawButtonAsDown)
    {
        // Both axes shrink by the same amount, taken from the width.
        const auto d = 0.04f * r.getWidth();
        // At a 24 by 24 badge d is 0.96, so the pressed logo is drawn 22.08 square, inset 0.96 on
        // every side; the max calls keep the size from going negative.
        r = { r.getX() + d, r.getY() + d,
              std::max (r.getWidth() - 2.0f * d, 0.0f), std::max (r.getHeight() - 2.0f * d, 0.0f) };
    }

    drawStretched (g, *set, r, artKit->pixelScale (g));

    // The hover tint is shown only while not pressed, so a press never draws it.
    if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillEllipse (r);
    }

    if (hasKeyboardFocus (false))
    {
        // Inset one pixel so the 1.5 pixel stroke, centred on the ellipse, stays inside the badge.
        const juce::Rectangle<float> ring (r.getX() + 1.0f, r.getY() + 1.0f,
                                           std::max (r.getWidth() - 2.0f, 0.0f),
                                           std::max (r.getHeight() - 2.0f, 0.0f));
        g.setColour (palette::accent);
        g.drawEllipse (ring, 1.5f);
    }
}

//==============================================================================
EditorBase::AboutPanel::AboutPanel()
    : siteButton (makerDomain()),
      closeButton ("Close")
{
    setOpaque (true);

    nameLabel.setText (productName, juce::dontSendNotification);
    nameLabel.setFont (boldFont (26.0f));
    nameLabel.setColour (juce::Label::textColourId, palette::text);

    versionLabel.setText ("Version " + versionText, juce::dontSendNotification);
    versionLabel.setFont (plainFont (13.0f));
    versionLabel.setColour (juce::Label::textColourId, palette::textDim);

    taglineLabel.setText ("Free, from " + makerName + ".", juce::dontSendNotification);
    taglineLabel.setFont (plainFont (14.0f));
    taglineLabel.setColour (juce::Label::textColourId, palette::textDim);

    for (auto* label : { &nameLabel, &versionLabel, &taglineLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    siteButton.onClick = [this] { openSite(); };
    closeButton.onClick = [this] { close(); };
    siteButton.setTitle ("Open " + makerDomain());

    addAndMakeVisible (siteButton);
    addAndMakeVisible (closeButton);
}

EditorBase::AboutPanel::~AboutPanel() = default;

void EditorBase::AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
    g.setColour (palette::accentDim);
    // A top strip three pixels high, or the whole panel if it is shorter.
    g.fillRect (0, 0, getWidth(), std::min (3, getHeight()));
}

void EditorBase::AboutPanel::resized()
{
    const auto b = getLocalBounds();
    // A negative width still centres the column 12 from the left; setBounds clamps it to 0.
    const auto w = std::min (b.getWidth() - 24, 300);
    const auto x = b.getX() + (b.getWidth() - w) / 2;
    // The column is 166 high: three labels at 0, 38 and 66, a 12 pixel gap, then the buttons at
    // 106 and 138, each 28 high. In a 400 high panel it starts at 117.
    const auto y = b.getY() + (b.getHeight() - aboutColumnHeight) / 2;

    nameLabel.setBounds (x, y, w, 38);
    versionLabel.setBounds (x, y + 38, w, 28);
    taglineLabel.setBounds (x, y + 66, w, 28);
    siteButton.setBounds (x, y + 106, w, 28);
    closeButton.setBounds (x, y + 138, w, 28);
}

void EditorBase::AboutPanel::openSite()
{
    juce::URL (JucePlugin_ManufacturerWebsite).launchInDefaultBrowser();
}

void EditorBase::AboutPanel::close()
{
    // Only hidden; logoClicked reuses the same panel next time.
    setVisible (false);
}

//==============================================================================
EditorBase::EditorBase (juce::AudioProcessor& processor, const ArtSource& source, int designWidthIn, int designHeightIn)
    : juce::AudioProcessorEditor (processor),
      cache (ArtStoreCache::shared()),
      artKit (cache->get (source)->makeKit()),
      designWidth (designWidthIn),
      designHeight (designHeightIn)
{
    // Before any window of this editor exists, whatever host it is in.
    makeWindowAtoms();

    // The look-and-feel and the logo point at this editor's own kit, so they see the scale resized
    // writes into it; both are declared after artKit, so they are destroyed before it.
    lookAndFeel.artKit = &artKit;
    setLookAndFeel (&lookAndFeel);

    logo.artKit = &artKit;
    logo.setTitle (makerName);
    logo.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logo.onClick = [this] { logoClicked(); };
    // Added hidden; resized shows it only when the kit has logo art.
    addChildComponent (logo);

    // Opaque because paint fills the whole area before anything else.
    setOpaque (true);
}

// Uses a default-constructed ArtSource, which the cache keys like any other, by the address of its
// names array.
EditorBase::EditorBase (juce::AudioProcessor& processor, int designWidthIn, int designHeightIn)
    : EditorBase (processor, ArtSource {}, designWidthIn, designHeightIn)
{
}

EditorBase::~EditorBase()
{
    // Detaches the look-and-feel before the lookAndFeel member, destroyed before the component
    // base, goes away.
    setLookAndFeel (nullptr);
}

void EditorBase::applyDesignSize()
{
    setResizable (true, true);
    // The design size is the smallest window allowed.
    setResizeLimits (designWidth, designHeight, maxEditorSize, maxEditorSize);
    setSize (designWidth, designHeight);
}

bool EditorBase::hasPanelArt() const noexcept
{
    return usable (artKit.panel) != nullptr;
}

bool EditorBase::hasArt (const juce::String& name) const
{
    return usable (artKit.find (name)) != nullptr;
}

juce::Rectangle<int> EditorBase::faceBounds() const
{
    const auto local = getLocalBounds();

    // With no design size the face is the whole window.
    if (designWidth <= 0 || designHeight <= 0)
        return local;

    const auto w = local.getWidth();
    const auto h = local.getHeight();
    // The smaller ratio, so the face fits both ways. Window 1000 by 600, design 800 by 400: k is
    // min (1.25, 1.5) = 1.25, the face is 1000 by 500 at x 0, y 300 - 250 = 50.
    const auto k = std::min ((float) w / (float) designWidth, (float) h / (float) designHeight);
    const auto fw = rnd (k * (float) designWidth);
    const auto fh = rnd (k * (float) designHeight);

    // Centre on the window's integer centre; each halving truncates by itself.
    return { local.getX() + w / 2 - fw / 2, local.getY() + h / 2 - fh / 2, fw, fh };
}

float EditorBase::faceScale() const
{
    if (designWidth <= 0)
        return 1.0f;

    // Taken from the rounded face width, so it can differ slightly from the k used in faceBounds.
    return (float) faceBounds().getWidth() / (float) designWidth;
}

juce::Rectangle<int> EditorBase::scaledLayoutRect (const juce::String& name, juce::Rectangle<float> fallback) const
{
    // layoutRect resolves the name against the manifests, passing the fallback along; each
    // coordinate is then scaled and rounded on its own and offset by the face origin. At scale 1.5
    // with the face at 0, 0, design rect 12, 30, 776, 358 becomes 18, 45, 1164, 537.
    const auto r = layoutRect (artKit.manifests, name, fallback);
    const auto f = faceBounds();
    const auto s = faceScale();

    return { f.getX() + rnd (r.getX() * s), f.getY() + rnd (r.getY() * s),
             rnd (r.getWidth() * s), rnd (r.getHeight() * s) };
}

juce::Rectangle<int> EditorBase::contentRect() const
{
    // With panel art, or a "content" entry in the manifests, the content area comes from the
    // layout, defaulting to the design area below the header and inside the margins.
    if (hasPanelArt() || hasLayoutRect (artKit.manifests, "content"))
        return scaledLayoutRect ("content", { margin, headerHeight,
                                              (float) designWidth - 2.0f * margin,
                                              (float) designHeight - headerHeight - margin });

    // Without art the content sits below the header and a margin, inset on every side.
    const auto f = faceBounds();
    const auto s = faceScale();
    const auto t = rnd (headerHeight * s);
    const auto m = rnd (margin * s);
    // Clamped so a face shorter than the header gives an empty, not negative, area.
    const auto belowHeader = std::max (f.getHeight() - t, 0);

    return { f.getX() + m, f.getY() + t + m,
             std::max (f.getWidth() - 2 * m, 0), std::max (belowHeader - 2 * m, 0) };
}

juce::Rectangle<int> EditorBase::logoRect() const
{
    // The manifest's logo position is used only with panel art.
    if (hasPanelArt() && hasLayoutRect (artKit.manifests, "logo"))
        return scaledLayoutRect ("logo", {});

    const auto f = faceBounds();
    const auto s = faceScale();
    const auto size = rnd (logoSize * s);

    // Otherwise the logo sits at the top right, one margin from the edge: in an 800 wide design at
    // scale 1 it is 24 square at x 764, y 3.
    return { f.getX() + rnd (((float) designWidth - margin - logoSize) * s), f.getY() + rnd (logoTop * s),
             size, size };
}

void EditorBase::resized()
{
    // Updated first, so the logo and the subclass layout below work at the current scale.
    artKit.scale = faceScale();

    // The about panel, once made, always covers the whole window.
    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    if (hasArt ("logo"))
    {
        logo.setVisible (true);
        logo.setBounds (logoRect());
    }
    else
    {
        logo.setVisible (false);
    }

    // Last, so the subclass places its widgets after the logo is settled.
    layoutFace (contentRect());
}

void EditorBase::layoutFace (juce::Rectangle<int>)
{
}

void EditorBase::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);

    const auto f = faceBounds();

    // The panel path draws backdrop, panel and optional lettering, then returns, skipping the
    // fallback header.
    if (hasPanelArt())
    {
        const auto ps = artKit.pixelScale (g);
        paintBackdrop (g);

        drawStretched (g, *artKit.panel, f.toFloat(), ps);

        if (usable (artKit.lettering) != nullptr)
            drawStretched (g, *artKit.lettering, f.toFloat(), ps);

        return;
    }

    const auto s = faceScale();
    const auto m = rnd (margin * s);
    const auto t = rnd (headerHeight * s);
    // The header strip is the top of the face, scaled header height tall and inset a scaled margin
    // on each side.
    juce::Rectangle<int> header (f.getX() + m, f.getY(),
                                 std::max (f.getWidth() - 2 * m, 0),
                                 std::max (std::min (t, f.getHeight()), 0));

    g.setColour (palette::text);
    g.setFont (boldFont (16.0f * s));
    g.drawText (productName, header, juce::Justification::centredLeft, true);

    // The version and the rule stop short of the logo.
    if (logo.isVisible())
        header.setRight (logo.getX() - rnd (logoGap * s));

    g.setColour (palette::textDim);
    g.setFont (plainFont (12.0f * s));
    g.drawText ("v" + versionText, header, juce::Justification::centredRight, true);

    g.setColour (palette::outline);
    // A rule along the header's bottom edge, ending at the same point as the version text.
    g.drawHorizontalLine (header.getBottom(), (float) header.getX(), (float) header.getRight());
}

void EditorBase::paintBackdrop (juce::Graphics& g)
{
    const auto* backdrop = artKit.find ("backdrop");

    if (usable (backdrop) == nullptr)
        return;

    const auto& image = backdrop->best (artKit.pixelScale (g));

    if (! image.isValid())
        return;

    // The backdrop is tiled from the window origin over the whole window, letterbox bars included.
    g.setTiledImageFill (image, 0, 0, 1.0f);
    g.fillAll();

    const auto local = getLocalBounds().toFloat();
    const auto face = faceBounds().toFloat();
    // Half diagonals of the face and of the window; the vignette is transparent within the face's
    // and darkens toward the window's.
    const auto rf = std::hypot (face.getWidth(), face.getHeight()) * 0.5f;
    const auto rl = std::hypot (local.getWidth(), local.getHeight()) * 0.5f;

    // No vignette while the face nearly fills the window.
    if (rf * vignetteLimit >= rl)
        return;

    const auto cx = local.getX() + local.getWidth() * 0.5f;
    const auto cy = local.getY() + local.getHeight() * 0.5f;

    // A radial gradient from the window centre out to the window's half diagonal, clear up to the
    // face's share and reaching the vignette colour at the corners. For a 800 by 400 face in a
    // 1200 by 1000 window rf is about 447, rl about 781, and the clear stop sits at about 0.57;
    // jlimit keeps that stop strictly between the end stops.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, cx, cy,
                                   juce::Colour (vignetteColour), cx, cy + rl, true);
    vignette.addColour (juce::jlimit (0.001, 0.999, (double) (rf / rl)), juce::Colours::transparentBlack);

    g.setGradientFill (vignette);
    g.fillAll();
}

void EditorBase::timerCallback()
{
    // Stops on the first tick.
    stopTimer();
}

void EditorBase::logoClicked()
{
    if (aboutPanel == nullptr)
    {
        // Made on the first click and kept; later clicks only show it again.
        aboutPanel = std::make_unique<AboutPanel>();
        addChildComponent (*aboutPanel);
    }

    aboutPanel->setBounds (getLocalBounds());
    aboutPanel->setVisible (true);
    // Brought in front of the face's widgets and given focus.
    aboutPanel->toFront (true);
}
} // namespace vk
