#pragma once

namespace vk
{
/** Makes sure the X atoms that the framework's windows are named by exist, before the editor's
    window is made. A window manager makes them; without one (a bare X server, as headless hosts
    and render servers run) the framework looks them up as None and names None in its window
    properties, and a host that keeps Xlib's default error handler is ended by the BadAtom. The
    atoms then live as long as the X server. Does nothing without a display. */
void makeWindowAtoms();
} // namespace vk
