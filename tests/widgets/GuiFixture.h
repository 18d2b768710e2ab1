#pragma once

#include "support/WindowFixture.h"

using testsupport::GuiFixture;
using testsupport::WindowFixture;

/** A component that reports its own deletion. */
class WatchedComponent : public juce::Component
{
public:
    explicit WatchedComponent(bool& deletedFlag, int width = 340, int height = 96) : deleted(deletedFlag)
    {
        setSize(width, height);
    }

    ~WatchedComponent() override { deleted = true; }

private:
    bool& deleted;
};
