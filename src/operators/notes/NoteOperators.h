#pragma once

#include "foundation/text/LexicalConverter.h"
#include "patch/operators/Operator.h"
#include "timing/midi/HeldNotes.h"

#include <array>
#include <bitset>
#include <cstdint>

class AsyncBroadcaster;
class AttrBool;
class AttrEnum;
class OperatorFactoryImpl;

namespace vm
{
class NoteObj;
}

/*
    The note shaping operators: they build notes from numbers, keep one voice
    of a polyphonic stream, hold note-offs, drop repeats, count and release
    held notes, number notes and move notes to other channels or keys. What
    each remembers lives inline in the operator (at most 128 records), so
    nothing allocates while the patch runs. Audio thread for everything but
    construction.
*/
namespace operators
{

/** Installs "pack note", "note priority", "sustain", "distinguish notes", "polyphony", "flush",
    "give note id", "set channel" and "set key". Message thread, once per factory. */
void registerNoteOperators(OperatorFactoryImpl& factory);

/**
    "pack note" (35): "call" sends a note-on per element of the key, velocity,
    channel and duration arguments (arrays repeat, the longest sets the count)
    and its note-off `duration` ticks later. Pending note-offs have 128 places;
    a note-on that finds them full first sends the oldest pending note-off, so
    that no note hangs. Activation sends every pending note-off at the next tick.
*/
class MakeNoteOperator final : public Operator
{
public:
    static constexpr int capacity = 128;

    MakeNoteOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void onTick(dataflow::CallState& state) override;
    void resetRunState() override;

    int getNumPending() const noexcept { return numPending; }

private:
    struct Pending
    {
        std::int32_t remaining;
        std::uint8_t key;
        std::uint8_t channel;
    };

    void sendNoteOff(const Pending& pending, dataflow::CallState& state);

    Outlet* outlet = nullptr;
    std::array<Pending, capacity> pending{};
    int numPending = 0;
};

/** "note priority" (97): one note at a time out of a polyphonic stream, chosen Low, High or Last. */
class NotePriorityOperator final : public Operator
{
public:
    static constexpr int midiInlet = 11;

    NotePriorityOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                         AsyncBroadcaster* refresh);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override;
    juce::String getDisplayText() override;

    /** "Low", "High", "Last": the names of the "priority" choices. Shared; any thread. */
    static const LexicalConverter<double>& priorityConverter();

private:
    struct Held
    {
        std::uint8_t key, channel, velocity;
    };

    Outlet* outlet = nullptr;
    AttrEnum* priority = nullptr;
    std::array<Held, 128> held{};
    int numHeld = 0;
    int soundingKey = -1;
    int soundingChannel = -1;
};

/** "sustain" (61): while "sustain" is on, note-offs wait; turning it off sends them in order. */
class SustainerOperator final : public Operator
{
public:
    static constexpr int capacity = 128;

    SustainerOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override;

private:
    struct HeldOff
    {
        std::uint8_t key, channel, velocity;
    };

    Outlet* outlet = nullptr;
    bool sustaining = false;
    std::array<HeldOff, capacity> held{};
    int numHeld = 0;
};

/**
    "distinguish notes" (102), "polyphony" (149) and "flush" (89): the held
    notes of the stream counted per key and channel, which drop repeated
    note-ons and unmatched note-offs, answer how many notes sound, or end
    them all.
*/
class HeldNotesOperator : public Operator
{
public:
    enum class Kind
    {
        distinguish,
        polyphony,
        flush
    };

    HeldNotesOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                      Kind kind);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override;

private:
    const Kind kind;
    Outlet* outlet = nullptr;
    HeldNotes notes;
};

class DistinguishNotesOperator final : public HeldNotesOperator
{
public:
    DistinguishNotesOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
        : HeldNotesOperator(id, serial, type, parent, common, Kind::distinguish)
    {
    }
};

class PolyphonyOperator final : public HeldNotesOperator
{
public:
    PolyphonyOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
        : HeldNotesOperator(id, serial, type, parent, common, Kind::polyphony)
    {
    }
};

class FlushOperator final : public HeldNotesOperator
{
public:
    FlushOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
        : HeldNotesOperator(id, serial, type, parent, common, Kind::flush)
    {
    }
};

/** "give note id" (309): numbers sounding notes with the lowest free id 0..127, sent before each message. */
class GiveNoteIdOp final : public Operator
{
public:
    GiveNoteIdOp(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override;

private:
    struct Record
    {
        std::uint8_t keyByte, channel, id;
    };

    bool sendIdThen(int noteId, const vm::Object* message, dataflow::CallState& state);

    Outlet* idOutlet = nullptr;
    Outlet* midiOutlet = nullptr;
    std::bitset<128> inUse;
    std::array<Record, 128> records{};
    int numRecords = 0;
};

/**
    "set channel" (227) and "set key" (236): each message goes out once per
    element of the argument with that channel or key. With "matchNotes" a
    note-off and poly pressure follow the values their note-on went out with.
*/
class SetChannelOrKeyOperator : public Operator
{
public:
    enum class Target
    {
        channel,
        key
    };

    SetChannelOrKeyOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                            Target target);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override { numRecords = 0; }

private:
    struct Record
    {
        std::uint8_t keyByte, channel, value, copies;
    };

    const vm::Object* replaced(const vm::Object* message, int value);
    bool sendPerElement(const vm::Object* message, const vm::Object* operand, const vm::NoteObj* toRecord,
                        dataflow::CallState& state);

    const Target target;
    Outlet* outlet = nullptr;
    AttrBool* matchNotes = nullptr;
    std::array<Record, 128> records{};
    int numRecords = 0;
};

class SetChannelOperator final : public SetChannelOrKeyOperator
{
public:
    SetChannelOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
        : SetChannelOrKeyOperator(id, serial, type, parent, common, Target::channel)
    {
    }
};

class SetKeyOperator final : public SetChannelOrKeyOperator
{
public:
    SetKeyOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
        : SetChannelOrKeyOperator(id, serial, type, parent, common, Target::key)
    {
    }
};

} // namespace operators
