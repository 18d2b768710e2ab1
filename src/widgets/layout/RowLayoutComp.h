#pragma once

#include "widgets/layout/RowLayout.h"

/** A component that lays its row out over its own bounds on every resize. Message thread. */
class RowLayoutComp : public juce::Component
{
public:
    RowLayout& getLayout() noexcept { return layout; }

    void resized() override { layout.layOut(getLocalBounds()); }

private:
    RowLayout layout;
};
