/*
 * Answers what a script engine asks about its module's name, pins, argument values and outlets.
 * While the script loads, the answers come from plain copies set by setPins. Once the engine is
 * installed, publish appends a snapshot to a linked list on one thread, takeSnapshot moves to the
 * newest on the other, and the getters read whichever one current() selects. Sending goes the
 * other way: a Lua value is converted in a builder kept as a member, and the result goes to the
 * module's outlet. Pin numbers start at 1 here, while the vectors, the arguments and the module's
 * outlets start at 0.
 */
#include "lua/module/ScriptEnvironments.h"

#include "lua/values/ScriptValues.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Arguments.h"

extern "C"
{
#include <lauxlib.h>
}

namespace
{

// Maps a 1-based pin number to its entry, or null when out of range: with three pins, 1 gives
// pins[0], while 0 and 4 give null. The pointer is into the vector, so it must not be kept past a
// change to it.
const LuaScriptOperator::PinInfo* pinAt(const std::vector<LuaScriptOperator::PinInfo>& pins,
                                        int number) noexcept
{
    return number >= 1 && number <= static_cast<int>(pins.size())
               ? &pins[static_cast<std::size_t>(number - 1)]
               : nullptr;
}

} // namespace

//==============================================================================
void LuaScriptOperator::CompilationEnvironment::setPins(const juce::String& name,
                                                        std::vector<PinInfo> newInlets,
                                                        std::vector<PinInfo> newOutlets)
{
    moduleName = name;
    inlets = std::move(newInlets);
    outlets = std::move(newOutlets);
}

juce::String LuaScriptOperator::CompilationEnvironment::getInletName(int inlet)
{
    const auto* pin = pinAt(inlets, inlet);
    return pin != nullptr ? pin->name : juce::String();
}

int LuaScriptOperator::CompilationEnvironment::getInletType(int inlet)
{
    const auto* pin = pinAt(inlets, inlet);
    return pin != nullptr ? pin->type : 0;
}

bool LuaScriptOperator::CompilationEnvironment::isInletActive(int inlet)
{
    const auto* pin = pinAt(inlets, inlet);
    return pin != nullptr && pin->active;
}

// luaL_error does not return, so the script never receives a value from here; argument values
// exist only for the runtime environment.
void LuaScriptOperator::CompilationEnvironment::getDefault(lua_State* state, int)
{
    luaL_error(state, "getDefault can only be called from a reset, tick, or receive callback function");
}

juce::String LuaScriptOperator::CompilationEnvironment::getOutletName(int outlet)
{
    const auto* pin = pinAt(outlets, outlet);
    return pin != nullptr ? pin->name : juce::String();
}

int LuaScriptOperator::CompilationEnvironment::getOutletType(int outlet)
{
    const auto* pin = pinAt(outlets, outlet);
    return pin != nullptr ? pin->type : 0;
}

//==============================================================================
LuaScriptOperator::RuntimeEnvironment::RuntimeEnvironment(rt::MemoryPool& poolToUse,
                                                          vm::ObjectFactory& factoryToUse,
                                                          LuaScriptOperator& op)
    : pool(poolToUse), factory(factoryToUse), owner(op), first(new Node)
{
    // The list starts with a node that has no snapshot, so first, consumer and last are never null
    // and publish needs no case for an empty list. Relaxed stores suffice because no other thread
    // can see the object yet.
    consumer.store(first, std::memory_order_relaxed);
    last.store(first, std::memory_order_relaxed);
}

LuaScriptOperator::RuntimeEnvironment::~RuntimeEnvironment()
{
    // Released on the audio thread before the module is destroyed; this covers a module
    // that never ran.
    releaseBuilders();

    // Starting at first also reaches nodes that were published but never taken. The successor is
    // read before its node is deleted, and deleting the starting node's null snapshot does
    // nothing.
    for (auto* node = first; node != nullptr;)
    {
        auto* next = node->next.load(std::memory_order_relaxed);
        delete node->snapshot;
        delete node;
        node = next;
    }
}

void LuaScriptOperator::RuntimeEnvironment::releaseBuilders() noexcept
{
    objectBuilder.reset();
    midiBuilder.reset();
}

void LuaScriptOperator::RuntimeEnvironment::publish(const juce::String& name,
                                                    const std::vector<PinInfo>& inlets,
                                                    const std::vector<PinInfo>& outlets)
{
    auto* node = new Node;
    // The snapshot holds its own copies of the name and pins, so the caller may change its own
    // afterwards.
    node->snapshot = new Snapshot{name, inlets, outlets};

    // Release: the consumer that reaches the node sees its snapshot complete.
    last.load(std::memory_order_relaxed)->next.store(node, std::memory_order_release);
    // Release is needed here too: before the first takeSnapshot, current() reaches the snapshot
    // through last and not through the next pointers.
    last.store(node, std::memory_order_release);

    // Frees only the nodes before the consumer's position. The node at that position stays,
    // because its snapshot is the one in use and its next pointer leads to later ones. With nodes
    // A, B, C and the consumer at C, A and B go and first becomes C.
    for (auto* passed = consumer.load(std::memory_order_acquire); first != passed;)
    {
        auto* next = first->next.load(std::memory_order_relaxed);
        delete first->snapshot;
        delete first;
        first = next;
    }
}

void LuaScriptOperator::RuntimeEnvironment::takeSnapshot() noexcept
{
    auto* position = consumer.load(std::memory_order_relaxed);
    bool moved = false;

    // Walks to the end of what has been published, so after two publishes between ticks the older
    // one is passed over. The acquire load pairs with the release in publish and makes the
    // snapshot's contents visible before they are used.
    for (auto* next = position->next.load(std::memory_order_acquire);
         next != nullptr && next->snapshot != nullptr; next = position->next.load(std::memory_order_acquire))
    {
        position = next;
        takenLast = next->snapshot;
        moved = true;
    }

    // This store permits publish to delete everything before position, so it comes after the walk
    // has finished with those nodes.
    if (moved)
        consumer.store(position, std::memory_order_release);

    // Without a new node this stores the same pointer again; it stays null until a first snapshot
    // has been taken.
    currentSnapshot.store(takenLast, std::memory_order_release);
}

// Returns null only while nothing has been published, when last is still the starting node. The
// getters therefore test the result and answer with an empty name, 0 or false.
const LuaScriptOperator::RuntimeEnvironment::Snapshot*
LuaScriptOperator::RuntimeEnvironment::current() const noexcept
{
    if (const auto* taken = currentSnapshot.load(std::memory_order_acquire))
        return taken;

    // Not ticked yet (a reset right after installation): the newest published one, which
    // the producer keeps until the consumer has passed it.
    return last.load(std::memory_order_acquire)->snapshot;
}

const LuaScriptOperator::PinInfo* LuaScriptOperator::RuntimeEnvironment::inlet(int number) const noexcept
{
    const auto* snapshot = current();
    return snapshot != nullptr ? pinAt(snapshot->inlets, number) : nullptr;
}

const LuaScriptOperator::PinInfo* LuaScriptOperator::RuntimeEnvironment::outlet(int number) const noexcept
{
    const auto* snapshot = current();
    return snapshot != nullptr ? pinAt(snapshot->outlets, number) : nullptr;
}

juce::String LuaScriptOperator::RuntimeEnvironment::getModuleName()
{
    const auto* snapshot = current();
    return snapshot != nullptr ? snapshot->name : juce::String();
}

int LuaScriptOperator::RuntimeEnvironment::getNumInlets()
{
    const auto* snapshot = current();
    return snapshot != nullptr ? static_cast<int>(snapshot->inlets.size()) : 0;
}

juce::String LuaScriptOperator::RuntimeEnvironment::getInletName(int number)
{
    const auto* pin = inlet(number);
    return pin != nullptr ? pin->name : juce::String();
}

int LuaScriptOperator::RuntimeEnvironment::getInletType(int number)
{
    const auto* pin = inlet(number);
    return pin != nullptr ? pin->type : 0;
}

bool LuaScriptOperator::RuntimeEnvironment::isInletActive(int number)
{
    const auto* pin = inlet(number);
    return pin != nullptr && pin->active;
}

void LuaScriptOperator::RuntimeEnvironment::getDefault(lua_State* state, int number)
{
    // Inlet 1 reads argument value 0. The number is not checked here; the script's getDefault
    // method checks it against the inlet count first.
    if (!lua::pushObject(state, owner.getArguments().getValue(number - 1)))
        luaL_error(state, "the argument value has no script form");
}

int LuaScriptOperator::RuntimeEnvironment::getNumOutlets()
{
    const auto* snapshot = current();
    return snapshot != nullptr ? static_cast<int>(snapshot->outlets.size()) : 0;
}

juce::String LuaScriptOperator::RuntimeEnvironment::getOutletName(int number)
{
    const auto* pin = outlet(number);
    return pin != nullptr ? pin->name : juce::String();
}

int LuaScriptOperator::RuntimeEnvironment::getOutletType(int number)
{
    const auto* pin = outlet(number);
    return pin != nullptr ? pin->type : 0;
}

bool LuaScriptOperator::RuntimeEnvironment::isOutletConnected(int number)
{
    // The range test must come before the shift, since shifting a 32-bit value by a negative count
    // or by 32 or more is undefined. A mask of 5 marks outlets 1 and 3 as connected; outlets above
    // 32 read as unconnected.
    return number >= 1 && number <= 32 &&
           ((connectedMask.load(std::memory_order_relaxed) >> (number - 1)) & 1u) != 0;
}

void LuaScriptOperator::RuntimeEnvironment::send(int number, lua_State* state, int index)
{
    const bool midi = getOutletType(number) != 0;
    // The outcome is carried out of the try block in these flags, so that the errors below are
    // raised after the handler has ended.
    bool converted = false, failed = false;
    const vm::Object* value = nullptr;

    // A full pool throws; no C++ exception may cross the Lua frames above.
    try
    {
        if (midi)
        {
            // emplace destroys the builder of an earlier send before making a new one. The value
            // points to the builder's result, so the builder has to stay in place until the outlet
            // has been served.
            midiBuilder.emplace(factory, pool);
            converted = lua::toMidiObject(state, index, *midiBuilder, pool);
            value = midiBuilder->getResult();
        }
        else
        {
            objectBuilder.emplace(factory, pool);
            converted = lua::toObject(state, index, *objectBuilder);
            value = objectBuilder->getResult();
        }
    }
    catch (...)
    {
        failed = true;
    }

    if (failed)
    {
        // Running out of pool is reported through the module and not as a Lua error, unlike a
        // value of the wrong type, which fails the script's call below.
        owner.raiseError(sendFailedMessage, 0);
        return;
    }

    if (!converted)
    {
        luaL_error(state, midi ? "bad midi message type" : "bad argument type");
        return;
    }

    auto* callState = owner.getCallState();

    // Without a result or a call state there is nothing to send or no call to send it in, so the
    // send ends silently.
    if (value == nullptr || callState == nullptr)
        return;

    try
    {
        // Outlet 1 is the module's outlet 0. Whatever receives the value runs inside this call, so
        // its exceptions are also stopped here before they reach the Lua frames.
        owner.getOutlet(number - 1)->send(value, *callState);
    }
    catch (...)
    {
        owner.raiseError(sendFailedMessage, 0);
    }
}
