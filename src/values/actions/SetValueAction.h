#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"

#include <memory>

namespace attribute
{

/**
    The undoable change of one plain attribute (AttrString, AttrBool, AttrInt,
    AttrDouble, AttrEnum, CnAttrInt, CnAttrDouble) from an old to a new value.

    Perform and undo resolve the accessor, then write through the attribute's own
    setter: clamped where the kind clamps, stored and notified only when the
    value differs. Two actions meld when the later one is of the same type and
    both accessors resolve now to the same attribute; the melded action keeps the
    first old value and takes the later new value.

    The caller supplies the old value (as a rule the attribute's current value).
    Message thread. A target that is gone throws std::bad_cast out of perform,
    undo and canMeldWith.
*/
template <typename T>
class SetValueAction : public MeldableAction
{
public:
    using Value = typename T::ValueType;

    SetValueAction(const Value& oldValue, const Value& newValue, std::shared_ptr<const Accessor<T>> accessor)
        : oldValue(oldValue), newValue(newValue), accessor(std::move(accessor))
    {
    }

    static std::unique_ptr<SetValueAction> make(const Value& oldValue, const Value& newValue,
                                                std::shared_ptr<const Accessor<T>> accessor)
    {
        return std::make_unique<SetValueAction>(oldValue, newValue, std::move(accessor));
    }

    bool perform() override
    {
        accessor->get()->setValue(newValue);
        return true;
    }

    bool undo() override
    {
        accessor->get()->setValue(oldValue);
        return true;
    }

    bool canMeldWith(const MeldableAction* later) const override
    {
        auto* other = dynamic_cast<const SetValueAction*>(later);
        return other != nullptr && accessor->get() == other->accessor->get();
    }

    void meldWith(const MeldableAction* later) override
    {
        newValue = static_cast<const SetValueAction*>(later)->newValue;
    }

    const Value& getOldValue() const noexcept { return oldValue; }
    const Value& getNewValue() const noexcept { return newValue; }

private:
    Value oldValue;
    Value newValue;
    std::shared_ptr<const Accessor<T>> accessor;
};

} // namespace attribute
