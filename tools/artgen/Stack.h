#pragma once

#include "Canvas.h"

namespace artgen
{
/** The pictured hi-fi stack: a tape deck across the top, the equaliser in the middle and a CD
    player at the bottom. The panel is the whole stack at rest without the parts the face always
    draws over it; every other function draws one of those parts at its layout rectangle, with the
    same code the panel uses for it, so a part drawn over its place lines up. */
namespace stack
{
    void panel (Canvas& canvas);

    void cap (Canvas& canvas, int band);
    void pointer (Canvas& canvas);
    void reel (Canvas& canvas, bool left);
    void lampLit (Canvas& canvas);
    void onButtonLatched (Canvas& canvas);
    void ejectButtonPressed (Canvas& canvas);
    void cdTray (Canvas& canvas);
} // namespace stack

/** The maker's badge, drawn into the 44 x 44 design square at the origin. */
void logoBadge (Canvas& canvas);
} // namespace artgen
