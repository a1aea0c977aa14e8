#pragma once

namespace testsupport
{
/** Under Xvfb without a window manager, the framework's window calls raise X errors (BadAtom for
    WM_STATE) that the default handler would end the process for; a test that puts a component
    on the desktop forgives them, as the framework's own applications do. */
void forgiveXErrors();
} // namespace testsupport
