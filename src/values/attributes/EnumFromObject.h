#pragma once

namespace console
{
class ErrorRaiser;
}

namespace rt
{
class MemoryPool;
}

namespace vm
{
class Object;
}

class AttrEnum;

namespace attributes
{

/**
    Sets an enumeration from what arrived at an inlet: a number whose integer
    value is a valid index, or a string equal to a choice name ignoring ASCII
    letter case (the first match), set with notification. Anything else that is
    a number or a string raises "given value doesn't match the enumeration
    values" against the argument name and returns false; other kinds return
    false without a message. Audio thread; the message is built on the pool.
*/
bool setEnumFromObject(AttrEnum& target, const char* argumentName, rt::MemoryPool& pool,
                       const vm::Object* value, const char* const* choiceNames, int numNames,
                       console::ErrorRaiser& raiser);

} // namespace attributes
