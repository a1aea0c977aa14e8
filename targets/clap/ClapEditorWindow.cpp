// With the X11 declarations, so that the window's requests can be flushed to the server.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "targets/clap/ClapEditorWindow.h"

#include <cmath>
#include <numeric>

namespace clapwrap
{

EditorWindow::EditorWindow (juce::AudioProcessor& p, ResizeCallback onEditorResized)
    : processor (p), onResizeCallback (std::move (onEditorResized))
{
    setOpaque (true);
    editor.reset (processor.createEditorIfNeeded());

    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
        fitToEditor();
    }
}

EditorWindow::~EditorWindow()
{
    removeFromDesktop();

    if (editor != nullptr)
    {
        removeChildComponent (editor.get());
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

double EditorWindow::displayScale() const
{
    const auto global = static_cast<double> (juce::Desktop::getInstance().getGlobalScaleFactor());

    if (auto* peer = getPeer())
        return peer->getPlatformScaleFactor() * global;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale * global;

    return global;
}

double EditorWindow::totalScale() const
{
    return hostScale > 0.0 ? hostScale : displayScale();
}

juce::Point<int> EditorWindow::toHostPixels (juce::Point<int> editorSize) const
{
    const auto scale = totalScale();
    return { juce::roundToInt (editorSize.x * scale), juce::roundToInt (editorSize.y * scale) };
}

void EditorWindow::getHostSize (uint32_t& width, uint32_t& height) const
{
    const auto size = editor != nullptr ? toHostPixels ({ editor->getWidth(), editor->getHeight() }) : juce::Point<int>();
    width = static_cast<uint32_t> (juce::jmax (0, size.x));
    height = static_cast<uint32_t> (juce::jmax (0, size.y));
}

void EditorWindow::tellHostSize (uint32_t& width, uint32_t& height)
{
    getHostSize (width, height);

    if (editor != nullptr)
        agreedSize = juce::Point<int> { editor->getWidth(), editor->getHeight() };
}

bool EditorWindow::canResize() const noexcept
{
    return editor != nullptr && editor->isResizable();
}

void EditorWindow::getResizeHints (clap_gui_resize_hints& hints) const
{
    hints = {};
    hints.can_resize_horizontally = canResize();
    hints.can_resize_vertically = canResize();

    if (editor == nullptr)
        return;

    if (auto* constrainer = editor->getConstrainer())
    {
        const auto ratio = constrainer->getFixedAspectRatio();

        if (ratio > 0.0)
        {
            constexpr uint32_t base = 10000;
            auto w = static_cast<uint32_t> (std::lround (ratio * base));
            auto h = base;
            const auto divisor = std::gcd (w, h);

            hints.preserve_aspect_ratio = true;
            hints.aspect_ratio_width = w / juce::jmax (1u, divisor);
            hints.aspect_ratio_height = h / juce::jmax (1u, divisor);
        }
    }
}

juce::Point<int> EditorWindow::constrainedEditorSize (uint32_t width, uint32_t height) const
{
    const auto scale = totalScale();
    juce::Rectangle<int> bounds (0, 0,
                                 juce::roundToInt (static_cast<double> (width) / scale),
                                 juce::roundToInt (static_cast<double> (height) / scale));

    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getLocalBounds(), {}, false, false, true, true);

    return { juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()) };
}

bool EditorWindow::adjustHostSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;

    const auto adjusted = toHostPixels (constrainedEditorSize (width, height));
    width = static_cast<uint32_t> (adjusted.x);
    height = static_cast<uint32_t> (adjusted.y);
    return true;
}

bool EditorWindow::setHostSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;

    if (! canResize())
    {
        uint32_t w = 0, h = 0;
        tellHostSize (w, h);
        return w == width && h == height;
    }

    const auto size = constrainedEditorSize (width, height);

    {
        const juce::ScopedValueSetter<bool> hostChange (applyingHostChange, true);
        editor->setSize (size.x, size.y);
        agreedSize = size;
        fitToEditor();
    }

    flushToDisplay();

    const auto result = toHostPixels (size);
    return static_cast<uint32_t> (result.x) == width && static_cast<uint32_t> (result.y) == height;
}

bool EditorWindow::setHostScale (double scale)
{
    if (! std::isfinite (scale) || scale <= 0.0)
        return false;

    hostScale = scale;
    applyEditorScale();
    return true;
}

void EditorWindow::applyEditorScale()
{
    if (editor == nullptr)
        return;

    const juce::ScopedValueSetter<bool> hostChange (applyingHostChange, true);

    // The host's scale replaces the display's: the editor carries only what the display lacks.
    const auto editorScale = hostScale > 0.0 ? hostScale / displayScale() : 1.0;
    editor->setScaleFactor (static_cast<float> (editorScale));
    fitToEditor();
    flushToDisplay();
}

bool EditorWindow::embedInto (clap_xwnd parent)
{
    if (editor == nullptr || parent == 0)
        return false;

    addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (parent)));

    if (! isOnDesktop())
        return false;

    // The window's own display may scale differently from the one guessed before it existed.
    if (hostScale > 0.0)
        applyEditorScale();

    flushToDisplay();
    return true;
}

void EditorWindow::setShown (bool shouldBeShown)
{
    setVisible (shouldBeShown);
    flushToDisplay();
}

void EditorWindow::flushToDisplay()
{
    // The framework sends its requests when it next talks to the server, which may be never if
    // the host's loop brings it no events: a hidden window would stay on screen.
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
    {
        if (auto* display = windowSystem->getDisplay())
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xFlush (display);
        }
    }
}

void EditorWindow::fitToEditor()
{
    if (editor == nullptr)
        return;

    const auto scale = static_cast<double> (editor->getTransform().mat00);
    const auto oldSize = getBounds().getBottomRight();
    setSize (juce::roundToInt (editor->getWidth() * scale), juce::roundToInt (editor->getHeight() * scale));

    // The framework asks the window's peer to repaint a resized component before it tells the
    // peer the new size, so on X the request is scaled into the old size and a grown window
    // keeps a part that is never painted. Ask again now that the peer knows.
    if (getBounds().getBottomRight() != oldSize)
        repaint();
}

void EditorWindow::paint (juce::Graphics& g)
{
    // Only a rounding edge ever shows past the editor.
    g.fillAll (juce::Colours::black);
}

void EditorWindow::childBoundsChanged (juce::Component* child)
{
    if (child != editor.get())
        return;

    fitToEditor();

    const juce::Point<int> size { editor->getWidth(), editor->getHeight() };

    if (applyingHostChange || ! agreedSize.has_value() || size == *agreedSize)
        return;

    uint32_t w = 0, h = 0;
    getHostSize (w, h);

    if (onResizeCallback != nullptr && onResizeCallback (w, h))
    {
        agreedSize = size;
        return;
    }

    // The host's window keeps its size: so does the editor.
    {
        const juce::ScopedValueSetter<bool> hostChange (applyingHostChange, true);
        editor->setSize (agreedSize->x, agreedSize->y);
        fitToEditor();
    }

    flushToDisplay();
}

} // namespace clapwrap
