#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/queues/SnapshotQueue.h"
#include "foundation/text/LexicalConverter.h"
#include "mappings/base/Range.h"
#include "operators/UiOperator.h"
#include "patterns/Pattern.h"
#include "patterns/RtPlaylist.h"
#include "sequencers/PatternResolver.h"
#include "sequencers/SeqObjectSelectionsOwner.h"
#include "sequencers/SeqPositionCalc.h"
#include "sequencers/transforms/RowGroup.h"
#include "values/attributes/CallbackNotifier.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <vector>

class AsyncBroadcaster;
class AttrBool;
class AttrEnum;
class AttrInt;
class AttrString;
class CnAttrDouble;
class CnAttrInt;
class ColourProperty;
class OptionalPinCategories;
class Patch;
class Patterns;
class VectorPinSorter;

namespace juce
{
class TimeSliceThread;
}
namespace metre
{
class SignatureSource;
}
namespace module
{
class ModuleSinkProvider;
}
namespace pattern
{
class Playlist;
}
namespace scale
{
class ScalesConduit;
}
namespace seq
{
class TransformsImpl;
}
namespace transform
{
class SegmentBuilder;
class TransformItemSource;
class TransformSettings;
} // namespace transform

/**
    The common base of the four step sequencers (mono 1, aux 2, poly 3, grid 4).

    A step sequencer owns its patterns and plays one of them in time with the
    transport: its position calculator decides which pattern plays (by the
    "patternConduct") and which step sounds when; each step reaches the kind's
    playStep(). Pattern launches from the play view, the launch grid, the
    playlist and mappings arrive as inner events of kind 2 (sub-command 1 a
    request, 2 a trigger, 10 a note preview), posted by queuePatternChange()
    and queuePatternStart() from any thread.

    The patterns reach the audio thread as snapshots: every change of the
    patterns or their clips pushes a new one, which the audio thread adopts
    before its next tick. While the transport plays the pattern open in the
    editor, the play cursor tells the editors where the step is; the pattern
    that starts playing becomes the editor's pattern ("followPattern") through
    the "jobs" thread, which hands it to the message thread.

    Message thread: construction, destruction, attributes, persistence,
    snapshots. Audio thread: the tick hooks, inlets and inner events, with no
    allocation, lock or wait.
*/
class StepSequencerOperator : public UiOperator,
                              public pattern::RtPlaylist::Sequencer,
                              public Broadcaster::Listener,
                              public SeqStepCalculator::Listener,
                              public CallbackNotifier::Listener,
                              public seq::SeqObjectSelectionsOwner
{
public:
    /** What the processor core gives every step sequencer; none of it is owned. */
    struct Services
    {
        AsyncBroadcaster* refresh = nullptr;
        juce::TimeSliceThread* jobs = nullptr; ///< null: no follow-pattern
        metre::SignatureSource* signature = nullptr;
        pattern::Playlist* playlist = nullptr;
        std::mt19937* random = nullptr;
        scale::ScalesConduit* scales = nullptr;
        Patch* patch = nullptr; ///< where the transforms' undo actions find the sequencer again
    };

    static constexpr int innerEventKind = 2;
    enum InnerCommand : std::uint8_t
    {
        requestCommand = 1,
        triggerCommand = 2,
        previewCommand = 10,
    };

    enum Conduct
    {
        autoConduct = 0,
        playConduct = 1,
        timelineConduct = 2,
        modulateConduct = 3,
    };

    /**
        The inlets every kind has. Those from stepsInlet to lastPatternInlet edit
        the pattern the resolver answers; aux lane i (0 .. 2) adds 3 * i to the
        aux keys.
    */
    enum InletKey
    {
        enabledInlet = 0,
        conductInlet = 1,
        writePatternInlet = 100,
        playPatternInlet = 101,
        patternControlInlet = 102,
        stepsInlet = 200,
        beginInlet = 201,
        endInlet = 202,
        quantizeInlet = 203,
        controlActionInlet = 204,
        resumeInlet = 205,
        directionInlet = 206,
        durationInlet = 207,
        divideInlet = 208,
        multiplyInlet = 209,
        speedInlet = 210,
        swingBaseInlet = 212,
        swingAmountInlet = 213,
        playStepInlet = 300,
        beginModInlet = 301,
        endModInlet = 302,
        directionModInlet = 303,
        durationModInlet = 304,
        divideModInlet = 305,
        multiplyModInlet = 306,
        speedModInlet = 307,
        countModInlet = 308,
        divideRowInlet = 400,
        multiplyRowInlet = 401,
        speedRowInlet = 402,
        countRowInlet = 403,
        aux1RowInlet = 404,
        aux1TriggerRowInlet = 405,
        aux1TriggerModInlet = 406,
        lastPatternInlet = aux1TriggerModInlet + 6,
    };

    /** The outlets every kind has (shown through their categories). */
    enum OutletKey
    {
        patternOutlet = 0,
        stepOutlet = 1,
        aux1Outlet = 2,
    };

    /** Where the editors draw the play position; written by the audio thread, read without a lock. */
    struct PlayCursor
    {
        std::atomic<bool> active{false};
        std::atomic<std::int32_t> shownStep{-999};
        std::atomic<float> progress{0.0f};
        std::atomic<std::int32_t> currentStep{-999};
        std::atomic<std::int64_t> stepStart{0};
        std::atomic<std::int64_t> stepLength{0};
        std::atomic<bool> reverse{false};
        std::atomic<bool> onEditedPattern{false};
        std::atomic<std::int32_t> ticksSinceStep{0};
        std::atomic<bool> hidden{true};
    };

    ~StepSequencerOperator() override;

    //==============================================================================
    // The launcher's view (any thread for the queue calls).
    void queuePatternChange(int patternIndex) override;
    void queuePatternStart(int patternIndex) override;
    int currentPatternIndex() const override;
    int nextPatternIndex() const override;
    const AttrEnum& patternConduct() const override { return *conductAttr; }
    Patterns* getPatterns() override { return patterns.get(); }
    /** The same collection as getPatterns(), typed to the kind's own. */
    virtual Patterns& getKindPatterns() = 0;

    /**
        Stops every listed sequencer that is conducted "Play", with one request
        for no pattern each, all posted in one batch (or none when the queue
        cannot take them all). Others are left alone.
    */
    static void queueStopAll(const std::vector<StepSequencerOperator*>& sequencers,
                             events::InnerEventQueue& queue);

    //==============================================================================
    // Attributes and objects the editors and tests reach.
    AttrBool& enabled() const noexcept { return *enabledAttr; }
    AttrEnum& conduct() const noexcept { return *conductAttr; }
    AttrBool& followPattern() const noexcept { return *followPatternAttr; }
    AttrInt& selectedParameter() const noexcept { return *selectedParameterAttr; }
    AttrBool& showPatterns() const noexcept { return *showPatternsAttr; }
    AttrBool& showTransforms() const noexcept { return *showTransformsAttr; }
    AttrString& selectedTransform() const noexcept { return *selectedTransformAttr; }
    CnAttrInt& editMode() const noexcept { return *editModeAttr; }
    CnAttrInt& addMode() const noexcept { return *addModeAttr; }
    CnAttrInt& expandSelection() const noexcept { return *expandSelectionAttr; }
    AttrInt& secondaryRowHeight() const noexcept { return *secondaryRowHeightAttr; }
    ColourProperty& colour() const noexcept { return *colourAttr; }
    controller::Range& auxRange(int i) const noexcept { return *auxRanges[i]; }
    AttrEnum& auxTriggerMod(int i) const noexcept { return *auxTriggerModAttrs[i]; }
    OptionalPinCategories& optionalPins() const noexcept { return *optionalPinsAttr; }
    const PlayCursor& playCursor() const noexcept { return cursor; }
    const LexicalConverter<double>* conductConverter() const noexcept { return conductNames.get(); }
    const LexicalConverter<double>* triggerModConverter() const noexcept { return triggerModNames.get(); }
    static juce::String auxRangeName(int i) { return "Aux" + juce::String(i + 1) + "Range"; }

    /** The eight modulation offsets, by name ("countMod" ... "speedMod"). */
    CnAttrInt& countMod() const noexcept { return *countModAttr; }
    CnAttrInt& directionMod() const noexcept { return *directionModAttr; }
    CnAttrInt& beginMod() const noexcept { return *beginModAttr; }
    CnAttrInt& endMod() const noexcept { return *endModAttr; }
    CnAttrInt& durationMod() const noexcept { return *durationModAttr; }
    CnAttrInt& multiplyMod() const noexcept { return *multiplyModAttr; }
    CnAttrInt& divideMod() const noexcept { return *divideModAttr; }
    CnAttrDouble& speedMod() const noexcept { return *speedModAttr; }

    SeqPositionCalc& getPositionCalc() noexcept { return *positionCalc; }
    PatternResolver& getResolver() noexcept { return *resolver; }
    const SnapshotQueue<RtPatterns>& getSnapshotQueue() const noexcept { return snapshots; }

    /** The editors' selections: appended as views open, every occurrence removed as they close. */
    void addSelection(seq::SeqObjectSelection* selection) { selections.push_back(selection); }
    void removeSelection(seq::SeqObjectSelection* selection)
    {
        selections.erase(std::remove(selections.begin(), selections.end(), selection), selections.end());
    }
    const std::vector<seq::SeqObjectSelection*>& getSelections() const override { return selections; }

    /**
        The edit transforms the editors offer on this sequencer's patterns:
        its row groups, the 17 transforms, the item source that turns them
        into undoable edits of the pattern open in the editor, the segments of
        group drags and the options last used per transform
        ("transformSettings"). Built once by the constructor. Message thread.
    */
    const transform::RowGroups& getRowGroups() const noexcept { return rowGroups; }
    seq::TransformsImpl& getTransforms() const noexcept { return *transforms; }
    virtual transform::TransformItemSource& getTransformItemSource() const noexcept { return *itemSource; }
    virtual transform::SegmentBuilder& getSegmentBuilder() const noexcept { return *segmentBuilder; }
    transform::TransformSettings& transformSettings() const noexcept { return *transformSettingsAttr; }

    /** The order the module lays out its pins in. */
    const VectorPinSorter& getInletSorter() const noexcept { return *inletSorter; }
    const VectorPinSorter& getOutletSorter() const noexcept { return *outletSorter; }

    //==============================================================================
    // The processor core's hooks (audio thread).
    void beginTick(bool playing, std::int64_t tick) override;
    void endTick(bool playing, std::int64_t tick) override;
    void playStateChanged(std::int64_t tick, bool playing) override;
    void onTick(dataflow::CallState& state) override;
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void handleInnerEvent(const InnerEvent& event, dataflow::CallState& state) override;
    /** Clears the run state: the position calculator forgets its pattern, pending notes are released. */
    void resetRunState() override;
    controller::SinkProvider* getSinkProvider() override;

    /** Ends the notes the sequencer holds (at the next tick); nothing for the aux kind. */
    virtual void releaseNotes() {}

protected:
    StepSequencerOperator(int id, int serial, operators::TypeId type, Operator* parent,
                          const CommonOpObjs& common, const Services& services);

    /**
        The ranges every kind's patterns take their row ranges from: the base's
        (trigger, multiply, divide, count, speed, probability, aux) and the
        note kinds' (velocity, octave, gate, pitch, with the values of each kind).
    */
    const PatternRanges& getPatternRanges() const noexcept { return patternRanges; }
    controller::Range& velocityRange() noexcept { return velocity; }
    controller::Range& gateRange() noexcept { return gate; }

    /**
        Takes the kind's patterns: adds pattern 0 (selected), hands a first
        snapshot to the audio thread, makes the position calculator and the
        resolver, and follows the patterns. Called once by each kind's constructor.
    */
    void attachPatterns(std::unique_ptr<Patterns> kindPatterns);

    /** Shows the pins of the enabled categories, in the sorters' order. */
    void applyOptionalPins();

    /**
        Registers the mapping targets every kind shares (play and stop, the
        pattern settings, the shared rows, the operator's switches and
        offsets). Each kind's own registration runs it once, from the kind's
        constructor after its patterns exist.
    */
    void setupControllerSinks(Patterns& patterns);
    module::ModuleSinkProvider& getModuleSinkProvider() noexcept { return *sinkProvider; }

    /** Pin order edits of the kinds' constructors. */
    void appendInlets(std::initializer_list<int> keys);
    void insertInletsBefore(int before, std::initializer_list<int> keys);
    void appendOutlets(std::initializer_list<int> keys);
    void insertOutletsBefore(int before, std::initializer_list<int> keys);

    /** The step's aux values on outlets 2 to 4, by their trigger rows and modes. */
    void emitAuxValues(Pattern& pattern, int step, dataflow::CallState* state);

    /** A step of the pattern sounds now. */
    virtual void playStep(std::int64_t tick, const StepEvent& event, Pattern& pattern,
                          dataflow::CallState* state) = 0;

    /** The per-tick work of an enabled operator: modulation, the pattern outlet, the position calculator. */
    void commonTick(dataflow::CallState& state);

    /** Handles the inner events shared by every kind. */
    void handleCommonInnerEvent(const InnerEvent& event);

    /** A uniform draw in [0, 1): one 32-bit output of the shared generator divided by 2^32. */
    double drawUniform() noexcept;

    /** Whether a step with this probability (row value + offset, percent) sounds; draws once. */
    bool passesProbability(double percent) noexcept;

    const RtPatterns* getSnapshot() const noexcept { return snapshots.getCurrent(); }
    const Services& getServices() const noexcept { return services; }
    /** Whether the tick last acted on an enabled operator; the note kinds wrap the tick around it. */
    bool isEnabledNow() const noexcept { return lastEnabled; }
    /** Runs the enable check of the tick; true when the operator is enabled. */
    bool checkEnabled();

    /** Writes the changes value into the row; false when refused (reported). */
    bool writeRow(RowAttr* row, const char* name, const vm::Object* value);
    bool writeBoolRow(RowAttr* row, const char* name, const vm::Object* value);
    /** Sets an enumeration from a number or a choice name; false when refused (reported). */
    bool writeEnum(AttrEnum& target, const char* name, const vm::Object* value, const char* const* names,
                   int count);
    void sendInt(Outlet* outlet, std::int64_t value, dataflow::CallState& state);

    /** The inlet types of the base and the kinds. */
    void addIntegerInlet(int key, const char* name);
    void addFloatInlet(int key, const char* name);
    void addBoolInlet(int key, const char* name);
    void addIntOrStringInlet(int key, const char* name);
    void addChangesInlet(int key, const char* name, int elementKind);

    // SeqStepCalculator::Listener
    void stepTriggered(std::int64_t tick, const StepEvent& event, dataflow::CallState* state) override;
    void patternChanged(std::int64_t tick, int patternIndex, dataflow::CallState* state) override;

private:
    class PatternAutoChanger;
    class PatternPersistable;
    class PlaylistPersistable;

    /**
        Reads the eight modulation offsets at most once a tick, when a step
        boundary needs them or before the sequencer sends anything that could
        come back to an offset inlet within the same tick.
    */
    class TickOffsets : public SeqPositionCalc::OffsetSource
    {
    public:
        explicit TickOffsets(StepSequencerOperator& o) : owner(o) {}
        void readOffsets(SeqPositionCalc& calc) noexcept override;

        bool read = false;

    private:
        StepSequencerOperator& owner;
    };

    void broadcasterChanged(Broadcaster& source) override;
    void postPatternsSnapshot();
    void attributeChanged(Attribute& changed) override;
    void setupOptionalPins();
    void setupTransforms();
    void sendPatternIndex(int index, dataflow::CallState& state);
    void post(std::uint8_t command, int index, std::uint8_t flag);
    /** Message thread: makes the index the editor's pattern when it still names one. */
    void followIndex(int index);

    Services services;
    std::mt19937& random;

    std::unique_ptr<module::ModuleSinkProvider> sinkProvider;
    Outlet* auxOutlets[3] = {nullptr, nullptr, nullptr};
    Outlet* patternOut = nullptr;
    Outlet* stepOut = nullptr;

    controller::Range trigger{0, 1, 1};
    controller::Range multiply{1, 16, 1};
    controller::Range divide{1, 16, 1};
    controller::Range count{0, 16, 1};
    controller::Range speed{0, 200, 1};
    controller::Range probability{0, 100, 1};
    controller::Range velocity{1, 127, 1};
    controller::Range octave{-5, 5, 1};
    controller::Range gate{0, 101, 1};
    controller::Range pitch{0, 127, 1};
    controller::Range* auxRanges[3] = {nullptr, nullptr, nullptr};
    PatternRanges patternRanges;

    std::unique_ptr<VectorPinSorter> inletSorter;
    std::unique_ptr<VectorPinSorter> outletSorter;
    std::vector<int> inletOrder;
    std::vector<int> outletOrder;

    // Edits made while the audio thread does not tick keep one pending snapshot, not one per edit.
    SnapshotQueue<RtPatterns> snapshots;

    OptionalPinCategories* optionalPinsAttr = nullptr;
    AttrBool* enabledAttr = nullptr;
    AttrEnum* conductAttr = nullptr;
    std::unique_ptr<LexicalConverter<double>> conductNames;
    std::unique_ptr<LexicalConverter<double>> triggerModNames;
    AttrInt* selectedParameterAttr = nullptr;
    AttrBool* followPatternAttr = nullptr;
    AttrBool* showPatternsAttr = nullptr;
    AttrBool* showTransformsAttr = nullptr;
    CnAttrInt* editModeAttr = nullptr;
    CnAttrInt* addModeAttr = nullptr;
    CnAttrInt* expandSelectionAttr = nullptr;
    AttrString* selectedTransformAttr = nullptr;
    AttrInt* secondaryRowHeightAttr = nullptr;
    PlayCursor cursor;
    CnAttrInt* countModAttr = nullptr;
    CnAttrInt* directionModAttr = nullptr;
    CnAttrInt* beginModAttr = nullptr;
    CnAttrInt* endModAttr = nullptr;
    CnAttrInt* durationModAttr = nullptr;
    CnAttrInt* multiplyModAttr = nullptr;
    CnAttrInt* divideModAttr = nullptr;
    CnAttrDouble* speedModAttr = nullptr;
    ColourProperty* colourAttr = nullptr;
    AttrEnum* auxTriggerModAttrs[3] = {nullptr, nullptr, nullptr};

    std::unique_ptr<Patterns> patterns;
    TickOffsets tickOffsets{*this};
    std::unique_ptr<SeqPositionCalc> positionCalc;
    std::unique_ptr<PatternResolver> resolver;
    Pattern* patternAtTickStart = nullptr;
    std::unique_ptr<PatternAutoChanger> autoChanger;
    // The message-thread side of the follow-pattern hand-over outlives nothing it names.
    std::shared_ptr<StepSequencerOperator*> aliveToken;

    std::vector<seq::SeqObjectSelection*> selections;

    transform::RowGroups rowGroups;
    std::unique_ptr<seq::TransformsImpl> transforms;
    std::unique_ptr<transform::TransformItemSource> itemSource;
    std::unique_ptr<transform::SegmentBuilder> segmentBuilder;
    transform::TransformSettings* transformSettingsAttr = nullptr;

    bool lastEnabled = false;
    bool patternOutPending = false;
    int patternOutValue = -1;

    JUCE_DECLARE_NON_COPYABLE(StepSequencerOperator)
};
