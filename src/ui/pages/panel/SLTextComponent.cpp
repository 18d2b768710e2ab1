/*
 * Draws one line of text from a stored content record, which is replaced whole and repainted on
 * each update.
 */
#include "ui/pages/panel/SLTextComponent.h"

#include "ui/pages/panel/EditBackdrop.h"
#include "ui/pages/panel/PanelFont.h"

namespace panel
{

void SLTextComponent::setContent(const Content& next)
{
    content = next;
    repaint();
}

juce::Justification SLTextComponent::justificationFor(int justification)
{
    // Each result also centres vertically; plain left or right would not.
    if (justification == 0)
        return juce::Justification::centredLeft;
    if (justification == 1)
        return juce::Justification::centred;
    return juce::Justification::centredRight;
}

void SLTextComponent::paint(juce::Graphics& g)
{
    // The backdrop has to be painted first, or it would cover the text.
    if (content.editMode)
        paintEditBackdrop(g, getLocalBounds());
    g.setColour(content.textColour);
    g.setFont(makePanelFont(content.fontStyle, content.fontSize));
    g.drawText(content.text, getLocalBounds(), justificationFor(content.justification), true);
}

} // namespace panel
