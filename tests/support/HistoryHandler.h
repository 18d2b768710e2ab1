#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/UndoHistory.h"

#include <cstdint>
#include <memory>

namespace testsupport
{

/**
    The editor's action handler over a real undo history whose clock the test
    moves (`now`), so that melding within the history's window can be shown.
*/
class HistoryHandler : public ActionHandler, private UndoHistory::ModifiedFlag
{
public:
    bool performAction(std::shared_ptr<AbstractAction> action, bool allowMeld) override
    {
        ++performed;
        if (!action->perform())
            return false;
        history.add(action, allowMeld);
        return true;
    }

    void addToHistory(std::shared_ptr<AbstractAction> action, bool allowMeld) override
    {
        ++recorded;
        modified = true;
        history.add(action, allowMeld);
    }

    /** How many undo steps the history holds. */
    int steps()
    {
        int n = 0;
        while (history.undo())
            ++n;
        for (int i = 0; i < n; ++i)
            history.redo();
        return n;
    }

    bool isSet() const override { return modified; }
    void set(bool m) override { modified = m; }

    std::uint32_t now = 1000;
    bool modified = false;
    int performed = 0, recorded = 0;
    UndoHistory history{*this, [this] { return now; }};
};

} // namespace testsupport
