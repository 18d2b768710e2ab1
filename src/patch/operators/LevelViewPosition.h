#pragma once

#include <juce_graphics/juce_graphics.h>

namespace patch
{

/** What a macro offers to remember the graph editor's scroll position of its inner level. */
class LevelViewPosition
{
public:
    virtual ~LevelViewPosition() = default;
    virtual juce::Point<int> getLevelViewPosition() const = 0;
    virtual void setLevelViewPosition(juce::Point<int> position) = 0;
};

} // namespace patch
