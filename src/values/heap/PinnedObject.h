#pragma once

#include "values/heap/Object.h"

namespace vm
{

class ObjectFactory;

/**
    Holds one node (as a rule a value) pinned as a heap root, so that it
    survives collections while it is held.

    The destructor does nothing: an owner sets null before it lets the holder
    go. Audio thread only.
*/
class PinnedObject
{
public:
    explicit PinnedObject(ObjectFactory& factory) noexcept : factory(factory) {}

    PinnedObject(const PinnedObject&) = delete;
    PinnedObject& operator=(const PinnedObject&) = delete;

    /** Holds and pins `node` (null holds nothing) and unpins the old one.
        Setting the node already held does nothing. Throws rt::AllocError when
        the new root cannot be recorded; the old node then stays held. */
    void set(const VmNode* node);

    const VmNode* get() const noexcept { return node; }

    /** The held node as a value; null when nothing (or no value) is held. */
    const Object* getObject() const noexcept { return dynamic_cast<const Object*>(node); }

private:
    ObjectFactory& factory;
    const VmNode* node = nullptr;
};

} // namespace vm
