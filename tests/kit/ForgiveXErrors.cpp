// Kept apart from every JUCE header: Xlib's macros (None, Bool, Status) clash with JUCE's names.
#include <X11/Xlib.h>

namespace vktest
{
void forgiveXErrors()
{
    // A plain test program is not a JUCE application, so the framework leaves Xlib's default
    // handler, which ends the process on the BadAtom errors its windows raise without a window manager.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
} // namespace vktest
