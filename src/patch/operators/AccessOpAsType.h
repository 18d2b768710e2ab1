#pragma once

#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeOwner.h"
#include "values/attributes/PatchLookup.h"

#include <typeinfo>

namespace patch
{

/**
    Reaches an operator of the patch as one of its other bases (a signal receiver,
    a script operator), by persistent id, on every get(). Made with
    std::make_shared by its users; the patch must outlive it. Message thread.
*/
template <typename T>
class AccessOpAsType : public Accessor<T>
{
public:
    AccessOpAsType(const PatchLookup& patch, int operatorId) noexcept : patch(&patch), operatorId(operatorId)
    {
    }

    /** Throws std::bad_cast when no operator has the id or it is not a T. */
    T* get() const override
    {
        auto* found = dynamic_cast<T*>(patch->findAttributeOwner(operatorId));
        if (found == nullptr)
            throw std::bad_cast();

        return found;
    }

private:
    const PatchLookup* patch;
    int operatorId;
};

} // namespace patch
