#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/undo/ActionHandler.h"

#include <memory>
#include <vector>

namespace patchtest
{

/** Counts broadcasts from whatever it is added to. */
struct Counter : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

/** Performs and records actions the way the core's handler does. */
struct RecordingHandler : ActionHandler
{
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        if (!action->perform())
            return false;
        history.push_back(action);
        return true;
    }
    std::vector<std::shared_ptr<AbstractAction>> history;
};

} // namespace patchtest
