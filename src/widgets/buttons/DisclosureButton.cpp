/*
 * Draws one of four preloaded icons, picked by the open and hover flags, and flips the open flag
 * on mouse release. Both colour setters load new drawables, because the tint is given at load
 * time. User clicks and calls from code meet in setOpen, which alone changes the flag and
 * notifies.
 */
#include "widgets/buttons/DisclosureButton.h"

#include "widgets/gfx/Icons.h"

namespace
{
const char* const showIcon = "framework/show.svg";
const char* const hideIcon = "framework/hide.svg";
} // namespace

DisclosureButton::DisclosureButton(int insetToUse) : inset(insetToUse)
{
    setIconColour(juce::Colour(0xff323232));
    setIconOverColour(juce::Colour(0xffd3d3d3));
}

DisclosureButton::~DisclosureButton() = default;

void DisclosureButton::setIconColour(juce::Colour colour)
{
    show = loadIcon(showIcon, colour);
    hide = loadIcon(hideIcon, colour);
    repaint();
}

void DisclosureButton::setIconOverColour(juce::Colour colour)
{
    showOver = loadIcon(showIcon, colour);
    hideOver = loadIcon(hideIcon, colour);
    repaint();
}

void DisclosureButton::setOpen(bool shouldBeOpen, bool notify)
{
    if (shouldBeOpen == open)
        return;

    open = shouldBeOpen;
    repaint();

    // Notification comes last: listeners already see the new state from isOpen, and one may delete
    // this button, so no member may be used afterwards.
    if (notify)
        listeners.call(*this, [this, shouldBeOpen](Listener& l) { l.disclosureChanged(this, shouldBeOpen); });
}

void DisclosureButton::paint(juce::Graphics& g)
{
    auto* icon = open ? (hover ? hideOver.get() : hide.get()) : (hover ? showOver.get() : show.get());
    if (icon == nullptr)
        return;

    // Clamping keeps the size from going negative: width 10 with inset 6 gives -2, which becomes
    // 0.
    const auto area = juce::Rectangle<int>(inset, inset, juce::jmax(getWidth() - 2 * inset, 0),
                                           juce::jmax(getHeight() - 2 * inset, 0));
    icon->drawWithin(g, area.toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void DisclosureButton::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void DisclosureButton::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void DisclosureButton::mouseUp(const juce::MouseEvent&)
{
    setOpen(!open, true);
}
