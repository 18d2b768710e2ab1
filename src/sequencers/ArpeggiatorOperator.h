#pragma once

#include "foundation/text/LexicalConverter.h"
#include "mappings/base/Range.h"
#include "operators/UiOperator.h"
#include "sequencers/ArpEngine.h"
#include "sequencers/SeqObjectSelectionsOwner.h"
#include "sequencers/transforms/RowGroup.h"
#include "timing/steps/SwingTiming.h"
#include "values/attributes/CallbackNotifier.h"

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
class OptionalPinCategories;
class Outlet;
class Patch;
class RowAttr;
class RtStringAttr;
class VectorPinSorter;

namespace module
{
class ModuleSinkProvider;
}
namespace scale
{
class ScalesConduit;
}
namespace ui
{
class ViewTransform;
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
    The arpeggiator (module type 5): it keeps the notes held at its MIDI inlet
    and, on its own step clock, plays one of them per step through its rows
    (trigger, pitch, octave, velocity, gate, count, speed, probability, source
    note and three aux lanes), sending the notes out of its MIDI outlet with
    the step, the aux values and a trigger flag on optional outlets.

    Unlike the step sequencers it has no patterns: its settings and rows are
    attributes of the operator itself. Every tick it folds them into the
    engine's settings record (ArpSettingsImpl) and runs the engine, whose
    callbacks it implements.

    Message thread: construction, attributes, persistence. Audio thread: the
    tick, the inlets, the engine's callbacks and the panic, none of which
    allocates, locks or throws. Not copyable.
*/
class ArpeggiatorOperator : public UiOperator,
                            public arp::Listener,
                            public CallbackNotifier::Listener,
                            public seq::SeqObjectSelectionsOwner
{
public:
    static constexpr operators::TypeId typeId = 5;
    static constexpr int midiInletKey = 2;
    static constexpr int midiOutletKey = 5;
    static constexpr int numRows = 13;

    /** The data inlets (the MIDI inlet is midiInletKey); aux lane i (0 .. 2) adds 3 * i to the aux keys. */
    enum InletKey
    {
        retriggerInlet = 0,
        releaseInlet = 1,
        stepsInlet = 3,
        beginInlet = 4,
        endInlet = 5,
        durationInlet = 6,
        divideInlet = 7,
        multiplyInlet = 8,
        speedInlet = 9,
        swingBaseInlet = 10,
        swingAmountInlet = 11,
        playStepInlet = 12,
        beginModInlet = 13,
        endModInlet = 14,
        durationModInlet = 15,
        divideModInlet = 16,
        multiplyModInlet = 17,
        speedModInlet = 18,
        countModInlet = 19,
        pitchRowInlet = 20,
        triggerRowInlet = 21,
        sourceNoteRowInlet = 22,
        octaveRowInlet = 23,
        velocityRowInlet = 24,
        velocityOverrideRowInlet = 25,
        velocityModRowInlet = 26,
        gateRowInlet = 27,
        divideRowInlet = 28,
        multiplyRowInlet = 29,
        speedRowInlet = 30,
        countRowInlet = 31,
        aux1RowInlet = 32,
        aux1TriggerRowInlet = 33,
        aux1TriggerModInlet = 34,
        rangeInlet = 41,
        sortInlet = 42,
        modeInlet = 43,
        tonicInlet = 44,
        scaleInlet = 45,
        transposeInlet = 46,
        octaveInlet = 47,
        triggerModInlet = 48,
        transposeModInlet = 49,
        octaveModInlet = 50,
        velocityModInlet = 51,
        gateModInlet = 52,
        tonicModInlet = 53,
        sourceNoteModInlet = 54,
        channelInlet = 55,
        probabilityModInlet = 56,
        probabilityRowInlet = 57,
    };

    enum OutletKey
    {
        stepOutlet = 0,
        aux1Outlet = 1,
        triggerOutlet = 4,
    };

    /** What the factory hands over; none of it is owned. */
    struct Services
    {
        AsyncBroadcaster* refresh = nullptr;
        scale::ScalesConduit* scales = nullptr;
        std::mt19937* random = nullptr;
        Patch* patch = nullptr; ///< where the transforms' undo actions find the arpeggiator again
    };

    /** Where the editor draws the play position; written by the audio thread. */
    struct PlayPosition
    {
        std::atomic<bool> playing{false};
        std::atomic<std::int32_t> step{-999};
        std::atomic<float> progress{0.0f};
    };

    ArpeggiatorOperator(int id, int serial, operators::TypeId type, Operator* parent,
                        const CommonOpObjs& common, const Services& services);
    ~ArpeggiatorOperator() override;

    //==============================================================================
    // Attributes, for the editor, the mapping targets and tests (message thread).
    CnAttrInt& editMode() const noexcept { return *editModeAttr; }
    CnAttrInt& addMode() const noexcept { return *addModeAttr; }
    CnAttrInt& expandSelection() const noexcept { return *expandSelectionAttr; }
    AttrBool& showTransforms() const noexcept { return *showTransformsAttr; }
    ui::ViewTransform& horizontalView() const noexcept { return *horizontalViewAttr; }
    ui::ViewTransform& verticalView() const noexcept { return *verticalViewAttr; }
    AttrEnum& range() const noexcept { return *rangeAttr; }
    AttrEnum& arpMode() const noexcept { return *arpModeAttr; }
    AttrEnum& sortMode() const noexcept { return *sortModeAttr; }
    AttrEnum& duration() const noexcept { return *durationAttr; }
    CnAttrInt& multiply() const noexcept { return *multiplyAttr; }
    CnAttrInt& divide() const noexcept { return *divideAttr; }
    AttrEnum& swingBase() const noexcept { return *swingBaseAttr; }
    CnAttrDouble& swingAmount() const noexcept { return *swingAmountAttr; }
    AttrBool& retrigger() const noexcept { return *retriggerAttr; }
    AttrEnum& release() const noexcept { return *releaseAttr; }
    CnAttrInt& striping() const noexcept { return *stripingAttr; }
    CnAttrInt& numSteps() const noexcept { return *numStepsAttr; }
    CnAttrInt& begin() const noexcept { return *beginAttr; }
    CnAttrInt& end() const noexcept { return *endAttr; }
    AttrBool& enableLoop() const noexcept { return *enableLoopAttr; }
    AttrBool& followLoop() const noexcept { return *followLoopAttr; }

    /**
        The edit transforms the editor offers on the arpeggiator's rows: its row
        groups, the 17 transforms, the item source that turns them into undoable
        row edits, the segments of group drags and the options last used per
        transform ("transformSettings"). Built by the constructor.
    */
    class ArpTransformItemSource;
    const transform::RowGroups& getRowGroups() const noexcept { return rowGroups; }
    seq::TransformsImpl& getTransforms() const noexcept { return *transforms; }
    transform::TransformItemSource& getTransformItemSource() const noexcept;
    transform::SegmentBuilder& getSegmentBuilder() const noexcept { return *segmentBuilder; }
    transform::TransformSettings& transformSettings() const noexcept { return *transformSettingsAttr; }

    RowAttr& triggerRow() const noexcept { return *rows.trigger; }
    RowAttr& countRow() const noexcept { return *rows.count; }
    RowAttr& multiplyRow() const noexcept { return *rows.multiply; }
    RowAttr& divideRow() const noexcept { return *rows.divide; }
    RowAttr& pitchRow() const noexcept { return *rows.pitch; }
    RowAttr& octaveRow() const noexcept { return *rows.octave; }
    RowAttr& sourceNoteRow() const noexcept { return *rows.sourceNote; }
    RowAttr& velocityRow() const noexcept { return *rows.velocity; }
    RowAttr& velocityOverrideRow() const noexcept { return *rows.velocityOverride; }
    RowAttr& velocityModRow() const noexcept { return *rows.velocityMod; }
    RowAttr& gateRow() const noexcept { return *rows.gate; }
    RowAttr& speedRow() const noexcept { return *rows.speed; }
    RowAttr& probabilityRow() const noexcept { return *rows.probability; }

    CnAttrInt& transpose() const noexcept { return *transposeAttr; }
    CnAttrInt& octave() const noexcept { return *octaveAttr; }
    CnAttrInt& transposeMod() const noexcept { return *transposeModAttr; }
    CnAttrInt& octaveMod() const noexcept { return *octaveModAttr; }
    CnAttrInt& velocityMod() const noexcept { return *velocityModAttr; }
    CnAttrInt& gateMod() const noexcept { return *gateModAttr; }
    CnAttrInt& tonicMod() const noexcept { return *tonicModAttr; }
    CnAttrInt& sourceNoteMod() const noexcept { return *sourceNoteModAttr; }
    CnAttrInt& probabilityMod() const noexcept { return *probabilityModAttr; }
    CnAttrInt& countMod() const noexcept { return *countModAttr; }
    CnAttrInt& beginMod() const noexcept { return *beginModAttr; }
    CnAttrInt& endMod() const noexcept { return *endModAttr; }
    CnAttrInt& durationMod() const noexcept { return *durationModAttr; }
    CnAttrInt& multiplyMod() const noexcept { return *multiplyModAttr; }
    CnAttrInt& divideMod() const noexcept { return *divideModAttr; }
    CnAttrDouble& speedMod() const noexcept { return *speedModAttr; }
    AttrEnum& triggerMod() const noexcept { return *triggerModAttr; }
    CnAttrDouble& speed() const noexcept { return *speedAttr; }
    CnAttrInt& channel() const noexcept { return *channelAttr; }
    OptionalPinCategories& optionalPins() const noexcept { return *optionalPinsAttr; }
    AttrInt& selectedParameter() const noexcept { return *selectedParameterAttr; }
    AttrInt& secondaryRowHeight() const noexcept { return *secondaryRowHeightAttr; }
    AttrString& selectedTransform() const noexcept { return *selectedTransformAttr; }
    AttrEnum& tonic() const noexcept { return *tonicAttr; }
    RtStringAttr& scale() const noexcept { return *scaleAttr; }
    controller::Range& auxRange(int lane) const noexcept { return *lanes[lane].range; }
    RowAttr& auxRow(int lane) const noexcept { return *lanes[lane].row; }
    RowAttr& auxTriggerRow(int lane) const noexcept { return *lanes[lane].triggerRow; }
    AttrEnum& auxTriggerMod(int lane) const noexcept { return *lanes[lane].triggerMod; }

    const PlayPosition& playPosition() const noexcept { return position; }
    const arp::Engine& getEngine() const noexcept { return *engine; }

    const LexicalConverter<double>* triggerModConverter() const noexcept { return triggerModNames.get(); }
    const LexicalConverter<double>* rangeConverter() const noexcept { return rangeNames.get(); }
    const LexicalConverter<double>* releaseConverter() const noexcept { return releaseNames.get(); }
    const LexicalConverter<double>* sortModeConverter() const noexcept { return sortModeNames.get(); }
    const LexicalConverter<double>* arpModeConverter() const noexcept { return arpModeNames.get(); }
    /** The names of the ten source-note choices, "first" to "random". */
    static const char* const* sourceNoteNames() noexcept;

    /** The pitch row's bounds for a "range" choice: ±12, ±24, ±36, ±48; ±12 for any other index. */
    static int octaveRangeDown(int rangeIndex) noexcept;
    static int octaveRangeUp(int rangeIndex) noexcept;

    /** The trigger rule on the live "triggerRow" and "triggerMod". Any thread. */
    bool isTriggered(int step) const;
    /** The trigger rule on an aux lane's live trigger row and mode (lane 0 to 2). */
    bool isAuxTriggered(int lane, int step) const;
    /** ("tonic" + "tonicMod") mod 12, never negative. */
    int effectiveTonic() const;

    /** The editors' selections: appended as views open, every occurrence removed as they close. */
    void addSelection(seq::SeqObjectSelection* selection) { selections.push_back(selection); }
    void removeSelection(seq::SeqObjectSelection* selection)
    {
        selections.erase(std::remove(selections.begin(), selections.end(), selection), selections.end());
    }
    const std::vector<seq::SeqObjectSelection*>& getSelections() const override { return selections; }

    const VectorPinSorter& getInletSorter() const noexcept { return *inletSorter; }

    /** Re-applies "optionalPins" to the inlet and outlet pins. Message thread. */
    void applyOptionalPins();

    //==============================================================================
    // Operator (audio thread unless noted).
    void onTick(dataflow::CallState& state) override;
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    /** The panic: forgets the held notes and ends every sounding note at the next tick. */
    void activate() override { allNotesOff(); }
    void allNotesOff();
    int accept(OperatorVisitor& visitor) override;
    controller::SinkProvider* getSinkProvider() override;

    // arp::Listener
    void stepStarted(int step, bool played, dataflow::CallState& state) override;
    void noteOn(int note, int velocity, int channel, dataflow::CallState& state) override;
    void noteOff(int note, int channel, dataflow::CallState& state) override;
    int createNote(int pitch) override;

    // CallbackNotifier::Listener: "range" and "optionalPins".
    void attributeChanged(Attribute& changed) override;

private:
    class ArpSettingsImpl;
    class StepClamp;

    struct Rows
    {
        RowAttr* trigger = nullptr;
        RowAttr* count = nullptr;
        RowAttr* multiply = nullptr;
        RowAttr* divide = nullptr;
        RowAttr* pitch = nullptr;
        RowAttr* octave = nullptr;
        RowAttr* sourceNote = nullptr;
        RowAttr* velocity = nullptr;
        RowAttr* velocityOverride = nullptr;
        RowAttr* velocityMod = nullptr;
        RowAttr* gate = nullptr;
        RowAttr* speed = nullptr;
        RowAttr* probability = nullptr;
    };

    struct Lane
    {
        controller::Range* range = nullptr;
        RowAttr* row = nullptr;
        RowAttr* triggerRow = nullptr;
        AttrEnum* triggerMod = nullptr;
        Outlet* outlet = nullptr;
    };

    RowAttr* addRow(const juce::String& name, int kind, controller::Range& rowRange, double defaultValue);
    void setupControllerSinks();
    void setupOptionalPins();
    void updatePitchRange();
    void updateSwing();
    void publishPosition();
    bool writeRow(RowAttr& row, const char* name, const vm::Object* value);
    bool writeBoolRow(RowAttr& row, const char* name, const vm::Object* value);
    bool writeEnum(AttrEnum& target, const char* name, const vm::Object* value, const char* const* names,
                   int count);

    Services services;

    std::unique_ptr<module::ModuleSinkProvider> sinkProvider;
    std::unique_ptr<VectorPinSorter> inletSorter;
    PlayPosition position;

    controller::Range triggerRange{0, 1, 1};
    controller::Range countRange{0, 16, 1};
    controller::Range multiplyRange{1, 16, 1};
    controller::Range divideRange{1, 16, 1};
    controller::Range pitchRange{-64, 64, 1};
    controller::Range octaveRange{-5, 5, 1};
    controller::Range sourceNoteRange{0, 9, 1};
    controller::Range velocityRange{1, 127, 1};
    controller::Range velocityOverrideRange{0, 1, 1};
    controller::Range velocityModRange{-127, 127, 1};
    controller::Range gateRange{0, 100, 1};
    controller::Range speedRange{0, 200, 1};
    controller::Range probabilityRange{0, 100, 1};

    SwingTiming swing;
    std::unique_ptr<LexicalConverter<double>> triggerModNames;
    std::unique_ptr<LexicalConverter<double>> rangeNames;
    std::unique_ptr<LexicalConverter<double>> releaseNames;
    std::unique_ptr<LexicalConverter<double>> sortModeNames;
    std::unique_ptr<LexicalConverter<double>> arpModeNames;

    CnAttrInt* editModeAttr = nullptr;
    CnAttrInt* addModeAttr = nullptr;
    CnAttrInt* expandSelectionAttr = nullptr;
    AttrBool* showTransformsAttr = nullptr;
    ui::ViewTransform* horizontalViewAttr = nullptr;
    ui::ViewTransform* verticalViewAttr = nullptr;
    AttrEnum* rangeAttr = nullptr;
    AttrEnum* arpModeAttr = nullptr;
    AttrEnum* sortModeAttr = nullptr;
    AttrEnum* durationAttr = nullptr;
    CnAttrInt* multiplyAttr = nullptr;
    CnAttrInt* divideAttr = nullptr;
    AttrEnum* swingBaseAttr = nullptr;
    CnAttrDouble* swingAmountAttr = nullptr;
    AttrBool* retriggerAttr = nullptr;
    AttrEnum* releaseAttr = nullptr;
    CnAttrInt* stripingAttr = nullptr;
    CnAttrInt* numStepsAttr = nullptr;
    CnAttrInt* beginAttr = nullptr;
    CnAttrInt* endAttr = nullptr;
    AttrBool* enableLoopAttr = nullptr;
    AttrBool* followLoopAttr = nullptr;
    Rows rows;
    CnAttrInt* transposeAttr = nullptr;
    CnAttrInt* octaveAttr = nullptr;
    CnAttrInt* transposeModAttr = nullptr;
    CnAttrInt* octaveModAttr = nullptr;
    CnAttrInt* velocityModAttr = nullptr;
    CnAttrInt* gateModAttr = nullptr;
    CnAttrInt* tonicModAttr = nullptr;
    CnAttrInt* sourceNoteModAttr = nullptr;
    CnAttrInt* probabilityModAttr = nullptr;
    CnAttrInt* countModAttr = nullptr;
    CnAttrInt* beginModAttr = nullptr;
    CnAttrInt* endModAttr = nullptr;
    CnAttrInt* durationModAttr = nullptr;
    CnAttrInt* multiplyModAttr = nullptr;
    CnAttrInt* divideModAttr = nullptr;
    CnAttrDouble* speedModAttr = nullptr;
    AttrEnum* triggerModAttr = nullptr;
    CnAttrDouble* speedAttr = nullptr;
    CnAttrInt* channelAttr = nullptr;
    OptionalPinCategories* optionalPinsAttr = nullptr;
    AttrInt* selectedParameterAttr = nullptr;
    AttrInt* secondaryRowHeightAttr = nullptr;
    AttrString* selectedTransformAttr = nullptr;
    AttrEnum* tonicAttr = nullptr;
    RtStringAttr* scaleAttr = nullptr;
    Lane lanes[3];

    Outlet* stepOut = nullptr;
    Outlet* triggerOut = nullptr;
    Outlet* midiOut = nullptr;

    std::unique_ptr<ArpSettingsImpl> settings;
    std::unique_ptr<arp::Engine> engine;
    std::unique_ptr<StepClamp> stepClamp;
    std::vector<seq::SeqObjectSelection*> selections;

    transform::RowGroups rowGroups;
    std::unique_ptr<seq::TransformsImpl> transforms;
    std::unique_ptr<ArpTransformItemSource> itemSource;
    std::unique_ptr<transform::SegmentBuilder> segmentBuilder;
    transform::TransformSettings* transformSettingsAttr = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ArpeggiatorOperator)
};
