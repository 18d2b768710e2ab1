#pragma once

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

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

inline bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty();
}

/** A message loop on the test thread. */
class GuiFixture : public ::testing::Test
{
protected:
    MessageLoop loop;
};

/** For tests that open windows: they need an X display (xvfb-run -a) and are skipped without one. */
class WindowFixture : public GuiFixture
{
protected:
    void SetUp() override
    {
        if (!haveDisplay())
            GTEST_SKIP() << "no X display";
        ignoreXErrors();
    }
};

} // namespace testsupport
