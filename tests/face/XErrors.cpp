/*
 * Installs an X error handler that returns zero, ignoring every error.
 */
#include "XErrors.h"

#include <X11/Xlib.h>

namespace kelvarotest
{
namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void forgiveXErrors()
{
    XSetErrorHandler (ignoreXError);
}
} // namespace kelvarotest
