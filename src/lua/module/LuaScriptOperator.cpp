/*
 * Runs a Lua script as a patch module. On the message thread, attributeChanged() leads to
 * rebuildPins() and compile(), which loads a new engine against the compilation environment and
 * has swapEngine() exchange it under engineLock. On the audio thread, beginTick() then makes the
 * engine ready, and onReset(), onTick() and doReceive() call the script inside an EngineAccess,
 * with the call state for its sends stored first. The flags ready, suspended and receiveSuspended
 * decide which of these calls reach the script, and an exchange puts all three back to false.
 */
#include "lua/module/LuaScriptOperator.h"

#include "foundation/logging/PrintBuffer.h"
#include "lua/module/ScriptEnvironments.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "timing/time/Signature.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/pins/PinsConfig.h"

#include <algorithm>

const char* const LuaScriptOperator::defaultScript =
    "-- Implement or delete these functions as required\n\n-- function tav.module.load() end\n\n"
    "-- function tav.module.reset() end\n\n-- function tav.module.setup() end\n\n"
    "-- function tav.module.tick() end\n\n-- function tav.module.receive(inlet, object) end\n";

/** Saves an argument's text only while its inlet exists. */
class LuaScriptOperator::ArgWriter final : public AttributeWriter
{
public:
    ArgWriter(int indexToUse, const PinsConfig& pins) noexcept : index(indexToUse), inlets(pins) {}

    // The index counts from 0: with two inlets configured, arguments 0 and 1 are saved and
    // argument 2, "Arg3", is not.
    bool isActive(const PersistableAttribute&) const override { return index < inlets.getNumPins(); }

    void write(const PersistableAttribute& attribute, juce::XmlElement& element) const override
    {
        attribute.saveToXml(element);
    }

private:
    const int index;
    const PinsConfig& inlets;
};

/** The bottom of the printer stack: the console, with the module's serial as the source. */
class LuaScriptOperator::PrinterBridge final : public lua::Engine::Printer
{
public:
    PrinterBridge(PrintBuffer* consoleToUse, int serialToUse) noexcept
        : console(consoleToUse), serial(serialToUse)
    {
    }

    void print(lua::Engine&, const char* text, int length) override
    {
        if (console != nullptr)
            console->print(text, length, serial);
    }

private:
    PrintBuffer* const console;
    const int serial;
};

/**
    Holds the engine lock for one call into the engine. A call that the engine
    itself caused (a value the script sent that came back to this module) runs
    on the thread that already holds it, and then takes nothing.
*/
class LuaScriptOperator::EngineAccess
{
public:
    // The depth is a plain int because one thread alone may use it. An outer call finds 0, raises
    // it to 1 and acquires the lock; a call nested in it finds 1 and leaves the lock alone, since
    // waiting for it would never end.
    explicit EngineAccess(LuaScriptOperator& op) noexcept : owner(op), outermost(op.engineCallDepth++ == 0)
    {
        if (outermost)
            owner.engineLock.acquire();
    }

    ~EngineAccess()
    {
        if (outermost)
            owner.engineLock.release();

        --owner.engineCallDepth;
    }

    EngineAccess(const EngineAccess&) = delete;
    EngineAccess& operator=(const EngineAccess&) = delete;

private:
    LuaScriptOperator& owner;
    const bool outermost;
};

//==============================================================================
LuaScriptOperator::LuaScriptOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                     const CommonOpObjs& common, metre::SignatureSource* signatureSource)
    : Operator(id, serial, type, parent, common), signatures(signatureSource)
{
    printerStack = std::make_unique<lua::PrinterStack>();
    compilationEnvironment = std::make_unique<CompilationEnvironment>();
    runtimeEnvironment = std::make_unique<RuntimeEnvironment>(*common.pool, *common.factory, *this);
    printerBridge = std::make_unique<PrinterBridge>(common.console, serial);

    scriptAttribute = addPersistable("script", std::make_unique<AttrString>(defaultScript));
    poolSizeAttribute = addPersistable("poolSize", std::make_unique<AttrInt>(defaultPoolSize));
    inletsConfig = addPersistable("inlets", std::make_unique<PinsConfig>(0, maxPins));
    outletsConfig = addPersistable("outlets", std::make_unique<PinsConfig>(0, maxPins));

    setRuntimeFlags(wantsTickBracket | wantsPeriodicMaintenance | wantsTick | wantsReset);
    // Or-ing with the present graph flags keeps whatever the base class has already set.
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments | wantsPreTick));
    setIconNumber(scriptCategory);

    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");

    // Each writer keeps a reference to inletsConfig, so that attribute must exist before this
    // loop. All 32 arguments are made once, whatever the number of inlets, and the writer decides
    // which are saved.
    for (int inlet = 0; inlet < maxPins; ++inlet)
        getArguments().addArgument(inlet, "Arg" + juce::String(inlet + 1), {}, false,
                                   std::make_unique<ArgWriter>(inlet, *inletsConfig));

    for (const char* group : {"Inlets", "Outlets", "Script"})
        getPropertiesSettings()->addDefaultOpenGroup(group);

    for (int outlet = 0; outlet < maxPins; ++outlet)
        createOutlet(outlet);

    for (Attribute* watched :
         std::initializer_list<Attribute*>{getNameAttribute(), getInfoAttribute(), inletsConfig,
                                           outletsConfig, poolSizeAttribute, scriptAttribute})
        watched->addNotifier(std::make_unique<CallbackNotifier>(this));

    for (Attribute* edited :
         std::initializer_list<Attribute*>{scriptAttribute, poolSizeAttribute, inletsConfig, outletsConfig})
        edited->addNotifier(std::make_unique<SyncNotifier>());

    printerStack->push(printerBridge.get());
    rebuildPins();
}

LuaScriptOperator::~LuaScriptOperator()
{
    // The order matters: the stack must let go of the bridge before the bridge dies, and the
    // engine goes before the environments and the printer stack because it was given raw pointers
    // to them.
    printerStack->remove(printerBridge.get());
    engine.reset();
    printerBridge.reset();
    runtimeEnvironment.reset();
    compilationEnvironment.reset();
    printerStack.reset();
}

//==============================================================================
std::int64_t LuaScriptOperator::getPoolSize() const noexcept
{
    return poolSizeAttribute->getValue();
}

int LuaScriptOperator::getPoolUsed() const noexcept
{
    // Only this thread replaces the engine, and the figure is an atomic of its own.
    return engine != nullptr ? engine->getMemoryUsed() : 0;
}

std::int64_t LuaScriptOperator::getInletsSignature() const
{
    return inletsConfig->toSignature().hashCode64();
}

std::int64_t LuaScriptOperator::getOutletsSignature() const
{
    return outletsConfig->toSignature().hashCode64();
}

void LuaScriptOperator::attributeChanged(Attribute& changed)
{
    // A pin change does both steps, pins first, so that the compilation environment already knows
    // the new pins when the script loads. A new name only rebuilds the pins, and a new script or
    // pool size only compiles.
    const bool pins = &changed == inletsConfig || &changed == outletsConfig;

    if (pins || &changed == getNameAttribute() || &changed == getInfoAttribute())
        rebuildPins();

    if (pins || &changed == poolSizeAttribute || &changed == scriptAttribute)
        compile(scriptAttribute->getValue(), getPoolSize(), getInletsSignature(), getOutletsSignature());
}

void LuaScriptOperator::postCreate()
{
    // Must be set before the call below, as compile() returns at once while it is false. Until
    // then attribute changes rebuild pins but build no engine.
    loaded = true;
    compile(scriptAttribute->getValue(), getPoolSize(), getInletsSignature(), getOutletsSignature());
    rebuildPins();
}

void LuaScriptOperator::rebuildPins()
{
    std::vector<PinInfo> inlets, outlets;

    for (const auto& pin : inletsConfig->getPins())
        inlets.push_back({pin.type, pin.active, pin.name});

    // An outlet has no active state of its own, so the script sees it as inactive.
    for (const auto& pin : outletsConfig->getPins())
        outlets.push_back({pin.type, false, pin.name});

    const auto name = getName();
    compilationEnvironment->setPins(name, inlets, outlets);
    runtimeEnvironment->publish(name, inlets, outlets);

    auto& inletPins = *getInlets();
    auto& outletPins = *getOutlets();
    inletPins.clear();
    outletPins.clear();

    for (int i = 0; i < static_cast<int>(inlets.size()); ++i)
        inletPins.addPin(i, inlets[(size_t)i].name, inlets[(size_t)i].type, inlets[(size_t)i].active);

    for (int i = 0; i < static_cast<int>(outlets.size()); ++i)
        outletPins.addPin(i, outlets[(size_t)i].name, outlets[(size_t)i].type, false);

    // Announced only when both sets are complete, so that listeners never meet a half-built list.
    inletPins.announceChange();
    outletPins.announceChange();
}

//==============================================================================
void LuaScriptOperator::compile(const juce::String& script, std::int64_t poolSize,
                                std::int64_t inletsSignature, std::int64_t outletsSignature)
{
    if (!loaded)
        return;

    // The engine remembers what it was built from. The requested pool size is clamped before
    // comparing, so a request outside the limits still matches an engine that was built from it.
    if (engine != nullptr && engine->getScript() == script &&
        engine->getPoolSize() == lua::Engine::clampPoolSize(poolSize) &&
        engine->getInletsSignature() == inletsSignature && engine->getOutletsSignature() == outletsSignature)
        return;

    notifyCallbacks(nullptr, &script);

    std::unique_ptr<lua::TavLuaEngine> built;

    // A pool size of 0 or an empty script leaves the holder null, and the swap below then removes
    // the current engine without marking an error.
    if (poolSize != 0 && script.isNotEmpty())
    {
        built = std::make_unique<lua::TavLuaEngine>(script, poolSize, inletsSignature, outletsSignature);
        built->setEnvironment(compilationEnvironment.get());
        built->setPrinter(printerStack.get());

        // Loading happens before the exchange and without the engine lock, so the audio thread
        // keeps running the old engine meanwhile.
        if (!built->load())
        {
            built.reset();
            // A script that fails to load also takes the previous engine out. The error is marked
            // after the swap because the swap clears the flags of severity 1.
            std::unique_ptr<lua::TavLuaEngine> none;
            swapEngine(none);
            markError(1);
            return;
        }
    }

    // Afterwards the local pointer holds the previous engine, which is destroyed on return,
    // outside the lock.
    swapEngine(built);
}

void LuaScriptOperator::swapEngine(std::unique_ptr<lua::TavLuaEngine>& holder)
{
    if (holder.get() == engine.get())
        return;

    if (holder != nullptr)
    {
        // The audio thread cannot see this engine yet, so it is moved to the runtime environment
        // and given its deadline before the lock is taken, which keeps the locked part short.
        holder->setEnvironment(runtimeEnvironment.get());
        holder->setDeadline(deadlineClock, deadlineLength);
    }

    {
        // Takes the lock directly and not through EngineAccess, whose depth counter belongs to the
        // audio thread.
        SpinFlag::Holder hold(engineLock);
        std::swap(engine, holder);
        // The new engine stays silent until beginTick() has given it the time and signature, and a
        // cleared startDone makes the next preTick() run the start again.
        ready.store(false, std::memory_order_seq_cst);
        suspended.store(false, std::memory_order_seq_cst);
        receiveSuspended.store(false, std::memory_order_seq_cst);
        startDone.store(false, std::memory_order_seq_cst);
        tickDefined.store(engine != nullptr && engine->hasTick(), std::memory_order_seq_cst);
        clearErrorFlags(1);
    }

    // Called with the lock released, so a callback may itself install an engine. The previous
    // engine is still alive in the holder here.
    notifyCallbacks(engine.get(), nullptr);
}

void LuaScriptOperator::setEngine(std::unique_ptr<lua::TavLuaEngine> newEngine)
{
    swapEngine(newEngine);
}

void LuaScriptOperator::setDeadline(lua::Engine::Clock clock, std::int64_t nanoseconds) noexcept
{
    // Only stored here; swapEngine() passes the values on, so an engine already installed keeps
    // its old deadline.
    deadlineClock = clock;
    deadlineLength = nanoseconds;
}

void LuaScriptOperator::addEngineCallback(EngineCallback* callback)
{
    engineCallbacks.push_back(callback);
}

void LuaScriptOperator::removeEngineCallback(EngineCallback* callback)
{
    if (callbackDepth > 0)
    {
        // A notification is walking the list by index, so erasing now would shift entries and skip
        // one. The entry becomes null instead, and the outermost notification sweeps it out.
        for (auto& entry : engineCallbacks)
            if (entry == callback)
                entry = nullptr, callbacksRemoved = true;

        return;
    }

    engineCallbacks.erase(std::remove(engineCallbacks.begin(), engineCallbacks.end(), callback),
                          engineCallbacks.end());
}

void LuaScriptOperator::notifyCallbacks(lua::TavLuaEngine* newEngine, const juce::String* compilingScript)
{
    struct Depth
    {
        LuaScriptOperator& op;
        ~Depth()
        {
            // Notifications can nest when a callback compiles again. With two running, the inner
            // end lowers the depth from 2 to 1 and leaves the nulls; the outer end reaches 0 and
            // erases them.
            if (--op.callbackDepth == 0 && op.callbacksRemoved)
            {
                op.callbacksRemoved = false;
                op.engineCallbacks.erase(
                    std::remove(op.engineCallbacks.begin(), op.engineCallbacks.end(), nullptr),
                    op.engineCallbacks.end());
            }
        }
    } depth{*this};

    ++callbackDepth;
    // The count is fixed up front, so a callback added during the round is first called in the
    // next one. Indexing stays valid even if that addition moves the vector's storage.
    const auto count = engineCallbacks.size();

    for (std::size_t i = 0; i < count; ++i)
    {
        if (auto* callback = engineCallbacks[i])
        {
            // A script pointer selects scriptCompiling(); without one the round reports the
            // engine, which may be null.
            if (compilingScript != nullptr)
                callback->scriptCompiling(*this, *compilingScript);
            else
                callback->engineChanged(*this, newEngine);
        }
    }
}

//==============================================================================
void LuaScriptOperator::resetRunState()
{
    // The first preparation of the module also lands here; the new engine's reset comes with
    // its start instead, so that it runs once.
    if (!startDone.load(std::memory_order_acquire))
        return;

    EngineAccess access(*this);

    if (engine == nullptr)
        return;

    // With no call state, whatever the script sends from its reset is dropped.
    callState.store(nullptr, std::memory_order_release);

    // Only a successful reset lifts the suspensions; after a failed one they stay as they were and
    // the module is marked with severity 1.
    if (engine->callReset())
    {
        suspended.store(false, std::memory_order_seq_cst);
        receiveSuspended.store(false, std::memory_order_seq_cst);
    }
    else
    {
        markError(1);
    }
}

void LuaScriptOperator::releaseRunState()
{
    EngineAccess access(*this);
    runtimeEnvironment->releaseBuilders();
}

void LuaScriptOperator::preTick()
{
    if (startDone.load(std::memory_order_acquire))
        return;

    // Set before the reset, because resetRunState() returns early while it is false. It also stays
    // set if the reset throws, so a failing start is not repeated on every tick.
    startDone.store(true, std::memory_order_seq_cst);

    try
    {
        resetRuntime();
    }
    catch (const std::exception& e)
    {
        raiseError(e.what(), 0);
    }
}

void LuaScriptOperator::beginTick(bool playing, std::int64_t tick)
{
    callState.store(nullptr, std::memory_order_release);
    runtimeEnvironment->takeSnapshot();

    EngineAccess access(*this);

    if (engine == nullptr)
        return;

    engine->setPlaying(playing);

    // While stopped the engine keeps the last position it was given.
    if (playing)
        engine->setClock(tick);

    engine->setSignature(signatures != nullptr ? signatures->getSignature() : metre::Signature{});
    // Set last, so that setup, tick and receive never run before the engine has its playing state
    // and signature.
    ready.store(true, std::memory_order_seq_cst);
}

void LuaScriptOperator::endTick(bool, std::int64_t)
{
    // The state belongs to a dispatch that is over, so the pointer must not outlive the tick.
    callState.store(nullptr, std::memory_order_release);
}

void LuaScriptOperator::argumentsChanged()
{
    // Only a flag is raised here; onTick() delivers the values, since a send from receive needs a
    // call state.
    argumentsPending.store(true, std::memory_order_release);
}

void LuaScriptOperator::outletsConnected()
{
    std::uint32_t mask = 0;

    // One bit for each outlet, outlet 0 lowest: with outlets 0 and 2 connected the mask is 1 + 4 =
    // 5. The limit of 32 pins keeps the shift within the 32-bit mask.
    for (int i = 0; i < maxPins && i < getNumOutlets(); ++i)
        if (getOutlet(i)->isConnected())
            mask |= 1u << i;

    runtimeEnvironment->setConnectedMask(mask);
}

void LuaScriptOperator::onReset(dataflow::CallState& state)
{
    EngineAccess access(*this);

    if (engine == nullptr || !ready.load(std::memory_order_acquire) ||
        suspended.load(std::memory_order_acquire))
        return;

    callState.store(&state, std::memory_order_release);

    if (!engine->callSetup())
    {
        raiseError(suspendedMessage, 0);
        suspended.store(true, std::memory_order_seq_cst);
    }
}

void LuaScriptOperator::onTick(dataflow::CallState& state)
{
    // Spares the lock when there is nothing to do. The engine is checked again below, as it may be
    // exchanged before the lock is held.
    if (!argumentsPending.load(std::memory_order_acquire) && !tickDefined.load(std::memory_order_acquire))
        return;

    EngineAccess access(*this);

    if (engine == nullptr || !ready.load(std::memory_order_acquire) ||
        suspended.load(std::memory_order_acquire))
        return;

    callState.store(&state, std::memory_order_release);

    // This comes before the script's tick, so tick sees the new values. A suspended module returns
    // above with the flag still set, so its arguments wait.
    if (argumentsPending.load(std::memory_order_acquire))
        deliverPendingArguments();

    if (tickDefined.load(std::memory_order_acquire) && !engine->callTick())
    {
        raiseError(suspendedMessage, 0);
        suspended.store(true, std::memory_order_seq_cst);
    }
}

void LuaScriptOperator::deliverPendingArguments()
{
    auto& arguments = getArguments();
    const int inlets = runtimeEnvironment->getNumInlets();

    // The environment counts inlets from 1, while the arguments and the engine count from 0, hence
    // n - 1.
    for (int n = 1; n <= inlets; ++n)
    {
        if (!arguments.takeChanged(n - 1))
            continue;

        // Only inactive data inlets get their argument here. A failure marks the module but does
        // not keep the remaining inlets from their values.
        if (runtimeEnvironment->getInletType(n) == 0 && !runtimeEnvironment->isInletActive(n) &&
            !engine->callReceive(n - 1, arguments.getValue(n - 1)))
            markError(0);
    }

    argumentsPending.store(false, std::memory_order_release);
}

bool LuaScriptOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    callState.store(&state, std::memory_order_release);

    EngineAccess access(*this);

    // A value that arrives now is dropped but reported as handled. The test uses receiveSuspended,
    // so a failed setup or tick alone does not stop receive.
    if (engine == nullptr || !ready.load(std::memory_order_acquire) ||
        receiveSuspended.load(std::memory_order_acquire))
        return true;

    // The received value replaces a pending argument for this inlet, which
    // deliverPendingArguments() would otherwise send after it.
    getArguments().resetChanged(inlet);

    if (engine->callReceive(inlet, value))
        return true;

    // An ordinary script error only marks the module, and the next value is tried again; a stopped
    // call suspends tick and receive together.
    if (engine->wasStopped())
    {
        raiseError(suspendedMessage, 0);
        suspended.store(true, std::memory_order_seq_cst);
        receiveSuspended.store(true, std::memory_order_seq_cst);
    }
    else
    {
        markError(0);
    }

    return false;
}

void LuaScriptOperator::periodicMaintenance()
{
    EngineAccess access(*this);

    if (engine != nullptr && ready.load(std::memory_order_acquire))
        engine->tuneGarbageCollector();
}
