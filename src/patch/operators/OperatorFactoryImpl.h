#pragma once

#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>

class ActionHandler;
class AsyncBroadcaster;
class ControllerMappings;
class CvOutputSource;
class FilterGraph;
class HostParameterChanges;
class KeyPressEvents;
class KeyStates;
class MidiSinkRegistry;
class MidiSourceRegistry;
class ParameterManagerImpl;
class PerformanceParameters;
class PluginParameterAccess;

class AutomationValues;
namespace controller
{
class InternalMappingSources;
class InternalSourceEvents;
} // namespace controller
namespace juce
{
class TimeSliceThread;
}
namespace metre
{
class SignatureSource;
}
namespace midi
{
class Pool;
class PoolSnapshotQueue;
} // namespace midi
namespace mixer
{
class Mixer;
}
namespace patch
{
class Debugger;
}
namespace pattern
{
class Playlist;
}
namespace scale
{
class ScalesConduit;
}
namespace ui
{
class MessageQueue;
}

/**
    The services the processor core hands to operators through the factory,
    grouped by the part of the core that provides them; each part fills its
    own group. The first four of the real-time group go to every operator
    inside CommonOpObjs; the others reach only the kinds that need them. None
    is owned; a service the core has not made yet is null, and a kind that
    needs it is not registered until it is.
*/
struct OperatorServices
{
    /** The real-time runtime: allocation, console, queues, MIDI registries, keys. */
    struct RealTime
    {
        rt::MemoryPool* pool = nullptr;
        vm::ObjectFactory* values = nullptr;
        PrintBuffer* console = nullptr;
        std::atomic<std::int32_t>* argumentsPending = nullptr;
        ui::MessageQueue* messageQueue = nullptr;
        std::mt19937* random = nullptr;
        MidiSinkRegistry* midiSinks = nullptr;
        MidiSourceRegistry* midiSources = nullptr;
        metre::SignatureSource* signature = nullptr;
        KeyPressEvents* keyPressEvents = nullptr; ///< the "key press" operators' presses
        KeyStates* keyStates = nullptr;           ///< the "poll key" operators' held keys
        const HostParameterChanges* hostParameterChanges = nullptr; ///< the host's changes in this tick
    };

    /** The document: its sections and their views for the audio thread. */
    struct Document
    {
        Patch* patch = nullptr;
        pattern::Playlist* playlist = nullptr;
        midi::Pool* midiPool = nullptr;
        const midi::PoolSnapshotQueue* poolSnapshots = nullptr; ///< the pool as the audio thread sees it
        scale::ScalesConduit* scales = nullptr;
        AutomationValues* automation = nullptr; ///< the automation curves' values at the tick
        ControllerMappings* controllerMappings = nullptr;
    };

    /** The mapping providers. */
    struct Mappings
    {
        controller::InternalMappingSources* internalMappingSources = nullptr;
        controller::InternalSourceEvents* internalSourceEvents = nullptr; ///< the controller mappings
    };

    /** Hosting: the plug-in graph and its mixer. */
    struct Hosting
    {
        FilterGraph* filterGraph = nullptr;
        mixer::Mixer* mixer = nullptr;
        CvOutputSource* cvOutputs = nullptr;               ///< the mixer, as the CV output operators see it
        PluginParameterAccess* pluginParameters = nullptr; ///< the graph, as the mixer parameter operators see it
    };

    /** The editor state. */
    struct Editor
    {
        patch::Debugger* debugger = nullptr;
        juce::String* clipboard = nullptr;
    };

    /** The processor core itself: its jobs thread, broadcaster, actions, parameters and document lock. */
    struct Core
    {
        juce::TimeSliceThread* jobs = nullptr;
        AsyncBroadcaster* refresh = nullptr;
        ActionHandler* actions = nullptr;
        ParameterManagerImpl* parameters = nullptr;
        PerformanceParameters* performanceParameters = nullptr;
        std::recursive_mutex* documentMutex = nullptr;
        const std::atomic<bool>* prepared = nullptr; ///< true from preparation until release
    };

    RealTime realTime;
    Document document;
    Mappings mappings;
    Hosting hosting;
    Editor editor;
    Core core;
};

/**
    The processor core's operator factory: a table of creator functions by type
    number. Each creator builds one operator class with the type's extra
    constructor arguments taken from the services. The table starts with every
    kind whose class exists in the libraries below the core; the libraries that
    add operator kinds register their creators with setCreator().

    Numbers without an operator (0, 46, 104, 134, 219, 261, 262, 295, anything
    above 317 or below 1) can never have a creator. Message thread.
*/
class OperatorFactoryImpl : public OperatorFactory
{
public:
    using Creator = std::unique_ptr<Operator> (*)(int id, int serial, operators::TypeId type,
                                                  Operator* parent, const CommonOpObjs& common,
                                                  const OperatorServices& services);

    static constexpr operators::TypeId maxType = 317;

    /** The services must stay valid for the factory's life; pool, values and console must be set. */
    explicit OperatorFactoryImpl(const OperatorServices& services);

    /** Null for a number without an operator or without a registered class. */
    std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                             Operator* parent) override;

    /** Whether the number names a module type that has an operator. */
    static bool isAssigned(operators::TypeId type) noexcept;
    /** Installs the creator of an assigned number; false (nothing stored) for other numbers. */
    bool setCreator(operators::TypeId type, Creator creator) noexcept;
    bool hasCreator(operators::TypeId type) const noexcept;

private:
    OperatorServices services;
    std::array<Creator, maxType + 1> creators{};
};
