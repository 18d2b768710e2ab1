/*
 * Plays step sequencers through the whole processor core and checks what comes out. The tests
 * cover note timing after a save and load, deletion and undo together with the playlist column,
 * launching a scene, and accessors that outlive their operator. Each test builds its own BlockRig,
 * edits the document through its parts, and in the playback tests rebuilds the runtime snapshot
 * before it processes blocks. A scripted play head supplies tempo and position.
 */
#include "BlockProcessingRig.h"
#include "core/document/DocumentState.h"
#include "foundation/undo/CompoundAction.h"
#include "library/ModuleActions.h"
#include "mappings/base/TriggerResponse.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "operators/MidiOutputOperator.h"
#include "patch/cables/CableId.h"
#include "patch/PatchActions.h"
#include "patch/Patch.h"
#include "patterns/PLRow.h"
#include "patterns/PatternKinds.h"
#include "patterns/Playlist.h"
#include "patterns/Patterns.h"
#include "patterns/RtPlaylist.h"
#include "sequencers/SequencerAccessors.h"
#include "sequencers/StepSequencerOperator.h"
#include "support/MessageLoop.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/MidiDeviceAttribute.h"
#include "values/grids/RowAttr.h"

#include <gtest/gtest.h>

namespace
{
// Returns the first match in the patch's own order, or null when no operator has the type.
Operator* firstOfType(Patch& patch, int type)
{
    for (auto* op : patch.getAllOperators())
        if (op->getType() == type)
            return op;
    return nullptr;
}
} // namespace

TEST(StepSequencerPlayback, AMonoSequencerOfAPresetPlaysItsNotesToTheHostAtTheirSamples)
{
    BlockRig rig;
    auto& patch = rig.core->getDocumentParts().getPatch();
    auto* sequencer = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 1, 0, -1, 0, 0, nullptr);
    ASSERT_NE(sequencer, nullptr);
    auto* output = dynamic_cast<MidiOutputOperator*>(
        patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 7, 0, -1, 100, 0, nullptr));
    ASSERT_NE(output, nullptr);
    // With this device the notes come back in the buffer that rig.process() returns, where the
    // loop below reads them.
    output->getDeviceAttribute().setValue("Host");

    // "Auto" plays pattern 0 at once: a quarter-note step of C3 on every step, half its length.
    auto& pattern = dynamic_cast<MonoStepSequencerPattern&>(
        *dynamic_cast<pattern::RtPlaylist::Sequencer*>(sequencer)->getPatterns()->find(0));
    pattern.quantize()->setValue(21);
    pattern.duration()->setValue(10);
    for (int step = 0; step < 16; ++step)
    {
        pattern.triggerRow()->setValue(step, 1);
        pattern.pitchRow()->setValue(step, 60);
        // A percentage of the step: 50 of a 22050-sample step ends the note after 11025 samples.
        pattern.gateRow()->setValue(step, 50);
        pattern.velocityRow()->setValue(step, 100);
    }
    const patch::CableId cable(sequencer->getId(), 100, output->getId(), 0, 1);
    // The && stops at an invalid cable, so addCable() is reached only by one that passed the
    // check.
    ASSERT_TRUE(patch.isCableValid(cable) && patch.addCable(cable));

    // Through a preset: save the document and load it back.
    auto& document = rig.core->getDocumentState();
    const auto saved = document.toXml();
    document.loadXml(*saved, {});
    // Searches by type because the pointers taken before the load may no longer stand for the
    // operators now in the patch.
    ASSERT_NE(firstOfType(patch, 1), nullptr);
    // Brings the runtime snapshot in line with the loaded patch before the first block is played.
    rig.core->getDocumentParts().rebuildRuntimeSnapshot();

    ScriptedPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(120.0);
    head.position.setPpqPosition(0.0);
    rig.core->setPlayHead(&head);
    rig.prepare(512);

    // A quarter note at 120 BPM and 44.1 kHz is 22050 samples; a tick about 23.
    std::vector<std::pair<std::int64_t, bool>> notes; // (sample, on)
    // rig.prepare() has already played the block at position 0, so the count goes on from 512.
    std::int64_t blockStart = 512;
    // 150 blocks reach sample 77312. Steps begin at 22050, 44100 and 66150, and their notes end
    // 11025 samples later, the last at 77175, so about six events remain after the leading
    // note-off is dropped, enough for the four required below.
    for (int block = 0; block < 150; ++block)
    {
        // Turns samples into quarter notes. The block at sample 22016 starts at about 0.9985, so
        // the step at 1.0 falls some 34 samples into it, and adding samplePosition to blockStart
        // gives its place in the song.
        head.position.setPpqPosition(double(blockStart) / 22050.0);
        const auto& out = rig.process(512);
        for (const auto metadata : out)
            if (metadata.getMessage().isNoteOnOrOff() && metadata.getMessage().getNoteNumber() == 60)
                notes.emplace_back(blockStart + metadata.samplePosition, metadata.getMessage().isNoteOn());
        // Empties the buffer so that this block's events are not counted again with the next.
        rig.midi.clear();
        blockStart += 512;
    }
    // The play head is a local declared after the rig and is destroyed first, so the core must let
    // go of its address here.
    rig.core->setPlayHead(nullptr);

    // The first note started in the block that prepared the core; its end comes first.
    while (!notes.empty() && !notes.front().second)
        notes.erase(notes.begin());
    ASSERT_GE(notes.size(), 4u);
    EXPECT_TRUE(notes[0].second);
    EXPECT_FALSE(notes[1].second);
    EXPECT_TRUE(notes[2].second);
    // Notes start and end on ticks, so a distance may be off by about one tick of 23 samples; 30
    // leaves room for that.
    EXPECT_NEAR((double)(notes[1].first - notes[0].first), 11025.0, 30.0) << "half the step";
    EXPECT_NEAR((double)(notes[2].first - notes[0].first), 22050.0, 30.0) << "one step";
}

TEST(StepSequencerPlayback, ADeletedSequencerTakesItsLaunchGridColumnAlongAndUndoBringsItsCellsBack)
{
    BlockRig rig;
    auto& parts = rig.core->getDocumentParts();
    auto& patch = parts.getPatch();
    auto& playlist = parts.getPlaylist();
    auto* sequencer = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 1, 0, -1, 0, 0, nullptr);
    ASSERT_NE(sequencer, nullptr);
    const int id = sequencer->getId();
    // The 3 is the row's id, and setCell() and getCell() below use that id, not the row's
    // position.
    playlist.insertRow(std::make_unique<pattern::PLRow>(3), -1);
    playlist.addColumn(id);
    PlaylistCell cell;
    cell.type = PlaylistCell::pattern;
    cell.patternIndex = 0;
    playlist.setCell(3, id, cell);

    // One action covers both the patch and the playlist, so a single perform() or undo() has to
    // keep the two in step.
    auto deletion = module::makeDeleteModulesAction(patch, parts.getLanes(), playlist, parts.getControllerMappings(),
                                                    0, {id}, {});
    ASSERT_TRUE(deletion->perform());
    EXPECT_FALSE(patch.hasOperator(id));
    EXPECT_FALSE(playlist.containsColumn(id));

    auto& document = rig.core->getDocumentState();
    const auto afterDeletion = document.toXml();

    ASSERT_TRUE(deletion->undo());
    ASSERT_NE(dynamic_cast<StepSequencerOperator*>(patch.findOperator(id)), nullptr);
    ASSERT_TRUE(playlist.containsColumn(id));
    // Asserted first because the next line reads through the optional.
    ASSERT_TRUE(playlist.getCell(3, id).has_value());
    EXPECT_EQ(playlist.getCell(3, id)->patternIndex, 0);

    // Saved while the sequencer was gone, the document names no column of it and loads.
    EXPECT_NO_THROW(document.loadXml(*afterDeletion, {}));
}

TEST(StepSequencerPlayback, ASceneLaunchedFromThePlaySinksChangesTheSequencersPattern)
{
    BlockRig rig;
    auto& parts = rig.core->getDocumentParts();
    auto& patch = parts.getPatch();
    auto& playlist = parts.getPlaylist();
    auto* op = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 1, 0, -1, 0, 0, nullptr);
    auto* sequencer = dynamic_cast<StepSequencerOperator*>(op);
    ASSERT_NE(sequencer, nullptr);
    // Under this setting the sequencer waits for a launch: after the first block its pattern index
    // is still -1, whereas the first test's sequencer starts pattern 0 by itself.
    sequencer->conduct().setValue(StepSequencerOperator::playConduct);
    sequencer->getPatterns()->addPattern(1)->quantize()->setValue(21);
    sequencer->getPatterns()->broadcast();

    playlist.insertRow(std::make_unique<pattern::PLRow>(3), -1);
    playlist.addColumn(op->getId());
    PlaylistCell cell;
    cell.type = PlaylistCell::pattern;
    cell.patternIndex = 1;
    playlist.setCell(3, op->getId(), cell);
    playlist.broadcast();
    // Comes after the new pattern and the cell that names it, so that the snapshot is made with
    // both in place.
    parts.rebuildRuntimeSnapshot();

    ScriptedPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(120.0);
    head.position.setPpqPosition(0.0);
    rig.core->setPlayHead(&head);
    rig.prepare(512);
    EXPECT_EQ(sequencer->currentPatternIndex(), -1);

    auto& runtime = rig.core->getRuntime();
    controller::PlaySinkProvider provider(playlist, patch, runtime.getRtPlaylist(), runtime.getInnerEventQueue());
    auto scene = provider.createSink(controller::makeSceneTag(3));
    ASSERT_NE(scene, nullptr);
    dataflow::CallState state(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit, true,
                              0, 0);
    // Fired between blocks, outside rig.process(). The four blocks that follow give the runtime
    // the chance to carry out the launch before the pattern index is read.
    dynamic_cast<controller::TriggerResponse&>(*scene).trigger(state);

    std::int64_t samples = 512;
    for (int block = 0; block < 4; ++block)
    {
        head.position.setPpqPosition(double(samples) / 22050.0);
        rig.process(512);
        samples += 512;
    }
    rig.core->setPlayHead(nullptr);
    // Row 3 holds pattern 1 for this sequencer, and that cell decides the result.
    EXPECT_EQ(sequencer->currentPatternIndex(), 1);

    // "followPattern": the editor's pattern follows playback, by way of the "jobs" thread.
    testsupport::MessageLoop loop;
    // This is the index selected for editing, separate from the playing one checked above. It
    // changes on a later message, so the loop waits for it up to a limit.
    EXPECT_TRUE(loop.runUntil([&] { return sequencer->getPatterns()->getSelectedIndex() == 1; }, 3000));
}

TEST(StepSequencerPlayback, AccessorsFindTheSequencerByIdOnEveryUse)
{
    BlockRig rig;
    auto& patch = rig.core->getDocumentParts().getPatch();
    auto* op = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 3, 0, -1, 0, 0, nullptr);
    auto* sequencer = dynamic_cast<StepSequencerOperator*>(op);
    ASSERT_NE(sequencer, nullptr);
    const int id = op->getId();

    // Both are given the patch and an id rather than the operator, so they can be kept across its
    // deletion.
    ArrangementAccessor arrangement(patch, id);
    seq::SeqObjectSelectionsOwnerAccessor selections(id, patch);
    EXPECT_EQ(arrangement.get(), &sequencer->getPatterns()->getArrangement());
    EXPECT_EQ(selections.get(), sequencer);

    auto deletion = makeDeleteModuleAction(patch, id);
    ASSERT_TRUE(deletion->perform());
    EXPECT_EQ(arrangement.get(), nullptr);
    EXPECT_EQ(selections.get(), nullptr);
    ASSERT_TRUE(deletion->undo());
    // Undo brings the operator back under its old id, so the same accessor finds it again. Only
    // non-null is checked, since the object need not be the one whose address was taken before.
    EXPECT_NE(arrangement.get(), nullptr);
}
