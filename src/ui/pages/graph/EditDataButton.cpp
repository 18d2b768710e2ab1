/*
 * Keeps an edit button beside a module box, as a child of an overlay component rather than of the
 * box. show creates the button and hands over to updatePosition, which attaches, places or
 * detaches it according to the box's height; hide destroys it. Both may be called repeatedly, and
 * a click goes to the controller of the box, if it has one.
 */
#include "ui/pages/graph/EditDataButton.h"

#include "patch/operators/SubComponentFactory.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"

namespace
{

/** The state image with a disc of diameter 34 behind the icon, brighter for each later state. */
std::unique_ptr<juce::Drawable> onDisc(const juce::Drawable& icon, int visualState)
{
    auto composite = std::make_unique<juce::DrawableComposite>();
    auto disc = std::make_unique<juce::DrawablePath>();
    juce::Path circle;
    // The ellipse runs from -9 to 25 on both axes, so its centre is (8, 8).
    circle.addEllipse(-9.0f, -9.0f, 34.0f, 34.0f);
    disc->setPath(circle);
    disc->setFill(juce::Colour(0xff101010).brighter((float)visualState * 0.125f));
    // The composite takes ownership of released children and paints them in order, so the disc
    // must be added before the icon.
    composite->addAndMakeVisible(disc.release());
    composite->addAndMakeVisible(icon.createCopy().release());
    composite->resetBoundingBoxToContentArea();
    return composite;
}

} // namespace

RackModule::EditDataButton::EditDataButton(RackModule& boxToUse, juce::Component& overlay)
    : box(boxToUse), parent(overlay)
{
}

RackModule::EditDataButton::~EditDataButton()
{
    hide();
}

bool RackModule::EditDataButton::stripContains(juce::Rectangle<int> area, juce::Point<int> p)
{
    // For a box at (100, 50) sized 80 by 20, x from 180 to 215 and y from 46 to 81 count.
    const int right = area.getRight();
    return p.x >= right && p.x < right + 36 && p.y >= area.getY() - 4 &&
           p.y < area.getY() + std::max(32, area.getHeight());
}

void RackModule::EditDataButton::updatePosition()
{
    if (button == nullptr)
        return;
    if (box.getHeight() < minimumBoxHeight)
    {
        // The button is only detached, not destroyed, so it can return when the box grows tall
        // enough again.
        parent.removeChildComponent(button.get());
        return;
    }
    if (button->getParentComponent() != &parent)
        parent.addAndMakeVisible(*button);
    button->toFront(false);
    // The position is given in box coordinates and converted, since the button lives in the
    // overlay.
    button->setBounds(parent.getLocalArea(&box, juce::Rectangle<int>(box.getWidth() + 2, 0, 32, 32)));
}

void RackModule::EditDataButton::show()
{
    if (button != nullptr)
        return;
    button = component::makeSvgPushButton("plugin/edit.svg");
    for (int state = 0; state < 3; ++state)
        if (auto* icon = button->getImage(state))
            button->setImage(state, onDisc(*icon, state));
    button->setWantsKeyboardFocus(false);
    button->addListener(this);
    button->setAlwaysOnTop(true);
    updatePosition();
}

void RackModule::EditDataButton::hide()
{
    if (button == nullptr)
        return;
    // The listener goes before the button is destroyed; the destructor takes this path too.
    button->removeListener(this);
    button.reset();
}

bool RackModule::EditDataButton::contains(juce::Point<int> canvasPoint) const
{
    return stripContains(box.getBounds(), canvasPoint);
}

void RackModule::EditDataButton::pushButtonClicked(mivo::PushButton*)
{
    if (auto* controller = box.getController())
        controller->edit();
}
