#pragma once

#include "patch/pins/Arguments.h"
#include "patch/operators/Operator.h"
#include "timing/midi/HeldNotes.h"

class AttrString;

namespace operators
{

/** "latch" (135): "write" stores, "read" sends what was stored (undefined before any write). */
class LatchOperator final : public Operator
{
public:
    LatchOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/**
    "latch once" (41): "write" holds a value, "read" sends the held value once
    and forgets it. Activation holds undefined, so the first "read" after it
    sends undefined.
*/
class HoldLatchOperator final : public Operator, private dataflow::Arguments::ArgCallback
{
public:
    HoldLatchOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    void argumentChanged(int inlet, const vm::Object* value) override;

    Outlet* outlet = nullptr;
};

/**
    "hold" (151): notes sound on after their keys went up, until a new note
    starts with no key down, or "release" arrives; then note-offs end every
    sounding note.
*/
class HoldOperator final : public Operator
{
public:
    HoldOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override;

private:
    void releaseSounding(dataflow::CallState& state);

    Outlet* outlet = nullptr;
    HeldNotes keysDown;
    HeldNotes sounding;
};

/** "toggle" (150): a note-on starts a note or, when it sounds, ends it; note-offs are swallowed. */
class ToggleOperator final : public Operator
{
public:
    ToggleOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override { toggledOn.clear(); }

private:
    Outlet* outlet = nullptr;
    HeldNotes toggledOn;
};

} // namespace operators
