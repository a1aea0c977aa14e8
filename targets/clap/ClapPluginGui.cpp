// One instance's editor: the gui extension's calls, on an editor window inside the host's window.

#include "targets/clap/ClapPlugin.h"

#include <cstring>

namespace clapwrap
{
namespace
{
// The editor's window talks to the X server, and Xlib reads ahead whenever it waits for an answer:
// a call that touches the window ends by making sure the host's loop comes back for what was read.
struct WakeForBufferedEvents
{
    WakeForBufferedEvents() = default;
    ~WakeForBufferedEvents() { MessageLoop::wakeForBufferedDisplayEvents(); }
    JUCE_DECLARE_NON_COPYABLE (WakeForBufferedEvents)
};
} // namespace

// Answered by the api alone: hosts ask at scan time through a bare host that offers no event loop,
// and record the answer for the instances they make later, which do offer one.
bool ClapPlugin::guiIsApiSupported (const char* api, bool isFloating) const
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating && processor->hasEditor();
}

bool ClapPlugin::guiGetPreferredApi (const char*& api, bool& isFloating) const
{
    if (! guiIsApiSupported (CLAP_WINDOW_API_X11, false))
        return false;

    api = CLAP_WINDOW_API_X11;
    isFloating = false;
    return true;
}

bool ClapPlugin::guiCreate (const char* api, bool isFloating)
{
    CLAPWRAP_ON_MAIN_THREAD();

    if (editorWindow != nullptr || ! guiIsApiSupported (api, isFloating))
        return false;

    // An editor must live on the thread the host calls it from, and only the host's loop runs there.
    if (! messageLoop->isHostDriven())
    {
        if (const auto* log = hostExtension<clap_host_log> (CLAP_EXT_LOG); log != nullptr && log->log != nullptr)
            log->log (&host, CLAP_LOG_ERROR,
                      "No editor: the host offers neither timer support nor posix-fd support, so the editor's "
                      "events could not be dispatched on the host's main thread.");
        return false;
    }

    editorWindow = std::make_unique<EditorWindow> (*processor, [this] (uint32_t width, uint32_t height)
    {
        return hostGui != nullptr && hostGui->request_resize != nullptr && hostGui->request_resize (&host, width, height);
    });

    if (! editorWindow->hasEditor())
    {
        editorWindow.reset();
        return false;
    }

    return true;
}

void ClapPlugin::guiDestroy()
{
    CLAPWRAP_ON_MAIN_THREAD();
    const WakeForBufferedEvents wake;
    editorWindow.reset();
}

bool ClapPlugin::guiSetScale (double scale)
{
    CLAPWRAP_ON_MAIN_THREAD();
    const WakeForBufferedEvents wake;
    return editorWindow != nullptr && editorWindow->setHostScale (scale);
}

bool ClapPlugin::guiGetSize (uint32_t& width, uint32_t& height)
{
    CLAPWRAP_ON_MAIN_THREAD();

    if (editorWindow == nullptr)
        return false;

    editorWindow->tellHostSize (width, height);
    return true;
}

bool ClapPlugin::guiCanResize() const
{
    CLAPWRAP_ON_MAIN_THREAD();
    return editorWindow != nullptr && editorWindow->canResize();
}

bool ClapPlugin::guiGetResizeHints (clap_gui_resize_hints& hints) const
{
    CLAPWRAP_ON_MAIN_THREAD();

    if (editorWindow == nullptr)
        return false;

    editorWindow->getResizeHints (hints);
    return true;
}

bool ClapPlugin::guiAdjustSize (uint32_t& width, uint32_t& height) const
{
    CLAPWRAP_ON_MAIN_THREAD();
    return editorWindow != nullptr && editorWindow->adjustHostSize (width, height);
}

bool ClapPlugin::guiSetSize (uint32_t width, uint32_t height)
{
    CLAPWRAP_ON_MAIN_THREAD();
    const WakeForBufferedEvents wake;
    return editorWindow != nullptr && editorWindow->setHostSize (width, height);
}

bool ClapPlugin::guiSetParent (const clap_window* window)
{
    CLAPWRAP_ON_MAIN_THREAD();
    const WakeForBufferedEvents wake;

    if (editorWindow == nullptr || window == nullptr || window->api == nullptr
        || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0)
        return false;

    return editorWindow->embedInto (window->x11);
}

bool ClapPlugin::guiShow()
{
    CLAPWRAP_ON_MAIN_THREAD();
    const WakeForBufferedEvents wake;

    if (editorWindow == nullptr || ! editorWindow->isOnDesktop())
        return false;

    editorWindow->setShown (true);
    return true;
}

bool ClapPlugin::guiHide()
{
    CLAPWRAP_ON_MAIN_THREAD();
    const WakeForBufferedEvents wake;

    if (editorWindow == nullptr)
        return false;

    editorWindow->setShown (false);
    return true;
}

} // namespace clapwrap
