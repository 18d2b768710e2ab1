#pragma once

#include "foundation/memory/ErrorRaiser.h"
#include "foundation/notification/ListenerList.h"
#include "patch/dataflow/CallState.h"
#include "patch/descriptors/TypeId.h"
#include "values/attributes/AttributeOwner.h"
#include "values/attributes/AttributeWriter.h"
#include "values/heap/PinnedObject.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AreaAttribute;
class AttrString;
class Attribute;
class AttributeWriter;
class Connection;
class Operator;
class OperatorList;
class OperatorVisitor;
class Outlet;
class Patch;
class PersistableAttribute;
class Pins;
class PrintBuffer;
class PropertiesSettings;
class SubComponentController;
class SubComponentFactory;
class UiOperator;
struct InnerEvent;

namespace controller
{
class SinkProvider;
class SourceProvider;
} // namespace controller

namespace dataflow
{
class Arguments;
} // namespace dataflow

namespace events
{
class InnerEventQueue;
}

namespace rt
{
class MemoryPool;
}

namespace vm
{
class Object;
class ObjectFactory;
class TypeMatcher;
} // namespace vm

/**
    What the operator factory hands to every operator constructor. Built on the
    stack for each creation; the pointers outlive every operator.
*/
struct CommonOpObjs
{
    rt::MemoryPool* pool = nullptr;
    vm::ObjectFactory* factory = nullptr;
    PrintBuffer* console = nullptr;
    /** The core's arguments-pending flag: argument stores set it to 1 when they queue a value. */
    std::atomic<std::int32_t>* argumentsPending = nullptr;
};

namespace console
{
/** The error raiser every operator embeds: forwards to Operator::raiseError. */
class OpErrorRaiser : public ErrorRaiser
{
public:
    explicit OpErrorRaiser(Operator& owner) noexcept : owner(owner) {}
    void raiseError(const char* message, int level) override;

private:
    Operator& owner;
};
} // namespace console

/**
    The base of every module of the patch.

    An operator has a persistent id (saved with the document), a runtime serial
    (unique for the life of the patch, used by the console), a type number and
    the macro that encloses it (null at the root). It owns its inlet and outlet
    pins, its runtime outlets, its argument store, the registry of its named
    persistent attributes (with the common "name", "info", "graphBounds" and
    "openProperties"), the type predicates of its inlets, an error mark and a
    held value that survives value collections.

    Threads: construction, attribute registration, listeners, persistence and
    destruction happen on the message thread; receiving values, the counted hooks
    and the per-tick and per-block hooks on the audio thread only. Operators are
    made by the operator factory, owned by the patch and destroyed on the message
    thread once the audio thread has let go of them.

    Derived constructors set the runtime and graph flags, create pins, outlets,
    inlet matchers and arguments, and register their attributes.
*/
class Operator : public AttributeOwner
{
public:
    /** Told when the operator leaves the patch. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void operatorRemoved(Operator* op) = 0;
    };

    /**
        One part of an operator's saved state. Stand-alone is false inside a saved
        patch, true when the state travels alone (undo of a deletion, fragments).
    */
    class Persistable
    {
    public:
        virtual ~Persistable() = default;
        virtual void save(juce::XmlElement& element, bool standAlone) = 0;
        virtual bool load(const juce::XmlElement& element, bool standAlone) = 0;
    };

    /** Runtime flags: which hooks the processor core calls. */
    enum RuntimeFlag : std::uint8_t
    {
        wantsTickBracket = 1 << 0,         ///< beginTick() and endTick() on every tick
        wantsPeriodicMaintenance = 1 << 1, ///< periodicMaintenance() every 50th block
        wantsBeginBlock = 1 << 2,          ///< beginBlock() and endBlock() once per block
        showsDisplayText = 1 << 3,         ///< the graph shows getDisplayText()
        wantsTick = 1 << 4,                ///< onTick() on every tick
        wantsReset = 1 << 5,               ///< onReset() on the first tick after preparation
        wantsAfterConnect = 1 << 6,        ///< afterConnect() after a snapshot was installed
        ownGraphLayer = 1 << 7             ///< drawn in a layer of its own
    };

    /**
        Kind flags: what the sheets and the graph tell about the module's kind.
        They are the runtime bits that make it so: an event source is ticked,
        a setup-event module is reset once per run, and a module drawn in a
        layer of its own (comments, rectangles, templates) takes any height.
    */
    enum KindFlag : std::uint8_t
    {
        eventSource = wantsTick,
        setupEvent = wantsReset,
        freeHeight = ownGraphLayer
    };

    /** Graph flags: drawing and argument handling. */
    enum GraphFlag : std::uint8_t
    {
        drawsHeaderBand = 1 << 0,
        drawsOutline = 1 << 1,
        hasArguments = 1 << 2, ///< applyPendingArguments() at the start of a tick
        wantsPreTick = 1 << 3  ///< preTick() on every tick
    };

    /** Builds every member; if a step throws, what was built is destroyed and the exception passes on. */
    Operator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);
    ~Operator() override;

    // Every operator is made in patch::OperatorMemory, right after what was made there before it, on
    // a cache line's start: a kind may align its fields to a line, not beyond.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block, std::size_t bytes) noexcept;

    //==============================================================================
    int getId() const noexcept { return id; }
    int getSerial() const noexcept { return serial; }
    operators::TypeId getType() const noexcept { return type; }
    Operator* getParent() const noexcept { return parent; }
    /** The parent's id, 0 at the patch root. */
    int getParentId() const noexcept;

    void setEventQueue(events::InnerEventQueue* queue) noexcept { eventQueue = queue; }
    events::InnerEventQueue* getEventQueue() const noexcept { return eventQueue; }

    rt::MemoryPool* getPool() const noexcept { return pool; }
    vm::ObjectFactory* getFactory() const noexcept { return factory; }
    PrintBuffer* getConsole() const noexcept { return consoleBuffer; }
    console::ErrorRaiser& getErrorRaiser() noexcept { return errorRaiser; }

    AttrString* getNameAttribute() const noexcept { return nameAttribute; }
    AttrString* getInfoAttribute() const noexcept { return infoAttribute; }
    AreaAttribute* getGraphBounds() const noexcept { return graphBounds; }
    PropertiesSettings* getPropertiesSettings() const noexcept { return propertiesSettings; }
    /** The "name" text, for messages and unique names. */
    juce::String getName() const;

    Pins* getInlets() const noexcept { return inlets.get(); }
    Pins* getOutlets() const noexcept { return outletPins.get(); }

    std::uint8_t getRuntimeFlags() const noexcept { return runtimeFlags; }
    std::uint8_t getGraphFlags() const noexcept { return graphFlags; }
    bool hasRuntimeFlag(RuntimeFlag flag) const noexcept { return (runtimeFlags & flag) != 0; }
    /** The height of every module box on the graph, except a free-height kind's. */
    static constexpr int fixedGraphHeight = 30;
    /** The event-source, setup-event and free-height bits of the operator's kind. */
    std::uint8_t kindFlags() const noexcept
    {
        return static_cast<std::uint8_t>(runtimeFlags & (eventSource | setupEvent | freeHeight));
    }
    bool hasGraphFlag(GraphFlag flag) const noexcept { return (graphFlags & flag) != 0; }
    int getModuleStyle() const noexcept { return moduleStyle; }
    int getIconNumber() const noexcept { return iconNumber; }

    /** The control of the operator's kind made by the factory, through accept(); null when it has none. */
    std::unique_ptr<SubComponentController> createController(SubComponentFactory& factory);

    /** A free spot on the panel for a new control of this operator, scanning its own level. */
    juce::Point<int> findFreePanelPosition(Patch& patch);

    //==============================================================================
    /** Registers an attribute under `name` (unique within the operator); the registry owns both. */
    template <class AttributeType>
    AttributeType* addPersistable(const juce::String& name, std::unique_ptr<AttributeType> attribute,
                                  std::unique_ptr<AttributeWriter> writer = {})
    {
        auto* raw = attribute.get();
        registerAttribute(name, std::move(attribute), std::move(writer));
        return raw;
    }

    /** The attribute registered under `name`, or null. */
    PersistableAttribute* findPersistable(const juce::String& name) const override;
    bool hasPersistable(const juce::String& name) const;
    /** Registered names in registration order. */
    const std::vector<juce::String>& getPersistableNames() const noexcept { return attributeNames; }

    /** Adds a further part of the saved state, after the attribute registry. */
    void addPersistablePart(std::unique_ptr<Persistable> part);
    void savePersistables(juce::XmlElement& element, bool standAlone);
    /** False at the first part that refuses; the later parts are not asked. */
    bool loadPersistables(const juce::XmlElement& element, bool standAlone);

    //==============================================================================
    void addListener(Listener* listener);
    /** Removes every registration, also from inside a notification. */
    void removeListener(Listener* listener);
    /** Tells every Operator::Listener that the operator left its patch. Message thread. */
    void notifyRemoved();

    //==============================================================================
    /** Takes the matcher; a second matcher for the same inlet is dropped and the first stays. */
    void addInletMatcher(int inlet, const std::string& label, std::unique_ptr<vm::TypeMatcher> matcher);
    /** The inlet's matcher or null (every value accepted). */
    const vm::TypeMatcher* getInletMatcher(int inlet) const;
    /** The label that names the inlet in type errors; empty without a matcher. */
    const char* getInletLabel(int inlet) const;

    /** Appends an outlet with the given index; the operator owns it. */
    Outlet* createOutlet(int index);
    /** Appends an outlet that a derived operator holds as a member, beside the fields its receive
        reads, so that a receive and its send share cache lines (an outlet of its own would be a
        block of its own, away from the operator). The member must be made for this operator. */
    Outlet* addHeldOutlet(Outlet& held);
    /** Throws boost::bad_index out of range. */
    Outlet* getOutlet(int position) const;
    int getNumOutlets() const noexcept { return (int)outlets.size(); }
    bool isAnyOutletConnected() const noexcept { return anyOutletConnected.load(std::memory_order_acquire); }
    void setAnyOutletConnected(bool connected) noexcept;

    /**
        Installs a snapshot's connections on the outlets: each outlet whose index
        has an entry gets that list, in order (an unchanged list is kept without
        allocating); every other outlet is emptied. Then refreshes the
        any-outlet-connected flag and calls outletsConnected(). Audio thread;
        throws rt::AllocError when the pool cannot hold the list nodes.
    */
    void installConnections(const std::map<int, std::vector<Connection*>>& connectionsByOutlet);

    /**
        Takes a retired connection whose source is this operator off its outlet:
        sends the note-offs it still holds to the destination, then unlinks it
        from the outlet with the cable's outlet index (nothing when there is
        none; null is ignored). Audio thread. The record leaves the outlet even
        when a note-off cannot be made; that rt::AllocError then passes on.
    */
    void removeConnection(Connection* connection, dataflow::CallState& state);

    // Inline: every call of a generic operation reads its operands through it.
    dataflow::Arguments& getArguments() noexcept { return *arguments; }
    vm::PinnedObject& getHeldValue() noexcept { return heldValue; }

    /**
        The way every value enters an operator: type check, depth check, the
        activity mark, then doReceive(); the depth is lowered again on every way
        out, exceptions included. False when the inlet's matcher refuses the
        value, past the tick's depth limit, or when doReceive() refuses it.
        Audio thread.
    */
    bool receive(int inlet, const vm::Object* value, dataflow::CallState& state)
    {
        const dataflow::DepthKeeper keeper{state};
        return receiveNested(inlet, value, state);
    }

    /**
        receive() for a sender that puts the depth back itself once the value has gone its way (an
        outlet): the depth stays counted up on return, so that calling doReceive() is the last thing
        this does. A chain of operators that each end by sending on then passes a value from one to
        the next by jumps instead of nested calls, and its depth is put back once, by the send that
        started it.
    */
    bool receiveNested(int inlet, const vm::Object* value, dataflow::CallState& state)
    {
        // One bit test tells the inlets that need no check apart: most operators have no matcher,
        // and those that have mostly have them on argument inlets, not on the one that triggers
        // them. Only a matched inlet or a first receive takes the out-of-line path.
        if ((checkedInlets.load(std::memory_order_relaxed) >> (static_cast<unsigned>(inlet) & 63u)) & 1u)
            return receiveChecked(inlet, value, state);

        if (__builtin_expect(++state.depth > state.depthLimit, 0))
            return depthExceeded(state);

        return doReceive(inlet, value, state);
    }

    //==============================================================================
    /** Marks this operator and its ancestors and prints the message with the serial. Any thread. */
    int raiseError(const char* message, int level);
    void markError(int level) noexcept;
    void clearErrorFlags(int level) noexcept;
    bool hasError() const noexcept { return errorMarked.load(std::memory_order_acquire); }
    int getErrorLevel() const noexcept { return errorLevel.load(std::memory_order_acquire); }

    //==============================================================================
    // Audio thread, driven by the processor core.
    /** Asks the processor for the word runTick() reads first, ahead of the tick that reads it. */
    void prefetchForTick() const noexcept { __builtin_prefetch(&idleUntil); }

    /** Asks the processor for what receive() reads before the value's own work: the dispatch
        table's pointer and the inlet matchers. */
    void prefetchForReceive() const noexcept
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&checkedInlets);
    }

    /** Counts the call, then onTick() unless the operator said it has nothing to do this early. */
    void runTick(dataflow::CallState& state)
    {
        if (__builtin_expect(++state.calls > state.callLimit, 0))
            return callLimitExceeded();

        // A patch may tick hundreds of idle operators: skipping them reads one word of each.
        if (state.sampleOffset < idleUntil)
            return;

        onTick(state);
    }
    /**
        runTick() on each operator of a list in order, with the same counts, errors and onTick()
        calls as calling it on each: an idle operator's call is counted with the next operator that
        has work, or at the end, since nothing between reads the count. Audio thread; the list
        holds still while it is walked.
    */
    static void runTicks(Operator* const* first, Operator* const* last, dataflow::CallState& state);
    void runReset(dataflow::CallState& state);
    void initialiseRuntime();
    void resetRuntime();
    void applyPendingArguments();
    /** Message or audio thread, never both: drops the held value, outlet lists and arguments. */
    void cleanRunState();
    bool isInitialised() const noexcept { return initialised.load(std::memory_order_acquire); }
    bool isActive() const noexcept { return active.load(std::memory_order_acquire); }

    //==============================================================================
    // The virtual operations, in the order the processor core and editors know them.
    virtual void activate() {}
    virtual void releaseRunState() {}
    /** A macro's inner list, null for every other operator. */
    virtual OperatorList* getChildren() { return nullptr; }
    virtual void preTick() {}
    virtual void beginBlock(int numSamples) {}
    /** After the block's last tick, before the next block's MIDI sources are filled. */
    virtual void endBlock() {}
    virtual void beginTick(bool playing, std::int64_t tick) {}
    virtual void endTick(bool playing, std::int64_t tick) {}
    virtual void playStateChanged(std::int64_t tick, bool playing) {}
    virtual juce::String getDisplayText() { return {}; }
    virtual bool isShownOnPanel() { return false; }
    virtual Attribute* getShowOnPanelAttribute() { return nullptr; }
    virtual AreaAttribute* getPanelBounds() { return nullptr; }
    virtual void argumentsChanged() {}
    virtual UiOperator* asUiOperator() { return nullptr; }
    /** Hands the visitor the operator as its own kind; 0 (nothing visited) for kinds without a control. */
    virtual int accept(OperatorVisitor& visitor) { return 0; }
    virtual controller::SourceProvider* getSourceProvider() { return nullptr; }
    virtual controller::SinkProvider* getSinkProvider() { return nullptr; }
    virtual void postCreate() {}
    virtual void outletsConnected() {}
    virtual void afterConnect() {}
    virtual void onReset(dataflow::CallState& state) {}
    virtual void onTick(dataflow::CallState& state) {}
    virtual bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) { return false; }
    virtual void attachMemory(vm::PinnedObject* memory) {}
    virtual void handleInnerEvent(const InnerEvent& event, dataflow::CallState& state) {}
    virtual void periodicMaintenance() {}
    virtual void resetRunState() {}
    virtual void release() {}

protected:
    /**
        Ticks of the slice before that sample offset skip onTick(); the default never skips.
        The operator sets it again whenever its next work moves, at least at every slice's
        start. Audio thread.
    */
    void setIdleUntil(int sampleOffset) noexcept { idleUntil = sampleOffset; }
    int getIdleUntil() const noexcept { return idleUntil; }

    void setRuntimeFlags(std::uint8_t flags) noexcept { runtimeFlags = flags; }
    void setGraphFlags(std::uint8_t flags) noexcept { graphFlags = flags; }
    void setModuleStyle(int style) noexcept { moduleStyle = style; }
    void setIconNumber(int number) noexcept { iconNumber = number; }

private:
    class AttrPersistable;
    struct AttributeRecord
    {
        std::unique_ptr<PersistableAttribute> attribute;
        std::unique_ptr<AttributeWriter> writer;
    };
    struct InletType
    {
        std::string label;
        std::unique_ptr<vm::TypeMatcher> matcher;
    };

    void registerAttribute(const juce::String& name, std::unique_ptr<PersistableAttribute> attribute,
                           std::unique_ptr<AttributeWriter> writer);
    void setActive(bool isActive) noexcept
    {
        // Only the audio thread writes the flag, so its own relaxed read is exact; skipping
        // the fenced store when nothing changes keeps it off every receive.
        if (active.load(std::memory_order_relaxed) != isActive)
            active.store(isActive, std::memory_order_seq_cst);

        refreshCheckedInlets();
    }

    /** Sets the bits of checkedInlets from the activity mark and the matchers. */
    void refreshCheckedInlets() noexcept
    {
        // Inlets past the mask share bits with those 64 below them: a shared bit only sends a
        // receive the out-of-line way, which looks the matcher up exactly.
        const auto checks = !active.load(std::memory_order_relaxed) || matchersBeyondMask ? ~std::uint64_t(0)
                                                                                          : matcherMask;
        if (checkedInlets.load(std::memory_order_relaxed) != checks)
            checkedInlets.store(checks, std::memory_order_relaxed);
    }

    bool hasMatcherAt(int inlet) const noexcept
    {
        return static_cast<unsigned>(inlet) < maskedInlets ? ((matcherMask >> inlet) & 1u) != 0
                                                           : matchersBeyondMask;
    }

    bool inletAccepts(int inlet, const vm::Object* value);
    /** receiveNested() for an operator with an inlet matcher or not yet marked active. */
    bool receiveChecked(int inlet, const vm::Object* value, dataflow::CallState& state);
    bool depthExceeded(dataflow::CallState& state);
    void callLimitExceeded();
    /** Counts the calls of `count` idle operators from `first` on, each raising its error past the limit. */
    static void countIdleTicks(Operator* const* first, int count, dataflow::CallState& state);
    void setInitialised(bool isInitialised) noexcept;
    void markErrorLocked(int level) noexcept;

    // What a receive and a send read come first, next to the object's start: with a thousand
    // operators passing notes, every cache line an operator spreads this over is one more miss.
    vm::ObjectFactory* const factory;
    // The inlets whose receive takes the out-of-line path: every one until the operator is marked
    // active, then those with a matcher. Written where those change, read by every receive.
    std::atomic<std::uint64_t> checkedInlets{~std::uint64_t(0)};
    // Which inlets have a matcher, so that a receive looks nothing up for the others.
    static constexpr unsigned maskedInlets = 64;
    std::uint64_t matcherMask = 0;
    // A tick reads this alone when the operator is idle.
    int idleUntil = std::numeric_limits<int>::min();
    bool matchersBeyondMask = false;
    std::atomic<bool> active{false};
    const int id;
    const int serial;
    const operators::TypeId type;
    int iconNumber = 9;
    events::InnerEventQueue* eventQueue = nullptr;
    Operator* const parent;
    rt::MemoryPool* const pool;
    PrintBuffer* const consoleBuffer;
    console::OpErrorRaiser errorRaiser{*this};
    std::map<int, InletType> inletTypes;
    // A listener added while the operator's removal is announced hears of it too.
    ListenerList<Listener> listeners{ListenerAdditions::joinRunningPass};
    std::vector<std::unique_ptr<Persistable>> persistables;
    std::unique_ptr<Pins> inlets;
    std::unique_ptr<Pins> outletPins;
    std::atomic<bool> anyOutletConnected{false};
    std::atomic<bool> initialised{false};
    std::uint8_t runtimeFlags = 0;
    std::uint8_t graphFlags = drawsHeaderBand | drawsOutline;
    int moduleStyle = 0;
    std::atomic<bool> errorMarked{false};
    std::atomic<int> errorLevel{0};
    // Every outlet in the order of its making; those made by createOutlet() are owned here too.
    std::vector<Outlet*> outlets;
    std::vector<std::unique_ptr<Outlet>> madeOutlets;
    std::vector<juce::String> attributeNames;
    std::map<juce::String, AttributeRecord> attributes;
    AttrString* nameAttribute = nullptr;
    AttrString* infoAttribute = nullptr;
    AreaAttribute* graphBounds = nullptr;
    PropertiesSettings* propertiesSettings = nullptr;
    vm::PinnedObject heldValue;
    std::unique_ptr<dataflow::Arguments> arguments;
};
