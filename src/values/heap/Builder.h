#pragma once

#include <cstdint>

namespace vm
{

/**
    Receives one value as a stream of events, so that code walking a foreign
    structure (a script's tables) can produce values without knowing the value
    classes. Each event answers true when it was accepted; after a false the
    caller abandons the conversion.

    Containers: beginArray (n) or beginTuple (n), then exactly n values, then the
    matching end; beginMap, then key, value, key, value ..., then endMap.
*/
class Builder
{
public:
    virtual ~Builder() = default;

    virtual bool undefined() = 0;
    virtual bool boolean(bool value) = 0;
    virtual bool signal() = 0;
    virtual bool number(double value) = 0;
    virtual bool integer(std::int64_t value) = 0;
    virtual bool string(const char* bytes, int length) = 0;
    virtual bool beginArray(int count) = 0;
    virtual bool endArray() = 0;
    virtual bool beginTuple(int count) = 0;
    virtual bool endTuple() = 0;
    virtual bool beginMap() = 0;
    virtual bool endMap() = 0;
    virtual bool reset() = 0;
};

} // namespace vm
