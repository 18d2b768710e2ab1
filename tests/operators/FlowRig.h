#pragma once

#include "OperatorRig.h"

#include "patch/settings/AutomationValues.h"
#include "patch/dataflow/Debugger.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "support/OperatorEngine.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "timing/time/Signature.h"

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace optest
{

/**
    Operators made by the built-in factory and wired by hand as a snapshot
    would wire them, with a recorder that takes what reaches its inlets as
    "inlet:value" (MIDI in words, data as testsupport::show writes it).
*/
class FlowRig
{
public:
    /** Takes everything and answers `answer`, or false on the inlets listed in `refusing`. */
    class Recorder : public Operator
    {
    public:
        explicit Recorder(testsupport::OperatorEngine& engine);
        bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

        std::vector<std::string> arrivals;
        std::vector<int> refusing;
    };

    /** The musical time the operators read; tests set it. */
    class Signature : public metre::SignatureSource
    {
    public:
        metre::Signature getSignature() const override { return current; }
        void setSignature(const metre::Signature& signature) override { current = signature; }
        metre::Signature current;
    };

    /** Curve values by id; an absent id has no curve. */
    class Automation : public AutomationValues
    {
    public:
        bool findCurveValue(int curveId, double& value) const noexcept override
        {
            const auto found = values.find(curveId);
            if (found == values.end())
                return false;
            value = found->second;
            return true;
        }
        std::map<int, double> values;
    };

    FlowRig();
    ~FlowRig();

    /** Runs the operator's tick `count` times, the position moving on by one tick after each. */
    void tick(Operator& op, int count = 1);

    /** A new operator of the type, activated, each outlet k wired to the recorder's inlet k. */
    Operator& make(int type);
    /** A new operator of the type, activated and not wired. */
    Operator& makeBare(int type);

    /** A cable from `source`'s outlet to `destination`'s inlet; install() makes it live. */
    void wire(Operator& source, int outlet, Operator& destination, int inlet, int kind = 0);
    /** Wires every outlet of `op` (0 to outlets - 1) to the recorder's inlet of the same number. */
    void wireToRecorder(Operator& op, int outlets);
    /** Installs every cable as a snapshot would, then hands out the memories of the variables. */
    void install();

    /**
        "!" a signal, "on 60 1" a note-on (velocity 100; "on 60 1 90" velocity 90),
        "off 60 1" a note-off (velocity 0; "off 60 1 30" velocity 30), "onu 60 1" and
        "offu 60 1" uncoupled notes, "pp 60 50 1" poly pressure (key, pressure,
        channel), "cc 7 10 1" a controller, else a value literal.
    */
    const vm::Object* value(const std::string& text);

    /** Feeds the value and answers the receive's answer. */
    bool feed(Operator& op, int inlet, const std::string& text);

    /** The recorder's arrivals since the last call joined by " | ", then " ! " and each console text. */
    std::string outcome();

    static std::string shown(const vm::Object* value);

    testsupport::OperatorEngine engine;
    patch::Debugger debugger;
    Signature signature;
    Automation automation;
    scale::Scales scales;
    std::unique_ptr<scale::ScalesConduit> scalesConduit;
    std::mt19937 random{1};
    std::unique_ptr<OperatorFactoryImpl> factory;
    Recorder recorder{engine};
    dataflow::CallState state = Engine::tickAt(0);

private:
    std::vector<std::unique_ptr<Operator>> ops;
    std::vector<std::unique_ptr<Connection>> cables;
    int nextId = 1;
};

} // namespace optest
