#pragma once

#include "patch/operators/Operator.h"

namespace operators
{

/**
    The MIDI pack operators whose fields are argument inlets: "pack noteon"
    (63), "pack noteoff" (65), "pack controller" (67), "pack programchange"
    (69), "pack pitchbend" (71), "pack channelpressure" (73) and "pack
    polypressure" (75). One class serves the seven: a table holds each kind's
    fields with their names, defaults and ranges.

    An argument inlet only stores what arrives; any value at "call" builds the
    message from the stored values and sends it through the MIDI outlet. An
    argument may be an array: then one message is built per element of the
    longest array, shorter arrays and single values repeating, and the run
    stops at the first refused send. The range checks belong to the inlets'
    matchers, so a stored value is always in range. Audio thread but for
    construction.
*/
class PackArgumentsOperator final : public Operator
{
public:
    static constexpr int maxFields = 4;

    /** Only for the seven type numbers above. */
    PackArgumentsOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    static bool isPackWithArguments(TypeId type) noexcept;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const vm::Object* build(const int* fields) const;

    int numFields = 0;
    Outlet* outlet = nullptr;
};

/**
    "pack sysex" (77): an array of bytes at "data" becomes the message F0, the
    bytes, F7; a single number becomes F0, the number, F7. The inlet's matcher
    keeps every byte within 0 to 127.
*/
class PackSysexOperator final : public Operator
{
public:
    PackSysexOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "pack songposition" (86): a number 0 to 16383 at "position" sends that song position. */
class PackSongPostionOperator final : public Operator
{
public:
    PackSongPostionOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "pack start" (78), "pack stop" (80), "pack continue" (82), "pack clock" (84): any value at "call" sends
 * it. */
class PackRealTimeOperator final : public Operator
{
public:
    PackRealTimeOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/**
    The thirteen unpack operators (62 to 87, the even numbers up to 76 and the
    odd ones from 79): a MIDI value of the operator's kind leaves as its fields
    through the data outlets, from outlet 0 up, stopping at the first refused
    send; a sysex as the array of its data bytes, start, stop, continue and
    clock as a signal. Every other value passes unchanged through "surplus",
    the last outlet, so that unpackers can be chained. Audio thread but for
    construction.
*/
class UnpackOperator final : public Operator
{
public:
    static constexpr int maxFields = 4;

    /** Only for the thirteen unpack type numbers. */
    UnpackOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    static bool isUnpack(TypeId type) noexcept;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    bool sendFields(const vm::Object* value, dataflow::CallState& state);
    bool sendSysexData(const vm::Object* value, dataflow::CallState& state);

    int kindTag = 0;
    int numFields = 0;
    Outlet* fieldOutlets[maxFields] = {};
    Outlet* surplus = nullptr;
};

} // namespace operators
