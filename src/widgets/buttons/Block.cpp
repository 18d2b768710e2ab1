/*
 * Paints one flat colour; JUCE skips painting behind opaque components, so the flag must follow
 * the colour's alpha.
 */
#include "widgets/buttons/Block.h"

namespace components
{

Block::Block(juce::Colour colourToFill) : colour(colourToFill)
{
    setOpaque(colour.isOpaque());
    setInterceptsMouseClicks(false, true);
}

void Block::paint(juce::Graphics& g)
{
    g.fillAll(colour);
}

} // namespace components
