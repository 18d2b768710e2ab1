#pragma once

#include "foundation/memory/MemoryPool.h"
#include "foundation/logging/PrintBuffer.h"
#include "patch/dataflow/CallState.h"
#include "patch/cables/Connection.h"
#include "patch/operators/Operator.h"
#include "patch/cables/Outlet.h"
#include "support/MessageLoop.h"
#include "support/OperatorEngine.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace optest
{

/** The operators' engine, with the console's whole messages and the call state of a tick. */
struct Engine : testsupport::OperatorEngine
{
    std::vector<PrintBuffer::Message> consoleMessages();

    /** A tick's call state at a sample position of the slice. */
    static dataflow::CallState tickAt(int sampleOffset);
};

/** "noteon 60 100 1", "pitchbend 8192 1", "sysex f0 01 f7", "42": a value in words, for comparisons. */
std::string describe(const vm::Object* value);

/**
    A receiver with one inlet of each kind: records each value in words with the
    sample position of its tick, answers `answer`, and has one outlet (index 0) to
    send from.
*/
class Probe : public Operator
{
public:
    Probe(Engine& engine, int id, Operator* parent = nullptr);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

    struct Arrival
    {
        std::string value;
        int sample;
        bool operator==(const Arrival& other) const { return value == other.value && sample == other.sample; }
    };

    std::vector<std::string> values() const;

    Outlet* outlet = nullptr;
    std::vector<Arrival> received;
    bool answer = true;
};

/** Runtime cables for tests, owned here and installed as the engine would. */
class Wiring
{
public:
    void connect(Operator& source, Operator& destination, int kind = 0, int inlet = 0);
    void install();

private:
    std::vector<std::unique_ptr<Connection>> connections;
    std::map<Operator*, std::vector<Connection*>> bySource;
};

using testsupport::MessageLoop;

} // namespace optest
