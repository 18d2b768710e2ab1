/*
 * Builds text in one pool buffer that appends extend. The numeric overloads format into a stack
 * buffer and join the text path, which ends in the byte append; that calls reserveFor before
 * writing, so a throw leaves the text as it was. Between calls a non-null buffer is
 * zero-terminated at textLength, and bufferCapacity counts the terminator.
 */
#include "foundation/memory/PoolString.h"

#include "foundation/memory/MemoryPool.h"
#include "foundation/text/TextHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
constexpr int numberBufferSize = 32;
}

PoolString::PoolString(rt::MemoryPool& p) : pool(p) {}

PoolString::~PoolString()
{
    clear();
}

void PoolString::reserveFor(int added)
{
    // Compared by subtraction because textLength + added + 1 could overflow int.
    if (added > std::numeric_limits<int>::max() - 1 - textLength)
        throw rt::AllocError();

    auto needed = textLength + added + 1;
    if (needed <= bufferCapacity)
        return;

    // Growing by half spares repeated appends a reallocation each time: from 10, a need of 12
    // gives 15, but a need of 20 gives 20. The upper bound avoids converting a float outside int's
    // range.
    auto grown = std::ceil(static_cast<float>(bufferCapacity) * 1.5f);
    auto newCapacity =
        grown < static_cast<float>(needed) || grown >= 2147483648.0f ? needed : static_cast<int>(grown);

    // The capacity is recorded only once the block is there, so that a failed
    // growth can never let a later append write past the old buffer.
    if (buffer != nullptr)
    {
        buffer = static_cast<char*>(pool.reallocate(buffer, newCapacity));
    }
    else
    {
        buffer = static_cast<char*>(pool.allocate(newCapacity));
        buffer[0] = 0;
    }

    bufferCapacity = newCapacity;
}

void PoolString::append(const char* bytes, int length)
{
    if (length <= 0)
        return;

    // Appending part of this string to itself: growth may move the buffer under the source.
    auto source = reinterpret_cast<std::uintptr_t>(bytes);
    // Addresses are compared as integers because the language does not specify an order for
    // pointers into unrelated objects.
    auto start = reinterpret_cast<std::uintptr_t>(buffer);
    auto fromSelf =
        buffer != nullptr && source >= start && source < start + static_cast<std::uintptr_t>(bufferCapacity);
    auto offset = fromSelf ? source - start : 0;

    reserveFor(length);

    if (fromSelf)
        bytes = buffer + offset;

    // memmove, since a source inside this string may reach into the bytes being written.
    std::memmove(buffer + textLength, bytes, static_cast<std::size_t>(length));
    textLength += length;
    buffer[textLength] = 0;
}

void PoolString::append(const char* text)
{
    if (text != nullptr)
        append(text, static_cast<int>(std::strlen(text)));
}

void PoolString::append(float value)
{
    append(static_cast<double>(value));
}

void PoolString::append(double value)
{
    char digits[numberBufferSize];
    text::formatDouble(value, digits, sizeof(digits));
    append(digits);
}

void PoolString::append(int value)
{
    char digits[numberBufferSize];
    std::snprintf(digits, sizeof(digits), "%i", value);
    append(digits);
}

void PoolString::append(std::int64_t value)
{
    char digits[numberBufferSize];
    text::formatInt64(value, digits, sizeof(digits));
    append(digits);
}

const char* PoolString::c_str()
{
    if (buffer == nullptr)
    {
        buffer = static_cast<char*>(pool.allocate(1));
        buffer[0] = 0;
        bufferCapacity = 1;
        textLength = 0;
    }

    return buffer;
}

char* PoolString::release()
{
    // Gives the caller a real buffer even for an empty string; if this allocation throws, nothing
    // has been handed over.
    c_str();

    auto* text = buffer;
    buffer = nullptr;
    bufferCapacity = 0;
    textLength = 0;
    return text;
}

void PoolString::clear()
{
    pool.deallocate(buffer);
    buffer = nullptr;
    bufferCapacity = 0;
    textLength = 0;
}
