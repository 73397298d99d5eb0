// SPDX-License-Identifier: GPL-3.0-or-later
// Lets GUI tests put windows on a bare test display (Xvfb without a window manager).
//
// JUCE sets properties such as WM_PROTOCOLS on every new window, with atoms that only a window
// manager creates; on a bare display those atoms are missing and X reports an error. JUCE ignores
// such errors with its own handler, but installs it only for standalone applications; a test
// program would get Xlib's default handler, which ends the process. This installs the same
// "ignore and go on" handler before any test runs.

#include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    const bool installed = (XSetErrorHandler (ignoreXError), true);
}
