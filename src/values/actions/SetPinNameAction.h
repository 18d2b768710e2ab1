#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "values/pins/PinsConfig.h"

#include <memory>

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

/** The old name is read from the pin now. */
std::shared_ptr<SetPinNameAction> makeSetPinNameAction(int index, const juce::String& newName,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor);
