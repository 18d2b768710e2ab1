#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace rack
{

/**
    The drawable of each operator icon kind (1 to 16) that the module boxes paint,
    loaded once by the canvas from the asset packages. A kind whose file is
    missing or does not decode has no entry, and its boxes draw no icon. Message
    thread.
*/
std::map<int, std::unique_ptr<juce::Drawable>> makeModuleIcons();

/**
    A drawable flattened into its filled outlines, one path per colour in drawing
    order, placed in `target` keeping its aspect ratio (centred). Filling these
    costs a fraction of drawing the drawable, which a thousand boxes do on every
    full repaint.
*/
struct FlatIcon
{
    std::vector<std::pair<juce::Colour, juce::Path>> layers;

    void draw(juce::Graphics& g) const;
};

FlatIcon flatten(const juce::Drawable& drawable, juce::Rectangle<float> target);

/** The shared drawing of a box's error mark; null when the asset is missing. */
const juce::Drawable* errorIcon();

} // namespace rack
