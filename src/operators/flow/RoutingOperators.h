#pragma once

#include "operators/flow/NoteMatchList.h"
#include "patch/operators/Operator.h"
#include "values/attributes/CallbackNotifier.h"

#include <cstdint>

class AttrBool;
class CnAttrInt;

namespace operators
{

/**
    The routers chosen by a "control" argument on inlet 0: branches, switches
    and their MIDI forms. A value at "control" is stored (its default comes
    back with every activation); a value on any other inlet is routed by the
    derived class, which first reads the control ("missing argument" when it
    has none). Audio thread for everything but construction and pin rebuilds.
*/
class ControlledRouter : public Operator
{
public:
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) final;

protected:
    enum class ControlType
    {
        boolean, ///< every value, read by its truth
        integer  ///< integers and floats
    };

    ControlledRouter(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                     ControlType controlType, const char* defaultText, int iconNumber);

    virtual bool route(int inlet, const vm::Object* value, const vm::Object* control,
                       dataflow::CallState& state) = 0;

    /** Raises the message on the operator (level 0) and answers false. */
    bool fail(const char* message);
};

/**
    The pin count of the switches and the order operators ("numOutlets" or
    "numInlets", 1 to 32, default 2): every runtime outlet exists from the
    start, only the pins follow the count, rebuilt on the message thread.
*/
class PinCount : public CallbackNotifier::Listener
{
public:
    enum class Side
    {
        inlets,
        outlets
    };

    static constexpr int maxPins = 32;

    /** Registers the attribute on the owner; `firstKey` is the key of pin "0". */
    PinCount(Operator& owner, Side side, int pinType, bool trigger, int firstKey);

    int get() const noexcept;
    CnAttrInt& getAttribute() const noexcept { return *count; }

    /** Message thread: the fixed pins ("control" when there is one) and one pin per index, then tells the graph. */
    void rebuild();
    void attributeChanged(Attribute&) override { rebuild(); }

    /** Message thread: a fixed pin added again before the counted ones on every rebuild. */
    void setLeadingPin(const juce::String& name, int pinType);

private:
    Operator& owner;
    const Side side;
    const int pinType;
    const bool trigger;
    const int firstKey;
    juce::String leadingName;
    int leadingType = -1;
    CnAttrInt* count = nullptr;
};

/** "data branch" (179): "control", "value"; the value leaves through "true" or "false". */
class BranchOperator final : public ControlledRouter
{
public:
    BranchOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool route(int inlet, const vm::Object* value, const vm::Object* control, dataflow::CallState& state) override;
};

/**
    "MIDI branch" (240): "control", "MIDI"; with "matchNotes" a note-off
    leaves through the outlet its note-on took, and one never seen is dropped.
*/
class MidiBranchOperator final : public ControlledRouter
{
public:
    MidiBranchOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);
    void resetRunState() override { notes.clear(); }

protected:
    bool route(int inlet, const vm::Object* value, const vm::Object* control, dataflow::CallState& state) override;

private:
    AttrBool* matchNotes = nullptr;
    NoteMatchList<std::uint8_t> notes;
};

/** "data switch 1 to N" (176): the value leaves through outlet "control"; an index outside is silence. */
class DataSwitch1NOperator final : public ControlledRouter
{
public:
    DataSwitch1NOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool route(int inlet, const vm::Object* value, const vm::Object* control, dataflow::CallState& state) override;

private:
    PinCount outlets;
};

/** "data switch N to 1" (30): only values at inlet "control" (inlets "0" to "n-1", keys 1 to n) pass. */
class DataSwitchN1Operator final : public ControlledRouter
{
public:
    DataSwitchN1Operator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool route(int inlet, const vm::Object* value, const vm::Object* control, dataflow::CallState& state) override;

private:
    PinCount inlets;
    Outlet* outlet = nullptr;
};

/**
    "MIDI switch 1 to N" (201): the message leaves through outlet "control";
    an index outside the outlets raises "invalid index". With "matchNotes" a
    note-off follows its note-on.
*/
class MidiSwitch1NOperator final : public ControlledRouter
{
public:
    MidiSwitch1NOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);
    void resetRunState() override { notes.clear(); }

protected:
    bool route(int inlet, const vm::Object* value, const vm::Object* control, dataflow::CallState& state) override;

private:
    AttrBool* matchNotes = nullptr;
    PinCount outlets;
    NoteMatchList<std::int8_t> notes;
};

/**
    "MIDI switch N to 1" (202): only messages at the selected inlet pass; with
    "matchNotes" a note-off passes exactly when its note-on passed through the
    same inlet, whichever inlet is selected now.
*/
class MidiSwitchN1Operator final : public ControlledRouter
{
public:
    MidiSwitchN1Operator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);
    void resetRunState() override { notes.clear(); }

protected:
    bool route(int inlet, const vm::Object* value, const vm::Object* control, dataflow::CallState& state) override;

private:
    AttrBool* matchNotes = nullptr;
    PinCount inlets;
    Outlet* outlet = nullptr;
    NoteMatchList<std::uint8_t> notes;
};

/**
    "data order" (230) and "MIDI order" (54): the value leaves through
    outlets "0" to "n-1" in turn, stopping at the first refusal.
*/
class OrderOperator final : public Operator
{
public:
    OrderOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, int pinType);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    PinCount outlets;
};

} // namespace operators
