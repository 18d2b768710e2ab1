/*
 * Picks one of the shared fonts by style number and returns it at the requested height.
 */
#include "ui/pages/panel/PanelFont.h"

#include "foundation/resources/FontHolder.h"

namespace panel
{

juce::Font makePanelFont(int fontStyle, float height)
{
    auto& fonts = *FontHolder::getInstance();
    juce::Font font;
    switch (fontStyle)
    {
    case 0:
        font = fonts.getLightFont();
        break;
    case 2:
        font = fonts.getSemiboldFont();
        break;
    case 3:
        font = fonts.getBoldFont();
        break;
    // Style 1 lands here along with unknown numbers, so an out-of-range attribute still gives a
    // usable font.
    default:
        font = fonts.getRegularFont();
        break;
    }
    // JUCE keeps the height within 0.1 and 10000 itself.
    font.setHeight(height);
    return font;
}

} // namespace panel
