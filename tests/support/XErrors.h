#pragma once

namespace testsupport
{
/** Under Xvfb without a window manager, the framework's window calls raise X errors (BadAtom for
    WM_STATE) that the default handler would end the process for; a test that puts a window on
    the screen forgives them, as the framework's own applications do, and counts them. */
void forgiveXErrors();

/** The X errors forgiven so far on any connection; a test sets it to 0 to say there were none. */
extern int forgivenXErrors;
} // namespace testsupport
