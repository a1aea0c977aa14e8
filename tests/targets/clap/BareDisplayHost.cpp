// A host as headless hosts run: on an X server with no window manager, with Xlib's default error
// handler (which ends the process on any X error). It opens the built .clap's editor in a window
// of its own, resizes it and closes it, saying so as it goes; exit status 0 only at the end.

#include "support/ClapTestHost.h"

#include <X11/Xlib.h>

#include <cstdio>

using namespace claptest;

namespace
{
void say (const char* stage)
{
    std::printf ("%s\n", stage);
    std::fflush (stdout);
}
} // namespace

int main()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 2;

    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 1000, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

    int result = 3;
    {
        PluginModule module (KELVARO_CLAP_PATH);
        TestHost host ({ false, true, true, false, {} });
        const auto* factory = module.getFactory();
        const auto* plugin = factory != nullptr ? factory->create_plugin (factory, host.get(), KELVARO_CLAP_ID) : nullptr;

        if (plugin != nullptr && plugin->init (plugin))
        {
            const auto* gui = extensionOf<clap_plugin_gui> (plugin, CLAP_EXT_GUI);
            clap_window window {};
            window.api = CLAP_WINDOW_API_X11;
            window.x11 = parent;
            const auto run = [&] { host.runEventLoop (plugin, std::chrono::milliseconds (200)); };

            if (gui != nullptr && gui->create (plugin, CLAP_WINDOW_API_X11, false) && gui->set_parent (plugin, &window)
                && gui->show (plugin))
            {
                run();
                say ("opened");

                uint32_t w = 780, h = 624;
                if (gui->adjust_size (plugin, &w, &h) && gui->set_size (plugin, w, h))
                {
                    run();
                    say ("resized");
                }

                gui->hide (plugin);
                gui->destroy (plugin);
                run();
                say ("closed");
                result = 0;
            }

            plugin->destroy (plugin);
        }
        else if (plugin != nullptr)
        {
            plugin->destroy (plugin);
        }
    }

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    return result;
}
