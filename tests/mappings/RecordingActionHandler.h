#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"

#include <memory>
#include <vector>

namespace mappingstest
{

/** Performs actions as the core does and keeps the ones that succeeded for undo. */
struct RecordingActionHandler : ActionHandler
{
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool allowMeld) override
    {
        meldAllowed = allowMeld;
        if (!action->perform())
            return false;
        history.push_back(std::move(action));
        return true;
    }

    std::vector<std::shared_ptr<AbstractAction>> history;
    bool meldAllowed = true;
};

} // namespace mappingstest
