/*
 * Checks the MIDI pool from stored XML to undoable edits: saving and loading, refusing damaged
 * data, snapshots for a reader, unique names, channel text and the edit actions. Elements share
 * their MIDI files as constant objects, so a snapshot can keep a file alive after the pool has
 * dropped it, and an undone removal brings back the very same file. PoolSnapshotQueue works in two
 * steps: publish() offers the pool's present state, and getCurrent() changes only after
 * takeNewest(). Edits address elements by index and report by their result whether they applied.
 */
#include "PoolTestSupport.h"
#include "foundation/undo/NotifyAction.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolActions.h"
#include "timing/pools/PoolSnapshotQueue.h"

#include <gtest/gtest.h>

using namespace midi;

namespace
{
/** A file of the given tracks; each track holds (channel, note) note-ons with their note-offs, and an
 * optional name. */
std::shared_ptr<const juce::MidiFile> makeFile(std::vector<std::pair<juce::String, std::vector<int>>> tracks,
                                               double lengthTicks = 960)
{
    auto file = std::make_shared<juce::MidiFile>();
    // 960 ticks make a quarter note, so the default length of 960 is one quarter and 130 * 960 is
    // 130 quarters.
    file->setTicksPerQuarterNote(960);

    for (auto& [name, channels] : tracks)
    {
        juce::MidiMessageSequence sequence;

        // An unnamed track gets no name event at all, so its name later reads as absent and not as
        // an empty string. Meta event type 3 is the track name in the MIDI file standard.
        if (name.isNotEmpty())
            sequence.addEvent(juce::MidiMessage::textMetaEvent(3, name), 0);

        for (auto channel : channels)
        {
            // The caller chooses only the channel; note 60, velocity 100 and the start at tick 0
            // are fixed. The note-off sets the length of the file.
            sequence.addEvent(juce::MidiMessage::noteOn(channel, 60, static_cast<juce::uint8>(100)), 0);
            sequence.addEvent(juce::MidiMessage::noteOff(channel, 60), lengthTicks);
        }

        sequence.updateMatchedPairs();
        file->addTrack(sequence);
    }

    return file;
}

// Makes an element without adding it to the pool, which is left to the caller. Tests below rely on
// its red colour as the state before an edit.
std::shared_ptr<PoolElement> element(Pool& pool, const juce::String& name)
{
    return std::make_shared<PoolElement>(pool, name, juce::Colours::red, juce::Time(1609495200000),
                                         makeFile({{"", {1}}}));
}

juce::StringArray names(const Pool& pool)
{
    juce::StringArray result;

    for (int i = 0; i < pool.getNumElements(); ++i)
        result.add(pool.getElement(i)->getName());

    return result;
}

// The text is JUCE's own base 64 form, the number of bytes, a dot and then the encoded bytes. The
// damaged cases below are made by changing one side of that dot.
juce::String validData()
{
    juce::MemoryOutputStream bytes;
    makeFile({{"Lead", {2}}})->writeTo(bytes, 1);
    return bytes.getMemoryBlock().toBase64Encoding();
}
} // namespace

TEST(MidiPool, AnEmptyPoolWritesNoSection)
{
    Pool pool;
    juce::XmlElement section("MidiPool");
    // False tells the caller that there is nothing worth storing in the section.
    EXPECT_FALSE(pool.save(section));
}

TEST(MidiPool, ElementsSurviveSaveAndLoadWithTheirFilesAndSheetGroups)
{
    Pool pool;
    pool.setPreviewHeight(55);
    auto first =
        std::make_shared<PoolElement>(pool, "Bass 1", juce::Colour(0xff123456), juce::Time(1609495200000),
                                      makeFile({{"Bass", {1, 2}}, {"", {10}}}));
    // Groups are open by default, so one has to be closed to show that the state is really stored.
    first->getPropertiesSettings().closeGroup("Tracks");
    pool.addElement(first);
    pool.addElement(element(pool, "Lead"));

    juce::XmlElement section("MidiPool");
    ASSERT_TRUE(pool.save(section));
    auto* saved = section.getChildByName("MidiFile");
    // Milliseconds since 1970, kept as text because the value does not fit into 32 bits.
    EXPECT_EQ(saved->getStringAttribute("Timestamp"), "1609495200000");
    EXPECT_EQ(saved->getChildByName("Colour")->getAllSubText(), "ff123456");

    Pool loaded;
    pooltest::BroadcastCounter counter(loaded);
    ASSERT_TRUE(loaded.load(section));
    // One message for the whole load, not one for each element.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(loaded.getPreviewHeight(), 55);
    ASSERT_EQ(names(loaded), juce::StringArray("Bass 1", "Lead"));

    auto* back = loaded.getElement(0);
    EXPECT_EQ(back->getColour(), juce::Colour(0xff123456));
    EXPECT_EQ(back->getModificationTime().toMilliseconds(), 1609495200000);
    EXPECT_TRUE(back->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_FALSE(back->getPropertiesSettings().isGroupOpen("Tracks"));
    EXPECT_EQ(back->getNumTracks(), 2);
    EXPECT_EQ(back->getTrackName(0), std::optional<juce::String>("Bass"));
    // The channels of both tracks together: 1 and 2 from the first, 10 from the second.
    EXPECT_EQ(back->getEventChannels(), (std::set<int>{1, 2, 10}));
    EXPECT_EQ(back->getMidiFile()->getTimeFormat(), 960);
}

TEST(MidiPool, MissingNameColourAndGroupsLoadWithTheirDefaults)
{
    Pool pool;
    // Data is the one part an element cannot do without; the other values fall back to defaults.
    ASSERT_TRUE(pool.load(
        *juce::parseXML("<MidiPool><MidiFile><Data>" + validData() + "</Data></MidiFile></MidiPool>")));

    auto* loaded = pool.getElement(0);
    EXPECT_EQ(loaded->getName(), "");
    EXPECT_EQ(loaded->getColour(), juce::Colour(0xff8cbc55));
    EXPECT_EQ(loaded->getModificationTime().toMilliseconds(), 0);
    EXPECT_TRUE(loaded->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_TRUE(loaded->getPropertiesSettings().isGroupOpen("Tracks"));
    EXPECT_EQ(pool.getPreviewHeight(), 40);
}

TEST(MidiPool, AMissingOrDamagedDataRefusesTheLoadAndLeavesThePoolAsItWas)
{
    const auto data = validData();
    const auto bytesDeclared = data.upToFirstOccurrenceOf(".", false, false);

    // The damage sits at different depths: no data, text that does not decode, bytes that are no
    // MIDI file, and sizes that do not match. The forged size keeps the real bytes but claims
    // 4000000000, more than a signed 32-bit number holds. The last case claims one byte more than
    // the pool's limit and carries only four characters.
    const std::pair<const char*, juce::String> cases[] = {
        {"no Data", ""},
        {"empty Data", "<Data/>"},
        {"not base 64", "<Data>hello</Data>"},
        {"not a MIDI file", "<Data>" + juce::MemoryBlock("garbage!", 8).toBase64Encoding() + "</Data>"},
        {"truncated", "<Data>" + data.substring(0, data.length() / 2) + "</Data>"},
        {"forged huge size", "<Data>4000000000." + data.fromFirstOccurrenceOf(".", false, false) + "</Data>"},
        {"over the cap", "<Data>" + juce::String(Pool::maxDataBytes + 1) + ".AAAA</Data>"},
    };

    for (auto& [what, dataElement] : cases)
    {
        SCOPED_TRACE(what);
        Pool pool;
        pool.addElement(element(pool, "Kept"));
        pooltest::BroadcastCounter counter(pool);

        // The good element comes first on purpose. A load that added elements while reading would
        // leave "Good" behind, so everything has to be decoded before the pool is touched.
        auto section = juce::parseXML("<MidiPool><MidiFile><Name>Good</Name><Data>" + data +
                                      "</Data></MidiFile><MidiFile><Name>Bad</Name>" + dataElement +
                                      "</MidiFile></MidiPool>");
        EXPECT_FALSE(pool.load(*section));
        EXPECT_EQ(names(pool), juce::StringArray("Kept"));
        EXPECT_EQ(counter.count, 0);
    }
}

TEST(MidiPool, DecodingRefusesADeclaredSizeBeforeAllocatingIt)
{
    EXPECT_EQ(decodeMidiData("2147483647.AAAA"), nullptr);
    EXPECT_EQ(decodeMidiData("-5.AAAA"), nullptr);
    // The header of a MIDI file alone takes 14 bytes, so no valid file fits under a cap of 10.
    EXPECT_EQ(decodeMidiData(validData(), 10), nullptr); // a valid file above a small cap
    EXPECT_NE(decodeMidiData(validData()), nullptr);
}

TEST(MidiPool, SetDefaultKeepsElementsAndClearDropsThem)
{
    Pool pool;
    pool.setPreviewHeight(80);
    pool.addElement(element(pool, "A"));
    pooltest::BroadcastCounter counter(pool);

    pool.setDefault();
    EXPECT_EQ(pool.getPreviewHeight(), 40);
    EXPECT_EQ(pool.getNumElements(), 1);

    pool.clear();
    EXPECT_EQ(pool.getNumElements(), 0);
    // The counter was attached after the setup, so this is one message for setDefault() and one
    // for clear().
    EXPECT_EQ(counter.count, 2);
}

TEST(MidiPool, TheSnapshotMapsADuplicateNameToTheLaterElementsFile)
{
    Pool pool;
    auto first = element(pool, "Take");
    auto second = element(pool, "Take");
    pool.addElement(first);
    pool.addElement(second);
    PoolSnapshotQueue queue(pool);

    // Taking before anything was published is allowed and leaves the reader without a snapshot, so
    // readers must expect null.
    queue.takeNewest();
    EXPECT_EQ(queue.getCurrent(), nullptr);

    queue.publish();
    // Publishing alone does not change what the reader sees; it keeps its present snapshot until
    // it asks for the newest.
    EXPECT_EQ(queue.getCurrent(), nullptr);
    queue.takeNewest();
    ASSERT_NE(queue.getCurrent(), nullptr);
    ASSERT_EQ(queue.getCurrent()->size(), 1u);
    // The pointers are compared: the snapshot shares the element's file and does not copy it. Two
    // elements with one name make a single entry, and the later one wins.
    EXPECT_EQ(queue.getCurrent()->at("Take"), second->getMidiFile());
}

TEST(MidiPool, ASnapshotKeepsItsFilesAliveUntilTheReaderMovesOn)
{
    Pool pool;
    pool.addElement(element(pool, "A"));
    // A weak pointer watches the file without keeping it alive, so expired() tells when the last
    // owner has let go.
    std::weak_ptr<const juce::MidiFile> file = pool.getElement(0)->getMidiFile();
    PoolSnapshotQueue queue(pool);
    queue.publish();
    queue.takeNewest();

    pool.clear();
    queue.publish();
    EXPECT_FALSE(file.expired()); // the reader still holds the old snapshot

    queue.takeNewest();
    EXPECT_TRUE(queue.getCurrent()->empty());
    // The old file is checked only after one more publish(). By then the snapshot must be
    // released, but the test does not ask takeNewest() to do it.
    queue.publish();
    EXPECT_TRUE(file.expired());
}

TEST(MidiPool, UniqueNamesCountUpInBracketsPastPoolAndTakenNames)
{
    Pool pool;
    EXPECT_EQ(makeUniqueElementName("Take", pool, {}), "Take");

    pool.addElement(element(pool, "Take"));
    pool.addElement(element(pool, "Take (2)"));
    // Counting starts at 2, since the plain name counts as the first. "Take" and "Take (2)" are in
    // use, so 3 is the first free number.
    EXPECT_EQ(makeUniqueElementName("Take", pool, {}), "Take (3)");
    // Names in the extra list block a number just as those in the pool do.
    EXPECT_EQ(makeUniqueElementName("Take", pool, {"Take (3)"}), "Take (4)");
    // Upper and lower case differ, so "take" is still free next to "Take".
    EXPECT_EQ(makeUniqueElementName("take", pool, {}), "take");
}

TEST(MidiPool, ChannelRangesJoinRunsOfNeighbours)
{
    // Only channels 1 to 16 count: 0 and 17 are dropped, and "-" stands for nothing left. Two
    // neighbours already form a range, as in "15-16", while a gap starts a new entry.
    const std::pair<std::set<int>, const char*> cases[] = {
        {{1, 2, 3, 5, 10, 11}, "1-3, 5, 10-11"},
        {{10}, "10"},
        {{}, "-"},
        {{0}, "-"},
        {{0, 16, 17}, "16"},
        {{15, 16}, "15-16"},
        {{1, 3}, "1, 3"},
    };

    for (auto& [channels, text] : cases)
        EXPECT_EQ(formatChannelRanges(channels), text);
}

TEST(MidiPool, ElementsReportTrackNamesChannelsAndLength)
{
    Pool pool;
    // The element is built for this pool but not added to it; its queries work from its own file.
    PoolElement threeTracks(pool, "X", juce::Colours::red, {},
                            makeFile({{"", {}}, {"Drums", {10}}, {"", {}}}, 130 * 960));

    EXPECT_EQ(threeTracks.getTrackName(0), std::nullopt);
    EXPECT_EQ(threeTracks.getTrackName(1), std::optional<juce::String>("Drums"));
    EXPECT_EQ(threeTracks.getTrackName(2), std::nullopt);
    // An index outside the tracks gives the same answer as a track without a name, so callers
    // cannot tell the two apart.
    EXPECT_EQ(threeTracks.getTrackName(3), std::nullopt);
    EXPECT_EQ(threeTracks.getTrackName(-1), std::nullopt);
    EXPECT_EQ(formatChannelRanges(threeTracks.getEventChannels()), "10");
    // At 120 beats a minute a quarter lasts 500 ms, and 130 * 500 gives 65000. The file holds no
    // tempo event of its own.
    EXPECT_EQ(threeTracks.getLengthMs(), 65000); // 130 quarters at the default 120 bpm

    // A track name is a meta event and belongs to no channel, so a file with nothing else reports
    // none.
    PoolElement metaOnly(pool, "Y", juce::Colours::red, {}, makeFile({{"Named", {}}}));
    EXPECT_EQ(formatChannelRanges(metaOnly.getEventChannels()), "-");
}

TEST(MidiPoolEdits, RemovingZeroAndTwoLeavesBAndDAndUndoRestoresTheOrder)
{
    Pool pool;
    for (auto* name : {"A", "B", "C", "D"})
        pool.addElement(element(pool, name));

    const auto fileOfC = pool.getElement(2)->getMidiFile();
    // Both indexes refer to the list before the removal. If 0 were taken out first and 2 then
    // looked up again, D would go instead of C.
    auto remove = makeNotifyAction(pool, makeRemoveElementsFromPoolAction(pool, {0, 2}));
    pooltest::BroadcastCounter counter(pool);

    ASSERT_TRUE(remove->perform());
    EXPECT_EQ(names(pool), juce::StringArray("B", "D"));

    ASSERT_TRUE(remove->undo());
    EXPECT_EQ(names(pool), juce::StringArray("A", "B", "C", "D"));
    // The same file object comes back, not an equal copy, so whoever still holds the file matches
    // the restored element.
    EXPECT_EQ(pool.getElement(2)->getMidiFile(), fileOfC);
    // One message for perform() and one for undo(), although two elements were affected each time.
    EXPECT_EQ(counter.count, 2);
}

TEST(MidiPoolEdits, UndoAndRedoOfAnAdditionMakeAFreshElementAtTheEnd)
{
    Pool pool;
    pool.addElement(element(pool, "A"));
    auto add = makeAddElementToPoolAction(pool, "New", juce::Colours::blue, {}, makeFile({{"", {1}}}));

    ASSERT_TRUE(add->perform());
    // Changes the element that undo is about to take away. After the redo the group is open again,
    // which shows that a new element was made and the old one was not put back.
    pool.getElement(1)->getPropertiesSettings().closeGroup("General");
    ASSERT_TRUE(add->undo());
    EXPECT_EQ(names(pool), juce::StringArray("A"));

    ASSERT_TRUE(add->perform());
    EXPECT_EQ(names(pool), juce::StringArray("A", "New"));
    EXPECT_TRUE(pool.getElement(1)->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_TRUE(pool.getElement(1)->getPropertiesSettings().isGroupOpen("Tracks"));
}

TEST(MidiPoolEdits, RenamingBroadcastsThePoolAndTheElementOnlyWhenTheNameChanges)
{
    Pool pool;
    pool.addElement(element(pool, "A"));
    pooltest::BroadcastCounter poolCounter(pool);
    pooltest::BroadcastCounter elementCounter(*pool.getElement(0));

    // Renaming to the same name counts as done: the action succeeds and the pool is told, but the
    // element stays silent because nothing in it changed.
    auto same = makeRenameElementsAction(pool, "A", 0);
    ASSERT_TRUE(same->perform());
    EXPECT_EQ(poolCounter.count, 1);
    EXPECT_EQ(elementCounter.count, 0);

    auto rename = makeRenameElementsAction(pool, "B", 0);
    ASSERT_TRUE(rename->perform());
    EXPECT_EQ(pool.getElement(0)->getName(), "B");
    EXPECT_EQ(elementCounter.count, 1);

    ASSERT_TRUE(rename->undo());
    EXPECT_EQ(pool.getElement(0)->getName(), "A");
    // One each for the rename to the same name, the real rename and its undo.
    EXPECT_EQ(poolCounter.count, 3);
}

TEST(MidiPoolEdits, AColourStepRecordedAfterALiveDragUndoesToTheColourBeforeIt)
{
    Pool pool;
    pool.addElement(element(pool, "A"));
    auto* target = pool.getElement(0);
    pooltest::BroadcastCounter counter(*target);

    target->setColour(juce::Colours::green); // the live drag
    // The element is already green when the step is made, so the colour to return to has to be
    // passed in. Reading it from the element here would make undo go back to green.
    auto step = makeColourElementsAction(pool, juce::Colours::red, juce::Colours::green, 0);
    // Sets green on an element that is green already, so it succeeds without another message.
    ASSERT_TRUE(step->perform());
    EXPECT_EQ(counter.count, 1); // only the drag's own change

    ASSERT_TRUE(step->undo());
    EXPECT_EQ(target->getColour(), juce::Colours::red);
}

TEST(MidiPoolEdits, AnEditForAnElementThatLeftThePoolChangesNothing)
{
    Pool pool;
    pool.addElement(element(pool, "A"));
    const auto gone = pool.getNumElements(); // what indexOf gives for an element no longer listed

    // An index past the end is accepted when the action is made; the check comes when it is
    // performed or undone, against the list as it is then.
    auto rename = makeRenameElementsAction(pool, "B", gone);
    auto colour = makeColourElementsAction(pool, juce::Colours::red, juce::Colours::blue, gone);

    EXPECT_FALSE(rename->perform());
    EXPECT_FALSE(colour->perform());
    // Undo checks the index too, so it fails in the same way and does not touch the element that
    // is still listed.
    EXPECT_FALSE(rename->undo());
    EXPECT_EQ(names(pool), juce::StringArray("A"));
    EXPECT_EQ(pool.getElement(0)->getColour(), juce::Colours::red);
}
