#pragma once

#include "mappings/base/Actions.h"

namespace dataflow
{
class CallState;
}

namespace controller
{

/** How a filter drives a sink by named actions. Mixed into a concrete Sink. */
class ActionResponse
{
public:
    virtual ~ActionResponse() = default;

    /** Any thread. */
    virtual const Actions& getActions() const = 0;

    /** Audio thread: performs the action at that index of getActions(). */
    virtual void performAction(int index, dataflow::CallState& state) = 0;
};

} // namespace controller
