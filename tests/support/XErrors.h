#pragma once

#include <dlfcn.h>

namespace testsupport
{

/** Answers X errors as the standalone program does (JUCE installs its quiet
    handler only there): without a window manager Xvfb lacks atoms that JUCE's
    windows ask about, and Xlib's default handler would end the test program.
*/
inline void ignoreXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    static const bool done = []
    {
        if (auto* x11 = dlopen("libX11.so.6", RTLD_LAZY))
            if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
                set([](void*, void*) { return 0; });
        return true;
    }();
    (void)done;
}

} // namespace testsupport
