#include "XErrors.h"

#include <X11/Xlib.h>

namespace testsupport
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
} // namespace testsupport
