/*
 * Implements what the step sequencer kinds share: settings and pins, the hand-over of edited
 * patterns from the message thread to the audio thread, and the run through the steps. An edit
 * broadcast by the patterns or their arrangement posts a snapshot; beginTick takes the newest,
 * onTick advances the position calculator, and the calculator's reports arrive in patternChanged
 * and stepTriggered, which feed the outlets and playStep. endTick then publishes the cursor and
 * the pattern for the editor to follow. attachPatterns has to run before the first tick, since the
 * tick methods use the objects it creates without testing them.
 */
#include "sequencers/StepSequencerOperator.h"

#include "core/transport/Player.h"
#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/ColourPalette.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/text/NumericHelpers.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "patch/cables/Outlet.h"
#include "patch/descriptors/TypeId.h"
#include "patch/pins/Pins.h"
#include "patch/pins/VectorPinSorter.h"
#include "patterns/Patterns.h"
#include "patterns/Playlist.h"
#include "sequencers/AuxStepSequencerOperator.h"
#include "sequencers/InletTable.h"
#include "sequencers/SeqTransformItemSources.h"
#include "sequencers/transforms/SegmentBuilders.h"
#include "sequencers/transforms/SequencerRowGroups.h"
#include "sequencers/transforms/TransformSettings.h"
#include "sequencers/transforms/TransformsImpl.h"
#include "timing/time/Signature.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/EnumFromObject.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/grids/RowAttr.h"
#include "values/grids/SequencerRowUpdaters.h"
#include "values/heap/Object.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/OptionalPinCategories.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <cmath>

namespace
{
// The position of a name is the number its attribute holds; emitAuxValues, for one, tests trigger
// modes 0, 1 and 3 by number, so the order is fixed. The lengths are written out again where the
// arrays are passed on (4, 4, 22, 5, 9 and 8 in this order), and adding a name means changing
// those numbers too.
const char* const conductChoices[] = {"Auto", "Play", "Timeline", "Modulate"};
const char* const triggerModChoices[] = {"None", "Always On", "Always Off", "Invert"};
const char* const quantizeChoices[] = {
    "8 bars", "7 bars", "6 bars", "5 bars", "4 bars", "3 bars", "2 bars", "1 bar", "1/2",   "1/2t",  "1/4",
    "1/4t",   "1/8",    "1/8t",   "1/16",   "1/16t",  "1/32",   "1/32t",  "1/64",  "1/64t", "1/128", "Off"};
const char* const controlChoices[] = {"Restart", "Gate", "Toggle", "One-Shot", "One-Step"};
const char* const directionChoices[] = {"Forward",          "Reverse",  "Random",
                                        "Alternate",        "Pendulum", "Reverse Alternate",
                                        "Reverse Pendulum", "Brownian", "Stationary"};
const char* const swingBaseChoices[] = {"1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t"};

constexpr int graphIcon = 3;
// JUCE takes the result of useTimeSlice as the milliseconds to wait before the next call, so the
// editor trails the audio thread by about this much.
constexpr int followPeriodMs = 50;

template <class A>
void notifyAsync(A* attribute, AsyncBroadcaster* refresh)
{
    attribute->addNotifier(std::make_unique<AsyncNotifier>(refresh));
}

template <class A>
void notifySync(A* attribute)
{
    attribute->addNotifier(std::make_unique<SyncNotifier>());
}

// Selects the element matcher in addChangesInlet, which takes the kind as a plain int because this
// enum is local to this source file.
enum ElementKind
{
    integerElements,
    floatElements,
    booleanElements,
};
} // namespace

//==============================================================================
/**
    Runs on the "jobs" thread every 50 ms and hands the pattern the audio
    thread last switched to over to the message thread, which makes it the
    editor's pattern. It never takes the message manager's lock, so a
    sequencer deleted while a hand-over waits cannot deadlock with it.
*/
class StepSequencerOperator::PatternAutoChanger : public juce::TimeSliceClient
{
public:
    // Keeps a weak pointer to a shared cell that holds the owner's address, not the owner itself.
    // The operator's destructor resets the cell, so a call still queued on the message thread
    // finds nothing to lock and does nothing.
    explicit PatternAutoChanger(std::weak_ptr<StepSequencerOperator*> owner) : alive(std::move(owner)) {}

    // The exchange reads and clears the index in one step, so a switch is handed over once. If the
    // audio thread goes to pattern 2 and then to 5 within one period, just 5 is followed.
    int useTimeSlice() override
    {
        const int index = pendingIndex.exchange(-1, std::memory_order_seq_cst);
        if (index == -1)
            return followPeriodMs;

        // The lambda gets its own copy of the weak pointer. Capturing this instead would leave it
        // with a dangling pointer when the changer is destroyed before the message thread reaches
        // the call.
        auto token = alive;
        juce::MessageManager::callAsync(
            [token, index]
            {
                if (auto owner = token.lock())
                    (*owner)->followIndex(index);
            });
        return followPeriodMs;
    }

    // Written by endTick on the audio thread and emptied by useTimeSlice on the jobs thread; -1
    // means that nothing is waiting.
    std::atomic<int> pendingIndex{-1};

private:
    std::weak_ptr<StepSequencerOperator*> alive;
};

// Refers to the Patterns the operator owns, so it is added in attachPatterns, once they exist, and
// not in the constructor as PlaylistPersistable is.
class StepSequencerOperator::PatternPersistable : public Operator::Persistable
{
public:
    explicit PatternPersistable(Patterns& p) : patterns(p) {}

    void save(juce::XmlElement& element, bool) override
    {
        patterns.save(*element.createNewChildElement("Patterns"));
    }

    // Data without a "Patterns" child counts as a failed load, and the patterns in place are left
    // untouched.
    bool load(const juce::XmlElement& element, bool) override
    {
        const auto* child = element.getChildByName("Patterns");
        return child != nullptr && patterns.load(*child);
    }

private:
    Patterns& patterns;
};

// Adds the operator's playlist column to the saved element when the caller asks for it and the
// column exists; the playlist may be null. The load half reads nothing and reports success, so the
// cells do not come back through this part.
class StepSequencerOperator::PlaylistPersistable : public Operator::Persistable
{
public:
    PlaylistPersistable(int id, pattern::Playlist* p) : operatorId(id), playlist(p) {}

    void save(juce::XmlElement& element, bool includePlaylist) override
    {
        if (includePlaylist && playlist != nullptr && playlist->containsColumn(operatorId))
            playlist->saveColumnCells(operatorId, element);
    }

    bool load(const juce::XmlElement&, bool) override { return true; }

private:
    int operatorId;
    pattern::Playlist* playlist;
};

//==============================================================================
StepSequencerOperator::StepSequencerOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                             const CommonOpObjs& common, const Services& s)
    : UiOperator(id, serial, type, parent, common), services(s), random(*s.random)
{
    auto* refresh = services.refresh;

    sinkProvider = std::make_unique<module::ModuleSinkProvider>(*this);
    inletSorter = std::make_unique<VectorPinSorter>();
    outletSorter = std::make_unique<VectorPinSorter>();

    // Ownership goes to addPersistable with the unique_ptr; the members are plain pointers to what
    // it keeps and must not be deleted. The first argument names the value in saved data, so
    // changing one cuts the link to what was saved under it.
    optionalPinsAttr = addPersistable("optionalPins", std::make_unique<OptionalPinCategories>());
    enabledAttr = addPersistable("enabled", std::make_unique<AttrBool>(true));
    conductAttr = addPersistable("patternConduct", std::make_unique<AttrEnum>(4, 0));
    conductNames = makeEnumConverter(conductChoices, 4, false, {});
    triggerModNames = makeEnumConverter(triggerModChoices, 4, false, {});
    selectedParameterAttr = addPersistable("selectedParameter", std::make_unique<AttrInt>(0));
    followPatternAttr = addPersistable("followPattern", std::make_unique<AttrBool>(true));
    showPatternsAttr = addPersistable("showPatterns", std::make_unique<AttrBool>(true));
    showTransformsAttr = addPersistable("showTransforms", std::make_unique<AttrBool>(false));
    editModeAttr = addPersistable("editMode", std::make_unique<CnAttrInt>(0, 0, 2));
    addModeAttr = addPersistable("addMode", std::make_unique<CnAttrInt>(0, 0, 1));
    expandSelectionAttr = addPersistable("expandSelection", std::make_unique<CnAttrInt>(1, 0, 2));
    selectedTransformAttr = addPersistable("selectedTransfrom", std::make_unique<AttrString>());
    transformSettingsAttr =
        addPersistable("transformSettings", std::make_unique<transform::TransformSettings>());
    secondaryRowHeightAttr = addPersistable("secondaryRowHeight", std::make_unique<AttrInt>(40));
    // The numbers are the start value, the lowest and the highest. These offsets belong to the
    // operator and not to a pattern, so they stay in force across a pattern switch;
    // TickOffsets::readOffsets passes them to the calculator.
    countModAttr = addPersistable("countMod", std::make_unique<CnAttrInt>(0, -32, 32));
    directionModAttr = addPersistable("directionMod", std::make_unique<CnAttrInt>(0, -6, 6));
    beginModAttr = addPersistable("beginMod", std::make_unique<CnAttrInt>(0, -1024, 1024));
    endModAttr = addPersistable("endMod", std::make_unique<CnAttrInt>(0, -1024, 1024));
    durationModAttr = addPersistable("durationMod", std::make_unique<CnAttrInt>(0, -21, 21));
    multiplyModAttr = addPersistable("multiplyMod", std::make_unique<CnAttrInt>(0, -16, 16));
    divideModAttr = addPersistable("divideMod", std::make_unique<CnAttrInt>(0, -16, 16));
    speedModAttr = addPersistable("speedMod", std::make_unique<CnAttrDouble>(0.0, -200.0, 200.0));
    // Gives operators with neighbouring ids different colours: in a palette of 10, id 7 yields 736
    // % 10 = 6 and id 8 yields 837 % 10 = 7. The product is computed in 64 bits because id * 101
    // would overflow an int for ids above 21262214.
    colourAttr = addPersistable("colour", std::make_unique<ColourProperty>(colourPalette::get(
                                              (int)(((std::int64_t)id * 101 + 29) % colourPalette::size()))));

    // Pins are sorted by where their key stands in these lists, not by its numeric value. That
    // lets a kind put its own pins between the common ones later, through insertInletsBefore and
    // insertOutletsBefore.
    inletOrder = {0, 1, 100, 101, 102};
    for (int key = 200; key <= 213; ++key)
        inletOrder.push_back(key);
    for (int key = 300; key <= 308; ++key)
        inletOrder.push_back(key);
    for (int key = 400; key <= 412; ++key)
        inletOrder.push_back(key);
    outletOrder = {0, 1, 2, 3, 4};
    inletSorter->setOrder(inletOrder);
    outletSorter->setOrder(outletOrder);
    getInlets()->setSortPredicate(inletSorter.get());
    getOutlets()->setSortPredicate(outletSorter.get());

    for (int i = 0; i < 3; ++i)
        auxTriggerModAttrs[i] =
            addPersistable("aux" + juce::String(i + 1) + "TriggerMod", std::make_unique<AttrEnum>(4, 0));

    setRuntimeFlags(wantsTickBracket | wantsTick);
    getPropertiesSettings()->addDefaultOpenGroup("Pattern");
    getPropertiesSettings()->addDefaultOpenGroup("Transport");
    setIconNumber(graphIcon);

    patternOut = createOutlet(patternOutlet);
    stepOut = createOutlet(stepOutlet);
    for (int i = 0; i < 3; ++i)
    {
        auxRanges[i] = addPersistable(auxRangeName(i), std::make_unique<controller::Range>(0, 100, 1));
        notifyAsync(auxRanges[i], refresh);
        auxOutlets[i] = createOutlet(aux1Outlet + i);
    }

    // doReceive can write the offsets, the enabled switch, the conduct and the aux trigger modes
    // in the middle of a tick, so their changes are announced through the refresh broadcaster. The
    // editor settings further down are not written there and notify with a SyncNotifier.
    for (auto* attribute : {countModAttr, directionModAttr, beginModAttr, endModAttr, durationModAttr,
                            multiplyModAttr, divideModAttr})
        notifyAsync(attribute, refresh);
    notifyAsync(speedModAttr, refresh);
    notifyAsync(enabledAttr, refresh);
    notifyAsync(conductAttr, refresh);
    for (auto* attribute : auxTriggerModAttrs)
        notifyAsync(attribute, refresh);
    for (auto* attribute : {selectedParameterAttr, secondaryRowHeightAttr})
        notifySync(attribute);
    for (auto* attribute : {followPatternAttr, showPatternsAttr, showTransformsAttr})
        notifySync(attribute);
    for (auto* attribute : {editModeAttr, addModeAttr, expandSelectionAttr})
        notifySync(attribute);
    notifySync(colourAttr);
    notifySync(transformSettingsAttr);
    setupTransforms();

    setupOptionalPins();
    optionalPinsAttr->addNotifier(std::make_unique<SyncNotifier>());
    // Leads later changes of the visible pins to attributeChanged, which applies them to the pin
    // lists. It is added after setupOptionalPins has filled the categories, so the set-up itself
    // causes no callback.
    optionalPinsAttr->addNotifier(std::make_unique<CallbackNotifier>(this));

    addPersistablePart(std::make_unique<PlaylistPersistable>(id, services.playlist));

    // Bundles the addresses of ranges that belong to this operator, so the bundle is valid just as
    // long as the operator lives. The aux entries depend on the loop above, which creates
    // auxRanges.
    patternRanges.trigger = &trigger;
    patternRanges.multiply = &multiply;
    patternRanges.divide = &divide;
    patternRanges.count = &count;
    patternRanges.speed = &speed;
    patternRanges.probability = &probability;
    for (int i = 0; i < 3; ++i)
        patternRanges.aux[i] = auxRanges[i];
    patternRanges.velocity = &velocity;
    patternRanges.octave = &octave;
    patternRanges.gate = &gate;
    patternRanges.pitch = &pitch;
}

// Runs inside the base constructor, where a virtual call would not reach the kind, and so switches
// on the type id instead. The aux sequencer has no case of its own: it ends in the default with
// the common row groups, the aux delete routes chosen before the switch and the plain segment
// builder.
void StepSequencerOperator::setupTransforms()
{
    seq::addCommonRowGroups(rowGroups);
    auto makeDeleteRoutes = &transform::makeAuxDeleteRoutes;
    switch (getType())
    {
    case operators::types::monoStepSequencer:
        seq::addMonoRowGroups(rowGroups);
        makeDeleteRoutes = &transform::makeMonoDeleteRoutes;
        segmentBuilder = std::make_unique<transform::SegmentBuilderImpl>();
        break;
    case operators::types::polyStepSequencer:
        seq::addPolyRowGroups(rowGroups);
        makeDeleteRoutes = &transform::makePolyDeleteRoutes;
        segmentBuilder = std::make_unique<transform::PolySeqSegmentBuilder>();
        break;
    case operators::types::gridStepSequencer:
        seq::addGridRowGroups(rowGroups);
        makeDeleteRoutes = &transform::makeGridDeleteRoutes;
        segmentBuilder = std::make_unique<transform::GridSeqSegmentBuilder>();
        break;
    default:
        segmentBuilder = std::make_unique<transform::SegmentBuilderImpl>();
        break;
    }

    // Has to come after the switch, because addTransforms is given the row groups and the delete
    // routes that were settled there.
    transforms = std::make_unique<seq::TransformsImpl>();
    seq::addTransforms(*transforms, rowGroups, makeDeleteRoutes);
    itemSource = seq::makeTransformItemSource(*this, services.patch);
}

// Cuts off the other threads and pending calls before anything they use goes away. The changer
// leaves the jobs thread first, so that it is not destroyed while a time slice runs; resetting the
// token then disarms hand-overs already queued for the message thread.
StepSequencerOperator::~StepSequencerOperator()
{
    if (autoChanger != nullptr && services.jobs != nullptr)
        services.jobs->removeTimeSliceClient(autoChanger.get());
    aliveToken.reset();

    // The calculator was built with the disposer of the patterns and therefore has to go while the
    // patterns still exist.
    positionCalc.reset();

    // Null when the operator is destroyed without attachPatterns having been called; there are
    // then no listeners to remove.
    if (patterns != nullptr)
    {
        patterns->getArrangement().Broadcaster::removeListener(this);
        patterns->removeListener(this);
    }

    // The pin lists hold plain pointers to the two sorters, which are members of this class and
    // are destroyed before the base part of the operator. Clearing the predicates keeps the lists
    // from using a sorter that is gone.
    getInlets()->setSortPredicate(nullptr);
    getOutlets()->setSortPredicate(nullptr);
}

// Declares each inlet twice: as an entry of an optional category and as an inlet with the matcher
// for the values it accepts. Key and name must agree in both calls, because the category finds its
// pin by them.
void StepSequencerOperator::setupOptionalPins()
{
    auto& pins = *optionalPinsAttr;
    auto inlet = [&pins](const char* category, int key, const char* name)
    { pins.addCategory(category, false).addPin(key, true, name, Pins::data, 0); };

    inlet("Enabled", enabledInlet, "enabled");
    addBoolInlet(enabledInlet, "enabled");
    inlet("Conduct", conductInlet, "conduct");
    addIntOrStringInlet(conductInlet, "conduct");
    inlet("Pattern Modulation", writePatternInlet, "write pattern index");
    addIntegerInlet(writePatternInlet, "write pattern index");
    inlet("Pattern Modulation", playPatternInlet, "play pattern index");
    addIntegerInlet(playPatternInlet, "play pattern index");
    inlet("Pattern Modulation", patternControlInlet, "play pattern control");
    addBoolInlet(patternControlInlet, "play pattern control");
    inlet("Steps", stepsInlet, "steps");
    addIntegerInlet(stepsInlet, "steps");
    inlet("Begin", beginInlet, "begin");
    addIntegerInlet(beginInlet, "begin");
    inlet("End", endInlet, "end");
    addIntegerInlet(endInlet, "end");
    inlet("AutoPlayQ", quantizeInlet, "auto/play quantization");
    addIntOrStringInlet(quantizeInlet, "auto/play quantization");
    inlet("Control Action", controlActionInlet, "control action");
    addIntOrStringInlet(controlActionInlet, "control action");
    inlet("Resume", resumeInlet, "resume");
    addBoolInlet(resumeInlet, "resume");
    inlet("Direction", directionInlet, "direction");
    addIntOrStringInlet(directionInlet, "direction");
    inlet("Play Step", playStepInlet, "play step");
    addIntegerInlet(playStepInlet, "play step");
    inlet("Duration", durationInlet, "duration");
    addIntegerInlet(durationInlet, "duration");
    inlet("Multiply", multiplyInlet, "multiply");
    addIntegerInlet(multiplyInlet, "multiply");
    inlet("Divide", divideInlet, "divide");
    addIntegerInlet(divideInlet, "divide");
    inlet("Speed", speedInlet, "speed");
    addFloatInlet(speedInlet, "speed");
    inlet("Swing Base", swingBaseInlet, "swing base");
    // Admits the same two sorts of value as addIntOrStringInlet, but with the string alternative
    // listed first.
    addInletMatcher(swingBaseInlet, "swing base",
                    vm::makeOrMatcher(vm::makeTypeMatcher(vm::kinds::string), vm::makeIntegerMatcher()));
    inlet("Swing Amount", swingAmountInlet, "swing amount");
    addFloatInlet(swingAmountInlet, "swing amount");
    inlet("+Count", countModInlet, "+count");
    addIntegerInlet(countModInlet, "+count");
    inlet("+Begin Mod", beginModInlet, "+begin");
    addIntegerInlet(beginModInlet, "+begin");
    inlet("+End Mod", endModInlet, "+end");
    addIntegerInlet(endModInlet, "+end");
    inlet("+Direction", directionModInlet, "+direction");
    addIntegerInlet(directionModInlet, "+direction");
    inlet("+Duration", durationModInlet, "+duration");
    addIntegerInlet(durationModInlet, "+duration");
    inlet("+Multiply", multiplyModInlet, "+multiply");
    addIntegerInlet(multiplyModInlet, "+multiply");
    inlet("+Divide", divideModInlet, "+divide");
    addIntegerInlet(divideModInlet, "+divide");
    inlet("+Speed", speedModInlet, "+speed");
    addFloatInlet(speedModInlet, "+speed");
    inlet("Count Row", countRowInlet, "count row");
    addChangesInlet(countRowInlet, "count row", integerElements);
    inlet("Multiply Row", multiplyRowInlet, "multiply row");
    addChangesInlet(multiplyRowInlet, "multiply row", integerElements);
    inlet("Divide Row", divideRowInlet, "divide row");
    addChangesInlet(divideRowInlet, "divide row", integerElements);
    inlet("Speed Row", speedRowInlet, "speed row");
    addChangesInlet(speedRowInlet, "speed row", integerElements);

    // An aux row takes three consecutive keys: the row, its trigger row and its trigger
    // modulation. For i = 1 these are aux1RowInlet + 3, + 4 and + 5. doReceive relies on this
    // spacing when it divides by 3 to get back to the row number.
    for (int i = 0; i < 3; ++i)
    {
        const auto n = juce::String(i + 1);
        const int base = aux1RowInlet + 3 * i;
        const auto rowName = "aux " + n + " row";
        const auto triggerName = "aux " + n + " trigger row";
        const auto modName = "+aux " + n + " trigger";
        pins.addCategory("Aux " + n + " Row", false).addPin(base, true, rowName, Pins::data, 0);
        addChangesInlet(base, rowName.toRawUTF8(), floatElements);
        pins.addCategory("Aux " + n + " Trigger Row", false)
            .addPin(base + 1, true, triggerName, Pins::data, 0);
        addChangesInlet(base + 1, triggerName.toRawUTF8(), booleanElements);
        pins.addCategory("+Aux " + n + " Trigger", false).addPin(base + 2, true, modName, Pins::data, 0);
        addIntOrStringInlet(base + 2, modName.toRawUTF8());
    }

    // "Aux 1" is the one category whose flag depends on the kind: true on the aux sequencer and
    // false on the others.
    const bool aux = getType() == AuxStepSequencerOperator::typeId;
    pins.addCategory("Pattern Out", false).addPin(patternOutlet, false, "pattern", Pins::data, 0);
    pins.addCategory("Step", false).addPin(stepOutlet, false, "step", Pins::data, 0);
    pins.addCategory("Aux 1", aux).addPin(aux1Outlet, false, "aux 1", Pins::data, 0);
    pins.addCategory("Aux 2", false).addPin(aux1Outlet + 1, false, "aux 2", Pins::data, 0);
    pins.addCategory("Aux 3", false).addPin(aux1Outlet + 2, false, "aux 3", Pins::data, 0);
}

void StepSequencerOperator::addIntegerInlet(int key, const char* name)
{
    addInletMatcher(key, name, vm::makeIntegerMatcher());
}

void StepSequencerOperator::addFloatInlet(int key, const char* name)
{
    addInletMatcher(key, name, vm::makeFloatMatcher());
}

void StepSequencerOperator::addBoolInlet(int key, const char* name)
{
    addInletMatcher(key, name, vm::makeAutoBooleanMatcher());
}

void StepSequencerOperator::addIntOrStringInlet(int key, const char* name)
{
    addInletMatcher(key, name,
                    vm::makeOrMatcher(vm::makeIntegerMatcher(), vm::makeTypeMatcher(vm::kinds::string)));
}

// Wraps the matcher for a single element in the matcher for a row change, so the inlet takes
// change messages whose elements have that type. Such values end up in writeRow or writeBoolRow.
// An element kind that is neither float nor boolean falls back to integers.
void StepSequencerOperator::addChangesInlet(int key, const char* name, int elementKind)
{
    auto element = elementKind == floatElements     ? vm::makeFloatMatcher()
                   : elementKind == booleanElements ? vm::makeAutoBooleanMatcher()
                                                    : vm::makeIntegerMatcher();
    addInletMatcher(key, name, attributes::makeChangesMatcher(std::move(element)));
}

void StepSequencerOperator::applyOptionalPins()
{
    optionalPinsAttr->applyToPins(*getInlets(), *getOutlets());
}

void StepSequencerOperator::attributeChanged(Attribute& changed)
{
    if (&changed == optionalPinsAttr)
        applyOptionalPins();
}

namespace
{
// Puts the keys, in the order given, in front of the first occurrence of before: {0, 1, 2} with
// before = 1 and keys {50, 51} becomes {0, 50, 51, 1, 2}. When before is not in the list,
// std::find answers the end and the keys are appended.
void insertBefore(std::vector<int>& order, int before, std::initializer_list<int> keys)
{
    auto at = std::find(order.begin(), order.end(), before);
    order.insert(at, keys.begin(), keys.end());
}
} // namespace

// The sorter is handed the complete order again rather than the additions, and the predicate is
// set once more so that the pin list takes up the new order. The three methods below follow the
// same steps.
void StepSequencerOperator::appendInlets(std::initializer_list<int> keys)
{
    inletOrder.insert(inletOrder.end(), keys.begin(), keys.end());
    inletSorter->setOrder(inletOrder);
    getInlets()->setSortPredicate(inletSorter.get());
}

void StepSequencerOperator::insertInletsBefore(int before, std::initializer_list<int> keys)
{
    insertBefore(inletOrder, before, keys);
    inletSorter->setOrder(inletOrder);
    getInlets()->setSortPredicate(inletSorter.get());
}

void StepSequencerOperator::appendOutlets(std::initializer_list<int> keys)
{
    outletOrder.insert(outletOrder.end(), keys.begin(), keys.end());
    outletSorter->setOrder(outletOrder);
    getOutlets()->setSortPredicate(outletSorter.get());
}

void StepSequencerOperator::insertOutletsBefore(int before, std::initializer_list<int> keys)
{
    insertBefore(outletOrder, before, keys);
    outletSorter->setOrder(outletOrder);
    getOutlets()->setSortPredicate(outletSorter.get());
}

// Completes the construction with the Patterns of the kind and must be called once, before the
// operator runs. The order counts: the first pattern has to exist before the snapshot is made, and
// the snapshot before the calculator and the resolver are given it.
void StepSequencerOperator::attachPatterns(std::unique_ptr<Patterns> kindPatterns)
{
    patterns = std::move(kindPatterns);
    patterns->addPattern(0);
    patterns->setSelectedIndex(0);

    // This operator does not listen to the patterns yet, so adding pattern 0 above posted nothing
    // and the first snapshot is posted by hand.
    postPatternsSnapshot();
    // Nothing runs the operator yet: its first snapshot is current from the start.
    const auto* first = snapshots.takeNewest();

    positionCalc = std::make_unique<SeqPositionCalc>(patterns->getDisposer(), this, random);
    positionCalc->setOffsetSource(&tickOffsets);
    positionCalc->setPatternMap(first);
    resolver = std::make_unique<PatternResolver>(*positionCalc);
    resolver->setSnapshot(first);

    patterns->addListener(this);
    patterns->getArrangement().Broadcaster::addListener(this);
    addPersistablePart(std::make_unique<PatternPersistable>(*patterns));

    // The token has to exist before the changer, which keeps a weak pointer to it. Joining the
    // jobs thread comes last, because useTimeSlice may be called from there as soon as the client
    // is added.
    aliveToken = std::make_shared<StepSequencerOperator*>(this);
    autoChanger = std::make_unique<PatternAutoChanger>(aliveToken);
    if (services.jobs != nullptr)
        services.jobs->addTimeSliceClient(autoChanger.get(), 0);
}

// Both sources lead to a fresh snapshot, as the audio thread sees edits in no other way. The
// arrangement is compared through its Broadcaster base, so that the two addresses are of the same
// subobject.
void StepSequencerOperator::broadcasterChanged(Broadcaster& source)
{
    if (patterns == nullptr)
        return;

    if (&source == patterns.get() || &source == static_cast<Broadcaster*>(&patterns->getArrangement()))
        postPatternsSnapshot();
}

// Makes edits visible to the audio thread, which picks the result up in its next beginTick. After
// three edits between two ticks, three snapshots have been posted and the tick works with the
// third.
void StepSequencerOperator::postPatternsSnapshot()
{
    // A snapshot the audio thread never took is dropped; the removed patterns it owned pass to
    // its successor, so a removed pattern lives until the audio thread has let go of every
    // snapshot that names it.
    snapshots.postReplacingUntaken(patterns->makeRtSnapshot(),
                                   [](RtPatterns& takenBack, RtPatterns& replacement)
                                   { replacement.adoptRemoved(takenBack); });
}

// The index arrives some time after the audio thread switched, so it is checked again here: the
// pattern may have been removed or selected by hand since. The broadcast also reaches
// broadcasterChanged, so following a pattern posts a new snapshot as well.
void StepSequencerOperator::followIndex(int index)
{
    if (patterns == nullptr || index == patterns->getSelectedIndex() || !patterns->contains(index))
        return;

    patterns->setSelectedIndex(index);
    patterns->broadcast();
}

controller::SinkProvider* StepSequencerOperator::getSinkProvider()
{
    return sinkProvider.get();
}

//==============================================================================
int StepSequencerOperator::currentPatternIndex() const
{
    // -1 stands for no pattern, and is also the answer before attachPatterns has created the
    // calculator.
    return positionCalc != nullptr ? positionCalc->currentPatternIndex() : -1;
}

int StepSequencerOperator::nextPatternIndex() const
{
    return positionCalc != nullptr ? positionCalc->pendingPatternIndex() : -1;
}

// Sends a command to this operator's handler on the audio thread, with the pattern index as the
// value and the on or off state of a trigger as the flag. Without an event queue the command is
// dropped.
void StepSequencerOperator::post(std::uint8_t command, int index, std::uint8_t flag)
{
    auto* queue = getEventQueue();
    if (queue == nullptr)
        return;

    InnerEvent event;
    event.value = index;
    event.target = getId();
    event.flag = flag;
    event.kind = innerEventKind;
    event.subCommand = command;
    queue->post(event);
}

// What a change means depends on the conduct. In Play, index 3 posts request 3 and then trigger 3
// with flag 1, in that order, so the trigger finds the request already made; index -1 posts the
// request alone, which asks for no pattern. In Auto there is just the trigger, and -1 does
// nothing. Timeline and Modulate ignore the call.
void StepSequencerOperator::queuePatternChange(int index)
{
    switch (conductAttr->getValue())
    {
    case autoConduct:
        if (index != -1)
            post(triggerCommand, index, 1);
        break;
    case playConduct:
        post(requestCommand, index, 0);
        if (index != -1)
            post(triggerCommand, index, 1);
        break;
    default:
        break;
    }
}

// Posts a trigger with flag 0, which the handler passes on as trigger(false) without starting the
// standalone player. It has an effect in Play alone, and a negative index is ignored.
void StepSequencerOperator::queuePatternStart(int index)
{
    if (index >= 0 && conductAttr->getValue() == playConduct)
        post(triggerCommand, index, 0);
}

// Collects a request for pattern -1 from each sequencer in Play and posts them together, so that
// the stops enter the queue as one batch. Null entries and sequencers in other conducts are
// skipped. The flag is left alone because the handler does not read it for requests.
void StepSequencerOperator::queueStopAll(const std::vector<StepSequencerOperator*>& sequencers,
                                         events::InnerEventQueue& queue)
{
    std::vector<InnerEvent> batch;

    for (auto* sequencer : sequencers)
    {
        if (sequencer == nullptr || sequencer->conductAttr->getValue() != playConduct)
            continue;

        InnerEvent event;
        event.value = -1;
        event.target = sequencer->getId();
        event.kind = innerEventKind;
        event.subCommand = requestCommand;
        batch.push_back(event);
    }

    if (!batch.empty())
        queue.postAll(batch);
}

void StepSequencerOperator::handleInnerEvent(const InnerEvent& event, dataflow::CallState&)
{
    handleCommonInnerEvent(event);
}

void StepSequencerOperator::handleCommonInnerEvent(const InnerEvent& event)
{
    const int index = (int)event.value;

    // -1 is a legitimate request although no pattern has that index, so it is dealt with before
    // the lookup below, which would not find it.
    if (event.subCommand == requestCommand && index == -1)
    {
        positionCalc->requestPattern(-1);
        return;
    }

    // The index is looked up in the snapshot the audio thread holds now, not in the patterns as
    // the sender saw them. A pattern removed between posting and handling therefore ends as a
    // request for no pattern, and so does a trigger that names it.
    const auto* snapshot = getSnapshot();
    if (snapshot == nullptr || snapshot->find(index) == nullptr)
    {
        positionCalc->requestPattern(-1);
        return;
    }

    if (event.subCommand == requestCommand)
    {
        positionCalc->requestPattern(index);
    }
    else if (event.subCommand == triggerCommand)
    {
        // The index of a trigger serves for the check above and is not passed on. No call state is
        // at hand here, so a pattern change reported as a result waits in patternChanged until
        // commonTick can send it.
        positionCalc->trigger(event.flag != 0, nullptr);
        if (event.flag != 0)
            startStandalonePlayer();
    }
}

//==============================================================================
void StepSequencerOperator::beginTick(bool playing, std::int64_t tick)
{
    // The snapshot is taken once and given to the resolver and the calculator together, so that
    // inlet writes and playback refer to the same set of patterns for the whole tick.
    const auto* snapshot = snapshots.takeNewest();
    resolver->setSnapshot(snapshot);
    positionCalc->setPatternMap(snapshot);
    positionCalc->setPlaying(playing);
    positionCalc->setTick(tick);
    if (services.signature != nullptr)
        positionCalc->setSignature(services.signature->getSignature());

    // Has to be read before updatePatterns, which may switch the pattern; endTick compares against
    // it to detect a switch made during this tick.
    patternAtTickStart = positionCalc->currentPattern();
    positionCalc->setConduct(conductAttr->getValue());
    // Runs without a call state, so the index of a newly chosen pattern is kept pending and goes
    // out at the start of the next commonTick. While the operator is disabled commonTick does not
    // run, and the index waits until it does.
    positionCalc->updatePatterns(nullptr);
}

void StepSequencerOperator::endTick(bool playing, std::int64_t)
{
    auto* current = positionCalc->currentPattern();

    // Stores an index just when the pattern changed within this tick. A pattern the user picks in
    // the editor while another one plays thus stays selected until the next switch.
    if (current != nullptr && current != patternAtTickStart && followPatternAttr->getValue())
        autoChanger->pendingIndex.store(current->getIndex(), std::memory_order_seq_cst);

    // The audio thread is the cursor's only writer: its own reads are relaxed,
    // and release stores are enough for the editors, which draw one frame at a time.
    const bool onEdited = current != nullptr && playing && patterns != nullptr &&
                          current->getIndex() == patterns->getSelectedIndex() && positionCalc->isRunning();
    if (cursor.onEditedPattern.load(std::memory_order_relaxed) != onEdited)
        cursor.onEditedPattern.store(onEdited, std::memory_order_release);

    if (onEdited && !cursor.hidden.load(std::memory_order_relaxed))
    {
        cursor.active.store(true, std::memory_order_release);
        cursor.shownStep.store(cursor.currentStep.load(std::memory_order_relaxed), std::memory_order_release);
        const auto length = cursor.stepLength.load(std::memory_order_relaxed);
        // Share of the step that has passed: 6 ticks into a step of 24 give 0.25, which a reversed
        // step publishes as 0.75. A length of zero counts as no progress, and the clamp holds the
        // value at 1 when the next step is late.
        double r =
            length > 0 ? double(cursor.ticksSinceStep.load(std::memory_order_relaxed)) / double(length) : 0.0;
        r = std::clamp(r, 0.0, 1.0);
        cursor.progress.store((float)(cursor.reverse.load(std::memory_order_relaxed) ? 1.0 - r : r),
                              std::memory_order_release);
    }
    else if (cursor.active.load(std::memory_order_relaxed))
    {
        cursor.active.store(false, std::memory_order_release);
    }

    // Counted after publishing: stepTriggered sets 0, the endTick of that same tick shows 0, and
    // the following one shows 1. The count also goes on while the cursor is not shown.
    cursor.ticksSinceStep.store(cursor.ticksSinceStep.load(std::memory_order_relaxed) + 1,
                                std::memory_order_release);
}

// The cursor is hidden on a start as well as on a stop, so that the step left from the previous
// run does not show; stepTriggered reveals it again. Notes are released on a stop only.
void StepSequencerOperator::playStateChanged(std::int64_t, bool playing)
{
    cursor.hidden.store(true);
    if (!playing)
        releaseNotes();
}

// May be called before attachPatterns, when there is no calculator yet; the notes are released in
// either case.
void StepSequencerOperator::resetRunState()
{
    if (positionCalc != nullptr)
        positionCalc->reset();
    releaseNotes();
}

// Acts on the change of the switch and not on its state, by comparing with the value seen last.
// Switching off resets the position and releases the notes; switching on needs just the release,
// since the position was reset before. A value written to the enabled inlet takes effect at the
// next onTick.
bool StepSequencerOperator::checkEnabled()
{
    const bool isEnabled = enabledAttr->getValue();

    if (isEnabled != lastEnabled)
    {
        if (isEnabled)
            releaseNotes();
        else
            resetRunState();
        lastEnabled = isEnabled;
    }

    return isEnabled;
}

void StepSequencerOperator::onTick(dataflow::CallState& state)
{
    if (checkEnabled())
        commonTick(state);
}

// Passes the operator's offsets to the calculator at most once in a tick. commonTick clears the
// flag, and whoever comes first, the calculator through its offset source or sendPatternIndex,
// fixes the values for the rest of the tick.
void StepSequencerOperator::TickOffsets::readOffsets(SeqPositionCalc& calc) noexcept
{
    if (read)
        return;

    read = true;
    calc.setBeginMod(owner.beginModAttr->getValue());
    calc.setEndMod(owner.endModAttr->getValue());
    calc.setDirectionMod(owner.directionModAttr->getValue());
    calc.setDurationMod(owner.durationModAttr->getValue());
    calc.setMultiplyMod(owner.multiplyModAttr->getValue());
    calc.setDivideMod(owner.divideModAttr->getValue());
    calc.setSpeedMod(owner.speedModAttr->getValue());
    calc.setCountMod(owner.countModAttr->getValue());
}

void StepSequencerOperator::commonTick(dataflow::CallState& state)
{
    // Most ticks start no step: the offsets are read only on one that does.
    tickOffsets.read = false;

    // An index reported while there was no call state goes out ahead of the calculator's tick, so
    // that receivers know the pattern before its first step number reaches them.
    if (patternOutPending)
    {
        patternOutPending = false;
        sendPatternIndex(patternOutValue, state);
    }

    positionCalc->tick(&state);
}

void StepSequencerOperator::sendPatternIndex(int index, dataflow::CallState& state)
{
    // What goes out may come back to an offset inlet before the step starts:
    // the step must see the offsets the tick began with.
    tickOffsets.readOffsets(*positionCalc);
    auto& values = *getFactory();
    // No pattern leaves the outlet as undefined and not as the number -1. The casts give both
    // branches of the conditional the same pointer type.
    patternOut->send(index == -1 ? static_cast<const vm::Object*>(values.makeUndefined())
                                 : static_cast<const vm::Object*>(values.makeInt(index)),
                     state);
}

void StepSequencerOperator::sendInt(Outlet* outlet, std::int64_t value, dataflow::CallState& state)
{
    outlet->sendInt(value, state);
}

// With a call state the index is sent at once; without one it stays pending for commonTick.
// Several changes before that keep just the last index: 2 followed by 4 sends 4.
void StepSequencerOperator::patternChanged(std::int64_t, int index, dataflow::CallState* state)
{
    patternOutValue = index;
    patternOutPending = true;

    if (state != nullptr)
    {
        patternOutPending = false;
        sendPatternIndex(index, *state);
    }
}

// The cursor is updated ahead of the early return, so it restarts even for an event that plays
// nothing. Setting hidden to false ends the hiding begun by playStateChanged.
void StepSequencerOperator::stepTriggered(std::int64_t tick, const StepEvent& event,
                                          dataflow::CallState* state)
{
    cursor.currentStep.store(event.step);
    cursor.stepStart.store(tick);
    cursor.stepLength.store(event.length);
    cursor.reverse.store(!event.forward);
    cursor.ticksSinceStep.store(0);
    cursor.hidden.store(false);

    // The event names its pattern by index, which is looked up in the current snapshot and may be
    // missing there. Without a pattern, a real step or a call state there is nothing to send.
    const auto* snapshot = getSnapshot();
    auto* pattern = snapshot != nullptr ? snapshot->find(event.patternIndex) : nullptr;
    if (pattern == nullptr || event.step == SeqStepCalculator::noStep || state == nullptr)
        return;

    // The step number goes out before the kind plays the step, so receivers can use it when the
    // values of that step arrive.
    sendInt(stepOut, event.step, *state);
    playStep(tick, event, *pattern, state);
}

// Divides a 32-bit draw by 2^32, which gives values from 0 up to but not including 1: a draw of
// 2147483648 becomes 0.5 and the largest, 4294967295, stays just below 1. passesProbability
// depends on 1 being excluded.
double StepSequencerOperator::drawUniform() noexcept
{
    return double(std::uint32_t(random())) / 4294967296.0;
}

// The strict comparison makes both ends exact: 0 percent fails even against a draw of 0, and 100
// percent exceeds the largest draw. At 25 percent, draws below 0.25 pass. Values outside 0 to 100
// are treated as the nearer end. A number is drawn at the ends too, so the generator advances by
// the same amount whatever the percentage.
bool StepSequencerOperator::passesProbability(double percent) noexcept
{
    const double p = percent < 0.0 ? 0.0 : percent > 100.0 ? 1.0 : percent / 100.0;
    return p > drawUniform();
}

void StepSequencerOperator::emitAuxValues(Pattern& pattern, int step, dataflow::CallState* state)
{
    if (state == nullptr)
        return;

    for (int i = 0; i < 3; ++i)
    {
        const int mode = auxTriggerModAttrs[i]->getValue();
        const double t = pattern.auxTriggerRow(i)->getValue(step);
        // The modes follow triggerModChoices: 0 obeys the trigger cell, 1 fires regardless, 2
        // matches no term and stays silent, and 3 turns the cell round. A cell of 1 is thus silent
        // in mode 3, and a cell of 0 fires.
        const bool fire = mode == 1 || (mode == 0 && t > 0.0) || (mode == 3 && t <= 0.0);

        if (!fire)
            continue;

        // The range is read when the value is sent, so a changed range also applies to cells that
        // were filled before the change.
        const auto range = auxRanges[i]->getRange();
        const double v =
            snapToInterval(pattern.auxRow(i)->getValue(step), range.minimum, range.maximum, range.interval);
        auxOutlets[i]->sendFloat(v, *state);
    }
}

//==============================================================================
bool StepSequencerOperator::writeRow(RowAttr* row, const char* name, const vm::Object* value)
{
    // A null row means that the pattern has no such row; the message is then accepted without
    // effect instead of being reported as a bad value.
    return row == nullptr || sequencers::writeRowChanges(*this, *row, name, value);
}

bool StepSequencerOperator::writeBoolRow(RowAttr* row, const char* name, const vm::Object* value)
{
    return row == nullptr || sequencers::writeBoolRowChanges(*this, *row, name, value);
}

bool StepSequencerOperator::writeEnum(AttrEnum& target, const char* name, const vm::Object* value,
                                      const char* const* names, int numNames)
{
    return sequencers::writeChoice(*this, target, name, value, names, numNames);
}

// Handles a value in stages: attributes of the operator from the tables, then the operator's other
// inlets, then the settings and rows of the resolved pattern. False is the answer when a choice or
// a row refuses the value; an unknown key, or a pattern inlet without a pattern, changes nothing
// and answers true.
bool StepSequencerOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    using sequencers::InletClamp;
    using Integer = sequencers::AttributeInlet<StepSequencerOperator, CnAttrInt>;
    using Number = sequencers::AttributeInlet<StepSequencerOperator, CnAttrDouble>;
    using PatternInteger = sequencers::AttributeInlet<Pattern, CnAttrInt>;
    using PatternNumber = sequencers::AttributeInlet<Pattern, CnAttrDouble>;

    // An entry ties an inlet key to a function that finds its attribute. The lambdas capture
    // nothing, so the tables can be constexpr and shared by all instances. An inlet that simply
    // sets a bounded number needs an entry here and no case in the switches below.
    static constexpr Integer integers[] = {
        {beginModInlet, [](StepSequencerOperator& s) { return s.beginModAttr; }},
        {endModInlet, [](StepSequencerOperator& s) { return s.endModAttr; }},
        {directionModInlet, [](StepSequencerOperator& s) { return s.directionModAttr; }},
        {durationModInlet, [](StepSequencerOperator& s) { return s.durationModAttr; }},
        {divideModInlet, [](StepSequencerOperator& s) { return s.divideModAttr; }},
        {multiplyModInlet, [](StepSequencerOperator& s) { return s.multiplyModAttr; }},
        {countModInlet, [](StepSequencerOperator& s) { return s.countModAttr; }},
    };
    static constexpr Number numbers[] = {
        {speedModInlet, [](StepSequencerOperator& s) { return s.speedModAttr; }},
    };
    // The pattern to edit is known just at run time, so these functions take a Pattern and not the
    // operator. Begin and end are marked for the additional limit, lastStep, which is passed in
    // further down.
    static constexpr PatternInteger patternIntegers[] = {
        {stepsInlet, [](Pattern& p) { return p.steps(); }},
        {beginInlet, [](Pattern& p) { return p.begin(); }, InletClamp::toLastStep},
        {endInlet, [](Pattern& p) { return p.end(); }, InletClamp::toLastStep},
        {divideInlet, [](Pattern& p) { return p.divide(); }},
        {multiplyInlet, [](Pattern& p) { return p.multiply(); }},
    };
    static constexpr PatternNumber patternNumbers[] = {
        {speedInlet, [](Pattern& p) { return p.speed(); }},
        {swingAmountInlet, [](Pattern& p) { return p.swingAmount(); }},
    };

    // Resolved anew for each message, because an earlier message on the write pattern index inlet
    // may have directed the edits to another pattern.
    auto* pattern = resolver->resolve();
    const auto asInt = [value] { return sequencers::inletInt(value); };
    const int conduct = conductAttr->getValue();

    if (sequencers::setFromInlet(integers, *this, inlet, value) ||
        sequencers::setFromInlet(numbers, *this, inlet, value))
        return true;

    switch (inlet)
    {
    case enabledInlet:
        enabledAttr->setValue(vm::toBool(value));
        return true;
    case conductInlet:
        if (!writeEnum(*conductAttr, "conduct", value, conductChoices, 4))
            return false;
        // beginTick passes the conduct on as well, but doing it here makes the new one count for
        // the rest of the current tick.
        positionCalc->setConduct(conductAttr->getValue());
        return true;
    case writePatternInlet:
        resolver->setPatternIndex(asInt());
        return true;
    case playPatternInlet:
        // The request has to precede the trigger, and updatePatterns then carries out the change
        // within this message. The call state goes along so that patternChanged can send the new
        // index at once. In Auto and Timeline the value is accepted and ignored.
        if (conduct == playConduct || conduct == modulateConduct)
        {
            positionCalc->requestPattern(asInt());
            positionCalc->trigger(true, &state);
            positionCalc->updatePatterns(&state);
        }
        return true;
    case patternControlInlet:
    {
        const bool on = vm::toBool(value);
        // In Modulate the change is carried out immediately. Auto and Play record just the trigger
        // here, and the next update of the patterns from this class comes in beginTick. Timeline
        // ignores the control.
        if (conduct == modulateConduct)
        {
            positionCalc->trigger(on, &state);
            positionCalc->updatePatterns(&state);
        }
        else if (conduct == autoConduct || conduct == playConduct)
        {
            positionCalc->trigger(on, &state);
        }
        return true;
    }
    case playStepInlet:
        positionCalc->playStep(asInt());
        return true;
    // The keys of the three aux rows lie 3 apart, so the distance from the first, divided by 3,
    // gives the row: + 0, + 3 and + 6 become 0, 1 and 2. The row and trigger row cases below count
    // in the same way.
    case aux1TriggerModInlet:
    case aux1TriggerModInlet + 3:
    case aux1TriggerModInlet + 6:
        return writeEnum(*auxTriggerModAttrs[(inlet - aux1TriggerModInlet) / 3], "+aux trigger", value,
                         triggerModChoices, 4);
    default:
        break;
    }

    // Keys outside the range of the pattern inlets have no handler here, and leaving now spares
    // them the test for a pattern.
    if (inlet < stepsInlet || inlet > lastPatternInlet)
        return true;

    // The rest edit the pattern the resolver answers; without one nothing changes.
    if (pattern == nullptr)
        return true;

    // Steps are counted from 0, so a pattern of 16 steps has 15 as the upper limit for begin and
    // end. The maximum keeps the limit from dropping below 0.
    const int lastStep = std::max(0, pattern->steps()->getValue() - 1);

    if (sequencers::setFromInlet(patternIntegers, *pattern, inlet, value, lastStep) ||
        sequencers::setFromInlet(patternNumbers, *pattern, inlet, value))
        return true;

    switch (inlet)
    {
    case quantizeInlet:
        return writeEnum(*pattern->quantize(), "auto/play quantization", value, quantizeChoices, 22);
    case controlActionInlet:
        return writeEnum(*pattern->control(), "control action", value, controlChoices, 5);
    case resumeInlet:
        pattern->resume()->setValue(vm::toBool(value));
        return true;
    case directionInlet:
        return writeEnum(*pattern->direction(), "direction", value, directionChoices, 9);
    case durationInlet:
        // Not in the integer table because its upper bound is lastDuration, applied here by hand:
        // negative values become 0 and larger ones the last duration.
        sequencers::setIfChanged(*pattern->duration(), std::clamp(asInt(), 0, sequencers::lastDuration));
        return true;
    case swingBaseInlet:
        return writeEnum(*pattern->swingBase(), "swing base", value, swingBaseChoices, 8);
    case divideRowInlet:
        return writeRow(pattern->divideRow(), "divide row", value);
    case multiplyRowInlet:
        return writeRow(pattern->multiplyRow(), "multiply row", value);
    case speedRowInlet:
        return writeRow(pattern->speedRow(), "speed row", value);
    case countRowInlet:
        return writeRow(pattern->countRow(), "count row", value);
    case aux1RowInlet:
    case aux1RowInlet + 3:
    case aux1RowInlet + 6:
        return writeRow(pattern->auxRow((inlet - aux1RowInlet) / 3), "aux row", value);
    case aux1TriggerRowInlet:
    case aux1TriggerRowInlet + 3:
    case aux1TriggerRowInlet + 6:
        return writeBoolRow(pattern->auxTriggerRow((inlet - aux1TriggerRowInlet) / 3), "aux trigger row",
                            value);
    default:
        return true;
    }
}
