/*
 * Runs a list of child actions as one all-or-nothing step. perform() and undo() walk the children
 * in opposite directions, and when a child fails each hands the part already done to its own
 * rollback helper, undoFirst() or performFrom(). The failing child is left out of that rollback,
 * so a child must leave nothing half done when it returns false or throws. Melding first checks
 * the whole list and then merges pair by pair, relying on that check.
 */
#include "foundation/undo/CompoundAction.h"

#include <juce_core/juce_core.h>

#include <algorithm>

void CompoundAction::add(std::shared_ptr<AbstractAction> child)
{
    jassert(child != nullptr);
    children.push_back(std::move(child));
}

void CompoundAction::insert(std::shared_ptr<AbstractAction> child, int index)
{
    jassert(child != nullptr);
    jassert(index >= 0 && index <= size());

    // jassert does nothing in a release build, so the clamp keeps the iterator in range there:
    // with 3 children, index 7 becomes 3 and appends.
    const auto position = std::clamp(index, 0, size());
    children.insert(children.begin() + position, std::move(child));
}

bool CompoundAction::perform()
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        bool done = false;

        try
        {
            done = children[i]->perform();
        }
        catch (...)
        {
            // When child 2 throws, children 1 and 0 are undone, in that order. The bare throw then
            // passes on the original exception, since undoFirst() swallows its own.
            undoFirst(i);
            throw;
        }

        if (!done)
        {
            undoFirst(i);
            return false;
        }
    }

    return true;
}

bool CompoundAction::undo()
{
    // The test reads the unsigned index before lowering it, so the body sees 2, 1, 0 for three
    // children and never a wrapped value.
    for (size_t i = children.size(); i-- > 0;)
    {
        bool done = false;

        try
        {
            done = children[i]->undo();
        }
        catch (...)
        {
            // The children after i were already undone and are performed again in forward order.
            // If the last child fails, i + 1 equals the size and nothing runs.
            performFrom(i + 1);
            throw;
        }

        if (!done)
        {
            performFrom(i + 1);
            return false;
        }
    }

    return true;
}

bool CompoundAction::canMeldWith(const MeldableAction* later) const
{
    auto* other = dynamic_cast<const CompoundAction*>(later);

    if (other == nullptr || other->children.size() != children.size())
        return false;

    // Every pair is tested before meldWith() changes one, so a refusal leaves the compound
    // untouched. Two empty compounds pass.
    for (size_t i = 0; i < children.size(); ++i)
    {
        auto* mine = dynamic_cast<const MeldableAction*>(children[i].get());
        auto* theirs = dynamic_cast<const MeldableAction*>(other->children[i].get());

        if (mine == nullptr || theirs == nullptr || !mine->canMeldWith(theirs))
            return false;
    }

    return true;
}

void CompoundAction::meldWith(const MeldableAction* later)
{
    auto* other = dynamic_cast<const CompoundAction*>(later);
    jassert(other != nullptr && other->children.size() == children.size());

    if (other == nullptr)
        return;

    // The reference cast would throw std::bad_cast for a child that is not meldable; canMeldWith()
    // has ruled that out.
    for (size_t i = 0; i < children.size() && i < other->children.size(); ++i)
        dynamic_cast<MeldableAction&>(*children[i])
            .meldWith(dynamic_cast<const MeldableAction*>(other->children[i].get()));
}

// The rollbacks are best effort: their results are ignored, and an exception from
// one of them must not replace the failure that caused the rollback.
void CompoundAction::undoFirst(size_t count) noexcept
{
    for (size_t i = count; i-- > 0;)
    {
        try
        {
            children[i]->undo();
        }
        catch (...)
        {
        }
    }
}

void CompoundAction::performFrom(size_t index) noexcept
{
    for (size_t i = index; i < children.size(); ++i)
    {
        try
        {
            children[i]->perform();
        }
        catch (...)
        {
        }
    }
}
