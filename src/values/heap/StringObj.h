#pragma once

#include "values/heap/Object.h"

namespace rt
{
class MemoryPool;
}

namespace vm
{

/** A string of bytes (not necessarily text) with a terminating zero byte after
    them; the bytes live on the pool and go back to it with the value. */
class StringObj final : public Object
{
public:
    static constexpr Tag classTag = tagString;

    /** Copies `length` bytes; throws rt::AllocError when the pool is full. */
    StringObj(rt::MemoryPool& pool, const char* bytes, int length);
    ~StringObj() override;

    int getLength() const noexcept { return length; }

    /** The bytes, followed by a zero byte. */
    const char* getBytes() const noexcept { return bytes != nullptr ? bytes : ""; }

    bool equals(const Object* other) const override;

private:
    rt::MemoryPool& pool;
    int length;
    char* bytes = nullptr;
};

} // namespace vm
