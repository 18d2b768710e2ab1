#pragma once

#include "core/document/UndoHandler.h"
#include "core/runtime/SequencerModule.h"
#include "foundation/notification/BroadcastFlag.h"
#include "foundation/notification/Broadcaster.h"
#include "patch/Patch.h"
#include "patch/cables/ConnectionSet.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <memory>
#include <optional>

class ArrangerSettings;
class DashboardSettings;
class DocumentReferences;
class DocumentSections;
class DocumentState;
class CableCleanupJob;
class ControllerMappings;
class MappingProviders;
class Metre;
class MetronomeSettings;
class MixerSettings;
class OperatorFactoryImpl;
class Patch;
class PluginCore;
class RackSettings;
class RealTimeRuntime;
class RuntimeSnapshotBuilder;
class TeardownStack;
class TransportSettings;
struct OperatorServices;
namespace arrange
{
class AutomationCurves;
class AutomationItc;
class Lanes;
} // namespace arrange
namespace audio
{
class AudioPool;
class AudioPoolAppSettings;
} // namespace audio
namespace controller
{
class AutomationCurveSourceProvider;
class PlaySinkProvider;
} // namespace controller
namespace midi
{
class Pool;
class PoolSnapshotQueue;
} // namespace midi
namespace mixer
{
class Mixer;
}
namespace module
{
class Export;
}
namespace pattern
{
class Playlist;
}
namespace preset
{
class TavPresetValidator;
}
namespace scale
{
class Scales;
class ScalesConduit;
} // namespace scale
namespace zu
{
class AsyncButler;
}

/**
    The processor core's document: the sections it saves (pools, scales, the
    patch, the playlist, the metre and the settings sections, the automation
    curves and lanes, the controller mappings), the operator factory that
    fills the patch, the preset validator, and the conduits that hand each
    section's state to the audio thread (the runtime snapshot of the patch,
    the playlist's columns, the metre, the pools, the scales, the curves).

    The core's construction script builds its members among the other parts'
    ones, each after what it is made with, and the core's teardown releases
    them in the reverse order. The settings sections and the preset validator
    get their places then and are made by registerSections() and
    addPresetValidator(). It is the editor's undo handler over the core's undo
    history. Message thread.
*/
class DocumentParts : public UndoHandler, private Broadcaster::Listener, private Patch::OpCollectionListener
{
public:
    /** The members, in the order the core builds them. */
    enum class Member
    {
        asyncButler,
        transactionFlag,
        automationCurves,
        lanes,
        automationCurveSources,
        scales,
        scalesConduit,
        audioPoolSettings,
        audioPool,
        midiPool,
        poolSnapshots,
        patch,
        connectionStore,
        playlist,
        playSinks,
        controllerMappings,
        engineMappings,
        automationItc,
        operatorFactory,
        metre,
        metronomeSettings,
        arrangerSettings,
        transportSettings,
        rackSettings,
        dashboardChange,
        dashboardSettings,
        mixerSettings,
        presetValidator,
        fragmentExporter,
        snapshotBuilder,
        cableCleanupJob
    };

    /** Builds nothing yet: the core's construction script calls build(). */
    DocumentParts(PluginCore& core, RealTimeRuntime& runtime, MappingProviders& mappings);
    ~DocumentParts() override;

    /** Builds the members in the order given; the teardown releases each at its place. */
    void build(std::initializer_list<Member> members, TeardownStack& teardown);

    //==============================================================================
    // Wiring, in the order the core's construction and teardown call it.

    /** Hands the document's services to the operators. */
    void fill(OperatorServices& services);
    /** Follows the graph editor's transactions; the curves register their sink providers. */
    void connect();
    /** Makes the operator factory, then registers every section in the fixed order:
        "Mixer", "MidiPool", "AudioPool", "Scales", "Patch", "RackSettings", "Playlist",
        "Metre", "MetronomeSettings", "ArrangerSettings", "TransportSettings",
        "PanelSettings", "MixerSettings", "AutomationCurves", "Lanes", "RemoteMappings".
    */
    void registerSections(DocumentSections& sections, mixer::Mixer& mixer, const OperatorServices& services);
    /** The document state checks every preset against the patch and the other sections. */
    void addPresetValidator(DocumentState& state);
    /** Hands the playlist, the metre and the MIDI pool to the audio thread; the playlist is followed from now
     * on. */
    void start();
    /** A new document ends whatever transaction the graph editor had open. */
    void followDocumentState(DocumentState& state);
    /** Teardown: no section is followed any more. */
    void disconnect(DocumentState& state);
    /** Teardown: the curves let go of the mapping registry and the patch of the factory. */
    void releaseFactoryAndRegistry();

    /** Message thread: curve edits still waiting for their update must not reach the next document. */
    void flushAutomation();

    /** Message thread: compiles the patch into a new runtime snapshot for the audio thread. */
    void rebuildRuntimeSnapshot();
    /** Message thread: hands the playlist's launchable columns to the audio thread. */
    void rebuildRtPlaylist();
    /** Message thread: hands the metre's current tempos and signatures to the audio thread. */
    void rebuildMetreSnapshot();

    // UndoHandler: the core's document undo, which takes each step under the document lock.
    bool canUndo() const override;
    bool canRedo() const override;
    void undo() override;
    void redo() override;

    //==============================================================================
    Patch& getPatch() noexcept { return *patch; }
    /** The factory that makes the patch's operators, made when the sections are registered. */
    OperatorFactoryImpl& getOperatorFactory() noexcept { return *operatorFactory; }
    pattern::Playlist& getPlaylist() noexcept { return *playlist; }
    Metre& getMetre() noexcept { return *metre; }
    midi::Pool& getMidiPool() noexcept { return *midiPool; }
    audio::AudioPool& getAudioPool() noexcept { return *audioPool; }
    audio::AudioPoolAppSettings& getAudioPoolAppSettings() noexcept { return *audioPoolSettings; }
    scale::Scales& getScales() noexcept { return *scales; }
    arrange::AutomationCurves& getAutomationCurves() noexcept { return *automationCurves; }
    arrange::Lanes& getLanes() noexcept { return *lanes; }
    ControllerMappings& getControllerMappings() noexcept { return *controllerMappings; }
    MetronomeSettings& getMetronomeSettings() noexcept { return *metronomeSettings; }
    ArrangerSettings& getArrangerSettings() noexcept { return *arrangerSettings; }
    TransportSettings& getTransportSettings() noexcept { return *transportSettings; }
    RackSettings& getRackSettings() noexcept { return *rackSettings; }
    MixerSettings& getMixerSettings() noexcept { return *mixerSettings; }
    /** What the panel editor broadcasts on when the dashboard changes. */
    Broadcaster& getDashboardChange() noexcept { return *dashboardChange; }
    DashboardSettings& getDashboardSettings() noexcept { return *dashboardSettings; }
    module::Export& getFragmentExporter() noexcept { return *fragmentExporter; }
    zu::AsyncButler& getAsyncButler() noexcept { return *asyncButler; }
    /** The job that frees the connections the audio thread no longer uses. */
    CableCleanupJob& getCableCleanupJob() noexcept { return *cableCleanupJob; }
    /** Set while the graph editor holds a transaction open: patch edits wait for its end. */
    types::BroadcastFlag& getTransactionFlag() noexcept { return *transactionFlag; }

    // The audio thread's views of the sections.
    scale::ScalesConduit& getScalesConduit() noexcept { return *scalesConduit; }
    midi::PoolSnapshotQueue& getPoolSnapshots() noexcept { return *poolSnapshots; }
    arrange::AutomationItc& getAutomationItc() noexcept { return *automationItc; }
    SequencerModule::Mappings& getEngineMappings() noexcept;

    // The mapping providers over the document's sections.
    controller::AutomationCurveSourceProvider& getAutomationCurveSources() noexcept
    {
        return *automationCurveSources;
    }
    controller::PlaySinkProvider& getPlaySinks() noexcept { return *playSinks; }

private:
    class EngineMappings;

    void broadcasterChanged(Broadcaster& source) override;
    /** A step sequencer leaving the patch must leave the real-time playlist before it is destroyed. */
    void operatorRemoved(Operator* op) override;

    PluginCore& core;
    RealTimeRuntime& runtime;
    MappingProviders& mappings;
    DocumentState* followedState = nullptr;
    bool sequencerRemoved = false;

    // Made by build() or the wiring and released by the core's teardown, each at its place.
    std::unique_ptr<zu::AsyncButler> asyncButler;
    std::optional<types::BroadcastFlag> transactionFlag;
    std::unique_ptr<arrange::AutomationCurves> automationCurves;
    std::unique_ptr<arrange::Lanes> lanes;
    std::unique_ptr<controller::AutomationCurveSourceProvider> automationCurveSources;
    std::unique_ptr<scale::Scales> scales;
    std::unique_ptr<scale::ScalesConduit> scalesConduit;
    std::unique_ptr<audio::AudioPoolAppSettings> audioPoolSettings;
    std::unique_ptr<audio::AudioPool> audioPool;
    std::unique_ptr<midi::Pool> midiPool;
    std::unique_ptr<midi::PoolSnapshotQueue> poolSnapshots;
    std::unique_ptr<Patch> patch;
    std::optional<ConnectionSet> connectionStore;
    std::unique_ptr<pattern::Playlist> playlist;
    std::unique_ptr<controller::PlaySinkProvider> playSinks;
    std::unique_ptr<ControllerMappings> controllerMappings;
    std::unique_ptr<EngineMappings> engineMappings;
    std::unique_ptr<arrange::AutomationItc> automationItc;
    std::unique_ptr<OperatorFactoryImpl> operatorFactory;
    std::unique_ptr<Metre> metre;
    std::unique_ptr<MetronomeSettings> metronomeSettings;
    std::unique_ptr<ArrangerSettings> arrangerSettings;
    std::unique_ptr<TransportSettings> transportSettings;
    std::unique_ptr<RackSettings> rackSettings;
    std::unique_ptr<Broadcaster> dashboardChange;
    std::unique_ptr<DashboardSettings> dashboardSettings;
    std::unique_ptr<MixerSettings> mixerSettings;
    std::unique_ptr<DocumentReferences> validatorReferences;
    std::unique_ptr<preset::TavPresetValidator> presetValidator;
    std::unique_ptr<module::Export> fragmentExporter;
    std::unique_ptr<RuntimeSnapshotBuilder> snapshotBuilder;
    std::unique_ptr<CableCleanupJob> cableCleanupJob;

    JUCE_DECLARE_NON_COPYABLE(DocumentParts)
};
