/*
 * Draws a two-state box with a text beside it and turns left clicks and the Return key into state
 * changes that its listeners hear about. User input ends in toggle, which always flips and
 * notifies, while setChecked filters out calls that change nothing. Painting reads the state
 * afresh, so a change needs no more than a repaint to show.
 */
#include "widgets/controls/Checkbox.h"

#include "foundation/resources/SvgResourceHolder.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
constexpr int iconColumnWidth = 20;

// Returns null when loading throws a standard exception; paint then leaves the box out but still
// draws the text. The enabled icon is a copy from the shared holder, the disabled one is loaded
// with half-transparent colours.
std::unique_ptr<juce::Drawable> checkboxIcon(bool checked, bool enabled)
{
    const juce::String path = checked ? "framework/checked.svg" : "framework/unchecked.svg";

    try
    {
        if (enabled)
        {
            auto* holder = SvgResourceHolder::getInstance();
            return holder != nullptr ? holder->createCopy(path) : nullptr;
        }

        return loadRecolouredSvg(path,
                                 {{"icon", juce::Colour(0x80808080)}, {"tick", juce::Colour(0x80ffffff)}});
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}
} // namespace

Checkbox::Checkbox(const juce::String& textToShow) : text(textToShow), font(regularFont())
{
    setWantsKeyboardFocus(true);
}

void Checkbox::setChecked(bool shouldBeChecked, bool notify)
{
    if (shouldBeChecked == checked)
        return;

    checked = shouldBeChecked;
    repaint();

    if (notify)
        sendChange();
}

void Checkbox::setTextColour(juce::Colour colour)
{
    if (colour == textColour)
        return;

    textColour = colour;
    repaint();
}

void Checkbox::toggle()
{
    checked = !checked;
    repaint();
    sendChange();
}

void Checkbox::sendChange()
{
    listeners.call([this](Listener& l) { l.checkboxChanged(*this, checked); });
}

void Checkbox::mouseUp(const juce::MouseEvent& e)
{
    // The position is checked at release, so dragging off the component before letting go cancels
    // the click.
    if (isEnabled() && !readOnly && e.mods.isLeftButtonDown() && getLocalBounds().contains(e.getPosition()))
        toggle();
}

bool Checkbox::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled() || readOnly || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    toggle();
    return true;
}

void Checkbox::focusGained(FocusChangeType cause)
{
    // Stays set after the focus has gone, which is why paint also asks for the keyboard focus
    // itself.
    focusedByTab = cause == focusChangedByTabKey;
    repaint();
}

void Checkbox::focusLost(FocusChangeType)
{
    repaint();
}

void Checkbox::enablementChanged()
{
    repaint();
}

void Checkbox::paint(juce::Graphics& g)
{
    // Centres the 18 pixel icon: a height of 30 gives y = 6, and the focus square then starts at 4
    // to leave 2 pixels around it.
    const auto y = (float)(getHeight() - 18) / 2.0f;

    if (hasKeyboardFocus(true) && isEnabled() && focusedByTab)
    {
        g.setColour(getStyleColour(2));
        g.fillRect(0.0f, y - 2.0f, 22.0f, 22.0f);
    }

    if (auto icon = checkboxIcon(checked, isEnabled()))
        icon->drawWithin(g, {2.0f, y, 18.0f, 18.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);

    auto area = getLocalBounds();
    area.removeFromLeft(juce::jmin(getWidth(), gap + iconColumnWidth));

    g.setColour(isEnabled() ? textColour : textColour.withMultipliedAlpha(0.5f));
    g.setFont(font);
    g.drawText(text, area, juce::Justification::centredLeft, true);
}
