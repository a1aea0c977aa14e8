/*
 * Installs a process-wide Xlib error handler that counts X errors instead of ending the process.
 */
#include "support/XErrors.h"

#include <X11/Xlib.h>

namespace testsupport
{
int forgivenXErrors = 0;

namespace
{
int countXError (Display*, XErrorEvent*)
{
    ++forgivenXErrors;
    // Xlib ignores the handler's return value, so the error is just counted.
    return 0;
}
} // namespace

void forgiveXErrors()
{
    XSetErrorHandler (countXError);
}
} // namespace testsupport
