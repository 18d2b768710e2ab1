/*
 * Plays a small document under a scripted 120 BPM transport and checks that pattern switches and
 * an automation curve land where the timeline puts them. buildDocument fills the document, which
 * then goes through XML and back, so what plays is the loaded copy. The block loop moves the play
 * head by hand and gathers note-ons from the returned MIDI, curve values through CurveMappings and
 * text from the print buffer. The runtime snapshot is rebuilt after loading, and the message loop
 * runs before the first block.
 */
#include "BlockProcessingRig.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "core/document/DocumentState.h"
#include "operators/MidiOutputOperator.h"
#include "operators/PrintOperator.h"
#include "patch/Patch.h"
#include "patch/cables/CableId.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "patterns/RtPlaylist.h"
#include "sequencers/StepSequencerOperator.h"
#include "support/MessageLoop.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/MidiDeviceAttribute.h"
#include "values/attributes/PodAttrBase.h"
#include "values/grids/RowAttr.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

constexpr int monoSequencerType = 1, midiOutputType = 7, automationType = 60;
constexpr std::int64_t bar = 3840;          // ticks of a 4/4 bar
constexpr double samplesPerTick = 22.96875; // 44.1 kHz at 120 BPM: 22050 samples a quarter, 960 ticks
constexpr int curveId = 1;

/** What the sequencer module hands the controller mappings for the curve, tick by tick. */
struct CurveMappings : SequencerModule::Mappings
{
    void handlePluginParameter(int, double) override {}
    void handleNoteOn(int, int) override {}
    void handleNoteOff(int, int) override {}
    void handleMidiCc(int, int, int) override {}
    void handleAutomationCurve(int id, double value) override
    {
        // Values past the end of the array are dropped. The run covers about 3.5 bars, or 13440
        // ticks, so 32768 slots leave ample room.
        if (id == curveId && count < (int)values.size())
            values[(size_t)count++] = value;
    }

    std::array<double, 32768> values{};
    int count = 0;
};

Operator* make(Patch& patch, int type, int x = 0)
{
    return patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), type, 0, -1, x, 0,
                                           nullptr);
}

// Finds an operator again after the document was reloaded, when pointers from buildDocument must
// no longer be used. Gives null if the patch has none of that type.
Operator* firstOfType(Patch& patch, int type)
{
    for (auto* op : patch.getAllOperators())
        if (op->getType() == type)
            return op;
    return nullptr;
}

/**
    A document with a mono sequencer on the timeline: three clips of one bar,
    patterns 0, 1 and 2 one after the other, each pattern a quarter-note pulse
    of its own pitch (60, 62, 64) to the host; and a curve rising from 0 to 1
    over the first two bars, read by an "automation" operator into a "print".
*/
void buildDocument(DocumentParts& parts)
{
    auto& patch = parts.getPatch();
    // The cast yields null both for a failed creation and for an unexpected class, so the one
    // assertion covers both. ASSERT macros also require this function to return void.
    auto* sequencer = dynamic_cast<StepSequencerOperator*>(make(patch, monoSequencerType));
    ASSERT_NE(sequencer, nullptr);
    sequencer->conduct().setValue(PatternSetter::timelineConduct);

    auto& patterns = *sequencer->getPatterns();
    for (int index = 0; index < 3; ++index)
    {
        if (!patterns.contains(index))
        {
            ASSERT_NE(patterns.addPattern(index), nullptr);
        }
        auto& pattern = dynamic_cast<MonoStepSequencerPattern&>(*patterns.find(index));
        pattern.quantize()->setValue(21);
        pattern.duration()->setValue(10);
        for (int step = 0; step < 16; ++step)
        {
            pattern.triggerRow()->setValue(step, 1);
            pattern.pitchRow()->setValue(step, 60 + 2 * index);
            pattern.gateRow()->setValue(step, 50);
            pattern.velocityRow()->setValue(step, 100);
        }
    }
    // Clip by clip the pattern index, start and length are 0, 0, 3840, then 1, 3840, 3840, then 2,
    // 7680, 3840, so the clips touch without a gap.
    for (int index = 0; index < 3; ++index)
        patterns.getArrangement().addClip(arrange::ClipData{index, index * bar, bar});

    auto* output = dynamic_cast<MidiOutputOperator*>(make(patch, midiOutputType, 100));
    ASSERT_NE(output, nullptr);
    output->getDeviceAttribute().setValue("Host");
    ASSERT_TRUE(patch.addCable(patch::CableId(sequencer->getId(), 100, output->getId(), 0, 1)));

    auto& curves = parts.getAutomationCurves();
    auto* curve = curves.createCurve(curveId, curves.uniqueName());
    // The first segment leaves 0.0 and lasts 7680 ticks. The second has no length and only fixes
    // the value 1.0 that the rise ends on.
    curve->insertSegment(-1, 0.0, 0.5, 2 * bar);
    curve->insertSegment(-1, 1.0, 0.5, 0);

    auto* automation = make(patch, automationType, 200);
    ASSERT_NE(automation, nullptr);
    dynamic_cast<AttrInt&>(*automation->findPersistable("curveId")).setValue(curveId);
    auto* print = make(patch, PrintOperator::printType, 300);
    ASSERT_TRUE(patch.addCable(patch::CableId(automation->getId(), 0, print->getId(), 0, 0)));

    // The sequencer's lane refers to an operator id, the automation lane to a curve id.
    auto& lanes = parts.getLanes();
    lanes.insertLane(std::make_unique<arrange::Lane>(arrange::Lane::sequencerLane, sequencer->getId()), -1);
    lanes.insertLane(std::make_unique<arrange::Lane>(arrange::Lane::automationLane, curveId), -1);
}

} // namespace

TEST(ArrangementPlayback, TheTimelineSwitchesPatternsAtClipStartsAndTheCurveReachesOperatorAndMappingsAlike)
{
    BlockRig rig;
    testsupport::MessageLoop loop;
    auto& parts = rig.core->getDocumentParts();
    buildDocument(parts);
    // A failed ASSERT inside buildDocument returns only from that function, so the test has to
    // stop itself here.
    if (HasFatalFailure())
        return;

    // Through a preset: save the document and load it back.
    auto& document = rig.core->getDocumentState();
    const auto saved = document.toXml();
    document.loadXml(*saved, {});
    auto& patch = parts.getPatch();
    auto* sequencer = dynamic_cast<pattern::RtPlaylist::Sequencer*>(firstOfType(patch, monoSequencerType));
    ASSERT_NE(sequencer, nullptr);
    ASSERT_EQ(sequencer->getPatterns()->getArrangement().size(), 3);
    ASSERT_EQ(parts.getAutomationCurves().getNumCurves(), 1);
    ASSERT_EQ(parts.getLanes().size(), 2);
    parts.rebuildRuntimeSnapshot();
    // The condition never holds, so the loop runs for its full time limit.
    loop.runUntil([] { return false; }, 100); // the playback takes the loaded curve on the message thread

    CurveMappings mappings;
    auto* module = rig.core->getRuntime().getSequencerModule();
    // The services are copied, changed in one field and set again, which keeps the others. This
    // takes the place of the rig's own event probe.
    auto services = module->getServices();
    services.mappings = &mappings;
    module->setServices(services);

    ScriptedPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(120.0);
    head.position.setPpqPosition(0.0);
    // The play head is in place before prepare, whose empty block therefore plays samples 0 to
    // 511. That is why blockStart begins at 512.
    rig.core->setPlayHead(&head);
    rig.prepare(512);
    // Drops what the preparing block produced, here and in the print buffer, so that both series
    // start at sample 512. Index 3840 is therefore near tick 3862, where the curve stands at about
    // 0.503, inside the tolerance of 0.01 used below.
    mappings.count = 0;
    rig.core->getRuntime().getPrintBuffer().readAll();

    std::vector<std::pair<double, int>> noteOns; // (tick, pitch)
    std::vector<double> printed;
    std::int64_t blockStart = 512;
    while (blockStart < (std::int64_t)(3.5 * bar * samplesPerTick))
    {
        head.position.setPpqPosition(double(blockStart) / 22050.0);
        for (const auto metadata : rig.process(512))
            if (metadata.getMessage().isNoteOn())
                noteOns.emplace_back(double(blockStart + metadata.samplePosition) / samplesPerTick,
                                     metadata.getMessage().getNoteNumber());
        // The returned buffer is also the next block's input; left filled, its notes would be fed
        // back as host MIDI.
        rig.midi.clear();
        for (const auto& line : rig.core->getRuntime().getPrintBuffer().readAll())
            printed.push_back(juce::String(line.second).getDoubleValue());
        blockStart += 512;
    }
    // The head is destroyed before the rig, so the core must let go of it first.
    rig.core->setPlayHead(nullptr);

    // Each pattern's pitch sounds from its clip's start to the next clip's.
    ASSERT_FALSE(noteOns.empty());
    for (const auto& [tick, pitch] : noteOns)
    {
        // The extra tick absorbs rounding: a note at tick 3839.6 still counts for clip 1. A note
        // after the last clip would give clip 3 and pitch 66, which no pattern plays, so silence
        // after tick 11520 is checked too.
        const int clip = (int)std::floor((tick + 1.0) / (double)bar);
        EXPECT_EQ(pitch, 60 + 2 * clip) << "note at tick " << tick;
    }
    // Starts at clip 1 because the first note of clip 0 belongs to the preparing block, whose MIDI
    // is discarded.
    for (int clip = 1; clip < 3; ++clip)
    {
        const auto first = std::find_if(noteOns.begin(), noteOns.end(),
                                        [clip](const auto& note) { return note.second == 60 + 2 * clip; });
        ASSERT_NE(first, noteOns.end()) << clip;
        EXPECT_NEAR(first->first, (double)(clip * bar), 1.5) << "pattern " << clip << " starts with its clip";
    }

    // The operator prints the values the mappings got, tick for tick: one snapshot feeds both.
    ASSERT_GT(mappings.count, (int)(3 * bar));
    ASSERT_GE((int)printed.size(), mappings.count - 2);
    // Lines the two series up at their ends, as the printed one may be up to two values short.
    // With 13400 mapped and 13398 printed values the offset is 2, and printed[0] is compared with
    // values[2].
    const auto offset = mappings.count - (int)printed.size();
    for (int i = std::max(0, offset); i < mappings.count; i += 97)
        EXPECT_NEAR(printed[(size_t)(i - offset)], mappings.values[(size_t)i], 1e-6) << i;

    // The curve rises linearly over two bars, then holds its final value.
    EXPECT_NEAR(mappings.values[(size_t)bar], 0.5, 0.01);
    EXPECT_DOUBLE_EQ(mappings.values[(size_t)mappings.count - 1], 1.0);
    EXPECT_DOUBLE_EQ(printed.back(), 1.0);
}
