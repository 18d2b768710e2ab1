#pragma once

#include "foundation/undo/CompoundAction.h"

#include <juce_core/juce_core.h>

#include <memory>

class PatchLookup;

/**
    Gives a macro data inlet's new default text to every argument inlet that the
    inlet feeds, through further macro data inlets too: one compound of
    attribute::SetValueAction<AttrString>, one child per (operator id, argument
    name) in that order, skipping arguments that already hold the text.

    Null when nothing would change. A loop of macro data inlets is followed once.
    Message thread; a target without its argument text attribute throws
    std::bad_cast.
*/
std::unique_ptr<CompoundAction> makeSetStringAttributeAction(int inletOperatorId, const juce::String& text,
                                                             const PatchLookup& patch);
