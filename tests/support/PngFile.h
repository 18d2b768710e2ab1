#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{

/** Writes the image as a PNG file, replacing what the file held, so that a picture can be looked at. */
inline void writePng(const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream out(file);
    out.setPosition(0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream(image, out);
}

} // namespace testsupport
