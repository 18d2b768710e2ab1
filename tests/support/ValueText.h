#pragma once

#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/StringObj.h"
#include "values/literals/ValueLiteral.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace testsupport
{

/** The value of a value literal ("[1, 2.5]", "(1, 'x')", "{1: 2}"), made on the factory; throws on bad text.
 */
inline const vm::Object* literal(vm::ObjectFactory& factory, const char* text)
{
    vm::ParseResult result;
    if (!vm::parseValue(result, juce::String::fromUTF8(text)) || result.getRoot() == nullptr)
        throw std::invalid_argument(std::string("bad literal: ") + text);
    return result.getRoot()->instantiate(factory, nullptr);
}

/**
    A value in words for comparisons that tell the kinds apart: integers as
    digits, floats always with a point or as inf, -inf and nan, strings quoted
    with single quotes, collections in literal form; "null" for no value.
*/
inline std::string show(const vm::Object* value)
{
    if (value == nullptr)
        return "null";

    auto list = [](const vm::ElementListObj& list, const char* open, const char* close)
    {
        std::string text = open;
        for (int i = 0; i < list.getCount(); ++i)
            text += (i > 0 ? ", " : "") + show(list.get(i));
        return text + close;
    };

    switch (value->getTag())
    {
    case vm::tagUndefined:
        return "undefined";
    case vm::tagSignal:
        return "signal";
    case vm::tagBool:
        return static_cast<const vm::BoolObj*>(value)->getValue() ? "true" : "false";
    case vm::tagInt:
        return std::to_string(static_cast<const vm::IntObj*>(value)->getValue());
    case vm::tagFloat:
    {
        const double d = static_cast<const vm::FloatObj*>(value)->getValue();
        if (std::isnan(d))
            return "nan";
        if (std::isinf(d))
            return d > 0 ? "inf" : "-inf";
        char text[40];
        std::snprintf(text, sizeof(text), "%.15g", d);
        std::string s = text;
        return s.find_first_of(".e") == std::string::npos ? s + ".0" : s;
    }
    case vm::tagString:
    {
        auto* string = static_cast<const vm::StringObj*>(value);
        return "'" + std::string(string->getBytes(), (size_t)string->getLength()) + "'";
    }
    case vm::tagArray:
        return list(*static_cast<const vm::ElementListObj*>(value), "[", "]");
    case vm::tagTuple:
        return list(*static_cast<const vm::ElementListObj*>(value), "(", ")");
    case vm::tagMap:
    {
        std::string text = "{";
        auto& map = *static_cast<const vm::MapObj*>(value);
        for (auto* entry = map.getFirstEntry(); entry != nullptr; entry = entry->next)
            text += (text.size() > 1 ? ", " : "") + show(entry->key) + ": " + show(entry->value);
        return text + "}";
    }
    default:
        return vm::typeName(value->getTag());
    }
}

} // namespace testsupport
