#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "values/pins/PinsConfig.h"

#include <memory>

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

/** The old type and flag are read from the pin now. */
std::shared_ptr<SetPinTypeAction> makeSetPinTypeAction(int index, int newType, bool newActive,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor);
