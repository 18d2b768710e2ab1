#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** A named group of an SVG and the fill colour it gets. */
struct SvgGroupColour
{
    const char* group;
    juce::Colour colour;
};

/**
    A copy of an SVG of the asset packages ("plugin/stepper-up.svg") with each
    named group filled in its colour. The caller owns the copy; null when the
    path names no drawable (a missing file or one that does not decode), so
    that a widget simply shows no image for it. A group the file lacks
    changes nothing. Message thread.
*/
std::unique_ptr<juce::Drawable> loadRecolouredSvg(const juce::String& path,
                                                  const std::vector<SvgGroupColour>& groups);

/** loadRecolouredSvg with the group "icon" filled in the colour. */
std::unique_ptr<juce::Drawable> loadIcon(const juce::String& path, juce::Colour colour);
