/*
 * Builds undoable resizes and value changes for an array attribute. The make functions compare the
 * request with a copy of the current values and store what undo will need, so they must run before
 * the array changes. When an action runs, it edits a fresh copy, commits it whole and then
 * notifies, so listeners are told only after the new content is in place. Melding folds a later
 * action into an earlier one while keeping the earliest old values.
 */
#include "values/actions/ArrayAttributeActions.h"

#include <algorithm>
#include <map>
#include <set>

namespace attr
{

namespace
{

class SetArraySizeAction : public MeldableAction
{
public:
    // The removed pairs hold index and old value for what the first shrink drops. The lowest size
    // starts as the smaller of the two counts and can only fall through melding.
    SetArraySizeAction(std::shared_ptr<Accessor<ArrayAttribute>> a, int oldCount, int newCount,
                       std::vector<std::pair<int, double>> removed)
        : accessor(std::move(a)), oldSize(oldCount), newSize(newCount),
          lowestSize(std::min(oldCount, newCount)), removedEntries(std::move(removed))
    {
    }

    bool perform() override
    {
        auto& attribute = *accessor->get();
        auto copy = attribute.copyValues();
        // A melded shrink-then-grow left zeros above the lowest size; redo must give them again.
        copy->resize(lowestSize);
        // Example: 8 values resized to 3 and then to 6 meld into old 8, new 6, lowest 3. Redo cuts
        // to 3 first, so indexes 3 to 5 come back as zeros and not as the original values.
        copy->resize(newSize);
        attribute.commit(*copy);
        attribute.notifyChanged();
        return true;
    }

    bool undo() override
    {
        auto& attribute = *accessor->get();
        auto copy = attribute.copyValues();
        copy->resize(oldSize);

        // After melding, one index may have been dropped more than once; the first
        // record holds the value from before the whole gesture.
        std::set<int> written;
        // Sizes 5, 2, 4, 1 record indexes 2, 3, 4 and then 1, 2, 3. The second records of 2 and 3
        // hold zeros from the regrowth; insert refuses them, so the first ones win. Indexes at or
        // past the old size belong to growth within the gesture and are skipped.
        for (auto& [index, value] : removedEntries)
            if (index >= 0 && index < oldSize && written.insert(index).second)
                copy->values[static_cast<size_t>(index)] = value;

        attribute.commit(*copy);
        attribute.notifyChanged();
        return true;
    }

    bool canMeldWith(const MeldableAction* later) const override
    {
        // The cast also turns down null and other kinds of action, so the accessors are compared
        // only for two resizes.
        auto* other = dynamic_cast<const SetArraySizeAction*>(later);
        return other != nullptr && other->accessor->get() == accessor->get();
    }

    void meldWith(const MeldableAction* later) override
    {
        auto& other = static_cast<const SetArraySizeAction&>(*later);
        newSize = other.newSize;
        lowestSize = std::min(lowestSize, other.lowestSize);
        // Append, never prepend: undo depends on the oldest records coming first.
        removedEntries.insert(removedEntries.end(), other.removedEntries.begin(), other.removedEntries.end());
    }

private:
    std::shared_ptr<Accessor<ArrayAttribute>> accessor;
    std::int32_t oldSize;
    std::int32_t newSize;
    std::int32_t lowestSize;
    std::vector<std::pair<int, double>> removedEntries;
};

class SetArrayValueAction : public MeldableAction
{
public:
    using Changes = std::map<int, std::pair<double, double>>;

    SetArrayValueAction(std::shared_ptr<Accessor<ArrayAttribute>> a, Changes c)
        : accessor(std::move(a)), changes(std::move(c))
    {
    }

    // Both directions share one routine; the flag picks the old or the new half of each pair.
    bool perform() override { return write(false); }
    bool undo() override { return write(true); }

    bool canMeldWith(const MeldableAction* later) const override
    {
        auto* other = dynamic_cast<const SetArrayValueAction*>(later);
        return other != nullptr && other->accessor->get() == accessor->get();
    }

    void meldWith(const MeldableAction* later) override
    {
        // For a known index only the new value is replaced: (1, 2) melded with (2, 5) gives (1,
        // 5), so undo still returns to 1. An index not seen before is taken over with both of its
        // values.
        for (auto& [index, values] : static_cast<const SetArrayValueAction&>(*later).changes)
        {
            auto found = changes.find(index);
            if (found != changes.end())
                found->second.second = values.second;
            else
                changes.emplace(index, values);
        }
    }

private:
    bool write(bool old)
    {
        auto& attribute = *accessor->get();
        auto copy = attribute.copyValues();

        // Indexes are checked against the size at run time, since the array may have become
        // shorter after the action was made.
        for (auto& [index, values] : changes)
            if (index >= 0 && index < copy->count)
                copy->values[static_cast<size_t>(index)] = old ? values.first : values.second;

        attribute.commit(*copy);
        attribute.notifyChanged();
        return true;
    }

    std::shared_ptr<Accessor<ArrayAttribute>> accessor;
    Changes changes;
};

} // namespace

std::unique_ptr<MeldableAction> makeSetArraySizeAction(std::shared_ptr<Accessor<ArrayAttribute>> accessor,
                                                       int newSize)
{
    // Clamp before anything is recorded, so the saved values match the size that perform will
    // really set.
    newSize = std::clamp(newSize, 0, ArrayAttribute::maxSize);

    auto copy = accessor->get()->copyValues();
    auto oldSize = copy->count;

    // Shrinking from 5 to 3 saves indexes 3 and 4; growing saves nothing.
    std::vector<std::pair<int, double>> removed;
    for (int i = newSize; i < oldSize; ++i)
        removed.emplace_back(i, copy->values[static_cast<size_t>(i)]);

    return std::make_unique<SetArraySizeAction>(std::move(accessor), oldSize, newSize, std::move(removed));
}

std::unique_ptr<MeldableAction> makeSetArrayValueAction(std::shared_ptr<Accessor<ArrayAttribute>> accessor,
                                                        const std::vector<std::pair<int, double>>& changes)
{
    auto copy = accessor->get()->copyValues();
    SetArrayValueAction::Changes entries;

    for (auto& [index, value] : changes)
    {
        if (index < 0 || index >= copy->count)
            continue;

        auto current = copy->values[static_cast<size_t>(index)];
        if (current == value)
            continue;

        // A repeated index keeps the old value read from the array and takes the later new one:
        // with 1 stored, the values 2 and then 3 give the entry (1, 3).
        auto found = entries.find(index);
        if (found != entries.end())
            found->second.second = value;
        else
            entries.emplace(index, std::make_pair(current, value));
    }

    return std::make_unique<SetArrayValueAction>(std::move(accessor), std::move(entries));
}

} // namespace attr
