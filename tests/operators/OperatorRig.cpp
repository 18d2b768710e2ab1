/*
 * Supplies the parts operator tests are wired from: call states, a recording receiver and cables.
 * Wiring collects cables per source and install hands them over; a value that reaches a Probe is
 * turned into words by describe and stored with its sample position. Tests then compare plain text
 * instead of heap objects.
 */
#include "OperatorRig.h"

#include "foundation/memory/PoolString.h"
#include "patch/pins/Pins.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ValueFunctions.h"

#include <cstdio>

namespace optest
{

std::vector<PrintBuffer::Message> Engine::consoleMessages()
{
    return console.readAll();
}

dataflow::CallState Engine::tickAt(int sampleOffset)
{
    // Each call builds a new state with the full default depth and call limits, so one simulated
    // tick can't use up the budget of the next.
    return {dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit, false, 0,
            sampleOffset};
}

//==============================================================================
std::string describe(const vm::Object* value)
{
    // Joins the kind and its numbers with single spaces: noteon with 60, 100 and 1 becomes "noteon
    // 60 100 1". Expected texts depend on this field order.
    auto words = [](const char* kind, std::initializer_list<int> fields)
    {
        std::string text = kind;
        for (auto field : fields)
            text += " " + std::to_string(field);
        return text;
    };

    // A null value is treated as undefined and reaches the default branch, so no case above has to
    // check for null before its cast.
    switch (value != nullptr ? value->getTag() : vm::tagUndefined)
    {
    case vm::tagNoteOn:
    {
        auto* note = static_cast<const vm::NoteObj*>(value);
        return words("noteon", {note->getKey(), note->getVelocity(), note->getChannel()});
    }
    case vm::tagNoteOff:
    {
        auto* note = static_cast<const vm::NoteObj*>(value);
        return words("noteoff", {note->getKey(), note->getVelocity(), note->getChannel()});
    }
    case vm::tagProgram:
    {
        auto* program = static_cast<const vm::ProgramObj*>(value);
        return words("program", {program->getProgram(), program->getChannel()});
    }
    case vm::tagCc:
    {
        auto* cc = static_cast<const vm::CcObj*>(value);
        return words("controller", {cc->getController(), cc->getValue(), cc->getChannel()});
    }
    case vm::tagPitchBend:
    {
        auto* bend = static_cast<const vm::PitchBendObj*>(value);
        return words("pitchbend", {bend->getValue(), bend->getChannel()});
    }
    case vm::tagChannelPressure:
    {
        auto* pressure = static_cast<const vm::ChannelPressureObj*>(value);
        return words("channelpressure", {pressure->getPressure(), pressure->getChannel()});
    }
    case vm::tagPolyPressure:
    {
        auto* pressure = static_cast<const vm::PolyPressureObj*>(value);
        return words("polypressure", {pressure->getKey(), pressure->getPressure(), pressure->getChannel()});
    }
    case vm::tagStart:
        return "start";
    case vm::tagStop:
        return "stop";
    case vm::tagContinue:
        return "continue";
    case vm::tagClock:
        return "clock";
    case vm::tagSongPosition:
        return words("songposition", {static_cast<const vm::SongPositionObj*>(value)->getPosition()});
    case vm::tagSysex:
    {
        auto* sysex = static_cast<const vm::SysexObj*>(value);
        std::string text = "sysex";
        for (int i = 0; i < sysex->getLength(); ++i)
        {
            // Room for two lower-case hex digits and the terminator; the zero padding keeps a byte
            // of 1 as "01".
            char hex[4];
            std::snprintf(hex, sizeof(hex), "%02x", sysex->getBytes()[i]);
            text += std::string(" ") + hex;
        }
        return text;
    }
    default:
    {
        // The text is built in a temporary pool of 65536 bytes. The returned string copies it
        // before both the text and its pool are destroyed.
        rt::MemoryPool scratch(1 << 16);
        PoolString text(scratch);
        vm::toText(value, text);
        return text.c_str();
    }
    }
}

//==============================================================================
Probe::Probe(Engine& engine, int id, Operator* parent) : Operator(id, id, 96, parent, engine.common)
{
    // Two inlets let a test end either a data or a midi cable here.
    getInlets()->addPin(0, {}, Pins::data, true);
    getInlets()->addPin(1, {}, Pins::midi, true);
    outlet = createOutlet(0);
}

bool Probe::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // The value is put into words at once, so the record doesn't depend on the object staying
    // alive. Arrivals at both inlets share one list, in order, and a test can set answer to false
    // to act as a refusing receiver.
    received.push_back({describe(value), state.sampleOffset});
    return answer;
}

std::vector<std::string> Probe::values() const
{
    std::vector<std::string> result;

    for (auto& arrival : received)
        result.push_back(arrival.value);

    return result;
}

//==============================================================================
void Wiring::connect(Operator& source, Operator& destination, int kind, int inlet)
{
    patch::CableId cable(source.getId(), 0, destination.getId(), inlet, kind);
    // Connections are held by unique_ptr, so the raw pointers in bySource stay valid when the
    // vector grows. The source is always outlet 0.
    connections.push_back(std::make_unique<Connection>(cable, &source, &destination));
    bySource[&source].push_back(connections.back().get());
}

void Wiring::install()
{
    // Each source gets its whole list in one call, in the order of the connect calls. Cables added
    // later aren't handed over until install runs again, and this object has to outlive their use.
    for (auto& [source, list] : bySource)
        source->installConnections({{0, list}});
}

} // namespace optest
