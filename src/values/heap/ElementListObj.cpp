#include "values/heap/ElementListObj.h"

#include "foundation/memory/MemoryPool.h"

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

bool ElementListObj::sameElements(const ElementListObj& other) const
{
    if (other.count != count)
        return false;

    for (int i = 0; i < count; ++i)
    {
        auto* a = elements[i];
        auto* b = other.elements[i];

        if (a == nullptr || b == nullptr)
        {
            if (a != b)
                return false;
        }
        else if (!a->equals(b))
        {
            return false;
        }
    }

    return true;
}

void ElementListObj::setMarked(bool mark) const
{
    if (!changeMark(mark))
        return;

    for (int i = 0; i < count; ++i)
        if (elements[i] != nullptr)
            elements[i]->setMarked(mark);
}

bool TupleObj::equals(const Object* other) const
{
    if (other == this)
        return true;

    auto* t = objectCast<TupleObj>(other);
    return t != nullptr && sameElements(*t);
}

bool ArrayObj::equals(const Object* other) const
{
    if (other == this)
        return true;

    auto* a = objectCast<ArrayObj>(other);
    return a != nullptr && sameElements(*a);
}

} // namespace vm
