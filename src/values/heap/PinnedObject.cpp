#include "values/heap/PinnedObject.h"

#include "values/heap/ObjectFactory.h"

namespace vm
{

void PinnedObject::set(const VmNode* newNode)
{
    if (newNode == node)
        return;

    // Pin the new node first: if recording the root fails, the old one stays held.
    if (newNode != nullptr)
        factory.pin(newNode);

    if (node != nullptr)
        factory.unpin(node);

    node = newNode;
}

} // namespace vm
