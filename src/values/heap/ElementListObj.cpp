/*
 * Holds the element block of tuples and arrays, and leaves marking their contents to
 * ContainerMarking and comparing them to DeepEquality.
 */
#include "values/heap/ElementListObj.h"

#include "foundation/memory/MemoryPool.h"
#include "values/heap/ContainerMarking.h"
#include "values/heap/DeepEquality.h"

namespace vm
{

ElementListObj::ElementListObj(Tag tag, rt::MemoryPool& p, int n) : Object(tag), pool(p), count(n > 0 ? n : 0)
{
    if (count > 0)
    {
        elements = static_cast<const Object**>(pool.allocate(count * static_cast<int>(sizeof(Object*))));

        for (int i = 0; i < count; ++i)
            elements[i] = nullptr;
    }
}

ElementListObj::~ElementListObj()
{
    pool.deallocate(elements);
}

void ElementListObj::setMarked(bool mark) const
{
    // An unchanged mark ends here, so a value shared by several containers is walked once per
    // marking.
    if (!changeMark(mark))
        return;

    ContainerMarking::markContents(*this, mark);
}

bool TupleObj::equals(const Object* other) const
{
    // Nested containers do not come back through here; the one DeepEquality walks them all.
    return DeepEquality().equal(this, other);
}

bool ArrayObj::equals(const Object* other) const
{
    return DeepEquality().equal(this, other);
}

} // namespace vm
