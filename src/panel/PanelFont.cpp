#include "panel/PanelFont.h"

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
    default:
        font = fonts.getRegularFont();
        break;
    }
    // JUCE keeps heights within 0.1 and 10000 itself; a NaN would not be kept.
    font.setHeight(std::isfinite(height) ? height : 15.0f);
    return font;
}

} // namespace panel
