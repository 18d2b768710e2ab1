#pragma once

#include "support/MessageLoop.h"
#include "support/XErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace testsupport
{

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
