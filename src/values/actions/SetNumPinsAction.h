#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"
#include "values/pins/PinsConfig.h"

#include <map>
#include <memory>

/**
    Changes the number of pins; undo brings back the removed pins with their
    types, flags and names. A quick run of count changes on one list melds into
    one step that undoes to the count before the first.
*/
class SetNumPinsAction : public MeldableAction
{
public:
    SetNumPinsAction(int oldCount, int newCount, std::shared_ptr<const Accessor<PinsConfig>> accessor,
                     std::map<int, PinsConfig::Pin> removedPins);

    bool perform() override;
    bool undo() override;
    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

private:
    int oldCount;
    int newCount;
    std::shared_ptr<const Accessor<PinsConfig>> accessor;
    std::map<int, PinsConfig::Pin> removedPins;
};

/** The new count is clamped into the attribute's range; the pins a smaller count drops are saved now. */
std::shared_ptr<SetNumPinsAction> makeSetNumPinsAction(int newCount,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor);
