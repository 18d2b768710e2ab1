/*
 * Drives step sequencers tick by tick through a rig and compares what reaches the probes behind
 * their outlets, or what their attributes hold afterwards. A typical test sets pattern fields,
 * queues a pattern change or feeds an inlet, runs a range of ticks and reads the arrivals. Queued
 * changes are only posted as events, so nothing switches until a later tick hands them to the
 * operator. A probe records from the moment it is made, which is why it is made before the ticks
 * of interest are run. The tests that follow the playback into the editor also need a jobs thread
 * and a message loop, started in a set order.
 */
#include "SequencerRig.h"

#include "support/MessageLoop.h"

#include "patch/pins/VectorPinSorter.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/ColourProperty.h"
#include "foundation/settings/ColourPalette.h"
#include "values/attributes/PodAttrBase.h"
#include "values/grids/RowAttr.h"
#include "values/pins/OptionalPinCategories.h"

#include <gtest/gtest.h>

using seqtest::SequencerRig;

namespace
{

// Keeps the order in which the pins are held, since the layout tests compare order as well as
// content.
std::vector<int> pinKeys(const Pins& pins)
{
    std::vector<int> keys;
    for (int i = 0; i < pins.size(); ++i)
        keys.push_back(pins.getKey(i));
    return keys;
}

template <class Kind>
void enableAll(SequencerRig<Kind>& rig, const juce::StringArray& names)
{
    // A failing ASSERT leaves only this helper: the remaining names are skipped, but the calling
    // test goes on.
    for (const auto& name : names)
        ASSERT_TRUE(rig.op->optionalPins().setCategoryEnabled(name, true)) << name;
}

/** Records the editor's pattern at every broadcast of the patterns. */
struct SelectionRecorder : Broadcaster::Listener
{
    // Registers itself with the patterns, so a recorder must be declared after the rig that owns
    // them and is then destroyed first. Broadcasts sent before its construction are not recorded.
    explicit SelectionRecorder(Patterns& p) : patterns(p) { patterns.addListener(this); }
    ~SelectionRecorder() override { patterns.removeListener(this); }
    void broadcasterChanged(Broadcaster&) override { selected.push_back(patterns.getSelectedIndex()); }

    Patterns& patterns;
    std::vector<int> selected;
};

/** A sequencer conducted "Play" with patterns 0 to 2 that switch at once. */
template <class Kind>
void prepareInstantSwitching(SequencerRig<Kind>& rig)
{
    auto* patterns = rig.op->getPatterns();
    patterns->addPattern(1);
    patterns->addPattern(2);
    for (int index : {0, 1, 2})
        rig.pattern(index).quantize()->setValue(21);
    // Pushes a snapshot holding the added patterns to the playback, which takes it up at its next
    // tick.
    patterns->broadcast();
    // Queueing depends on the conduct: under the timeline and modulate settings a queued change
    // would post nothing.
    rig.op->conduct().setValue(StepSequencerOperator::playConduct);
}

// Both ends are included, unlike the tick ranges of the rig: range(200, 210) gives eleven keys.
// With from above to the result is empty.
std::vector<int> range(int from, int to)
{
    std::vector<int> keys;
    for (int k = from; k <= to; ++k)
        keys.push_back(k);
    return keys;
}

// Appends the parts as they come, without sorting or dropping duplicates, so the expected lists
// spell out the display order exactly.
std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(StepSequencerOperator, ANewSequencerHasPatternZeroSelectedAndItsPaletteColour)
{
    SequencerRig<MonoStepSequencerOperator> first(1);
    SequencerRig<AuxStepSequencerOperator> second(2);

    for (auto* patterns : {first.op->getPatterns(), second.op->getPatterns()})
    {
        EXPECT_EQ(patterns->getIndices(), std::vector<int>{0});
        EXPECT_EQ(patterns->getSelectedIndex(), 0);
    }
    EXPECT_EQ(first.op->colour().getColour(), colourPalette::get(4));
    EXPECT_EQ(second.op->colour().getColour(), colourPalette::get(21));
}

TEST(StepSequencerOperator, ANewSequencerShowsOnlyItsNoteOutletOrTheFirstAuxOutlet)
{
    SequencerRig<MonoStepSequencerOperator> mono;
    SequencerRig<PolyStepSequencerOperator> poly;
    SequencerRig<GridStepSequencerOperator> grid;
    SequencerRig<AuxStepSequencerOperator> aux;

    // The three pointers have different types, so the list names the common base for them.
    for (auto* op : std::initializer_list<StepSequencerOperator*>{mono.op.get(), poly.op.get(), grid.op.get()})
    {
        EXPECT_EQ(op->getInlets()->size(), 0);
        ASSERT_EQ(pinKeys(*op->getOutlets()), std::vector<int>{100});
        EXPECT_EQ(op->getOutlets()->getName(0), "");
        EXPECT_EQ(op->getOutlets()->getType(0), Pins::midi);
    }
    EXPECT_EQ(aux.op->getInlets()->size(), 0);
    EXPECT_EQ(pinKeys(*aux.op->getOutlets()), std::vector<int>{2});

    // The added outlet goes in front of the note outlet, although it is enabled later and has the
    // higher key.
    ASSERT_TRUE(mono.op->optionalPins().setCategoryEnabled("Trigger Out", true));
    EXPECT_EQ(pinKeys(*mono.op->getOutlets()), (std::vector<int>{200, 100}));
}

TEST(StepSequencerOperator, EnabledCategoriesLayOutTheirPinsInTheKindsDisplayOrder)
{
    // The categories that all three kinds tested below accept; each block adds those of its own
    // kind. One category can bring several pins: "Pattern Modulation" alone accounts for keys 100,
    // 101 and 102.
    const juce::StringArray base = {"Enabled", "Conduct", "Pattern Modulation", "Steps", "Begin", "End",
                                    "AutoPlayQ", "Control Action", "Resume", "Direction", "Play Step",
                                    "Duration", "Multiply", "Divide", "Speed", "Swing Base", "Swing Amount",
                                    "+Count", "+Begin Mod", "+End Mod", "+Direction", "+Duration", "+Multiply",
                                    "+Divide", "+Speed", "Count Row", "Multiply Row", "Divide Row", "Speed Row",
                                    "Aux 1 Row", "Aux 1 Trigger Row", "+Aux 1 Trigger", "Aux 2 Row",
                                    "Aux 2 Trigger Row", "+Aux 2 Trigger", "Aux 3 Row", "Aux 3 Trigger Row",
                                    "+Aux 3 Trigger", "Pattern Out", "Step", "Aux 1", "Aux 2", "Aux 3"};
    const auto common = join({{0, 1, 100, 101, 102}, range(200, 210), {212, 213}});

    {
        SequencerRig<AuxStepSequencerOperator> aux;
        enableAll(aux, base);
        enableAll(aux, {"Probability Row", "+Probability"});
        // The probability categories are enabled last, yet their pins 500 and 501 land amid the
        // others, so the order comes from the kind and not from the calls.
        EXPECT_EQ(pinKeys(*aux.op->getInlets()),
                  join({common, {500}, range(300, 308), range(400, 403), {501}, range(404, 412)}));
    }
    {
        SequencerRig<MonoStepSequencerOperator> mono;
        enableAll(mono, base);
        enableAll(mono, {"Write Index", "Skip Step", "MIDI Input", "Tonic", "Scale", "Octave", "Transpose",
                         "Channel", "+Tonic", "+Transpose", "+Octave", "+Velocity", "+Gate", "+Probability",
                         "Gate Row", "Octave Row", "Velocity Row", "Probability Row", "Range", "Pitch Row",
                         "Trigger Row", "+Trigger", "Trigger Out"});
        EXPECT_EQ(pinKeys(*mono.op->getInlets()),
                  join({common, range(300, 308), {702, 703, 610, 611, 612}, range(400, 403), {614},
                        range(404, 412),
                        {500, 501, 502, 603, 604, 600, 601, 700, 701, 605, 613, 606, 607, 608, 609, 602}}));
        EXPECT_EQ(pinKeys(*mono.op->getOutlets()), (std::vector<int>{0, 1, 2, 3, 4, 200, 100}));
    }
    {
        SequencerRig<GridStepSequencerOperator> grid;
        enableAll(grid, base);
        juce::StringArray gridNames = {"Write Index", "Skip Step", "MIDI Input", "Channel", "+Velocity", "+Gate",
                                       "+Probability"};
        for (int n = 1; n <= 8; ++n)
            for (auto suffix : {" Note", " Trigger Row", " Velocity Row", " Gate Row", " Probability Row"})
                gridNames.add("Part " + juce::String(n) + suffix);
        enableAll(grid, gridNames);

        std::vector<int> parts;
        // Pins are grouped by part and not by key: part 1 gives 603, 611, 619, 636, 627 and part 2
        // gives 604, 612, 620, 637, 628. The fourth offset is the largest, so keys do not rise
        // even within a part.
        for (int n = 1; n <= 8; ++n)
            parts.insert(parts.end(), {602 + n, 610 + n, 618 + n, 635 + n, 626 + n});
        EXPECT_EQ(pinKeys(*grid.op->getInlets()),
                  join({common, range(300, 308), parts, range(400, 412), {500, 501, 502, 600, 601, 602, 635}}));
    }
}

TEST(StepSequencerOperator, SwitchingCategoriesInAnyOrderKeepsTheSorterOrder)
{
    SequencerRig<AuxStepSequencerOperator> aux;
    enableAll(aux, {"Aux 1 Row", "Probability Row"});
    // "Aux 1 Row" was enabled first, yet its key 404 comes second.
    EXPECT_EQ(pinKeys(*aux.op->getInlets()), (std::vector<int>{501, 404}));
    // Taking a category out and putting it back, with another one enabled in between, must not
    // move it to the end.
    aux.op->optionalPins().setCategoryEnabled("Probability Row", false);
    enableAll(aux, {"Pattern Modulation", "Probability Row"});
    EXPECT_EQ(pinKeys(*aux.op->getInlets()), (std::vector<int>{100, 101, 102, 501, 404}));
}

TEST(StepSequencerOperator, QueueingPostsRequestsAndTriggersByConduct)
{
    struct Case
    {
        int conduct;
        int index;
        std::vector<std::tuple<int, int, int>> expected; // sub-command, value, flag
    };
    // Under "Play" a change posts two events: a request (sub-command 1), then a trigger
    // (sub-command 2). Under "Auto" only the trigger is posted. An index of -1 never gives a
    // trigger, and only "Play" turns it into a request for none.
    const Case cases[] = {
        {StepSequencerOperator::autoConduct, 3, {{2, 3, 1}}},
        {StepSequencerOperator::autoConduct, -1, {}},
        {StepSequencerOperator::playConduct, 3, {{1, 3, 0}, {2, 3, 1}}},
        {StepSequencerOperator::playConduct, -1, {{1, -1, 0}}},
        {StepSequencerOperator::timelineConduct, 3, {}},
        {StepSequencerOperator::modulateConduct, 3, {}},
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps events of one case out of the next; the id 7 comes back as
        // the target of the event.
        SequencerRig<AuxStepSequencerOperator> rig(7);
        rig.op->conduct().setValue(c.conduct);
        rig.op->queuePatternChange(c.index);

        std::vector<std::tuple<int, int, int>> posted;
        InnerEvent event;
        while (rig.pendingEvents(event))
        {
            EXPECT_EQ(event.kind, 2);
            EXPECT_EQ(event.target, 7);
            posted.emplace_back(event.subCommand, (int)event.value, event.flag);
        }
        EXPECT_EQ(posted, c.expected) << c.conduct << " " << c.index;
    }

    SequencerRig<AuxStepSequencerOperator> play;
    play.op->conduct().setValue(StepSequencerOperator::playConduct);
    // A start posts the trigger alone, with flag 0 where a change sets 1. The start with -1 posts
    // nothing, so the queue is empty after one event.
    play.op->queuePatternStart(2);
    play.op->queuePatternStart(-1);
    InnerEvent event;
    ASSERT_TRUE(play.pendingEvents(event));
    EXPECT_EQ(std::make_tuple((int)event.subCommand, (int)event.value, (int)event.flag), std::make_tuple(2, 2, 0));
    EXPECT_FALSE(play.pendingEvents(event));
}

TEST(StepSequencerOperator, StopAllPostsOneRequestForEachSequencerInPlayInOneBatch)
{
    SequencerRig<AuxStepSequencerOperator> a(1), b(2), c(3);
    a.op->conduct().setValue(StepSequencerOperator::playConduct);
    c.op->conduct().setValue(StepSequencerOperator::playConduct);

    // A queue apart from those of the rigs, so that a single dispatch shows the whole batch in
    // order.
    events::InnerEventQueue queue;
    queue.setEnabled(true);
    StepSequencerOperator::queueStopAll({a.op.get(), b.op.get(), c.op.get()}, queue);

    SequencerRig<AuxStepSequencerOperator>::Collector collector;
    queue.setHandler(StepSequencerOperator::innerEventKind, &collector);
    dataflow::CallState state(256, 1000, true, 0, 0);
    queue.dispatch(state);
    // The second sequencer was left at its initial conduct, so only ids 1 and 3 get an event. The
    // value -1 is the same request for none that a single sequencer posts.
    ASSERT_EQ(collector.events.size(), 2u);
    EXPECT_EQ(collector.events[0].target, 1);
    EXPECT_EQ(collector.events[1].target, 3);
    for (const auto& e : collector.events)
        EXPECT_EQ(std::make_tuple((int)e.subCommand, (int)e.value), std::make_tuple(1, -1));
}

TEST(StepSequencerOperator, PlayRequestsSwitchAtTheQuantizePointAndUnknownPatternsStop)
{
    SequencerRig<AuxStepSequencerOperator> rig;
    auto& pattern = rig.pattern();
    pattern.control()->setValue(SeqStepCalculator::toggle);
    rig.op->conduct().setValue(StepSequencerOperator::playConduct);
    // Made before the first tick, so that a pattern sent too early would be counted as well.
    auto& patternOut = rig.probe(StepSequencerOperator::patternOutlet);

    rig.run(0, 10);
    rig.op->queuePatternChange(0);
    // The end is excluded, so tick 3840 is the last one run. The request made at tick 10 has to
    // wait for it, and the single arrival shows that nothing was sent before.
    rig.run(10, 3841);
    EXPECT_EQ(rig.op->currentPatternIndex(), 0);
    ASSERT_EQ(patternOut.received.size(), 1u);
    EXPECT_EQ(patternOut.received[0].tick, 3840);
    EXPECT_EQ(patternOut.received[0].value, "int 0");

    // A launch of a pattern that does not exist is a request for none.
    rig.op->queuePatternChange(9);
    // Runs up to and including tick 7680, one more stretch of 3840 ticks, so that the next
    // quantize point is reached.
    rig.run(3841, 7681);
    EXPECT_EQ(rig.op->currentPatternIndex(), -1);
    EXPECT_EQ(patternOut.values().back(), "undefined");
}

TEST(StepSequencerOperator, EditsBetweenTicksKeepOnlyTheNewestSnapshot)
{
    SequencerRig<AuxStepSequencerOperator> rig;
    // Lets the playback take a first snapshot into use, so that the count below covers one in use
    // as well as one pending.
    rig.tick(0);
    auto* patterns = rig.op->getPatterns();
    patterns->addPattern(1);
    patterns->removePattern(1); // the removed pattern passes from snapshot to snapshot
    patterns->addPattern(2);
    for (int edit = 0; edit < 3; ++edit)
        patterns->broadcast();

    // The one in use and one pending.
    EXPECT_EQ(rig.op->getSnapshotQueue().getNumAlive(), 2);
    // The tick takes up the newest snapshot. The replaced one stays alive until the next push,
    // after which there are again two: the one in use and the one just pushed.
    rig.tick(1);
    EXPECT_EQ(rig.op->getResolver().resolve(), patterns->find(0));
    patterns->broadcast();
    EXPECT_EQ(rig.op->getSnapshotQueue().getNumAlive(), 2) << "the snapshot passed is freed by the next push";
}

TEST(StepSequencerOperator, PatternsSaveAndLoadWithTheModuleAndAModuleWithoutThemFails)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    rig.op->getPatterns()->addPattern(3);
    rig.pattern(3).steps()->setValue(7);

    juce::XmlElement module("Module");
    rig.op->savePersistables(module, false);
    ASSERT_NE(module.getChildByName("Patterns"), nullptr);

    SequencerRig<MonoStepSequencerOperator> other;
    ASSERT_TRUE(other.op->loadPersistables(module, false));
    // The second rig starts with pattern 0 alone, so pattern 3 and its step count can only come
    // from the saved module.
    EXPECT_EQ(other.op->getPatterns()->getIndices(), (std::vector<int>{0, 3}));
    EXPECT_EQ(other.pattern(3).steps()->getValue(), 7);

    // The same element that loaded a moment ago now lacks only its patterns, so the failure can
    // have no other cause.
    module.removeChildElement(module.getChildByName("Patterns"), true);
    EXPECT_FALSE(other.op->loadPersistables(module, false));
}

TEST(StepSequencerOperator, AuxOutputsFollowTheTriggerModesAndTheAuxRange)
{
    SequencerRig<AuxStepSequencerOperator> rig;
    auto& pattern = rig.pattern();
    pattern.quantize()->setValue(21);
    rig.op->conduct().setValue(StepSequencerOperator::autoConduct);
    // Every step holds 80, above the range limit of 50 set below, while only step 1 has its
    // trigger on. A wrong step and a missing limit would both show.
    for (int step = 0; step < 16; ++step)
        pattern.auxRow(0)->setValue(step, 80);
    pattern.auxTriggerRow(0)->setValue(1, 1);
    rig.op->auxRange(0).setMaximum(50, true);
    auto& aux1 = rig.probe(StepSequencerOperator::aux1Outlet);

    // "None": only the step whose trigger row is on; narrowed to 50.
    rig.run(0, 960);
    EXPECT_EQ(aux1.values(), std::vector<std::string>{"float 50"});

    // "Invert": every step but that one, over the next pass.
    rig.run(960, 480 * 16);
    aux1.received.clear();
    rig.op->auxTriggerMod(0).setValue(3);
    rig.run(480 * 16, 480 * 32);
    EXPECT_EQ(aux1.values().size(), 15u);
}

TEST(StepSequencerOperator, AnAuxStepSoundsByItsProbability)
{
    for (const int probability : {100, 0})
    {
        SequencerRig<AuxStepSequencerOperator> rig;
        auto& pattern = rig.pattern();
        pattern.quantize()->setValue(21);
        // With this mode the steps sound although no trigger row is set, which leaves the
        // probability as the only thing that can silence them.
        rig.op->auxTriggerMod(0).setValue(1);
        for (int step = 0; step < 16; ++step)
            dynamic_cast<AuxStepSequencerPattern&>(pattern).probabilityRow()->setValue(step, probability);
        auto& aux1 = rig.probe(StepSequencerOperator::aux1Outlet);
        auto& steps = rig.probe(StepSequencerOperator::stepOutlet);
        rig.run(0, 480 * 4);
        // The step outlet reports all four steps even at probability 0: only the aux output is
        // held back, and the sequence moves on.
        EXPECT_EQ(steps.values().size(), 4u);
        EXPECT_EQ(aux1.values().size(), probability == 100 ? 4u : 0u);
    }
}

TEST(StepSequencerOperator, ThePlayCursorShowsTheProgressOfTheStepOnceAStepStarted)
{
    SequencerRig<AuxStepSequencerOperator> rig;
    rig.pattern().quantize()->setValue(21);
    rig.pattern().duration()->setValue(14); // 240 ticks
    rig.tick(0, false);
    EXPECT_FALSE(rig.op->playCursor().active.load());

    // The last tick run is 120, so the progress is 120 / 240 = 0.5.
    rig.run(0, 121);
    EXPECT_TRUE(rig.op->playCursor().active.load());
    EXPECT_FLOAT_EQ(rig.op->playCursor().progress.load(), 0.5f);
}

TEST(StepSequencerOperator, InletsEditTheResolvedPattern)
{
    SequencerRig<AuxStepSequencerOperator> rig;
    auto& values = rig.engine.factory;
    auto& pattern = rig.pattern();

    EXPECT_TRUE(rig.receive(201, values.makeInt(40)));
    // A new pattern has 16 steps, so 40 is limited to 15. Out-of-range numbers are accepted and
    // limited, whereas an unknown direction name further down is refused.
    EXPECT_EQ(pattern.begin()->getValue(), 15) << "begin above steps - 1";
    EXPECT_TRUE(rig.receive(207, values.makeInt(25)));
    EXPECT_EQ(pattern.duration()->getValue(), 20) << "duration beyond the table";
    EXPECT_TRUE(rig.receive(206, values.makeString("Pendulum", 8)));
    EXPECT_EQ(pattern.direction()->getValue(), 4);
    EXPECT_FALSE(rig.receive(206, values.makeString("Sideways", 8)));
    // A plain number goes to step 0 of the row; a tuple of two names the index first and the value
    // second.
    EXPECT_TRUE(rig.receive(403, values.makeInt(3)));
    EXPECT_EQ(pattern.countRow()->getValue(0), 3);

    // Writes never leave the row: index 1024 is refused.
    auto* change = values.makeTuple(2);
    change->set(0, values.makeInt(1024));
    change->set(1, values.makeInt(2));
    EXPECT_FALSE(rig.receive(403, change));

    // "write pattern index" picks the edited pattern; an unknown index falls back.
    rig.op->getPatterns()->addPattern(1);
    rig.op->getPatterns()->broadcast();
    // The resolver sees the added pattern only after a tick has taken up the broadcast snapshot.
    // Without this tick, index 1 would still be unknown and the edit would fall back.
    rig.tick(0, false);
    EXPECT_TRUE(rig.receive(100, values.makeInt(1)));
    EXPECT_TRUE(rig.receive(200, values.makeInt(8)));
    EXPECT_EQ(rig.pattern(1).steps()->getValue(), 8);
    EXPECT_TRUE(rig.receive(100, values.makeInt(9)));
    EXPECT_EQ(rig.op->getResolver().resolve(), &pattern);
}

TEST(StepSequencerOperator, SelectionsAreListedAsAddedAndRemovedWhole)
{
    SequencerRig<AuxStepSequencerOperator> rig;
    int views[2];
    auto* a = reinterpret_cast<seq::SeqObjectSelection*>(&views[0]);
    auto* b = reinterpret_cast<seq::SeqObjectSelection*>(&views[1]);

    // Removing a selection that was never added must leave the list as it is.
    rig.op->removeSelection(a);
    EXPECT_TRUE(rig.op->getSelections().empty());
    rig.op->addSelection(a);
    rig.op->addSelection(b);
    rig.op->addSelection(a);
    EXPECT_EQ(rig.op->getSelections(), (std::vector<seq::SeqObjectSelection*>{a, b, a}));
    // The pointer was added twice, and one removal takes out both entries.
    rig.op->removeSelection(a);
    EXPECT_EQ(rig.op->getSelections(), (std::vector<seq::SeqObjectSelection*>{b}));
}

TEST(StepSequencerOperator, EditorValuesAddTheOperatorsOffsetsAsThePlaybackDoes)
{
    SequencerRig<MonoStepSequencerOperator> mono;
    auto& pattern = dynamic_cast<PitchStepSequencerPattern&>(mono.pattern());
    struct VelocityCase
    {
        double row;
        int mod, expected;
    };
    // The sum is held within 1 to 127: 3 - 5 = -2 becomes 1, 120 + 20 = 140 becomes 127, and 64 +
    // 10 = 74 stays.
    for (const auto& c : {VelocityCase{3, -5, 1}, VelocityCase{120, 20, 127}, VelocityCase{64, 10, 74}})
    {
        pattern.velocityRow()->setValue(0, c.row);
        mono.op->velocityMod().setValue(c.mod);
        EXPECT_EQ(mono.op->velocityAt(0, pattern), c.expected) << c.row << " " << c.mod;
    }

    struct RootCase
    {
        int tonic, mod, expected;
    };
    // The root wraps around the octave instead of stopping at its ends: 11 + 3 = 14 becomes 2, and
    // 0 - 1 = -1 becomes 11.
    for (const auto& c : {RootCase{11, 3, 2}, RootCase{0, -1, 11}})
    {
        pattern.tonic()->setValue(c.tonic);
        mono.op->tonicMod().setValue(c.mod);
        EXPECT_EQ(mono.op->rootOf(pattern), c.expected) << c.tonic << " " << c.mod;
    }

    SequencerRig<GridStepSequencerOperator> grid;
    auto& gridPattern = dynamic_cast<GridStepSequencerPattern&>(grid.pattern());
    gridPattern.velocityRow(2)->setValue(5, 120);
    grid.op->velocityMod().setValue(20);
    EXPECT_EQ(grid.op->velocityAt(2, 5, gridPattern), 127);
    // Parts count from 0 in the calls but from 1 in the saved names, so index 2 is "part3Note".
    // The addresses are compared to show that it is the very same attribute.
    EXPECT_EQ(&grid.op->partNote(2), grid.op->findPersistable("part3Note"));
    EXPECT_EQ(grid.op->partNoteValue(2), 62);
}

TEST(StepSequencerOperator, WithFollowPatternOffPlaybackLeavesTheEditorsPatternAlone)
{
    // Declared before the rig because it must outlive it, and not started yet, so the ticks below
    // run without any hand-over.
    juce::TimeSliceThread jobs("jobs");
    SequencerRig<AuxStepSequencerOperator> rig(1, &jobs);
    prepareInstantSwitching(rig);
    rig.op->followPattern().setValue(false);
    // Made after the preparation, whose own broadcast would otherwise be the first entry.
    SelectionRecorder recorder(*rig.op->getPatterns());

    rig.op->queuePatternChange(1);
    rig.run(0, 10);
    ASSERT_EQ(rig.op->currentPatternIndex(), 1);

    // The message manager must be there before the jobs thread posts to it, or the hand-over is dropped.
    testsupport::MessageLoop loop;
    jobs.startThread();
    // The predicate is expected to stay false, so this waits out the full 300 ms.
    EXPECT_FALSE(loop.runUntil([&] { return !recorder.selected.empty(); }, 300));
    EXPECT_EQ(rig.op->getPatterns()->getSelectedIndex(), 0);

    // Switched on again, the next switch is followed, and only that one.
    rig.op->followPattern().setValue(true);
    rig.op->queuePatternChange(2);
    rig.run(10, 20);
    EXPECT_TRUE(loop.runUntil([&] { return rig.op->getPatterns()->getSelectedIndex() == 2; }, 3000));
    // Pattern 1 was played while following was off; its absence here shows that the switch was not
    // kept and delivered late.
    EXPECT_EQ(recorder.selected, std::vector<int>{2});
    jobs.stopThread(2000);
}

TEST(StepSequencerOperator, TwoSwitchesWithinOneFollowPeriodSelectOnlyTheLast)
{
    // The jobs thread is held back until both switches have played, as if
    // they came within one 50 ms period.
    juce::TimeSliceThread jobs("jobs");
    SequencerRig<AuxStepSequencerOperator> rig(1, &jobs);
    prepareInstantSwitching(rig);
    SelectionRecorder recorder(*rig.op->getPatterns());

    rig.op->queuePatternChange(1);
    rig.run(0, 10);
    // Confirms that pattern 1 really played; otherwise its absence from the recorded selections
    // would prove nothing.
    ASSERT_EQ(rig.op->currentPatternIndex(), 1);
    rig.op->queuePatternChange(2);
    rig.run(10, 20);
    ASSERT_EQ(rig.op->currentPatternIndex(), 2);

    // The message manager must be there before the jobs thread posts to it, or the hand-over is dropped.
    testsupport::MessageLoop loop;
    jobs.startThread();
    EXPECT_TRUE(loop.runUntil([&] { return rig.op->getPatterns()->getSelectedIndex() == 2; }, 3000));
    // The predicate never holds, so the loop keeps delivering messages for 150 ms, three follow
    // periods.
    loop.runUntil([] { return false; }, 150); // room for a stray hand-over of pattern 1
    EXPECT_EQ(recorder.selected, std::vector<int>{2}) << "pattern 1 is never shown";
    // Stops the thread while the loop, the recorder and the rig it works with still exist; they
    // are destroyed in that order after this line.
    jobs.stopThread(2000);
}

TEST(StepSequencerOperator, ChannelAndTonicModLoadClampedIntoTheirRanges)
{
    struct Case
    {
        const char* attribute;
        const char* saved;
        int loaded;
    };
    const Case cases[] = {
        {"channel", "0", 1},    {"channel", "17", 16},    {"channel", "-5", 1},
        {"tonicMod", "13", 12}, {"tonicMod", "-13", -12}, {"tonicMod", "5", 5},
    };

    // Saves a valid module, overwrites the text of one element and loads it into a new sequencer,
    // so the value reaches the attribute by loading and not through a setter that might limit it
    // first.
    for (const auto& c : cases)
    {
        SequencerRig<MonoStepSequencerOperator> source;
        juce::XmlElement module("Module");
        source.op->savePersistables(module, false);
        // The element name is the attribute name with a capital first letter: "tonicMod" is saved
        // as "TonicMod".
        const auto element =
            juce::String(c.attribute).substring(0, 1).toUpperCase() + juce::String(c.attribute).substring(1);
        auto* saved = module.getChildByName(element);
        ASSERT_NE(saved, nullptr) << element;
        saved->deleteAllTextElements();
        saved->addTextElement(c.saved);

        SequencerRig<MonoStepSequencerOperator> mono;
        ASSERT_TRUE(mono.op->loadPersistables(module, false)) << c.attribute << " " << c.saved;
        auto& attribute = juce::String(c.attribute) == "channel" ? mono.op->channel() : mono.op->tonicMod();
        EXPECT_EQ(attribute.getValue(), c.loaded) << c.attribute << " " << c.saved;
    }

    // The grid kind has a channel of its own.
    for (const auto& c : cases)
    {
        // The table is shared with the loop above; only its channel rows apply here.
        if (juce::String(c.attribute) != "channel")
            continue;
        SequencerRig<GridStepSequencerOperator> source;
        juce::XmlElement module("Module");
        source.op->savePersistables(module, false);
        auto* saved = module.getChildByName("Channel");
        ASSERT_NE(saved, nullptr);
        saved->deleteAllTextElements();
        saved->addTextElement(c.saved);

        SequencerRig<GridStepSequencerOperator> grid;
        ASSERT_TRUE(grid.op->loadPersistables(module, false));
        EXPECT_EQ(grid.op->getChannel(), c.loaded) << c.saved;
    }
}

namespace
{
/** Writes every integer that reaches it into the sequencer's begin offset, as a cable into that inlet would. */
class BeginOffsetWriter : public Operator
{
public:
    // The id 900 differs from the ids of the rig's operator and of its probes, which start at
    // 1000; cables are named by these ids. The target is held by reference and must outlive the
    // writer.
    BeginOffsetWriter(testsupport::OperatorEngine& engine, StepSequencerOperator& target)
        : Operator(900, 900, 96, nullptr, engine.common), sequencer(target)
    {
        getInlets()->addPin(0, {}, Pins::data, true);
    }

    bool doReceive(int, const vm::Object* value, dataflow::CallState&) override
    {
        // Other values are accepted but ignored; the pattern outlet also sends "undefined" when
        // playback stops.
        if (value->getTag() == vm::tagInt)
            sequencer.beginMod().setValue((int)vm::toInt(value));
        return true;
    }

    StepSequencerOperator& sequencer;
};
} // namespace

TEST(StepSequencerOperator, OffsetsAndPatternFieldsEditedWithinAStepShapeTheNextStep)
{
    SequencerRig<AuxStepSequencerOperator> rig;
    auto& pattern = rig.pattern();
    pattern.quantize()->setValue(21);
    pattern.duration()->setValue(14); // 240 ticks
    auto& steps = rig.probe(StepSequencerOperator::stepOutlet);

    // Stops in the middle of step 0, which runs from tick 0 to 240, so that the edits fall within
    // a step.
    rig.run(0, 100);
    rig.op->beginMod().setValue(4);
    pattern.duration()->setValue(12); // 480 ticks, from the next step on
    rig.run(100, 300);
    pattern.direction()->setValue(SeqStepCalculator::reverseDirection);
    rig.run(300, 1300);

    std::vector<std::pair<std::int64_t, std::string>> got;
    for (const auto& a : steps.received)
        got.emplace_back(a.tick, a.value);
    // Step 0 keeps its 240 ticks despite the edit. The step at 240 jumps to the shifted begin 4
    // and lasts the new 480 ticks. At 720 the reversed direction would lead to 3, below the begin,
    // so it wraps to 15, and 14 follows at 1200.
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::string>>{
                       {0, "int 0"}, {240, "int 4"}, {720, "int 15"}, {1200, "int 14"}}));
}

TEST(StepSequencerOperator, AStepSeesTheOffsetsItsTickBeganWithThoughThePatternOutputChangesThem)
{
    SequencerRig<AuxStepSequencerOperator> rig;
    prepareInstantSwitching(rig);
    rig.pattern(2).duration()->setValue(14); // 240 ticks

    // The pattern output comes back to the begin offset within the tick that starts the first step.
    BeginOffsetWriter writer(rig.engine, *rig.op);
    // Connected by hand because the rig makes only probes by itself; kind 0 matches the writer's
    // data inlet 0.
    rig.wiring.connect(*rig.op, StepSequencerOperator::patternOutlet, writer, 0);
    auto& steps = rig.probe(StepSequencerOperator::stepOutlet);

    rig.op->queuePatternChange(2);
    rig.run(0, 500);

    std::vector<std::pair<std::int64_t, std::string>> got;
    for (const auto& a : steps.received)
        got.emplace_back(a.tick, a.value);
    // The switch at tick 0 sends 2, which the writer stores as begin offset at once, yet the first
    // step is still 0. The offset counts from tick 240: step 1 would lie below the begin, so 2
    // plays, then 3.
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::string>>{{0, "int 0"}, {240, "int 2"}, {480, "int 3"}}));
    // The rig cleans up its own probes and operator only, so a receiver made by the test has to be
    // cleaned here.
    writer.cleanRunState();
}
