/*
 * Implements the controllers and the toggle through which a sheet changes an operator's pins. Each
 * one reads its current state from the attribute and listens to the patch or to the attribute, so
 * that its row follows changes made elsewhere. Edits become actions run by the ActionHandler, and
 * they address the attribute through an accessor. The patch's cables decide what may change: they
 * raise the lowest pin count and lock pin types and optional categories.
 */
#include "ui/sheets/modules/PinRows.h"

#include "foundation/undo/ActionHandler.h"
#include "patch/Patch.h"
#include "ui/sheets/modules/Reachable.h"
#include "values/actions/SetNumPinsAction.h"
#include "values/actions/SetPinNameAction.h"
#include "values/actions/SetValueAction.h"
#include "values/actions/SetVisibilityAction.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "values/pins/OptionalPinCategories.h"
#include "values/pins/PinsConfig.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/properties/Notification.h"

#include <algorithm>

// Scans every cable of the patch and keeps the largest count that any cabled pin needs. With
// firstCounted 2 and an attribute minimum of 1, a cable on pin 5 needs 5 - 2 + 1 = 4 pins, so the
// result is 4.
int pinrows::minimumPinCount(const Patch& patch, int operatorId, int direction, const std::set<int>& excluded,
                             int firstCounted, int attributeMinimum)
{
    int minimum = attributeMinimum;
    for (auto& cable : patch.getCables())
    {
        int pin;
        if (direction == inlets && cable.getDestinationId() == operatorId)
            pin = cable.getInlet();
        else if (direction == outlets && cable.getSourceId() == operatorId)
            pin = cable.getOutlet();
        else
            continue;
        // A cabled pin below firstCounted gives zero or less, for example 0 - 2 + 1 = -1, so it
        // cannot raise a minimum that is already positive.
        if (excluded.count(pin) == 0)
            minimum = std::max(minimum, pin - firstCounted + 1);
    }
    return minimum;
}

bool pinrows::isPinCabled(const Patch& patch, int operatorId, int direction, int pin)
{
    for (auto& cable : patch.getCables())
    {
        if (direction == inlets && cable.getDestinationId() == operatorId && cable.getInlet() == pin)
            return true;
        if (direction == outlets && cable.getSourceId() == operatorId && cable.getOutlet() == pin)
            return true;
    }
    return false;
}

//==============================================================================
PinCountController::PinCountController(ActionHandler& handler, Patch& patch, int operatorId, int direction,
                                       std::set<int> excluded, int firstCounted,
                                       PersistableAttribute& watched)
    : handler(handler), patch(patch), operatorId(operatorId), direction(direction),
      excluded(std::move(excluded)), firstCounted(firstCounted)
{
    relay.add(watched);
    // Cables matter as well as the attribute: connecting or removing one can move the minimum
    // while the count stays the same.
    patch.addListener(this);
}

PinCountController::~PinCountController()
{
    // The patch is held by reference and must not keep a pointer to a destroyed listener.
    patch.removeListener(this);
}

void PinCountController::setValue(double n)
{
    // The cast drops the fraction, so 3.9 asks for 3 pins. If the count is already 3, no action is
    // made and the undo history stays as it was.
    const int newCount = (int)n;
    if (!reachable() || newCount == count())
        return;
    // The true lets quick successive edits meld, unlike the name and visibility edits below, which
    // pass false.
    handler.performAction(makeAction(newCount), true);
}

// Worked out afresh from the cables on each call, so no stored minimum can go stale.
double PinCountController::getMinimum()
{
    return pinrows::minimumPinCount(patch, operatorId, direction, excluded, firstCounted, minimumCount());
}

// Sent by way of the message thread, while a change of the patch is broadcast directly.
void PinCountController::attributeChanged(PersistableAttribute&)
{
    broadcastOnMessageThread(*this);
}

//==============================================================================
NumPinsController::NumPinsController(ActionHandler& handler, Patch& patch, int operatorId, int direction,
                                     std::set<int> excluded, int firstCounted,
                                     std::shared_ptr<Accessor<PinsConfig>> access)
    : PinCountController(handler, patch, operatorId, direction, std::move(excluded), firstCounted,
                         *access->get()),
      accessor(std::move(access)), attribute(*accessor->get())
{
}

int NumPinsController::count() const
{
    return attribute.getNumPins();
}
int NumPinsController::minimumCount() const
{
    return attribute.getMinimumPins();
}
int NumPinsController::maximumCount() const
{
    return attribute.getMaximumPins();
}
bool NumPinsController::reachable() const
{
    return sheetrows::isReachable(*accessor);
}

std::shared_ptr<AbstractAction> NumPinsController::makeAction(int newCount) const
{
    return makeSetNumPinsAction(newCount, accessor);
}

//==============================================================================
NumPinsSpinnerController::NumPinsSpinnerController(ActionHandler& handler, Patch& patch, int operatorId,
                                                   int direction, std::set<int> excluded, int firstCounted,
                                                   std::shared_ptr<Accessor<CnAttrInt>> access)
    : PinCountController(handler, patch, operatorId, direction, std::move(excluded), firstCounted,
                         *access->get()),
      accessor(std::move(access)), attribute(*accessor->get())
{
}

int NumPinsSpinnerController::count() const
{
    return attribute.getValue();
}
int NumPinsSpinnerController::minimumCount() const
{
    return attribute.getMinimum();
}
int NumPinsSpinnerController::maximumCount() const
{
    return attribute.getMaximum();
}
bool NumPinsSpinnerController::reachable() const
{
    return sheetrows::isReachable(*accessor);
}

std::shared_ptr<AbstractAction> NumPinsSpinnerController::makeAction(int newCount) const
{
    // This action takes the old value as well as the new one, so the current count is read at the
    // moment of the edit.
    return attribute::SetValueAction<CnAttrInt>::make(attribute.getValue(), newCount, accessor);
}

//==============================================================================
PinTypeController::PinTypeController(Patch& patch, int operatorId, int direction, int pin)
    : patch(patch), operatorId(operatorId), direction(direction), pin(pin),
      enabled(!pinrows::isPinCabled(patch, operatorId, direction, pin))
{
    // Only the patch is watched here. A subclass that shows an attribute has to add it to the
    // relay itself.
    patch.addListener(this);
}

PinTypeController::~PinTypeController()
{
    patch.removeListener(this);
}

void PinTypeController::broadcasterChanged(Broadcaster&)
{
    const bool now = !pinrows::isPinCabled(patch, operatorId, direction, pin);
    // The patch also reports changes that have nothing to do with this pin, so the row is told
    // only when the lock really flips.
    if (now == enabled)
        return;
    // Stored before the broadcast, because listeners that ask isEnabled() in response must get the
    // new state.
    enabled = now;
    broadcast();
}

//==============================================================================
PinNameController::PinNameController(ActionHandler& handler, int pin,
                                     std::shared_ptr<Accessor<PinsConfig>> access)
    : handler(handler), pin(pin), accessor(std::move(access)), attribute(*accessor->get())
{
    // Watching the attribute brings the row up to date when the name changes by another route,
    // such as undo.
    relay.add(attribute);
}

juce::String PinNameController::getValue() const
{
    return attribute.getPinName(pin);
}

void PinNameController::setValue(const juce::String& text)
{
    if (!sheetrows::isReachable(*accessor))
        return;
    // The action carries the pin index and the new text. The false keeps each rename a separate
    // undo step.
    handler.performAction(makeSetPinNameAction(pin, text, accessor), false);
}

//==============================================================================
ShowPropertyPinComp::ShowPropertyPinComp(ActionHandler& handler, Patch& patch, int operatorId,
                                         const juce::String& category)
    : handler(handler), patch(patch), operatorId(operatorId), category(category),
      accessor(
          OperatorAttributeAccessorFactory(patch, operatorId).create<OptionalPinCategories>("optionalPins")),
      categories(*accessor->get())
{
    // Null when the operator does not declare the category. The eye then shows as off, and a click
    // on it is turned back in toggleStateChanged().
    auto* declared = categories.findCategory(category);
    toggle = component::makeImageToggleButton("plugin/visual_properties.svg", "plugin/visibility-off.svg",
                                              getStyleColour(9), getStyleColour(11));
    toggle->setEnabled(isUnlocked());
    toggle->setToggleState(declared != nullptr && declared->isEnabled(), false);
    toggle->setTooltip("Show/hide this property's inlets and outlets");
    addAndMakeVisible(*toggle);

    relay.add(categories);
    patch.addListener(this);
    // Added last, so that setting the initial state above cannot reach toggleStateChanged() and
    // create an action.
    toggle->addListener(this);
}

ShowPropertyPinComp::~ShowPropertyPinComp()
{
    toggle->removeListener(this);
    patch.removeListener(this);
}

mivo::ToggleButton& ShowPropertyPinComp::getToggle() const noexcept
{
    return *toggle;
}

void ShowPropertyPinComp::resized()
{
    // One pixel is left free on each side, so a 22 by 22 component gets a 20 by 20 toggle at (1,
    // 1).
    auto area = getLocalBounds().reduced(1);
    toggle->setBounds(area.getX(), area.getY(), std::max(0, area.getWidth()), std::max(0, area.getHeight()));
}

bool ShowPropertyPinComp::isUnlocked() const
{
    return categories.isCategoryUnconnected(operatorId, category, patch);
}

// Follows the stored state only. Whether the eye can be clicked depends on the cables and is
// handled in broadcasterChanged().
void ShowPropertyPinComp::attributeChanged(PersistableAttribute&)
{
    auto* declared = categories.findCategory(category);
    toggle->setToggleState(declared != nullptr && declared->isEnabled(), false);
}

void ShowPropertyPinComp::broadcasterChanged(Broadcaster&)
{
    toggle->setEnabled(isUnlocked());
}

// The button has already flipped when this runs, but the attribute decides. Both arguments are
// ignored, and the new visibility is the opposite of the stored one.
void ShowPropertyPinComp::toggleStateChanged(mivo::ToggleButton*, bool)
{
    auto* declared = categories.findCategory(category);
    if (declared == nullptr || !sheetrows::isReachable(*accessor) || !isUnlocked())
    {
        // The click is refused, so the button goes back to the stored state. Without this the eye
        // would show a visibility that the operator does not have.
        toggle->setToggleState(declared != nullptr && declared->isEnabled(), false);
        return;
    }
    // If the category is stored as enabled, this asks for false, and the other way round.
    handler.performAction(makeSetVisibilityAction(accessor, category, !declared->isEnabled()), false);
}

//==============================================================================
PinProperty::PinProperty(const juce::String& label, std::unique_ptr<ShowPropertyPinComp> component)
    : PropertyEditor(label, 1, std::move(component), 22, 22)
{
}

void PinProperty::resized()
{
    const auto area = getEditorBounds();
    const int h = area.getHeight();
    // The width is taken from the height to keep the eye square, and x is set so that the right
    // edge stays at 130: a height of 22 gives x 108.
    getEditorComponent()->setBounds(130 - h, area.getY(), h, h);
}

std::unique_ptr<ShowPropertyPinComp> makeShowPropertyPinComp(ActionHandler& handler, Patch& patch,
                                                             int operatorId, const juce::String& category)
{
    return std::make_unique<ShowPropertyPinComp>(handler, patch, operatorId, category);
}

std::unique_ptr<PinProperty> makePinProperty(ActionHandler& handler, Patch& patch, int operatorId,
                                             const juce::String& label, const juce::String& category)
{
    return std::make_unique<PinProperty>(label,
                                         makeShowPropertyPinComp(handler, patch, operatorId, category));
}
