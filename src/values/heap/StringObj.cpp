/*
 * Keeps its own copy of a byte string in one pool block and compares by content.
 */
#include "values/heap/StringObj.h"

#include "foundation/memory/MemoryPool.h"

#include <cstring>

namespace vm
{

StringObj::StringObj(rt::MemoryPool& p, const char* source, int n)
    : Object(classTag), pool(p), length(n > 0 ? n : 0)
{
    // Length 3 takes 4 bytes; length 0, also used for negative `n`, takes one.
    bytes = static_cast<char*>(pool.allocate(length + 1));

    if (length > 0)
        std::memcpy(bytes, source, static_cast<size_t>(length));

    bytes[length] = 0;
}

StringObj::~StringObj()
{
    pool.deallocate(bytes);
}

bool StringObj::equals(const Object* other) const
{
    if (other == this)
        return true;

    auto* s = objectCast<StringObj>(other);
    // Matching lengths first keeps memcmp inside both blocks.
    return s != nullptr && s->length == length &&
           std::memcmp(s->getBytes(), getBytes(), static_cast<size_t>(length)) == 0;
}

} // namespace vm
