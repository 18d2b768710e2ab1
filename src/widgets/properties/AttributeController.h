#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/ActionHandler.h"
#include "widgets/properties/Notification.h"

#include <cmath>
#include <limits>
#include <memory>

/**
    What every attribute controller holds: the action handler through which its
    edits go, the relay through which it hears of its attributes, the accessor
    that every action it makes shares, and the attribute, resolved once when
    the controller is made (an accessor that finds nothing throws
    std::bad_cast out of the constructor).

    Any change of a watched attribute, whoever made it, makes the controller
    broadcast so that its row reads every value again. Message thread.
*/
template <typename Interface, typename T>
class AttributeController : public Interface, public AttributeRelay::Listener
{
public:
    void attributeChanged(PersistableAttribute&) override { broadcastOnMessageThread(*this); }

protected:
    AttributeController(ActionHandler& actions, std::shared_ptr<Accessor<T>> access)
        : handler(actions), accessor(std::move(access)), attribute(accessor->get())
    {
    }

    ActionHandler& handler;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<T>> accessor;
    T* attribute;
};

namespace attributecontrol
{
/** x truncated toward zero and held inside [minimum, maximum]; NaN gives the minimum. */
inline int toInt(double x, int minimum = std::numeric_limits<int>::min(),
                 int maximum = std::numeric_limits<int>::max())
{
    if (!(x >= minimum))
        return minimum;
    if (x > maximum)
        return maximum;
    return static_cast<int>(std::trunc(x));
}
} // namespace attributecontrol
