#pragma once

#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeOwner.h"
#include "values/attributes/PatchLookup.h"
#include "values/attributes/PersistableAttribute.h"

#include <memory>
#include <typeinfo>

/**
    Hands out accessors for the attributes of one operator, named by (patch,
    operator id, registered name). Each accessor looks the operator and the
    attribute up again on every get(), so actions that hold it survive the
    operator being deleted and re-created with the same id.

    A plain value: built by property sheets and editors for the operator they show.
    The patch must outlive every accessor made for it. Message thread.
*/
class OperatorAttributeAccessorFactory
{
public:
    /** Resolves (patch, operator id, name) to the attribute of type T on every call. */
    template <typename T>
    class TypedAccessor : public Accessor<T>
    {
    public:
        TypedAccessor(const PatchLookup& patch, int operatorId, const juce::String& name)
            : patch(&patch), operatorId(operatorId), name(name)
        {
        }

        /** Throws std::bad_cast when the operator is gone, or has no attribute of type T under the name. */
        T* get() const override
        {
            auto* owner = patch->findAttributeOwner(operatorId);
            if (owner == nullptr)
                throw std::bad_cast();

            auto* attribute = dynamic_cast<T*>(owner->findPersistable(name));
            if (attribute == nullptr)
                throw std::bad_cast();

            return attribute;
        }

        int getOperatorId() const noexcept { return operatorId; }
        const juce::String& getName() const noexcept { return name; }

    private:
        const PatchLookup* patch;
        int operatorId;
        juce::String name;
    };

    /** Stores both; looks nothing up. */
    OperatorAttributeAccessorFactory(const PatchLookup& patch, int operatorId) noexcept
        : patch(patch), operatorId(operatorId)
    {
    }

    /** A new accessor for the attribute registered under the name; the caller owns it (usually as a shared
     * pointer). */
    template <typename T>
    std::unique_ptr<TypedAccessor<T>> create(const juce::String& name) const
    {
        return std::make_unique<TypedAccessor<T>>(patch, operatorId, name);
    }

    int getOperatorId() const noexcept { return operatorId; }

private:
    const PatchLookup& patch;
    int operatorId;
};
