/*
 * Plays a held chord through a patch of MIDI input, arpeggiator and MIDI output, and collects the
 * note-ons that come back to the host. playHeldChord() builds and wires the patch, sends the
 * document through a save and a load, and then processes audio blocks one after another. The two
 * tests differ in a single setting of the arpeggiator, the trigger value.
 */
#include "BlockProcessingRig.h"
#include "core/document/DocumentState.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "patch/cables/CableId.h"
#include "patch/Patch.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <gtest/gtest.h>

namespace
{
bool connect(Patch& patch, int from, int outlet, int to, int inlet)
{
    // The caller does not say which kind of cable fits, so the three kinds are tried in turn and
    // the first valid one is added. False means that none could be.
    for (int kind = 0; kind < 3; ++kind)
    {
        const patch::CableId cable(from, outlet, to, inlet, kind);
        if (patch.isCableValid(cable) && patch.addCable(cable))
            return true;
    }
    return false;
}

/** The keys of the note-ons the host gets back while a C major chord is held from the first block. */
std::vector<int> playHeldChord(bool alwaysOn)
{
    BlockRig rig;
    auto& patch = rig.core->getDocumentParts().getPatch();
    auto* input = dynamic_cast<MidiInputOperator*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), MidiInputOperator::typeId, 0, -1, 0, 0, nullptr));
    auto* arp = dynamic_cast<ArpeggiatorOperator*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), ArpeggiatorOperator::typeId, 0, -1, 100, 0, nullptr));
    auto* output = dynamic_cast<MidiOutputOperator*>(
        patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 7, 0, -1, 200, 0, nullptr));
    // Setup failures return -1 or -2, which are not MIDI keys, so they fail both the exact
    // comparison and the test for an empty result.
    if (input == nullptr || arp == nullptr || output == nullptr)
        return {-1};
    input->getDeviceAttribute().setValue("Host");
    output->getDeviceAttribute().setValue("Host");
    // The one difference between the two tests; left at its default, the arpeggiator stays silent.
    if (alwaysOn)
        arp->triggerMod().setValue(1);
    if (!connect(patch, input->getId(), 0, arp->getId(), ArpeggiatorOperator::midiInletKey) ||
        !connect(patch, arp->getId(), ArpeggiatorOperator::midiOutletKey, output->getId(), 0))
        return {-2};

    // Through a preset: save the document and load it back.
    auto& document = rig.core->getDocumentState();
    const auto saved = document.toXml();
    // The operator pointers from above are not used after this point, because loading replaces the
    // document's content.
    document.loadXml(*saved, {});
    // Rebuilt after the load and before prepare(), so that processing runs on the loaded patch.
    rig.core->getDocumentParts().rebuildRuntimeSnapshot();
    rig.prepare(512);

    std::vector<int> keys;
    // The run covers 51200 samples. Steps of 11025 begin at 0, 11025, 22050, 33075 and 44100; a
    // sixth at 55125 would come too late.
    for (int block = 0; block < 100; ++block)
    {
        // The keys go in unsorted and without note-offs, so a rising 60 64 67 is the arpeggiator's
        // own order and the chord stays held.
        if (block == 0)
            for (int key : {67, 60, 64})
                rig.midi.addEvent(juce::MidiMessage::noteOn(1, key, (juce::uint8)100), 0);
        const auto& out = rig.process(512);
        for (const auto metadata : out)
            if (metadata.getMessage().isNoteOn())
                keys.push_back(metadata.getMessage().getNoteNumber());
        // Otherwise the next block would send the same note-ons again.
        rig.midi.clear();
    }
    return keys;
}
} // namespace

TEST(ArpeggiatorPlayback, AnArpeggiatorOfAPresetPlaysAHeldChordBackToTheHostUpwards)
{
    // An eighth at 120 BPM is 11025 samples: 100 blocks of 512 hold five steps.
    EXPECT_EQ(playHeldChord(true), (std::vector<int>{60, 64, 67, 60, 64}));
}

TEST(ArpeggiatorPlayback, ANewArpeggiatorWithDefaultsPlaysNothing)
{
    // An empty list also shows that the patch was set up, since a failed setup returns an entry.
    EXPECT_TRUE(playHeldChord(false).empty());
}
