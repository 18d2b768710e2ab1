#pragma once

#include "foundation/queues/SpinFlag.h"
#include "lua/engine/PrinterStack.h"
#include "lua/module/TavLuaEngine.h"
#include "patch/operators/Operator.h"
#include "values/attributes/CallbackNotifier.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class AttrInt;
class AttrString;
class PinsConfig;

namespace metre
{
class SignatureSource;
}

/**
    The "Lua script" module (type 49): an operator whose behaviour is the Lua
    script in its attribute "script", with up to 32 configurable inlets
    ("inlets", each with the argument "Arg1" ... "Arg32") and outlets
    ("outlets"), run in a sandboxed engine on a private block of "poolSize"
    bytes.

    The message thread compiles a new engine whenever the script, the pool size
    or the pins change, and hands it over under the engine lock, a byte spin
    flag held only for the exchange; the old engine is destroyed outside it.
    The audio thread calls the script's reset, setup, tick and receive under
    the same lock. A failed setup or tick suspends setup and tick until a reset
    succeeds or a new engine arrives; failures mark the module (severity 1 for
    compilation and reset, 0 for the rest) and never throw into the engine.

    A value a script sends to its own inlet, directly or through other
    modules, reaches its receive while the lock is already held by the same
    call: the audio thread then calls in again without taking it, and the
    nested call runs on what is left of the outer call's allowance and time.

    Every call into the script on the audio thread ends by its deadline
    (lua::Engine::runningDeadline unless set otherwise). A receive stopped by
    its allowance or deadline suspends the module like a failed tick, and
    receive too, until a reset succeeds or a new engine arrives: a runaway
    receive would otherwise cost its whole time for every value that arrives.
*/
class LuaScriptOperator : public Operator, public CallbackNotifier::Listener
{
public:
    static constexpr operators::TypeId typeId = 49;
    static constexpr int maxPins = 32;
    static constexpr int defaultPoolSize = 1048576;
    static constexpr int scriptCategory = 2;
    static const char* const defaultScript;
    static constexpr const char* suspendedMessage = "script execution has been suspended";
    static constexpr const char* sendFailedMessage = "script has failed to send object";

    /** One pin as the script sees it. */
    struct PinInfo
    {
        int type = 0; ///< 0 data, 1 MIDI
        bool active = false;
        juce::String name;
    };

    class CompilationEnvironment;
    class RuntimeEnvironment;

    /** Watches the engine: the editors and the property sheet. Message thread. */
    class EngineCallback
    {
    public:
        virtual ~EngineCallback() = default;
        virtual void scriptCompiling(LuaScriptOperator& op, const juce::String& script) = 0;
        virtual void engineChanged(LuaScriptOperator& op, lua::TavLuaEngine* engine) = 0;
    };

    /** What the property sheet's script editor keeps between openings. */
    struct EditorViewState
    {
        std::int32_t consoleShown = 1;
        std::int32_t consoleSize = 80;
        std::int32_t scrollPosition = 0;
        std::int32_t selectionStart = 0;
        std::int32_t selectionEnd = 0;
    };

    /** The signature source may be null (then 120 BPM, 4/4); when given it must outlive the operator. */
    LuaScriptOperator(int id, int serial, operators::TypeId type, Operator* parent,
                      const CommonOpObjs& common, metre::SignatureSource* signatures);
    ~LuaScriptOperator() override;

    //==============================================================================
    // Message thread.

    /** Builds and installs an engine for these values unless the current one was built from them. */
    void compile(const juce::String& script, std::int64_t poolSize, std::int64_t inletsSignature,
                 std::int64_t outletsSignature);

    /** Installs the holder's engine (or none) and gives the previous one back to be destroyed by the caller.
     */
    void swapEngine(std::unique_ptr<lua::TavLuaEngine>& holder);

    /** Installs an engine built and loaded elsewhere (an editor's test run) and destroys the previous one. */
    void setEngine(std::unique_ptr<lua::TavLuaEngine> engine);

    /** The clock and length of the deadline of every later engine's calls. Message thread,
        before the engine is compiled. */
    void setDeadline(lua::Engine::Clock clock, std::int64_t nanoseconds) noexcept;

    void addEngineCallback(EngineCallback* callback);
    void removeEngineCallback(EngineCallback* callback);

    lua::PrinterStack& getPrinterStack() noexcept { return *printerStack; }
    CompilationEnvironment& getCompilationEnvironment() noexcept { return *compilationEnvironment; }

    std::int64_t getPoolSize() const noexcept;
    /** The bytes the engine measured at its last collector tuning; 0 without an engine. */
    int getPoolUsed() const noexcept;
    std::int64_t getInletsSignature() const;
    std::int64_t getOutletsSignature() const;
    PinsConfig& getInletsConfig() noexcept { return *inletsConfig; }
    PinsConfig& getOutletsConfig() noexcept { return *outletsConfig; }
    AttrString& getScriptAttribute() noexcept { return *scriptAttribute; }

    /** The installed engine, or null. Message thread (only it replaces the engine). */
    lua::TavLuaEngine* getEngine() const noexcept { return engine.get(); }
    bool isSuspended() const noexcept { return suspended.load(std::memory_order_acquire); }
    /** Whether receive is suspended too, after a runaway receive. */
    bool isReceiveSuspended() const noexcept { return receiveSuspended.load(std::memory_order_acquire); }

    void setPropertyState(const EditorViewState& state) noexcept { viewState = state; }
    const EditorViewState& getPropertyState() const noexcept { return viewState; }

    /** Publishes the name and pins to both environments and rebuilds the module's pins. */
    void rebuildPins();

    void attributeChanged(Attribute& changed) override;
    void postCreate() override;

    //==============================================================================
    // Audio thread.

    /** The call state of the dispatch running in the module, or null (sends are then dropped). */
    dataflow::CallState* getCallState() const noexcept { return callState.load(std::memory_order_acquire); }

    void resetRunState() override;
    /** Gives the send builders' pool blocks back before the module leaves the audio thread. */
    void releaseRunState() override;
    void preTick() override;
    void beginTick(bool playing, std::int64_t tick) override;
    void endTick(bool playing, std::int64_t tick) override;
    void argumentsChanged() override;
    void outletsConnected() override;
    void onReset(dataflow::CallState& state) override;
    void onTick(dataflow::CallState& state) override;
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void periodicMaintenance() override;

private:
    class ArgWriter;
    class PrinterBridge;
    class EngineAccess;

    void notifyCallbacks(lua::TavLuaEngine* newEngine, const juce::String* compilingScript);
    void deliverPendingArguments();

    metre::SignatureSource* const signatures;
    std::vector<EngineCallback*> engineCallbacks;
    int callbackDepth = 0;
    bool callbacksRemoved = false;
    std::unique_ptr<lua::PrinterStack> printerStack;
    std::unique_ptr<CompilationEnvironment> compilationEnvironment;
    std::unique_ptr<RuntimeEnvironment> runtimeEnvironment;
    std::unique_ptr<PrinterBridge> printerBridge;
    SpinFlag engineLock;
    // Audio thread only: how many calls into the engine this thread is inside of.
    int engineCallDepth = 0;
    std::unique_ptr<lua::TavLuaEngine> engine;
    std::atomic<bool> ready{false};
    AttrString* scriptAttribute = nullptr;
    AttrInt* poolSizeAttribute = nullptr;
    PinsConfig* inletsConfig = nullptr;
    PinsConfig* outletsConfig = nullptr;
    bool loaded = false;
    std::atomic<bool> suspended{false};
    std::atomic<bool> receiveSuspended{false};
    lua::Engine::Clock deadlineClock = lua::Engine::steadyNanoseconds;
    std::int64_t deadlineLength = lua::Engine::runningDeadline;
    std::atomic<dataflow::CallState*> callState{nullptr};
    std::atomic<bool> tickDefined{false};
    EditorViewState viewState;
    std::atomic<bool> startDone{false};
    std::atomic<bool> argumentsPending{false};
};
