// With the X11 declarations: the framework's display connection and its atom table are used here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "kit/WindowAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vk
{
namespace
{
// The atoms that the framework looks up once, only if they exist, and then uses unchecked:
// WM_PROTOCOLS names a property of every window, WM_STATE every "is it minimised" question.
constexpr const char* frameworkAtoms[] {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
    "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
};

bool anyMissing (const juce::XWindowSystemUtilities::Atoms& atoms)
{
    using Items = juce::XWindowSystemUtilities::Atoms::ProtocolItems;
    const Atom cached[] { atoms.protocols, atoms.protocolList[Items::TAKE_FOCUS], atoms.protocolList[Items::DELETE_WINDOW],
                          atoms.protocolList[Items::PING], atoms.changeState, atoms.state, atoms.windowType,
                          atoms.windowState, atoms.windowStateHidden };

    for (const auto atom : cached)
        if (atom == None)
            return true;

    return false;
}
} // namespace

void makeWindowAtoms()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || ! anyMissing (windowSystem->getAtoms()))
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;

    for (const auto* name : frameworkAtoms)
        juce::X11Symbols::getInstance()->xInternAtom (display, name, False);

    // The framework read its table when it opened the display, which may be long before any
    // editor (a plug-in's message loop opens it when the instance starts): it reads it again. The
    // table is the window system's own non-const member, handed out read-only.
    const_cast<juce::XWindowSystemUtilities::Atoms&> (windowSystem->getAtoms()) = juce::XWindowSystemUtilities::Atoms (display);
}
} // namespace vk
