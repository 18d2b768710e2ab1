#pragma once

#include "foundation/Accessor.h"
#include "foundation/MeldableAction.h"
#include "values/AreaAttribute.h"
#include "values/ColourProperty.h"
#include "values/OptionalPinCategories.h"
#include "values/PinsConfig.h"
#include "values/RtStringAttr.h"

#include <array>
#include <map>
#include <memory>

/*
    Undoable edits of the structured operator attributes. Each reaches its
    attribute through a shared accessor on every perform and undo (a target that
    is gone throws std::bad_cast), writes through the attribute's own mutator and
    notifies. Made by the factory functions below; message thread.
*/

/** Moves or resizes a box; successive moves of one box meld into one step. */
class SetAreaAction : public MeldableAction
{
public:
    SetAreaAction(std::shared_ptr<const Accessor<AreaAttribute>> accessor, juce::Rectangle<int> oldBounds,
                  juce::Rectangle<int> newBounds);

    bool perform() override;
    bool undo() override;
    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

private:
    std::shared_ptr<const Accessor<AreaAttribute>> accessor;
    juce::Rectangle<int> oldBounds;
    juce::Rectangle<int> newBounds;
};

class SetColourAction : public AbstractAction
{
public:
    SetColourAction(juce::Colour oldColour, juce::Colour newColour,
                    std::shared_ptr<const Accessor<ColourProperty>> accessor);

    bool perform() override;
    bool undo() override;

private:
    juce::Colour oldColour;
    juce::Colour newColour;
    std::shared_ptr<const Accessor<ColourProperty>> accessor;
};

/** Renames one pin; false when the index is no longer in range. */
class SetPinNameAction : public AbstractAction
{
public:
    SetPinNameAction(int index, const juce::String& oldName, const juce::String& newName,
                     std::shared_ptr<const Accessor<PinsConfig>> accessor);

    bool perform() override;
    bool undo() override;

private:
    int index;
    juce::String oldName;
    juce::String newName;
    std::shared_ptr<const Accessor<PinsConfig>> accessor;
};

/** Changes one pin's type and active flag; false when the index is no longer in range. */
class SetPinTypeAction : public AbstractAction
{
public:
    SetPinTypeAction(int index, int oldType, int newType, bool oldActive, bool newActive,
                     std::shared_ptr<const Accessor<PinsConfig>> accessor);

    bool perform() override;
    bool undo() override;

private:
    int index;
    int oldType;
    int newType;
    bool oldActive;
    bool newActive;
    std::shared_ptr<const Accessor<PinsConfig>> accessor;
};

/** Changes the number of pins; undo brings back the removed pins with their types, flags and names. */
class SetNumPinsAction : public AbstractAction
{
public:
    SetNumPinsAction(int oldCount, int newCount, std::shared_ptr<const Accessor<PinsConfig>> accessor,
                     std::map<int, PinsConfig::Pin> removedPins);

    bool perform() override;
    bool undo() override;

private:
    int oldCount;
    int newCount;
    std::shared_ptr<const Accessor<PinsConfig>> accessor;
    std::map<int, PinsConfig::Pin> removedPins;
};

/** Sets a real-time text; both texts are kept cut to 31 bytes of whole UTF-8 characters. */
class SetRtStringAction : public AbstractAction
{
public:
    static constexpr int textBytes = 32;

    SetRtStringAction(std::shared_ptr<const Accessor<RtStringAttr>> accessor, const char* oldText,
                      const char* newText);

    bool perform() override;
    bool undo() override;

private:
    std::shared_ptr<const Accessor<RtStringAttr>> accessor;
    std::array<char, textBytes> oldText;
    std::array<char, textBytes> newText;
};

/** Shows or hides one optional pin category; undo restores the flag it had before. */
class SetVisibilityAction : public AbstractAction
{
public:
    SetVisibilityAction(std::shared_ptr<const Accessor<OptionalPinCategories>> accessor,
                        const juce::String& category, bool enabled);

    bool perform() override;
    bool undo() override;

private:
    std::shared_ptr<const Accessor<OptionalPinCategories>> accessor;
    juce::String category;
    bool enabled;
    bool previous;
};

std::shared_ptr<SetAreaAction> makeSetAreaAction(std::shared_ptr<const Accessor<AreaAttribute>> accessor,
                                                 juce::Rectangle<int> oldBounds,
                                                 juce::Rectangle<int> newBounds);

std::shared_ptr<SetColourAction>
makeSetColourAction(juce::Colour oldColour, juce::Colour newColour,
                    std::shared_ptr<const Accessor<ColourProperty>> accessor);

/** The old name is read from the pin now. */
std::shared_ptr<SetPinNameAction> makeSetPinNameAction(int index, const juce::String& newName,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor);

/** The old type and flag are read from the pin now. */
std::shared_ptr<SetPinTypeAction> makeSetPinTypeAction(int index, int newType, bool newActive,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor);

/** The new count is clamped into the attribute's range; the pins a smaller count drops are saved now. */
std::shared_ptr<SetNumPinsAction> makeSetNumPinsAction(int newCount,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor);

/** The old text is copied out of the attribute under its lock now. */
std::shared_ptr<SetRtStringAction>
makeSetRtStringAction(std::shared_ptr<const Accessor<RtStringAttr>> accessor, const char* newText);

std::shared_ptr<SetVisibilityAction>
makeSetVisibilityAction(std::shared_ptr<const Accessor<OptionalPinCategories>> accessor,
                        const juce::String& category, bool enabled);
