/*
 * Builds operators with the built-in factory, on services that the rig itself owns, and drives
 * them by hand. Cables are only collected at first; install turns them into routes, after which
 * values can be fed or ticks run and the result read as text. The recorder, the console and the
 * call state are shared by all operators of a rig.
 */
#include "FlowRig.h"

#include "operators/BuiltInOperators.h"
#include "support/ValueText.h"
#include "values/heap/MidiObjects.h"

#include <sstream>

namespace optest
{

FlowRig::Recorder::Recorder(testsupport::OperatorEngine& engine) : Operator(9999, 9999, 1, nullptr, engine.common)
{
}

bool FlowRig::Recorder::doReceive(int inlet, const vm::Object* value, dataflow::CallState&)
{
    arrivals.push_back(std::to_string(inlet) + ":" + shown(value));
    // The arrival is recorded before the answer is chosen, so a refused value still shows in the
    // outcome.
    return std::find(refusing.begin(), refusing.end(), inlet) == refusing.end();
}

FlowRig::FlowRig()
{
    scales.addBuiltInScales();
    scalesConduit = std::make_unique<scale::ScalesConduit>(scales);

    auto services = engine.services(random);
    // These pointers must be set before the factory is made from the services, and they point to
    // members of the rig.
    services.editor.debugger = &debugger;
    services.realTime.signature = &signature;
    services.document.scales = scalesConduit.get();
    services.document.automation = &automation;
    factory = std::make_unique<OperatorFactoryImpl>(services);
    operators::registerBuiltInOperators(*factory);
}

FlowRig::~FlowRig()
{
    for (auto& op : ops)
        op->cleanRunState();
    recorder.cleanRunState();
}

Operator& FlowRig::makeBare(int type)
{
    auto op = factory->createOperator(nextId, nextId, type, nullptr);
    ++nextId;
    if (op == nullptr)
        throw std::runtime_error("no operator for type " + std::to_string(type));

    op->applyPendingArguments();
    op->initialiseRuntime();
    ops.push_back(std::move(op));
    return *ops.back();
}

Operator& FlowRig::make(int type)
{
    auto& op = makeBare(type);
    wireToRecorder(op, op.getNumOutlets());
    install();
    return op;
}

void FlowRig::wireToRecorder(Operator& op, int outlets)
{
    for (int k = 0; k < outlets; ++k)
        wire(op, k, recorder, k, 0);
}

// The source must be an operator made by this rig, because install hands routes only to those.
void FlowRig::wire(Operator& source, int outlet, Operator& destination, int inlet, int kind)
{
    cables.push_back(std::make_unique<Connection>(patch::CableId(source.getId(), outlet, destination.getId(), inlet, kind),
                                                  &source, &destination));
}

void FlowRig::install()
{
    std::map<Operator*, std::map<int, std::vector<Connection*>>> routes;
    for (auto& cable : cables)
        routes[cable->getSource()][cable->getCable().getOutlet()].push_back(cable.get());

    // Routes are rebuilt from all cables each time, so install may be called again after more
    // wiring. An operator without cables gets an empty map.
    for (auto& op : ops)
        op->installConnections(routes[op.get()]);
    // A second loop, so that every operator has its connections before the first afterConnect
    // runs.
    for (auto& op : ops)
        if (op->hasRuntimeFlag(Operator::wantsAfterConnect))
            op->afterConnect();
}

void FlowRig::tick(Operator& op, int count)
{
    for (int n = 0; n < count; ++n)
    {
        op.runTick(state);
        // The position stays in the shared state, so a later call goes on from where this one
        // stopped.
        ++state.tick;
    }
}

const vm::Object* FlowRig::value(const std::string& text)
{
    auto& f = engine.factory;
    if (text == "!")
        return f.makeSignal();

    std::istringstream words(text);
    std::string kind;
    int a = 0, b = 0, c = 0;
    // For a literal such as "[1, 2]" these reads may fail without harm: no kind matches and the
    // untouched text goes to the literal parser. "on 60 1" reads key 60 and channel 1, finds no
    // third number and so takes velocity 100.
    words >> kind >> a >> b;
    const bool third = static_cast<bool>(words >> c);
    if (kind == "on")
        return f.makeNoteOn(a, third ? c : 100, b, false);
    if (kind == "onu")
        return f.makeNoteOn(a, 100, b, true);
    if (kind == "off")
        return f.makeNoteOff(a, third ? c : 0, b, false);
    if (kind == "offu")
        return f.makeNoteOff(a, 0, b, true);
    if (kind == "pp" && third)
        return f.makePolyPressure(a, b, c);
    if (kind == "cc" && third)
        return f.makeCc(a, b, c);
    return testsupport::literal(f, text.c_str());
}

bool FlowRig::feed(Operator& op, int inlet, const std::string& text)
{
    return op.receive(inlet, value(text), state);
}

std::string FlowRig::outcome()
{
    std::string text;
    for (auto& arrival : recorder.arrivals)
        text += (text.empty() ? "" : " | ") + arrival;
    recorder.arrivals.clear();
    for (auto& message : engine.consoleTexts())
        text += " ! " + message;
    return text;
}

std::string FlowRig::shown(const vm::Object* value)
{
    // The null check must come first, since getTag needs an object. Null and tags up to tagArray
    // go to testsupport::show.
    return value != nullptr && value->getTag() > vm::tagArray ? describe(value) : testsupport::show(value);
}

} // namespace optest
