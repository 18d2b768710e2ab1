#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AbstractRotary;
class FlatSlider;

namespace keyboard
{
class Shortcuts;
}

namespace poolviews
{

/** The row-height slider of a pool view's title: 20 to 400 pixels in whole steps, 40 by default. */
std::unique_ptr<FlatSlider> makeZoomSlider(double height, const juce::String& tooltip);

/** The zoom keys on that slider (in and out by 20, back to the default); false for any other key. */
bool handleZoomKey(keyboard::Shortcuts& keys, const juce::KeyPress& key, FlatSlider& slider);

} // namespace poolviews
