/*
 * Lays text out into a glyph arrangement ahead of time, so that painting just draws the stored
 * glyphs.
 */
#include "ui/pages/panel/MLTextComponent.h"

#include "ui/pages/panel/EditBackdrop.h"
#include "ui/pages/panel/PanelFont.h"

namespace panel
{

void MLTextComponent::setContent(const Content& next)
{
    // Compared before content is overwritten, or the old values would be lost.
    const bool relayout =
        next.text != content.text || next.fontSize != content.fontSize || next.fontStyle != content.fontStyle;
    content = next;
    if (relayout)
        layOut();
    repaint();
}

void MLTextComponent::resized()
{
    // The wrap width follows the component's width.
    layOut();
}

void MLTextComponent::layOut()
{
    // Adding text appends to the arrangement, so the old glyphs must go first. At width 200 the
    // lines wrap at 192, leaving 4 on each side.
    glyphs.clear();
    const auto font = makePanelFont(content.fontStyle, content.fontSize);
    glyphs.addJustifiedText(font, content.text, 4.0f, font.getAscent() + 4.0f, (float)getWidth() - 8.0f,
                            juce::Justification::left);
    ++layouts;
}

void MLTextComponent::paint(juce::Graphics& g)
{
    if (content.editMode)
        paintEditBackdrop(g, getLocalBounds());
    g.setColour(content.textColour);
    glyphs.draw(g);
}

} // namespace panel
