#pragma once

#include "operators/collections/CallOperator.h"

/*
    The operators that read and edit tuples, arrays and maps by key. Edits are
    made on a shallow copy; the collection that arrived stays unchanged, since
    other cables and operators may hold it too. Keys of tuples and arrays are
    numbers (floats truncated toward zero); keys of maps are found by value
    equality.
*/
namespace module
{

/**
    "get element" (165): "collection", "keys", "call". Sends on "exists"
    whether the key was found, then, if that was taken, the element (or
    undefined) on "value"; an array of keys answers with two arrays.
*/
class Get final : public operators::CallOperator
{
public:
    Get(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* valueOutlet = nullptr;
    Outlet* existsOutlet = nullptr;
};

/** "set element" (164): "collection", "changes" ((key, value) or an array of them), "call"; sends "result".
 */
class Set final : public operators::CallOperator
{
public:
    Set(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "delete element" (168): "collection", "keys", "call"; sends "result". Array keys
    refer to positions in the array that arrived. */
class Delete final : public operators::CallOperator
{
public:
    Delete(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "length" (170): a collection at "collection" sends its entry count on "length". */
class Length final : public Operator
{
public:
    Length(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "is member" (206): "collection", "keys", "call"; whether each key is an element (array) or a key (map). */
class Member final : public operators::CallOperator
{
public:
    Member(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

} // namespace module
