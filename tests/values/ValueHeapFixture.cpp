/*
 * Turns a value into text through a temporary string on the fixture's pool.
 */
#include "ValueHeapFixture.h"

#include "values/heap/ValueFunctions.h"

std::string ValueHeapFixture::text(const vm::Object* value)
{
    PoolString s(pool);
    vm::toText(value, s);
    return std::string(s.c_str(), (size_t)s.length());
}
