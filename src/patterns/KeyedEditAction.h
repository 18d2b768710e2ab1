#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"

#include <map>
#include <memory>
#include <typeinfo>
#include <utility>

/**
    An undoable edit of parts of one attribute (steps of a row, cells of a
    grid), as a change per key. Performing writes every change forwards,
    undoing backwards, each time without notifying per key and then notifying
    the attribute once (when there is anything to write).

    Melds with a later action of the same Edit class whose target resolves to
    the same attribute. The target is resolved on every use; when it cannot be
    found (the operator or pattern is gone) perform and undo return false,
    changing nothing, and nothing melds. Message thread.

    Edit derives from this class and supplies, as static functions:
    - write(Target&, const Key&, const Change&, bool forward): one key's change;
    - meld(std::map<Key, Change>& changes, const Key&, const Change& later):
      takes a later change of that key into the action's changes.
*/
template <class Edit, class Target, class Key, class Change>
class KeyedEditAction : public MeldableAction
{
public:
    using Changes = std::map<Key, Change>;

    KeyedEditAction(std::shared_ptr<Accessor<Target>> targetAccessor, Changes keyChanges)
        : target(std::move(targetAccessor)), changes(std::move(keyChanges))
    {
    }

    bool perform() override { return apply(true); }
    bool undo() override { return apply(false); }

    bool canMeldWith(const MeldableAction* later) const override
    {
        const auto* other = dynamic_cast<const Edit*>(later);
        if (other == nullptr)
            return false;

        const auto* mine = resolve();
        return mine != nullptr && mine == other->resolve();
    }

    void meldWith(const MeldableAction* later) override
    {
        const auto* other = dynamic_cast<const Edit*>(later);
        if (other == nullptr)
            return;

        for (const auto& [key, change] : other->changes)
            Edit::meld(changes, key, change);
    }

    const Changes& getChanges() const noexcept { return changes; }

private:
    bool apply(bool forward)
    {
        auto* attribute = resolve();
        if (attribute == nullptr)
            return false;

        for (const auto& [key, change] : changes)
            Edit::write(*attribute, key, change, forward);

        if (!changes.empty())
            attribute->notifyChanged();

        return true;
    }

    /** Accessors of operator attributes throw when the target is gone; here that is a failed action. */
    Target* resolve() const
    {
        if (target == nullptr)
            return nullptr;

        try
        {
            return target->get();
        }
        catch (const std::bad_cast&)
        {
            return nullptr;
        }
    }

    std::shared_ptr<Accessor<Target>> target;
    Changes changes;
};
