#pragma once

#include "foundation/undo/MeldableAction.h"

#include <memory>
#include <vector>

/**
    Several actions that form one undo step.

    perform() runs the children first to last and undo() last to first. A child
    that fails (returns false) or throws part-way rolls the compound back: the
    children already done are reverted in reverse order, so that the document is as
    before the call, and then false is returned or the exception passes on.

    A compound melds child by child with a later compound of the same length.
*/
class CompoundAction : public MeldableAction
{
public:
    /** Empty; an empty compound performs and undoes with true. */
    CompoundAction() = default;

    /** Appends a child (never null). The compound shares ownership with other holders. */
    void add(std::shared_ptr<AbstractAction> child);

    /** Inserts a child (never null) before the index (0 to size; size appends). */
    void insert(std::shared_ptr<AbstractAction> child, int index);

    int size() const noexcept { return static_cast<int>(children.size()); }

    bool perform() override;
    bool undo() override;

    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

private:
    void undoFirst(size_t count) noexcept;
    void performFrom(size_t index) noexcept;

    std::vector<std::shared_ptr<AbstractAction>> children;
};
