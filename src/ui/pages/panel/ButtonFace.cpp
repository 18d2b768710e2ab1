/*
 * Paints a button in three layers: fill, optional border, then label. The visual state shades the
 * fill and the text, while the border keeps its colour. Any state other than over or pressed
 * leaves the colours as given.
 */
#include "ui/pages/panel/ButtonFace.h"

#include "ui/pages/panel/ControllerBase.h"
#include "ui/pages/panel/PanelFont.h"
#include "widgets/buttons/Button.h"
#include "widgets/lookandfeel/Theme.h"

namespace panel
{

juce::Colour shadeForState(juce::Colour colour, int visualState)
{
    if (visualState == mivo::Button::over)
        return Theme::shadeForContrast(colour, 0.1f);
    if (visualState == mivo::Button::pressed)
        return Theme::shadeForContrast(colour, 0.15f);
    return colour;
}

void paintButtonFace(juce::Graphics& g, juce::Rectangle<int> bounds, const ButtonFace& face,
                     juce::Colour fill, juce::Colour text, const juce::String& label, int visualState)
{
    // A stroke is centred on its path, so the frame is inset to keep the border inside the bounds:
    // 100 by 30 with a border of 2 gives 98 by 28 at (1, 1).
    const auto b = bounds.toFloat();
    const auto r = cappedRadius(face.radius, b);
    const auto frame = insetFrame(b, face.borderWidth);

    g.setColour(shadeForState(fill, visualState));
    g.fillRoundedRectangle(frame, r);

    if (face.borderWidth > 0.0f)
    {
        g.setColour(face.borderColour);
        g.drawRoundedRectangle(frame, r, face.borderWidth);
    }

    g.setColour(shadeForState(text, visualState));
    g.setFont(makePanelFont(face.fontStyle, face.fontSize));
    g.drawText(label, bounds, juce::Justification::centred, false);
}

} // namespace panel
