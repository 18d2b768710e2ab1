/*
 * Keeps a checked flag and a ready-made image of it, which painting only draws. State and colour
 * changes go through rebuild(), and only a click reaches the listeners.
 */
#include "ui/pages/panel/CheckboxComp.h"

#include "widgets/gfx/Icons.h"

namespace panel
{

CheckboxComp::CheckboxComp()
{
    rebuild();
}

void CheckboxComp::setChecked(bool newChecked)
{
    if (newChecked == checked)
        return;
    checked = newChecked;
    rebuild();
}

void CheckboxComp::setColours(const Colours& newColours)
{
    colours = newColours;
    rebuild();
}

// The colours are baked into the loaded image, so a new state or colour needs a new image, not
// just a repaint.
void CheckboxComp::rebuild()
{
    if (checked)
        drawable = loadRecolouredSvg("framework/checked.svg",
                                     {{"tick", colours.onTick}, {"icon", colours.onBackground}});
    else
        drawable = loadRecolouredSvg("framework/unchecked.svg", {{"icon", colours.offBackground}});
    repaint();
}

void CheckboxComp::resized()
{
    const auto b = getLocalBounds().toFloat();
    const auto side = std::min(b.getWidth(), b.getHeight());
    // Bounds of 40 by 20 give a square of side 20 at (10, 0).
    tickArea = {b.getX() + b.getWidth() / 2.0f - side / 2.0f, b.getY() + b.getHeight() / 2.0f - side / 2.0f,
                side, side};
}

void CheckboxComp::paint(juce::Graphics& g)
{
    if (drawable != nullptr)
        drawable->drawWithin(g, tickArea, juce::RectanglePlacement::stretchToFit, 1.0f);
}

void CheckboxComp::mouseUp(const juce::MouseEvent& e)
{
    // In JUCE the mouse-up event still carries the button being released.
    if (!e.mods.isLeftButtonDown())
        return;
    if (!tickArea.contains(e.position) || !tickArea.contains(e.mouseDownPosition))
        return;

    checked = !checked;
    rebuild();
    // Copied before the calls, so each listener gets the state this click set even if one of them
    // calls setChecked().
    const bool now = checked;
    listeners.call([this, now](Listener& l) { l.checkboxChanged(*this, now); });
}

} // namespace panel
