/*
 * Implements undoable edits of areas, colours, pins, short texts and category visibility. An
 * action holds a shared accessor plus the old and new state, and looks its target up again
 * whenever it runs, so no raw pointer to the attribute is kept between steps. The make functions
 * for pins and texts read the old state from the target, so they must be called before the edit is
 * made; those for areas and colours take it from the caller. Creating an action changes nothing
 * until perform runs.
 */
#include "values/OperatorAttributeActions.h"

#include <cstring>

namespace
{

std::array<char, SetRtStringAction::textBytes> cutText(const char* text)
{
    // The array starts zero-filled and the length limit is one byte less than its size, which
    // leaves room for the terminating zero. The text is copied, so the caller's pointer need not
    // outlive the call.
    std::array<char, SetRtStringAction::textBytes> result{};
    const auto length = RtStringAttr::fittingLength(text, SetRtStringAction::textBytes - 1);
    if (length > 0)
        std::memcpy(result.data(), text, static_cast<size_t>(length));
    return result;
}

} // namespace

SetAreaAction::SetAreaAction(std::shared_ptr<const Accessor<AreaAttribute>> a, juce::Rectangle<int> o,
                             juce::Rectangle<int> n)
    : accessor(std::move(a)), oldBounds(o), newBounds(n)
{
}

bool SetAreaAction::perform()
{
    accessor->get()->setBounds(newBounds);
    return true;
}

bool SetAreaAction::undo()
{
    accessor->get()->setBounds(oldBounds);
    return true;
}

// Melding needs the same kind of action on the same attribute object. The accessors are resolved
// and their targets compared, because two different accessors may lead to one attribute.
bool SetAreaAction::canMeldWith(const MeldableAction* later) const
{
    auto* other = dynamic_cast<const SetAreaAction*>(later);
    return other != nullptr && accessor->get() == other->accessor->get();
}

void SetAreaAction::meldWith(const MeldableAction* later)
{
    // Only the end position moves on, and oldBounds stays at the start of the gesture: A to B
    // melded with B to C becomes A to C. The static_cast relies on canMeldWith having accepted
    // this action.
    newBounds = static_cast<const SetAreaAction*>(later)->newBounds;
}

SetColourAction::SetColourAction(juce::Colour o, juce::Colour n,
                                 std::shared_ptr<const Accessor<ColourProperty>> a)
    : oldColour(o), newColour(n), accessor(std::move(a))
{
}

bool SetColourAction::perform()
{
    accessor->get()->setColour(newColour);
    return true;
}

bool SetColourAction::undo()
{
    accessor->get()->setColour(oldColour);
    return true;
}

SetPinNameAction::SetPinNameAction(int i, const juce::String& o, const juce::String& n,
                                   std::shared_ptr<const Accessor<PinsConfig>> a)
    : index(i), oldName(o), newName(n), accessor(std::move(a))
{
}

bool SetPinNameAction::perform()
{
    // The result of the setter is passed on, so a refused name is reported to the caller as a
    // failed step.
    return accessor->get()->setPinName(index, newName);
}

bool SetPinNameAction::undo()
{
    return accessor->get()->setPinName(index, oldName);
}

SetPinTypeAction::SetPinTypeAction(int i, int ot, int nt, bool oa, bool na,
                                   std::shared_ptr<const Accessor<PinsConfig>> a)
    : index(i), oldType(ot), newType(nt), oldActive(oa), newActive(na), accessor(std::move(a))
{
}

bool SetPinTypeAction::perform()
{
    // Type and active flag travel together in one call, so undo brings back both and not just the
    // type.
    return accessor->get()->setPinType(index, newType, newActive);
}

bool SetPinTypeAction::undo()
{
    return accessor->get()->setPinType(index, oldType, oldActive);
}

SetNumPinsAction::SetNumPinsAction(int o, int n, std::shared_ptr<const Accessor<PinsConfig>> a,
                                   std::map<int, PinsConfig::Pin> removed)
    : oldCount(o), newCount(n), accessor(std::move(a)), removedPins(std::move(removed))
{
}

bool SetNumPinsAction::perform()
{
    // The count was already constrained by makeSetNumPinsAction, so redo asks for the same number
    // that the removed pins were worked out from.
    accessor->get()->resize(newCount);
    return true;
}

bool SetNumPinsAction::undo()
{
    auto* pins = accessor->get();
    // Grow the list before restoring: the removed pins need their places back before their
    // settings can be written into them.
    pins->resize(oldCount);
    pins->restorePins(removedPins);
    return true;
}

SetRtStringAction::SetRtStringAction(std::shared_ptr<const Accessor<RtStringAttr>> a, const char* o,
                                     const char* n)
    : accessor(std::move(a)), oldText(cutText(o)), newText(cutText(n))
{
}

bool SetRtStringAction::perform()
{
    accessor->get()->setText(newText.data());
    return true;
}

bool SetRtStringAction::undo()
{
    accessor->get()->setText(oldText.data());
    return true;
}

// The opposite of the new flag is only a starting value for previous; perform replaces it with the
// real flag when it finds the category.
SetVisibilityAction::SetVisibilityAction(std::shared_ptr<const Accessor<OptionalPinCategories>> a,
                                         const juce::String& c, bool e)
    : accessor(std::move(a)), category(c), enabled(e), previous(!e)
{
}

bool SetVisibilityAction::perform()
{
    auto* categories = accessor->get();

    // Remember the flag as it is now, so that undo puts back what the user saw
    // even when the category already had the flag this action sets.
    if (auto* found = categories->findCategory(category))
    {
        // Must be read before the call below overwrites it. A redo records it afresh.
        previous = found->isEnabled();
        categories->setCategoryEnabled(category, enabled);
    }

    return true;
}

bool SetVisibilityAction::undo()
{
    auto* categories = accessor->get();

    // A category that no longer exists is skipped, and the step still counts as done.
    if (categories->findCategory(category) != nullptr)
        categories->setCategoryEnabled(category, previous);

    return true;
}

std::shared_ptr<SetAreaAction> makeSetAreaAction(std::shared_ptr<const Accessor<AreaAttribute>> accessor,
                                                 juce::Rectangle<int> oldBounds,
                                                 juce::Rectangle<int> newBounds)
{
    return std::make_shared<SetAreaAction>(std::move(accessor), oldBounds, newBounds);
}

std::shared_ptr<SetColourAction> makeSetColourAction(juce::Colour oldColour, juce::Colour newColour,
                                                     std::shared_ptr<const Accessor<ColourProperty>> accessor)
{
    return std::make_shared<SetColourAction>(oldColour, newColour, std::move(accessor));
}

std::shared_ptr<SetPinNameAction> makeSetPinNameAction(int index, const juce::String& newName,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor)
{
    // Read the name before the accessor is moved into the action, which leaves this pointer empty.
    const auto oldName = accessor->get()->getPinName(index);
    return std::make_shared<SetPinNameAction>(index, oldName, newName, std::move(accessor));
}

std::shared_ptr<SetPinTypeAction> makeSetPinTypeAction(int index, int newType, bool newActive,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor)
{
    auto* pins = accessor->get();
    // Both old values are taken now, while the pin still has the state that undo must return to.
    const auto oldType = pins->getPinType(index);
    const auto oldActive = pins->isPinActive(index);
    return std::make_shared<SetPinTypeAction>(index, oldType, newType, oldActive, newActive,
                                              std::move(accessor));
}

std::shared_ptr<SetNumPinsAction> makeSetNumPinsAction(int newCount,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor)
{
    auto* pins = accessor->get();
    const auto current = pins->getPins();
    const auto oldCount = static_cast<int>(current.size());
    // Use the constrained count from here on, so that the pins saved below are exactly those the
    // resize drops.
    const auto count = pins->constrainCount(newCount);

    // Going from 5 pins to 3 saves pins 3 and 4 under their own indexes. When the list grows or
    // keeps its size the loop does not run and the map stays empty.
    std::map<int, PinsConfig::Pin> removed;
    for (auto i = count; i < oldCount; ++i)
        removed[i] = current[static_cast<size_t>(i)];

    return std::make_shared<SetNumPinsAction>(oldCount, count, std::move(accessor), std::move(removed));
}

std::shared_ptr<SetRtStringAction>
makeSetRtStringAction(std::shared_ptr<const Accessor<RtStringAttr>> accessor, const char* newText)
{
    // This buffer ends with the function, which is fine because the action's constructor copies
    // it.
    char oldText[SetRtStringAction::textBytes];
    accessor->get()->copyText(oldText, SetRtStringAction::textBytes);
    return std::make_shared<SetRtStringAction>(std::move(accessor), oldText, newText);
}

std::shared_ptr<SetVisibilityAction>
makeSetVisibilityAction(std::shared_ptr<const Accessor<OptionalPinCategories>> accessor,
                        const juce::String& category, bool enabled)
{
    return std::make_shared<SetVisibilityAction>(std::move(accessor), category, enabled);
}
