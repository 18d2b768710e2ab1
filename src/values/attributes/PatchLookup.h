#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class AttributeOwner;

/**
    What attribute accessors and operator attributes need of the patch: its
    operators by persistent id, the cables between them and the argument inlets
    of its operators. The patch implements it; accessors hold it, never the
    operators, so that an operator deleted and re-created by undo is found again.
    Message thread.
*/
class PatchLookup
{
public:
    /** The operator end of a cable: operator id and pin key. */
    struct PinEnd
    {
        int operatorId = 0;
        int pinKey = 0;
    };

    virtual ~PatchLookup() = default;

    /** The operator with that persistent id, or null. */
    virtual AttributeOwner* findAttributeOwner(int operatorId) const = 0;

    /** The destination ends of every cable that starts at the operator, in the patch's cable order. */
    virtual std::vector<PinEnd> getCableDestinations(int sourceOperatorId) const = 0;

    /** Whether a cable ends at (operator, inlet key). */
    virtual bool hasCableInto(int operatorId, int inletKey) const = 0;

    /** Whether a cable starts at (operator, outlet key). */
    virtual bool hasCableFrom(int operatorId, int outletKey) const = 0;

    /** The name of the argument that the operator's inlet feeds; empty when it is no argument inlet. */
    virtual std::optional<juce::String> findArgumentName(int operatorId, int inletKey) const = 0;

    /** The operator's module type number; 0 when there is no such operator. */
    virtual int getTypeId(int operatorId) const = 0;
};
