#pragma once

#include "operators/collections/CallOperator.h"

/*
    The string operators. Strings are byte sequences: lengths and positions
    count bytes from 0, so a two-byte UTF-8 character has length 2.
*/
namespace module
{

/** "string length" (307): a string at "string" sends its byte count on "length". */
class StringLength final : public Operator
{
public:
    StringLength(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "concat string" (305): "string 1", "string 2", "call"; sends the two joined. */
class StringConcat final : public operators::CallOperator
{
public:
    StringConcat(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "substring" (304): "string", "begin", "end" (negative counts from the end, -1 is the length), "call". */
class Substring final : public operators::CallOperator
{
public:
    Substring(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "find in string" (306): "string", "substring", "call"; sends the first byte position of the
    substring, or -1. */
class FindSubstring final : public operators::CallOperator
{
public:
    FindSubstring(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

} // namespace module
