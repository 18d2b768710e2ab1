#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pattern
{

/**
    Copies pictures that cover every pixel of their rectangle into a software
    rendered context row by row, as whole rows of memory.

    Drawing an image through a context converts and blends it pixel by pixel,
    even where nothing shows through it; the cells of a large grid are
    millions of such pixels on every full paint. Where the context renders in
    memory into an image of the picture's own pixel format, only translated and
    clipped to rectangles, the rows are copied straight into its pixels: what
    drawing the image at full opacity gives, since an opaque pixel replaces the
    one under it. Any other context is drawn through as before.
*/
namespace opaqueimage
{

/** The pixel format in which an opaque picture can be copied straight into this context (RGB where none can).
 */
juce::Image::PixelFormat formatFor(juce::Graphics& g);

/**
    Puts the image's pixels at `position` in the context's coordinates, all at
    full opacity, whatever colour or opacity the context holds. The image's
    pixels must be opaque.
*/
void draw(juce::Graphics& g, const juce::Image& image, juce::Point<int> position);

/** Whether draw() would copy straight into this context's pixels (for tests and benchmarks). */
bool copiesDirectly(juce::Graphics& g, const juce::Image& image);

} // namespace opaqueimage

} // namespace pattern
