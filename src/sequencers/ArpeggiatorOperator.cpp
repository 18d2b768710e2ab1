/*
 * Runs an arpeggiator as a patch operator: incoming values set attributes or step rows, incoming
 * notes go to the engine, and each tick sums the attributes with their modulations into the
 * settings record before the engine advances. From inside its tick the engine calls back with
 * steps and notes, which go to the outlets, and asks for pitches to be fitted to the chosen scale.
 * Attributes are the state that inlets, editor and playback share. The constructor builds
 * attributes, rows, settings and engine in that order, because each of these refers to earlier
 * ones.
 */
#include "sequencers/ArpeggiatorOperator.h"

#include "foundation/text/LexicalConverters.h"
#include "foundation/text/NumericHelpers.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "patch/cables/Outlet.h"
#include "patch/operators/OperatorVisitor.h"
#include "patch/pins/Pins.h"
#include "patch/pins/VectorPinSorter.h"
#include "sequencers/ArpSettingsImpl.h"
#include "sequencers/ArpTransformItemSource.h"
#include "sequencers/InletTable.h"
#include "sequencers/transforms/SegmentBuilders.h"
#include "sequencers/transforms/SequencerRowGroups.h"
#include "sequencers/transforms/TransformSettings.h"
#include "sequencers/transforms/TransformsImpl.h"
#include "timing/scales/ScaleMask.h"
#include "timing/scales/ScalesConduit.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/EnumFromObject.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/RtStringAttr.h"
#include "values/attributes/SyncNotifier.h"
#include "values/attributes/ViewTransform.h"
#include "values/grids/RowAttr.h"
#include "values/grids/SequencerRowUpdaters.h"
#include "values/grids/SubRowAttrWriter.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/Object.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/OptionalPinCategories.h"
#include "values/types/TypeMatcher.h"

#include <cmath>
#include <cstring>

namespace
{
// An attribute stores the index into its list, so the order of the names is part of the behaviour:
// triggerRule tests these four by number. The counts passed along with the lists must follow any
// change in length.
const char* const triggerModChoices[] = {"None", "Always On", "Always Off", "Invert"};
const char* const rangeChoices[] = {"+/- 1 Octave", "+/- 2 Octaves", "+/- 3 Octaves", "+/- 4 Octaves"};
const char* const releaseChoices[] = {"Immediately", "After Note"};
const char* const sortModeChoices[] = {"Pitch", "As Played"};
const char* const arpModeChoices[] = {"Up",   "Up Pendulum",   "Up Alternate",
                                      "Down", "Down Pendulum", "Down Alternate"};
const char* const swingBaseChoices[] = {"1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t"};
// The source-note row stores these indices, and its default of 3 means "next". The ten names span
// 0 to 9, which is why the source-note modulation reaches 9 in either direction.
const char* const sourceNoteChoices[] = {"first",  "last", "same",   "next",   "next 2",
                                         "next 3", "prev", "prev 2", "prev 3", "random"};

// The first three kinds are the ones the settings record copies for the engine. The fourth serves
// the aux rows, which stepStarted reads directly from the attribute.
enum RowKind
{
    bitPerStep = 0,
    signedByte = 1,
    unsignedByte = 2,
    doublePerStep = 3
};

// Selects the type matcher an optional inlet gets in setupOptionalPins; the numbers are not stored
// anywhere here.
enum ElementKind
{
    integerElements,
    floatElements,
    booleanElements,
    choiceElements,
};

// The fold creates a separate notifier for each attribute, while all of them share the one
// broadcaster.
template <class... A>
void notifyAsync(AsyncBroadcaster* refresh, A*... attributes)
{
    (attributes->addNotifier(std::make_unique<AsyncNotifier>(refresh)), ...);
}

template <class... A>
void notifySync(A*... attributes)
{
    (attributes->addNotifier(std::make_unique<SyncNotifier>()), ...);
}

// Decides whether a step fires from the trigger mode and the row's value. With a row value of 1,
// mode 0 gives true and mode 3 gives false; with 0 the two swap. Mode 2, "Always Off", has no case
// of its own and falls to the default, as does a number outside the list.
bool triggerRule(int mode, double value) noexcept
{
    switch (mode)
    {
    case 0:
        return value > 0.0;
    case 1:
        return true;
    case 3:
        return value <= 0.0;
    default:
        return false;
    }
}
} // namespace

//==============================================================================
/** Keeps the loop points inside the pattern when "numSteps" shrinks; runs on the thread that changed it. */
class ArpeggiatorOperator::StepClamp : public CallbackNotifier::Listener
{
public:
    StepClamp(CnAttrInt& steps, CnAttrInt& begin, CnAttrInt& end) : steps(steps), begin(begin), end(end) {}

    // Shrinking from 16 to 8 steps with begin 3 and end 15 leaves begin alone and moves end to 7.
    // The step count is declared with a minimum of 1, so n - 1 does not go below 0. Growing the
    // pattern does not move the points back.
    void attributeChanged(Attribute&) override
    {
        const int n = steps.getValue();
        for (auto* point : {&begin, &end})
            if (point->getValue() >= n)
                sequencers::setIfChanged(*point, n - 1);
    }

private:
    // References into the operator's own attributes, so this listener must not be used after they
    // are gone.
    CnAttrInt& steps;
    CnAttrInt& begin;
    CnAttrInt& end;
};

//==============================================================================
ArpeggiatorOperator::ArpeggiatorOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                         const CommonOpObjs& common, const Services& s)
    : UiOperator(id, serial, type, parent, common), services(s)
{
    // May be handed to many notifiers below; the operator itself just passes it on and does not
    // own it.
    auto* refresh = services.refresh;

    sinkProvider = std::make_unique<module::ModuleSinkProvider>(*this);
    inletSorter = std::make_unique<VectorPinSorter>();

    triggerModNames = makeEnumConverter(triggerModChoices, 4, false, {});
    rangeNames = makeEnumConverter(rangeChoices, 4, false, {});
    releaseNames = makeEnumConverter(releaseChoices, 2, false, {});
    sortModeNames = makeEnumConverter(sortModeChoices, 2, false, {});
    arpModeNames = makeEnumConverter(arpModeChoices, 6, false, {});

    editModeAttr = addPersistable("editMode", std::make_unique<CnAttrInt>(0, 0, 2));
    addModeAttr = addPersistable("addMode", std::make_unique<CnAttrInt>(0, 0, 1));
    expandSelectionAttr = addPersistable("expandSelection", std::make_unique<CnAttrInt>(1, 0, 2));
    showTransformsAttr = addPersistable("showTransforms", std::make_unique<AttrBool>(false));

    getPropertiesSettings()->addDefaultOpenGroup("Transport");
    getPropertiesSettings()->addDefaultOpenGroup("Note");

    horizontalViewAttr = addPersistable("horizontalView", std::make_unique<ui::ViewTransform>(1.0, 0.0));
    verticalViewAttr = addPersistable("verticalView", std::make_unique<ui::ViewTransform>(1.0, 0.0));
    rangeAttr = addPersistable("range", std::make_unique<AttrEnum>(4, 0));
    arpModeAttr = addPersistable("arpMode", std::make_unique<AttrEnum>(6, 0));
    sortModeAttr = addPersistable("sortMode", std::make_unique<AttrEnum>(2, 0));
    durationAttr = addPersistable("duration", std::make_unique<AttrEnum>(21, 12));
    multiplyAttr = addPersistable("multiply", std::make_unique<CnAttrInt>(1, 1, 16));
    divideAttr = addPersistable("divide", std::make_unique<CnAttrInt>(1, 1, 16));
    swingBaseAttr = addPersistable("swingBase", std::make_unique<AttrEnum>(8, 2));
    swingAmountAttr = addPersistable("swingAmount", std::make_unique<CnAttrDouble>(0.0, 0.0, 1.0));
    retriggerAttr = addPersistable("retrigger", std::make_unique<AttrBool>(false));
    releaseAttr = addPersistable("release", std::make_unique<AttrEnum>(2, 0));
    stripingAttr = addPersistable("striping", std::make_unique<CnAttrInt>(4, 1, 1024));
    // Must exist before the first addRow call, since each row's writer takes a reference to this
    // attribute to know how many steps to save.
    numStepsAttr = addPersistable("numSteps", std::make_unique<CnAttrInt>(16, 1, 1024));
    beginAttr = addPersistable("begin", std::make_unique<CnAttrInt>(0, 0, 1023));
    endAttr = addPersistable("end", std::make_unique<CnAttrInt>(15, 0, 1023));
    enableLoopAttr = addPersistable("enableLoop", std::make_unique<AttrBool>(false));
    followLoopAttr = addPersistable("followLoop", std::make_unique<AttrBool>(false));

    // The kinds given here decide the storage the engine's row views read: bit rows for the two
    // switches, signed bytes where a step can be negative, unsigned bytes for the rest. A changed
    // kind needs the same change in the settings record's constructor.
    rows.trigger = addRow("triggerRow", bitPerStep, triggerRange, 0);
    rows.count = addRow("countRow", unsignedByte, countRange, 1);
    rows.multiply = addRow("multiplyRow", unsignedByte, multiplyRange, 1);
    rows.divide = addRow("divideRow", unsignedByte, divideRange, 1);
    rows.pitch = addRow("pitchRow", signedByte, pitchRange, 0);
    rows.octave = addRow("octaveRow", signedByte, octaveRange, 0);
    rows.sourceNote = addRow("sourceNoteRow", unsignedByte, sourceNoteRange, 3);
    rows.velocity = addRow("velocityRow", unsignedByte, velocityRange, 64);
    rows.velocityOverride = addRow("velocityOverrideRow", bitPerStep, velocityOverrideRange, 0);
    rows.velocityMod = addRow("velocityModRow", signedByte, velocityModRange, 0);
    rows.gate = addRow("gateRow", unsignedByte, gateRange, 90);
    rows.speed = addRow("speedRow", unsignedByte, speedRange, 100);
    rows.probability = addRow("probabilityRow", unsignedByte, probabilityRange, 100);

    transposeAttr = addPersistable("transpose", std::make_unique<CnAttrInt>(0, -12, 12));
    octaveAttr = addPersistable("octave", std::make_unique<CnAttrInt>(0, -7, 7));
    transposeModAttr = addPersistable("transposeMod", std::make_unique<CnAttrInt>(0, -127, 127));
    octaveModAttr = addPersistable("octaveMod", std::make_unique<CnAttrInt>(0, -10, 10));
    velocityModAttr = addPersistable("velocityMod", std::make_unique<CnAttrInt>(0, -127, 127));
    gateModAttr = addPersistable("gateMod", std::make_unique<CnAttrInt>(0, -101, 101));
    tonicModAttr = addPersistable("tonicMod", std::make_unique<CnAttrInt>(0, -12, 12));
    sourceNoteModAttr = addPersistable("sourceNoteMod", std::make_unique<CnAttrInt>(0, -9, 9));
    probabilityModAttr = addPersistable("probabilityMod", std::make_unique<CnAttrInt>(0, -100, 100));
    countModAttr = addPersistable("countMod", std::make_unique<CnAttrInt>(0, -32, 32));
    beginModAttr = addPersistable("beginMod", std::make_unique<CnAttrInt>(0, -1024, 1024));
    endModAttr = addPersistable("endMod", std::make_unique<CnAttrInt>(0, -1024, 1024));
    durationModAttr = addPersistable("durationMod", std::make_unique<CnAttrInt>(0, -21, 21));
    multiplyModAttr = addPersistable("multiplyMod", std::make_unique<CnAttrInt>(0, -16, 16));
    divideModAttr = addPersistable("divideMod", std::make_unique<CnAttrInt>(0, -16, 16));
    speedModAttr = addPersistable("speedMod", std::make_unique<CnAttrDouble>(0.0, -200.0, 200.0));
    triggerModAttr = addPersistable("triggerMod", std::make_unique<AttrEnum>(4, 0));
    speedAttr = addPersistable("speed", std::make_unique<CnAttrDouble>(100.0, 0.0, 200.0));
    channelAttr = addPersistable("channel", std::make_unique<CnAttrInt>(1, 1, 16));
    optionalPinsAttr = addPersistable("optionalPins", std::make_unique<OptionalPinCategories>());
    selectedParameterAttr = addPersistable("selectedParameter", std::make_unique<AttrInt>(0));
    secondaryRowHeightAttr = addPersistable("secondaryRowHeight", std::make_unique<AttrInt>(40));
    selectedTransformAttr = addPersistable("selectedTransfrom", std::make_unique<AttrString>());
    transformSettingsAttr =
        addPersistable("transformSettings", std::make_unique<transform::TransformSettings>());
    tonicAttr = addPersistable("tonic", std::make_unique<AttrEnum>(12, 0));
    // Holds the scale by name, not by pointer; createNote looks the name up again for each note it
    // is asked for.
    scaleAttr = addPersistable("scale", std::make_unique<RtStringAttr>(32));
    scaleAttr->setText("Chromatic");

    stepOut = createOutlet(stepOutlet);
    // The three aux outlets use consecutive keys, so lane i is found at aux1Outlet + i, both here
    // and where their pins are registered.
    for (int i = 0; i < 3; ++i)
        lanes[i].outlet = createOutlet(aux1Outlet + i);
    triggerOut = createOutlet(triggerOutlet);
    midiOut = createOutlet(midiOutletKey);
    // The MIDI pins are added directly and belong to no optional category, so they do not depend
    // on the choice of optional pins.
    getInlets()->addPin(midiInletKey, {}, Pins::midi, true);
    getOutlets()->addPin(midiOutletKey, {}, Pins::midi, true);

    // Categories are registered before they are applied, because applying works on what the
    // attribute already contains.
    setupOptionalPins();
    applyOptionalPins();

    for (int i = 0; i < 3; ++i)
    {
        const auto n = juce::String(i + 1);
        auto& lane = lanes[i];
        // The lane's range comes before its row, which is constructed with a reference to it. The
        // trigger rows of all lanes share the range object of the main trigger row.
        lane.range = addPersistable("Aux" + n + "Range", std::make_unique<controller::Range>(0, 100, 1));
        lane.row = addRow("aux" + n + "Row", doublePerStep, *lane.range, 0);
        lane.triggerRow = addRow("aux" + n + "TriggerRow", bitPerStep, triggerRange, 0);
        lane.triggerMod = addPersistable("aux" + n + "TriggerMod", std::make_unique<AttrEnum>(4, 0));
        notifyAsync(refresh, lane.range, lane.triggerMod);
    }

    // Dereferences every pointer in rows, so all thirteen addRow calls must have run. The engine
    // then keeps a reference to this record and to the swing object, and reports back to this
    // operator as its listener.
    settings = std::make_unique<ArpSettingsImpl>(rows);
    engine = std::make_unique<arp::Engine>(*services.random, *settings, swing, *this);
    // The range attribute has no callback yet at this point, so the pitch range is brought in line
    // with it by hand. It also notifies the pitch row, which must therefore exist.
    updatePitchRange();
    setupControllerSinks();

    // Changes made here or from the inlets reach the editor later, on the message thread.
    notifyAsync(refresh, &pitchRange, horizontalViewAttr, verticalViewAttr, rangeAttr, arpModeAttr,
                sortModeAttr, durationAttr, multiplyAttr, divideAttr, swingBaseAttr, swingAmountAttr,
                retriggerAttr, releaseAttr, numStepsAttr, beginAttr, endAttr, enableLoopAttr, followLoopAttr,
                transposeAttr, octaveAttr, transposeModAttr, octaveModAttr, velocityModAttr, gateModAttr,
                tonicModAttr, sourceNoteModAttr, probabilityModAttr, countModAttr, beginModAttr, endModAttr,
                durationModAttr, multiplyModAttr, divideModAttr, speedModAttr, triggerModAttr, speedAttr,
                channelAttr, tonicAttr, scaleAttr);
    notifySync(editModeAttr, addModeAttr, expandSelectionAttr, showTransformsAttr, stripingAttr,
               selectedParameterAttr, optionalPinsAttr, transformSettingsAttr);
    // These two callbacks lead to attributeChanged. They are attached after the first
    // applyOptionalPins and updatePitchRange, so the work is not done twice during construction.
    rangeAttr->addNotifier(std::make_unique<CallbackNotifier>(this));
    optionalPinsAttr->addNotifier(std::make_unique<CallbackNotifier>(this));

    stepClamp = std::make_unique<StepClamp>(*numStepsAttr, *beginAttr, *endAttr);
    // The notifier gets a plain pointer; the clamp itself is owned by this operator.
    numStepsAttr->addNotifier(std::make_unique<CallbackNotifier>(stepClamp.get()));

    seq::addArpeggiatorRowGroups(rowGroups);
    transforms = std::make_unique<seq::TransformsImpl>();
    // The transforms are built from the row groups, so the groups have to be filled first.
    seq::addTransforms(*transforms, rowGroups, &transform::makeArpeggiatorDeleteRoutes);
    itemSource = std::make_unique<ArpTransformItemSource>(*this, services.patch);
    segmentBuilder = std::make_unique<transform::SegmentBuilderImpl>();

    // Ticks are asked for last, when the settings and the engine that onTick dereferences are in
    // place.
    setRuntimeFlags(wantsTick);
}

ArpeggiatorOperator::~ArpeggiatorOperator()
{
    // The inlets hold a plain pointer to the sorter, which is destroyed with this object's
    // members. Clearing it here keeps them from sorting through a dead object while the rest is
    // torn down.
    getInlets()->setSortPredicate(nullptr);
}

transform::TransformItemSource& ArpeggiatorOperator::getTransformItemSource() const noexcept
{
    return *itemSource;
}

// Creates a row, registers it for saving and connects it to the editor's refresh. The returned
// pointer is a non-owning handle, as ownership goes to addPersistable.
RowAttr* ArpeggiatorOperator::addRow(const juce::String& name, int kind, controller::Range& rowRange,
                                     double defaultValue)
{
    auto row = std::make_unique<RowAttr>(kind, rowRange, defaultValue);
    // Only the first "numSteps" steps are saved.
    auto writer = std::make_unique<SubRowAttrWriter>(*row, *numStepsAttr);
    // Moving the unique_ptr transfers ownership but leaves the row at its address, so the
    // reference the writer took just above stays valid.
    auto* added = addPersistable(name, std::move(row), std::move(writer));
    added->addNotifier(std::make_unique<AsyncNotifier>(services.refresh));
    return added;
}

// Registers each optional pin under a category and gives each inlet a matcher for the values it
// accepts. The key ties the three places together: the pin, the matcher and the case in doReceive
// that handles the value. A new inlet needs an entry here, a place in the sort order below and a
// handler there.
void ArpeggiatorOperator::setupOptionalPins()
{
    auto& pins = *optionalPinsAttr;
    // For inlets that take one value. The lowercased category doubles as the pin's and the
    // matcher's name, so "Swing Amount" becomes "swing amount".
    const auto inlet = [this, &pins](const char* category, int key, int kind)
    {
        const auto name = juce::String(category).toLowerCase();
        pins.addCategory(category, false).addPin(key, true, name, Pins::data, 0);

        std::unique_ptr<vm::TypeMatcher> matcher;
        switch (kind)
        {
        case integerElements:
            matcher = vm::makeIntegerMatcher();
            break;
        case floatElements:
            matcher = vm::makeFloatMatcher();
            break;
        case booleanElements:
            matcher = vm::makeAutoBooleanMatcher();
            break;
        // Reached by choiceElements: a choice can arrive as its index or as its name.
        default:
            matcher = vm::makeOrMatcher(vm::makeIntegerMatcher(), vm::makeTypeMatcher(vm::kinds::string));
            break;
        }
        addInletMatcher(key, name.toStdString(), std::move(matcher));
    };
    // For inlets that edit a row. It differs from the helper above in wrapping the element matcher
    // in a changes matcher, so the inlet accepts row changes whose elements have the given type.
    const auto changes = [this, &pins](const char* category, int key, int kind)
    {
        const auto name = juce::String(category).toLowerCase();
        pins.addCategory(category, false).addPin(key, true, name, Pins::data, 0);

        // The last branch is the integer matcher, whereas in the helper above the fallback is the
        // choice matcher. A new ElementKind therefore has to be added to both.
        auto element = kind == floatElements     ? vm::makeFloatMatcher()
                       : kind == booleanElements ? vm::makeAutoBooleanMatcher()
                       : kind == choiceElements  ? vm::makeOrMatcher(vm::makeIntegerMatcher(),
                                                                     vm::makeTypeMatcher(vm::kinds::string))
                                                 : vm::makeIntegerMatcher();
        addInletMatcher(key, name.toStdString(), attributes::makeChangesMatcher(std::move(element)));
    };

    inlet("Steps", stepsInlet, integerElements);
    inlet("Begin", beginInlet, integerElements);
    inlet("End", endInlet, integerElements);
    inlet("Duration", durationInlet, integerElements);
    inlet("Multiply", multiplyInlet, integerElements);
    inlet("Divide", divideInlet, integerElements);
    inlet("Speed", speedInlet, floatElements);
    {
        // Written out because the string matcher comes before the integer one here, the reverse of
        // what choiceElements builds.
        pins.addCategory("Swing Base", false).addPin(swingBaseInlet, true, "swing base", Pins::data, 0);
        addInletMatcher(swingBaseInlet, "swing base",
                        vm::makeOrMatcher(vm::makeTypeMatcher(vm::kinds::string), vm::makeIntegerMatcher()));
    }
    inlet("Swing Amount", swingAmountInlet, floatElements);
    inlet("Range", rangeInlet, choiceElements);
    inlet("Sort", sortInlet, choiceElements);
    inlet("Mode", modeInlet, choiceElements);
    inlet("Channel", channelInlet, integerElements);
    inlet("Retrigger", retriggerInlet, booleanElements);
    inlet("Release", releaseInlet, choiceElements);
    inlet("Transpose", transposeInlet, integerElements);
    inlet("Octave", octaveInlet, integerElements);
    inlet("Tonic", tonicInlet, choiceElements);
    {
        // Accepts text alone, since a scale is chosen by name and has no index here.
        pins.addCategory("Scale", false).addPin(scaleInlet, true, "scale", Pins::data, 0);
        addInletMatcher(scaleInlet, "scale", vm::makeTypeMatcher(vm::kinds::string));
    }
    inlet("+Trigger", triggerModInlet, choiceElements);
    inlet("+Probability", probabilityModInlet, integerElements);
    inlet("+Transpose", transposeModInlet, integerElements);
    inlet("+Octave", octaveModInlet, integerElements);
    inlet("+Velocity", velocityModInlet, integerElements);
    inlet("+Gate", gateModInlet, integerElements);
    inlet("+Tonic", tonicModInlet, integerElements);
    inlet("+Source Note", sourceNoteModInlet, integerElements);
    inlet("Play Step", playStepInlet, integerElements);
    inlet("+Begin", beginModInlet, integerElements);
    inlet("+End", endModInlet, integerElements);
    inlet("+Duration", durationModInlet, integerElements);
    inlet("+Divide", divideModInlet, integerElements);
    inlet("+Multiply", multiplyModInlet, integerElements);
    inlet("+Speed", speedModInlet, floatElements);
    inlet("+Count", countModInlet, integerElements);
    changes("Pitch Row", pitchRowInlet, integerElements);
    changes("Octave Row", octaveRowInlet, integerElements);
    changes("Trigger Row", triggerRowInlet, booleanElements);
    changes("Velocity Row", velocityRowInlet, integerElements);
    changes("Velocity Override Row", velocityOverrideRowInlet, booleanElements);
    changes("+Velocity Row", velocityModRowInlet, integerElements);
    changes("Gate Row", gateRowInlet, integerElements);
    changes("Count Row", countRowInlet, integerElements);
    changes("Multiply Row", multiplyRowInlet, integerElements);
    changes("Divide Row", divideRowInlet, integerElements);
    changes("Speed Row", speedRowInlet, floatElements);
    changes("Source Note Row", sourceNoteRowInlet, choiceElements);
    changes("Probability Row", probabilityRowInlet, floatElements);
    for (int i = 0; i < 3; ++i)
    {
        const auto n = juce::String(i + 1);
        // Each lane takes three consecutive keys: row, trigger row, trigger modulation. Lane 1
        // thus gets aux1RowInlet + 3, + 4 and + 5, and doReceive recovers the lane by dividing the
        // offset by 3.
        const int base = aux1RowInlet + 3 * i;
        // The temporary string lives until the call returns, so the raw text is valid for as long
        // as the helper uses it.
        changes(("Aux " + n + " Row").toRawUTF8(), base, floatElements);
        changes(("Aux " + n + " Trigger Row").toRawUTF8(), base + 1, booleanElements);
        inlet(("+Aux " + n + " Trigger").toRawUTF8(), base + 2, choiceElements);
    }

    // The display order is assembled from runs of consecutive keys, with single keys inserted
    // where the wanted order leaves the numbering. The loops rely on the numeric order of the
    // inlet keys: a key inserted into the middle of a run appears in the list by itself, while one
    // outside the runs must be pushed explicitly.
    std::vector<int> order;
    for (int key = retriggerInlet; key <= triggerRowInlet; ++key)
        order.push_back(key);
    for (int key = octaveRowInlet; key <= countRowInlet; ++key)
        order.push_back(key);
    order.push_back(sourceNoteRowInlet);
    order.push_back(probabilityRowInlet);
    for (int key = aux1RowInlet; key <= triggerModInlet; ++key)
        order.push_back(key);
    order.push_back(probabilityModInlet);
    for (int key = transposeModInlet; key <= channelInlet; ++key)
        order.push_back(key);
    // The order is set before the sorter is installed, so the inlets do not sort with an empty
    // one.
    inletSorter->setOrder(order);
    getInlets()->setSortPredicate(inletSorter.get());

    pins.addCategory("Step", false).addPin(stepOutlet, false, "step", Pins::data, 0);
    for (int i = 0; i < 3; ++i)
    {
        const auto n = juce::String(i + 1);
        pins.addCategory("Aux " + n, false).addPin(aux1Outlet + i, false, "aux " + n, Pins::data, 0);
    }
    pins.addCategory("Trigger Out", false).addPin(triggerOutlet, false, "trigger", Pins::data, 0);
}

void ArpeggiatorOperator::applyOptionalPins()
{
    optionalPinsAttr->applyToPins(*getInlets(), *getOutlets());
}

void ArpeggiatorOperator::attributeChanged(Attribute& changed)
{
    // Attributes are told apart by address, so this handles just the two that register this
    // operator as their callback listener.
    if (&changed == optionalPinsAttr)
        applyOptionalPins();
    else if (&changed == rangeAttr)
        updatePitchRange();
}

int ArpeggiatorOperator::octaveRangeDown(int rangeIndex) noexcept
{
    // The ranges are symmetrical, so the lower bound is derived from the upper and the two cannot
    // drift apart.
    return -octaveRangeUp(rangeIndex);
}

int ArpeggiatorOperator::octaveRangeUp(int rangeIndex) noexcept
{
    // Semitones for a range index: 0 gives 12, 1 gives 24, 2 gives 36 and 3 gives 48. An index
    // outside the list falls back to one octave.
    return rangeIndex >= 1 && rangeIndex <= 3 ? 12 * (rangeIndex + 1) : 12;
}

const char* const* ArpeggiatorOperator::sourceNoteNames() noexcept
{
    return sourceNoteChoices;
}

void ArpeggiatorOperator::updatePitchRange()
{
    const int index = rangeAttr->getValue();
    // Both bounds are set with the flag false and announced by one call afterwards, so a listener
    // to that call sees the finished range. Index 1, for instance, gives -24 to 24.
    pitchRange.setMinimum(octaveRangeDown(index), false);
    pitchRange.setMaximum(octaveRangeUp(index), false);
    pitchRange.notifyChanged();
    // The row's values are unchanged, but the range they are measured against is not, so its
    // listeners are told as well.
    rows.pitch->notifyChanged();
}

controller::SinkProvider* ArpeggiatorOperator::getSinkProvider()
{
    return sinkProvider.get();
}

int ArpeggiatorOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visitArpeggiator(*this);
}

bool ArpeggiatorOperator::isTriggered(int step) const
{
    // Reads the attributes rather than the engine's row copies, so the answer reflects an edit at
    // once.
    return triggerRule(triggerModAttr->getValue(), rows.trigger->getValue(step));
}

bool ArpeggiatorOperator::isAuxTriggered(int lane, int step) const
{
    return triggerRule(lanes[lane].triggerMod->getValue(), lanes[lane].triggerRow->getValue(step));
}

int ArpeggiatorOperator::effectiveTonic() const
{
    // The remainder of a negative sum is negative in C++, hence the added 12 and the second
    // remainder. Tonic 2 with modulation -5 gives -3, then 9; tonic 11 with modulation 3 gives 14,
    // then 2.
    return ((tonicAttr->getValue() + tonicModAttr->getValue()) % 12 + 12) % 12;
}

//==============================================================================
void ArpeggiatorOperator::updateSwing()
{
    // Called while no key is held and after each note-off, not on every tick. New swing values
    // therefore wait for one of those moments when keys are down.
    swing.setParameters(SwingTiming::periodOfBase(swingBaseAttr->getValue()), swingAmountAttr->getValue());
}

void ArpeggiatorOperator::publishPosition()
{
    // Publishes the playhead as three separate atomics. A reader gets each value whole, but the
    // three do not form one snapshot. While no step is shown, playing is false and step holds the
    // engine's none value.
    const int shown = engine->getShownStep();
    const auto length = engine->getShownStepLength();
    // Before the first step the length is still 0: progress stays 0 rather than a division by zero.
    double progress = 0.0;
    // With a start of 24, a length of 12 and the counter at 30, progress is 0.5. The clamp keeps
    // it at 1 when the counter runs past the step's end.
    if (length > 0)
        progress = std::clamp(double(engine->getTickCounter() - engine->getShownStepStart()) / double(length),
                              0.0, 1.0);

    position.playing.store(shown != arp::Engine::none, std::memory_order_seq_cst);
    position.step.store(shown, std::memory_order_seq_cst);
    position.progress.store((float)progress, std::memory_order_seq_cst);
}

void ArpeggiatorOperator::onTick(dataflow::CallState& state)
{
    // Runs before the engine advances, so it publishes the position the previous tick left behind.
    publishPosition();

    auto& s = *settings;
    s.channel = std::clamp(channelAttr->getValue(), 1, 16);
    s.numSteps = numStepsAttr->getValue();
    // The loop points are clamped against this tick's step count after modulation: begin 12 with
    // modulation 8 in a 16-step pattern gives 15. Each point is clamped by itself, so begin may
    // come out larger than end.
    const int lastStep = std::max(0, s.numSteps - 1);
    s.begin = std::clamp(beginAttr->getValue() + beginModAttr->getValue(), 0, lastStep);
    s.end = std::clamp(endAttr->getValue() + endModAttr->getValue(), 0, lastStep);
    s.retrigger = retriggerAttr->getValue();
    s.release = releaseAttr->getValue();
    s.duration = std::clamp(durationAttr->getValue() + durationModAttr->getValue(), 0, 21);
    const int multiplySum = multiplyAttr->getValue() + multiplyModAttr->getValue();
    const int divideSum = divideAttr->getValue() + divideModAttr->getValue();
    // A sum of 0 or less becomes 1, which keeps the divisor from reaching zero: divide 2 with
    // modulation -5 plays as 1. There is no upper cap here, so 16 with modulation 16 gives 32.
    s.multiply = multiplySum <= 0 ? 1 : multiplySum;
    s.divide = divideSum <= 0 ? 1 : divideSum;
    // Octaves are folded into semitones: transpose 5, octave 1, octave modulation -2 and transpose
    // modulation 3 give 5 - 12 + 3 = -4.
    s.transpose = transposeAttr->getValue() + (octaveAttr->getValue() + octaveModAttr->getValue()) * 12 +
                  transposeModAttr->getValue();
    s.octaveRangeLow = octaveRangeDown(rangeAttr->getValue());
    s.octaveRangeHigh = octaveRangeUp(rangeAttr->getValue());
    s.speed = speedAttr->getValue() + speedModAttr->getValue();
    s.triggerMode = triggerModAttr->getValue();
    // From here on the modulations are passed on by themselves, because the values they modify
    // differ from step to step and are in the rows.
    s.velocityModulation = velocityModAttr->getValue();
    s.gateModulation = gateModAttr->getValue();
    s.countModulation = countModAttr->getValue();
    s.sourceNoteModulation = sourceNoteModAttr->getValue();
    s.probabilityModulation = probabilityModAttr->getValue();

    // Both modes are passed on every tick; the engine resets its position only when one differs
    // from before.
    engine->setArpMode(arpModeAttr->getValue());
    engine->setSortMode(sortModeAttr->getValue());
    // Has to follow setSortMode: a new sort order empties the held notes, so the swing is updated
    // in the same tick.
    if (engine->getNumHeld() == 0)
        updateSwing();

    // Set after numSteps and before the tick, so the first row read inside the tick copies the
    // rows at their new length. Without it the engine would go on playing from the old copies.
    s.rowsStale = true;
    engine->tick(state);
}

void ArpeggiatorOperator::allNotesOff()
{
    engine->allNotesOff();
}

//==============================================================================
void ArpeggiatorOperator::stepStarted(int step, bool played, dataflow::CallState& state)
{
    // Without a step there is nothing to announce, and none is -999, which must not be used as a
    // row index below.
    if (step == arp::Engine::none)
        return;

    auto& values = *getFactory();
    // The outlets fire in a fixed order within one call: the step number, then the aux lanes, then
    // the trigger. Whatever is connected to the trigger has by then been sent the new step and aux
    // values.
    stepOut->sendInt(step, state);

    for (auto& lane : lanes)
    {
        // Aux lanes follow their own trigger rows and ignore played, so a lane can send on a step
        // that sounds no note. A lane that is off sends nothing, leaving its last value standing.
        if (!triggerRule(lane.triggerMod->getValue(), lane.triggerRow->getValue(step)))
            continue;
        const auto r = lane.range->getRange();
        // The stored value is snapped to the lane's range on output, so an edit of the range
        // affects later steps without rewriting the row.
        const double v = snapToInterval(lane.row->getValue(step), r.minimum, r.maximum, r.interval);
        lane.outlet->sendFloat(v, state);
    }

    // Sent for every announced step, with false when it did not play or its trigger is off. A step
    // the engine reports as played still gives false if the trigger rule says no.
    triggerOut->send(values.makeBool(played && isTriggered(step)), state);
}

void ArpeggiatorOperator::noteOn(int note, int velocity, int channel, dataflow::CallState& state)
{
    midiOut->send(getFactory()->makeNoteOn(note, velocity, channel, false), state);
}

void ArpeggiatorOperator::noteOff(int note, int channel, dataflow::CallState& state)
{
    midiOut->send(getFactory()->makeNoteOff(note, 0, channel, false), state);
    // A note's end is also a point where new swing settings are taken over, so they get in even if
    // keys are held without a break.
    updateSwing();
}

// Called back by the engine to turn a pitch into the note that sounds. A missing scale service and
// an unknown scale name end the same way, with an error and -1, which tells the engine to play
// nothing.
int ArpeggiatorOperator::createNote(int pitch)
{
    const scale::ScalesConduit::Entry* entry = nullptr;
    if (services.scales != nullptr)
    {
        // The name goes into a buffer on the stack, so no string is allocated during playback.
        char name[32];
        scaleAttr->copyText(name, (int)sizeof(name));
        entry = services.scales->findScale(name);
    }

    if (entry == nullptr)
    {
        raiseError("cannot create a note because no scale has been selected", 0);
        return -1;
    }

    // The tonic includes its modulation and is already reduced to 0 to 11, so a tonic change
    // applies from the next note on, not to those sounding.
    return scale::forceToScale(scale::Mask(entry->mask), effectiveTonic(), pitch);
}

//==============================================================================
bool ArpeggiatorOperator::writeRow(RowAttr& row, const char* name, const vm::Object* value)
{
    return sequencers::writeRowChanges(*this, row, name, value);
}

bool ArpeggiatorOperator::writeBoolRow(RowAttr& row, const char* name, const vm::Object* value)
{
    return sequencers::writeBoolRowChanges(*this, row, name, value);
}

bool ArpeggiatorOperator::writeEnum(AttrEnum& target, const char* name, const vm::Object* value,
                                    const char* const* names, int count)
{
    return sequencers::writeChoice(*this, target, name, value, names, count);
}

// Handles a value arriving at an inlet. Attributes that just take a number go through the two
// tables; everything else has a case in the switch. False is returned when a value is refused, as
// for an unknown tonic or scale, and the attribute then keeps its old value.
bool ArpeggiatorOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    using sequencers::InletClamp;
    using Integer = sequencers::AttributeInlet<ArpeggiatorOperator, CnAttrInt>;
    using Number = sequencers::AttributeInlet<ArpeggiatorOperator, CnAttrDouble>;

    // The lambdas capture nothing, so the table can be a constant shared by all instances, and
    // each entry fetches its attribute from the operator passed in. Begin and end carry an extra
    // clamp because their declared maximum of 1023 says nothing about the current pattern length.
    static constexpr Integer integers[] = {
        {stepsInlet, [](ArpeggiatorOperator& a) { return a.numStepsAttr; }},
        {beginInlet, [](ArpeggiatorOperator& a) { return a.beginAttr; }, InletClamp::toLastStep},
        {endInlet, [](ArpeggiatorOperator& a) { return a.endAttr; }, InletClamp::toLastStep},
        {divideInlet, [](ArpeggiatorOperator& a) { return a.divideAttr; }},
        {multiplyInlet, [](ArpeggiatorOperator& a) { return a.multiplyAttr; }},
        {beginModInlet, [](ArpeggiatorOperator& a) { return a.beginModAttr; }},
        {endModInlet, [](ArpeggiatorOperator& a) { return a.endModAttr; }},
        {durationModInlet, [](ArpeggiatorOperator& a) { return a.durationModAttr; }},
        {divideModInlet, [](ArpeggiatorOperator& a) { return a.divideModAttr; }},
        {multiplyModInlet, [](ArpeggiatorOperator& a) { return a.multiplyModAttr; }},
        {countModInlet, [](ArpeggiatorOperator& a) { return a.countModAttr; }},
        {transposeInlet, [](ArpeggiatorOperator& a) { return a.transposeAttr; }},
        {octaveInlet, [](ArpeggiatorOperator& a) { return a.octaveAttr; }},
        {transposeModInlet, [](ArpeggiatorOperator& a) { return a.transposeModAttr; }},
        {octaveModInlet, [](ArpeggiatorOperator& a) { return a.octaveModAttr; }},
        {velocityModInlet, [](ArpeggiatorOperator& a) { return a.velocityModAttr; }},
        {gateModInlet, [](ArpeggiatorOperator& a) { return a.gateModAttr; }},
        {tonicModInlet, [](ArpeggiatorOperator& a) { return a.tonicModAttr; }},
        {sourceNoteModInlet, [](ArpeggiatorOperator& a) { return a.sourceNoteModAttr; }},
        {channelInlet, [](ArpeggiatorOperator& a) { return a.channelAttr; }},
        {probabilityModInlet, [](ArpeggiatorOperator& a) { return a.probabilityModAttr; }},
    };
    static constexpr Number numbers[] = {
        {speedInlet, [](ArpeggiatorOperator& a) { return a.speedAttr; }},
        {swingAmountInlet, [](ArpeggiatorOperator& a) { return a.swingAmountAttr; }},
        {speedModInlet, [](ArpeggiatorOperator& a) { return a.speedModAttr; }},
    };

    // The highest valid step right now, 15 for a pattern of 16. It is read on each call, so a step
    // count received just before already counts for begin and end.
    const int lastStep = std::max(0, numStepsAttr->getValue() - 1);

    // The second table is searched only if the first did not take the inlet, and the switch is
    // reached only if neither did.
    if (sequencers::setFromInlet(integers, *this, inlet, value, lastStep) ||
        sequencers::setFromInlet(numbers, *this, inlet, value))
        return true;

    switch (inlet)
    {
    case retriggerInlet:
    {
        const bool on = vm::toBool(value);
        // A repeated value is not written again.
        if (on != retriggerAttr->getValue())
            retriggerAttr->setValue(on);
        return true;
    }
    case releaseInlet:
        return writeEnum(*releaseAttr, "release", value, releaseChoices, 2);
    case midiInletKey:
        // The tag is checked before the static_cast, which does no check of its own. The null test
        // has to come first, as the tag is read through the pointer.
        if (value != nullptr && value->getTag() == vm::tagNoteOn)
        {
            const auto* note = static_cast<const vm::NoteObj*>(value);
            // A note-on of velocity 0 is a release, as keyboards send them.
            if (note->getVelocity() <= 0)
                engine->removeNote(note->getKey());
            else
                engine->addNote(note->getKey(), note->getVelocity());
            return true;
        }
        if (value != nullptr && value->getTag() == vm::tagNoteOff)
        {
            engine->removeNote(static_cast<const vm::NoteObj*>(value)->getKey());
            return true;
        }
        // Messages other than note-on and note-off bypass the engine and go straight to the MIDI
        // outlet, in the order they arrive.
        return midiOut->send(value, state);
    case durationInlet:
        // The duration is an enum attribute, so it does not fit the integer table and is clamped
        // here: -3 becomes 0, and a number beyond the last duration becomes the last one.
        durationAttr->setValue(std::clamp(sequencers::inletInt(value), 0, sequencers::lastDuration));
        return true;
    case swingBaseInlet:
        return writeEnum(*swingBaseAttr, "swing base", value, swingBaseChoices, 8);
    case playStepInlet:
        // The jump happens at the engine's next step boundary, not now, and a negative number
        // withdraws an earlier request. No upper limit is applied here.
        engine->setPendingStep(sequencers::inletInt(value));
        return true;
    case pitchRowInlet:
        return writeRow(*rows.pitch, "pitch row", value);
    case triggerRowInlet:
        return writeBoolRow(*rows.trigger, "trigger row", value);
    case sourceNoteRowInlet:
    {
        // This row takes names as well as numbers, so it needs an updater that knows the ten
        // choices instead of writeRow.
        attributes::SequencerTextRowUpdater updater(getErrorRaiser(), *rows.sourceNote, "source note row",
                                                    *getPool(), sourceNoteChoices, 10);
        return attributes::parseChanges(value, updater);
    }
    case octaveRowInlet:
        return writeRow(*rows.octave, "octave row", value);
    case velocityRowInlet:
        return writeRow(*rows.velocity, "velocity row", value);
    case velocityOverrideRowInlet:
        return writeBoolRow(*rows.velocityOverride, "velocity override row", value);
    case velocityModRowInlet:
        return writeRow(*rows.velocityMod, "+velocity row", value);
    case gateRowInlet:
        return writeRow(*rows.gate, "gate row", value);
    case divideRowInlet:
        return writeRow(*rows.divide, "divide row", value);
    case multiplyRowInlet:
        return writeRow(*rows.multiply, "multiply row", value);
    case speedRowInlet:
        return writeRow(*rows.speed, "speed row", value);
    case countRowInlet:
        return writeRow(*rows.count, "count row", value);
    case aux1RowInlet:
    case aux1RowInlet + 3:
    case aux1RowInlet + 6:
        // The three cases are the first key of each lane's group of three: offsets 0, 3 and 6 give
        // lanes 0, 1 and 2. The error name is the same for all lanes.
        return writeRow(*lanes[(inlet - aux1RowInlet) / 3].row, "aux row", value);
    case aux1TriggerRowInlet:
    case aux1TriggerRowInlet + 3:
    case aux1TriggerRowInlet + 6:
        return writeBoolRow(*lanes[(inlet - aux1TriggerRowInlet) / 3].triggerRow, "aux trigger row", value);
    case aux1TriggerModInlet:
    case aux1TriggerModInlet + 3:
    case aux1TriggerModInlet + 6:
        return writeEnum(*lanes[(inlet - aux1TriggerModInlet) / 3].triggerMod, "+aux trigger", value,
                         triggerModChoices, 4);
    case rangeInlet:
        return writeEnum(*rangeAttr, "range", value, rangeChoices, 4);
    case sortInlet:
        return writeEnum(*sortModeAttr, "sort", value, sortModeChoices, 2);
    case modeInlet:
        return writeEnum(*arpModeAttr, "mode", value, arpModeChoices, 6);
    case tonicInlet:
    {
        const auto pitchClass = vm::toPitchClass(value);
        // The conversion can fail, so the result is tested before it is dereferenced; on failure
        // the previous tonic stays in use.
        if (!pitchClass)
        {
            raiseError("invalid tonic", 0);
            return false;
        }
        tonicAttr->setValue(*pitchClass);
        return true;
    }
    case scaleInlet:
    {
        // A value that is not a string and a missing scale service are both refused without
        // raising an error.
        const auto* text = vm::objectCast<vm::StringObj>(value);
        if (text == nullptr || services.scales == nullptr)
            return false;
        char name[256];
        // The text is copied by length and terminated by hand, with one byte kept for the zero: a
        // text of 300 bytes is cut to 255.
        const int length = std::min<int>(text->getLength(), (int)sizeof(name) - 1);
        std::memcpy(name, text->getBytes(), (size_t)length);
        name[length] = 0;
        // The name is looked up before it is stored, so a misspelled scale leaves the previous one
        // in use. The entry found is not kept, since createNote searches by name again.
        if (services.scales->findScale(name) == nullptr)
        {
            raiseError("scale could not be found", 0);
            return false;
        }
        scaleAttr->setText(name);
        return true;
    }
    case triggerModInlet:
        return writeEnum(*triggerModAttr, "+trigger", value, triggerModChoices, 4);
    case probabilityRowInlet:
        return writeRow(*rows.probability, "probability row", value);
    default:
        // An inlet without a case counts as handled and the value is dropped without an error.
        return true;
    }
}
