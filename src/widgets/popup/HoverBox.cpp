/*
 * Shows a content component in a framed box that stays modal until dismissed. A caller can get the
 * bounds from placeNear and hand them to show, whose constructor call does the whole set-up.
 * Escape and a permitted outside click both go through dismiss to closeModalComponent; the modal
 * manager then deletes the box, and its destructor hands the focus back.
 */
#include "widgets/popup/HoverBox.h"

#include <algorithm>

namespace
{
const juce::DropShadow hoverShadow{juce::Colour(0xc0000000), 14, {0, 0}};
} // namespace

juce::Component::SafePointer<HoverBox> HoverBox::show(juce::Component* content, juce::Component* parent,
                                                      const juce::Rectangle<int>& bounds,
                                                      bool dismissOnOutsideClick)
{
    jassert(parent != nullptr);
    // Owned by the modal manager from here on: it deletes the box when the box is dismissed.
    return new HoverBox(content, parent, bounds, dismissOnOutsideClick);
}

// previousFocus is read in the initialiser list, before toFront and the modal state move the focus
// to the box.
HoverBox::HoverBox(juce::Component* contentToOwn, juce::Component* parent, const juce::Rectangle<int>& bounds,
                   bool dismissOnClickOutside)
    : content(contentToOwn), dismissOnOutsideClick(dismissOnClickOutside), shadower(hoverShadow),
      previousFocus(juce::Component::getCurrentlyFocusedComponent())
{
    content->setTopLeftPosition(1, 1);
    addAndMakeVisible(*content);
    parent->addChildComponent(this);
    toFront(true);
    setAlwaysOnTop(true);
    // Only the position survives from bounds; the next line sets the size from the content.
    setBounds(bounds);
    setSize(content->getWidth() + 2, content->getHeight() + 2);
    setVisible(true);
    setOpaque(true);
    shadower.setOwner(this);
    enterModalState(true, nullptr, true);
}

HoverBox::~HoverBox()
{
    // The content goes first, while weak references to the box still hold.
    content.reset();

    if (auto* focus = previousFocus.getComponent())
        focus->grabKeyboardFocus();
}

juce::Rectangle<int> HoverBox::placeNear(juce::Component* parent, const juce::Rectangle<int>& target,
                                         int width, int height)
{
    jassert(parent != nullptr);
    const int parentWidth = parent->getWidth(), parentHeight = parent->getHeight();

    // For a target at (100, 50) sized 40 x 20 and content of 80 x 30, y is 50 - 32 = 18 and x
    // below is 120 - 41 = 79, so the box ends at the target's top edge.
    int y = target.getY() - (height + 2);

    if (y < 0)
    {
        y = target.getBottom();

        // With no room below either, the box goes to the parent's top and may cover the target.
        if (parentHeight < y + height + 2)
            y = 0;
    }

    int x = std::max(2, target.getWidth() / 2 + target.getX() - (width + 2) / 2);

    // In a parent 400 wide, content 80 wide is moved to x 316 once x reaches 317; the box then
    // ends at 398.
    if (x + width + 3 >= parentWidth)
        x = parentWidth - width - 4;

    return {x, y, width + 2, height + 2};
}

juce::Rectangle<int> HoverBox::targetBounds(const juce::Rectangle<int>& r)
{
    return {r.getX() - 1, r.getY() - 1, std::max(0, r.getWidth() + 2), std::max(0, r.getHeight() + 2)};
}

void HoverBox::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff101010));
}

bool HoverBox::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::escapeKey))
    {
        dismiss();
        return true;
    }

    // True marks the key as used, so a box that ignores outside clicks also keeps other keys from
    // its parents.
    return !dismissOnOutsideClick;
}

void HoverBox::childBoundsChanged(juce::Component*)
{
    // The content is null while the destructor's reset deletes it.
    if (content != nullptr)
        setSize(content->getWidth() + 2, content->getHeight() + 2);
}

void HoverBox::inputAttemptWhenModal()
{
    if (dismissOnOutsideClick)
        dismiss();
}

void HoverBox::dismiss()
{
    closeModalComponent(this);
}

void closeModalComponent(juce::Component* component)
{
    if (component == nullptr)
        return;

    // The modal manager deletes the component later, from the message loop, so it can still be
    // hidden on the next line.
    component->exitModalState(0);
    component->setVisible(false);
}
