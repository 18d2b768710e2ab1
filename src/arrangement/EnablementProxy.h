#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/Tag.h"

#include <memory>

class AbstractAction;
class AttributeSubscriptions;
class Patch;

namespace arrange
{
class AutomationCurves;
class Lane;

/**
    A lane's on/off switch, whatever the lane shows: the "enabled" attribute of
    a sequencer's operator or the enabled flag of an automation curve. The lane
    power buttons and the toggle-power command use it to read the state, make
    the undoable change and offer the switch as a mapping target.

    Broadcasts on the message thread when the state may have changed.
    Message thread only.
*/
class EnablementProxy : public Broadcaster
{
public:
    ~EnablementProxy() override = default;

    /** False while the operator or curve cannot be found. */
    virtual bool isEnabled() const = 0;

    /** The undoable change of the switch from its present state to the given one. */
    virtual std::shared_ptr<AbstractAction> makeSetEnabledAction(bool enabled) = 0;

    /** The mapping target that controls the same switch. */
    virtual controller::Tag getMappingTarget() const = 0;
};

/**
    The proxy for a sequencer lane (type 0: the operator with the lane's id) or
    an automation lane (type 1: the curve with the lane's id); null for a lane
    of any other type. Patch, curves and subscriptions must outlive the proxy;
    for a sequencer lane the operator must be there when the proxy is made.
*/
std::unique_ptr<EnablementProxy> makeEnablementProxy(Lane* lane, Patch& patch, AutomationCurves& curves,
                                                     AttributeSubscriptions& subscriptions);

} // namespace arrange
