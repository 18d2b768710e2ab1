/*
 * Exercises ControllerMappings both as a saved section and as the way from an incoming event to a
 * sink. The ControllerMappings tests load and save XML, check what is refused, kept or logged, and
 * watch the listeners. The MappingDispatch tests report events, which are posted to a queue, and
 * then run a tick or a dispatch, which delivers them to a test sink provider whose received list
 * shows the values in order. Nothing arrives without preparation, or before that delivery. Each
 * test sets up its own MappingsWorld, so no state passes from one to the next.
 */
#include "MappingsTestSupport.h"
#include "MappingsWorld.h"

#include "foundation/logging/InstanceLog.h"
#include "foundation/logging/LogFile.h"
#include "support/HeapCounter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mappingstest;

namespace
{

// Keeps the bare pointers for comparison and does not follow them, because a removed mapping may
// already be destroyed when a test looks at the list.
struct RecordingListener : ControllerMappings::CollectionListener
{
    void mappingAdded(controller::Mapping* m) override { added.push_back(m); }
    void mappingRemoved(controller::Mapping* m) override { removed.push_back(m); }
    std::vector<controller::Mapping*> added, removed;
};

// Counts broadcasts, which do not say what changed. The collection listener above is told which
// mapping it was.
struct CountingListener : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

/** A section element with the mappings written as text. */
std::unique_ptr<juce::XmlElement> section(const juce::String& mappingsText)
{
    return juce::parseXML("<RemoteMappings>" + mappingsText + "</RemoteMappings>");
}

// One controller mapping on channel 1 in its saved form, without a Filter. enabledChild goes in as
// raw XML, so a test can vary the Enabled element or leave it out.
juce::String mappingText(const juce::String& enabledChild, int cc = 7, int operatorId = 7)
{
    return "<Mapping>" + enabledChild + "<Source><CC>" + juce::String(cc) +
           "</CC><Channel>1</Channel><OwnerId>midiCC</OwnerId></Source>"
           "<Sink><Attribute>value</Attribute><OwnerId>module-" +
           juce::String(operatorId) + "</OwnerId><Type>attribute</Type></Sink></Mapping>";
}

} // namespace

TEST(ControllerMappings, AnEmptyCollectionWritesNothing)
{
    MappingsWorld world;
    Section& section = *world.mappings;
    juce::XmlElement element("RemoteMappings");
    // false means that there was nothing to write, and the element stays as it was.
    EXPECT_FALSE(section.save(element));
    EXPECT_EQ(element.getNumChildElements(), 0);
}

TEST(ControllerMappings, WritesEnabledSourceSinkAndFilterOfEveryMappingInOrder)
{
    MappingsWorld world;
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr));
    ASSERT_TRUE(world.mappings->addMapping(noteTag(2, 60), attributeTag(7, "value"), false, nullptr));

    juce::XmlElement element("RemoteMappings");
    ASSERT_TRUE(world.mappings->saveState(element));
    ASSERT_EQ(element.getNumChildElements(), 2);

    auto* first = element.getChildElement(0);
    EXPECT_EQ(first->getTagName(), "Mapping");
    // The mapping was added without filter settings, yet a Filter is written: the defaults are
    // saved as well.
    ASSERT_EQ(first->getNumChildElements(), 4);
    EXPECT_EQ(first->getChildElement(0)->getTagName(), "Enabled");
    EXPECT_EQ(first->getChildElement(0)->getAllSubText(), "true");
    EXPECT_EQ(first->getChildElement(1)->getTagName(), "Source");
    EXPECT_EQ(first->getChildElement(1)->getChildElement(0)->getTagName(), "CC");
    EXPECT_EQ(first->getChildElement(2)->getTagName(), "Sink");
    EXPECT_EQ(first->getChildElement(3)->getTagName(), "Filter");

    auto* filter = first->getChildElement(3);
    // A controller is a numeric source, so its filter has a range and a mode. The filter of a note
    // works with trueAction and falseAction instead, as a dispatch test below shows.
    ASSERT_EQ(filter->getNumChildElements(), 3);
    EXPECT_EQ(filter->getChildElement(0)->getTagName(), "maximum");
    EXPECT_EQ(filter->getChildElement(1)->getTagName(), "minimum");
    EXPECT_EQ(filter->getChildElement(2)->getTagName(), "mode");

    EXPECT_EQ(element.getChildElement(1)->getChildByName("Enabled")->getAllSubText(), "false");
}

TEST(ControllerMappings, ReadsBackWhatItWroteWithFilterSettings)
{
    MappingsWorld written;
    auto settings =
        juce::parseXML("<Filter><mode>2</mode><minimum>100</minimum><maximum>20</maximum></Filter>");
    ASSERT_TRUE(written.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, settings.get()));
    ASSERT_TRUE(written.mappings->addMapping(noteTag(3, 64), attributeTag(7, "value"), false, nullptr));
    juce::XmlElement element("RemoteMappings");
    written.mappings->saveState(element);

    MappingsWorld read;
    Section& section = *read.mappings;
    // The XML is printed and parsed again first, so anything that does not survive as text would
    // be noticed.
    ASSERT_TRUE(section.load(*juce::parseXML(element.toString())));
    ASSERT_EQ(read.mappings->getNumMappings(), 2);
    EXPECT_EQ(read.mappings->indexOf(ccTag(1, 7), attributeTag(7, "value")), 0);
    EXPECT_EQ(read.mappings->indexOf(noteTag(3, 64), attributeTag(7, "value")), 1);
    EXPECT_TRUE(read.mappings->getMapping(0)->isEnabled());
    EXPECT_FALSE(read.mappings->getMapping(1)->isEnabled());

    // Saving what was loaded has to give the same XML as the first save. That covers the filter
    // settings, which have no check of their own here. The false makes the order of attributes
    // count too.
    juce::XmlElement again("RemoteMappings");
    read.mappings->saveState(again);
    EXPECT_TRUE(again.isEquivalentTo(&element, false));
}

TEST(ControllerMappings, EnabledReadsTrueUnlessItSaysFalseOrZero)
{
    struct Case
    {
        const char* child;
        bool expected;
    };
    // Of these texts just 0 and false switch a mapping off. A missing element and an unknown word
    // such as yes leave it on.
    const Case cases[] = {{"<Enabled>1</Enabled>", true},
                          {"<Enabled>true</Enabled>", true},
                          {"", true},
                          {"<Enabled>yes</Enabled>", true},
                          {"<Enabled>0</Enabled>", false},
                          {"<Enabled>false</Enabled>", false}};

    for (auto& c : cases)
    {
        MappingsWorld world;
        ASSERT_TRUE(world.mappings->loadState(*section(mappingText(c.child)))) << c.child;
        ASSERT_EQ(world.mappings->getNumMappings(), 1) << c.child;
        EXPECT_EQ(world.mappings->getMapping(0)->isEnabled(), c.expected) << c.child;
    }
}

TEST(ControllerMappings, AMappingThatCannotBeMadeIsKeptLoggedOnceAndWrittenBackUnchanged)
{
    testsupport::TempFolder root{"tav-mappings-log"};
    logging::LogFile logFile{root / "config", [] { return juce::Time(); }, {}};
    // Declared before the world, so it outlives the collection that is given a pointer to it.
    logging::InstanceLog log{&logFile, 0x41};
    MappingsWorld world;
    world.mappings->setLog(&log);
    // This mapping and the next fail for different reasons: module-99 has no sink provider, and
    // channel 17 is above 16.
    const auto unknownOperator = mappingText("", 7, 99);
    const auto badChannel = juce::String(
        "<Mapping><Source><Channel>17</Channel><OwnerId>midiCC</OwnerId></Source>"
        "<Sink><OwnerId>module-7</OwnerId><Type>attribute</Type></Sink><Filter><mode>1</mode></Filter>"
        "</Mapping>");

    // The good mapping stands between the two bad ones, which shows that a mapping that cannot be
    // made does not end the load. The call still returns true, with 1 mapping made and 2 elements
    // kept.
    ASSERT_TRUE(world.mappings->loadState(*section(unknownOperator + mappingText("", 8, 7) + badChannel)));
    ASSERT_EQ(world.mappings->getNumMappings(), 1);
    EXPECT_EQ(world.mappings->getMapping(0)->getSourceTag(), ccTag(1, 8));
    EXPECT_EQ(world.mappings->getNumKeptElements(), 2);

    const auto logged = logFile.getFile().loadFileAsString();
    // The first and the last place of the phrase are the same, so it is not logged twice; the next
    // check makes sure that it is there at all. One line speaks for both failures.
    EXPECT_EQ(logged.indexOf("cannot be made"), logged.lastIndexOf("cannot be made")) << logged;
    EXPECT_TRUE(logged.contains("RemoteMappings: 2 mapping(s) cannot be made now")) << logged;
    EXPECT_TRUE(logged.contains("\"module-99\"")) << logged;

    // Saved twice, because writing must not use up the kept elements. Made mappings come first and
    // kept ones follow in the order they were loaded, so controller 8 moves from second place to
    // first.
    for (int save = 0; save < 2; ++save)
    {
        juce::XmlElement saved("RemoteMappings");
        ASSERT_TRUE(world.mappings->saveState(saved));
        ASSERT_EQ(saved.getNumChildElements(), 3);
        EXPECT_EQ(saved.getChildElement(0)->getChildByName("Source")->getChildElementAllSubText("CC", {}),
                  "8");
        EXPECT_TRUE(
            saved.getChildElement(1)->isEquivalentTo(section(unknownOperator)->getChildElement(0), false));
        EXPECT_TRUE(saved.getChildElement(2)->isEquivalentTo(section(badChannel)->getChildElement(0), false));
    }
    // Saving adds nothing to the log, so the failure is reported once, at the load.
    EXPECT_EQ(logFile.getFile().loadFileAsString(), logged);

    // Only the kept elements: still written. A cleared section forgets them.
    world.mappings->removeMapping(0);
    // No mapping is left now, but the two kept elements are enough for saveState to return true.
    juce::XmlElement onlyKept("RemoteMappings");
    EXPECT_TRUE(world.mappings->saveState(onlyKept));
    EXPECT_EQ(onlyKept.getNumChildElements(), 2);
    static_cast<Section&>(*world.mappings).clear();
    juce::XmlElement none("RemoteMappings");
    EXPECT_FALSE(world.mappings->saveState(none));
}

TEST(ControllerMappings, RefusesAMappingWithoutSourceOrSinkAndKeepsThoseBefore)
{
    const char* broken[] = {
        "<Mapping><Sink><OwnerId>module-7</OwnerId><Type>attribute</Type></Sink></Mapping>",
        "<Mapping><Source><OwnerId>midiCC</OwnerId><Channel>1</Channel></Source></Mapping>"};

    for (auto* bad : broken)
    {
        MappingsWorld world;
        CountingListener listener;
        world.mappings->addListener(&listener);

        // A missing Source or Sink ends the load, unlike a mapping that is complete but cannot be
        // made. Controller 1 came before the bad one and stays, controller 2 is not reached, and
        // the listener hears nothing.
        EXPECT_FALSE(world.mappings->loadState(*section(mappingText("", 1) + bad + mappingText("", 2))));
        EXPECT_EQ(world.mappings->getNumMappings(), 1);
        EXPECT_EQ(listener.count, 0);
        // The listener was declared after the world and is destroyed first, so it has to be taken
        // off by hand.
        world.mappings->removeListener(&listener);
    }
}

TEST(ControllerMappings, RefusesMoreMappingsThanItHoldsBeforeMakingAny)
{
    MappingsWorld world;
    juce::XmlElement element("RemoteMappings");
    auto one = juce::parseXML(mappingText(""));
    // The <= gives one element more than maxMappings. The parent owns each copy once it has been
    // added.
    for (int i = 0; i <= ControllerMappings::maxMappings; ++i)
        element.addChildElement(new juce::XmlElement(*one));

    EXPECT_FALSE(world.mappings->loadState(element));
    // Nothing was made at all, not even up to the limit, so the number is checked before the first
    // mapping.
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
}

TEST(ControllerMappings, RefusesATagWithTooManyEntries)
{
    MappingsWorld world;
    juce::String extra;
    // These maxEntries extras come on top of CC, Channel and OwnerId, which puts the tag three
    // over the limit.
    for (int i = 0; i < controller::Tag::maxEntries; ++i)
        extra << "<Extra" << i << ">1</Extra" << i << ">";

    auto text = "<Mapping><Source><CC>7</CC><Channel>1</Channel><OwnerId>midiCC</OwnerId>" + extra +
                "</Source><Sink><OwnerId>module-7</OwnerId><Type>attribute</Type></Sink></Mapping>";
    EXPECT_FALSE(world.mappings->loadState(*section(text)));
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
}

TEST(ControllerMappings, ASinkThatClaimsAResponseItLacksRefusesTheLoadWithoutThrowing)
{
    MappingsWorld world;
    auto text = "<Mapping><Source><CC>7</CC><Channel>1</Channel><OwnerId>midiCC</OwnerId></Source>"
                "<Sink><OwnerId>module-7</OwnerId><Type>liar</Type></Sink></Mapping>";

    // Adding directly lets the exception out, while loadState turns it into a false result. In
    // both cases no half-made mapping stays in the collection.
    EXPECT_THROW(world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "x", "liar"), true, nullptr),
                 std::bad_cast);
    EXPECT_EQ(world.mappings->getNumMappings(), 0);

    // Starts as true, so that the check passes only if loadState really returned false.
    bool result = true;
    EXPECT_NO_THROW(result = world.mappings->loadState(*section(text)));
    EXPECT_FALSE(result);
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
}

TEST(ControllerMappings, LoadingTheSameMappingTwiceGivesTwoAndIndexOfFindsTheFirst)
{
    MappingsWorld world;
    // The two differ in Enabled alone. Loading does not merge them, and the searches by source and
    // sink ignore whether a mapping is enabled.
    ASSERT_TRUE(world.mappings->loadState(*section(mappingText("") + mappingText("<Enabled>0</Enabled>"))));
    ASSERT_EQ(world.mappings->getNumMappings(), 2);
    EXPECT_EQ(world.mappings->indexOf(ccTag(1, 7), attributeTag(7, "value")), 0);
    EXPECT_EQ(world.mappings->findBySource(ccTag(1, 7)), (std::vector<int>{0, 1}));
    EXPECT_TRUE(world.mappings->isSinkMapped(attributeTag(7, "value")));
    EXPECT_FALSE(world.mappings->isSinkMapped(attributeTag(7, "other")));
}

TEST(ControllerMappings, ClearingTheSectionTellsListenersAndBroadcastsWhileDefaultChangesNothing)
{
    MappingsWorld world;
    world.mappings->loadState(*section(mappingText("") + mappingText("", 8)));
    RecordingListener listener;
    CountingListener broadcasts;
    world.mappings->addCollectionListener(&listener);
    world.mappings->addListener(&broadcasts);

    Section& section = *world.mappings;
    section.setDefault();
    EXPECT_EQ(world.mappings->getNumMappings(), 2);

    // The pointers have to be fetched before the clear, as the collection cannot give them
    // afterwards.
    auto* first = world.mappings->getMapping(0);
    auto* second = world.mappings->getMapping(1);
    section.clear();
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
    // Listeners are told of each removed mapping in list order, while the broadcast goes out once
    // for the whole clear: two removals, one broadcast.
    EXPECT_EQ(listener.removed, (std::vector<controller::Mapping*>{first, second}));
    EXPECT_EQ(broadcasts.count, 1);

    world.mappings->removeListener(&broadcasts);
    world.mappings->removeCollectionListener(&listener);
}

TEST(ControllerMappings, RemovingAMappingTellsListenersThenBroadcasts)
{
    MappingsWorld world;
    world.mappings->loadState(*section(mappingText("", 1) + mappingText("", 2) + mappingText("", 3)));
    RecordingListener listener;
    world.mappings->addCollectionListener(&listener);

    auto* second = world.mappings->getMapping(1);
    world.mappings->removeMapping(1);
    EXPECT_EQ(listener.removed, (std::vector<controller::Mapping*>{second}));
    EXPECT_EQ(world.mappings->getNumMappings(), 2);
    // Controller 3 has moved from index 2 to index 1, so an index obtained before a removal may
    // name another mapping afterwards.
    EXPECT_EQ(world.mappings->getMapping(1)->getSourceTag(), ccTag(1, 3));
    world.mappings->removeCollectionListener(&listener);
}

TEST(ControllerMappings, AMappingStopsListeningToAProviderThatLeavesItsRegistry)
{
    for (const bool sourceLeaves : {false, true})
    {
        SCOPED_TRACE(sourceLeaves ? "the source provider leaves" : "the sink provider leaves");
        MappingsWorld world;
        // Both providers are held by pointer, so that the test can destroy one while its mapping
        // lives on.
        auto sinkProvider = std::make_unique<TestSinkProvider>("module-9");
        auto sourceProvider = std::make_unique<TestSourceProvider>("curves");
        world.sinks.add(*sinkProvider);
        world.sources.add(*sourceProvider);
        // A controller tag handed to another owner: with OwnerId changed to curves, the test
        // provider makes the source.
        auto source = ccTag(1, 7);
        source.setString("OwnerId", "curves");
        ASSERT_TRUE(world.mappings->addMapping(source, attributeTag(9, "value"), true, nullptr));
        auto* mapping = world.mappings->getMapping(0);
        // The cast gives both branches a common type, so the same checks serve for either
        // provider.
        Broadcaster& leaving = sourceLeaves ? static_cast<Broadcaster&>(*sourceProvider) : *sinkProvider;
        EXPECT_TRUE(leaving.hasListener(mapping));

        // The provider's owner goes: it leaves the registry and dies, the mapping stays and never
        // reaches it again, not even when it is destroyed.
        if (sourceLeaves)
            world.sources.remove(*sourceProvider);
        else
            world.sinks.remove(*sinkProvider);
        // Checked while the provider still exists: leaving the registry must be enough to take the
        // mapping off its listeners, because the provider may be destroyed right after.
        EXPECT_FALSE(leaving.hasListener(mapping));
        if (sourceLeaves)
            sourceProvider.reset();
        else
            sinkProvider.reset();

        EXPECT_EQ(world.mappings->getNumMappings(), 1);
        world.mappings->clear();
        EXPECT_EQ(world.mappings->getNumMappings(), 0);

        // The provider that stayed was declared after the world and dies before it, so it has to
        // leave the registry first. The other one has been reset and is skipped.
        if (sourceProvider != nullptr)
            world.sources.remove(*sourceProvider);
        if (sinkProvider != nullptr)
            world.sinks.remove(*sinkProvider);
    }
}

TEST(ControllerMappings, ASinkProviderComingOrGoingIsPassedOnAsABroadcast)
{
    MappingsWorld world;
    CountingListener listener;
    world.mappings->addListener(&listener);
    TestSinkProvider provider("module-3");
    world.sinks.add(provider);
    world.sinks.remove(provider);
    // One broadcast for the coming and one for the going, although no mapping uses module-3.
    EXPECT_EQ(listener.count, 2);
    world.mappings->removeListener(&listener);
}

TEST(MappingDispatch, AControllerValueDrivesTheSinkThroughTheFilterInTheNextTick)
{
    struct Case
    {
        int value;
        double expected;
    };
    // The default filter passes a controller value on unchanged, both ends of the range included.
    const Case cases[] = {{127, 127.0}, {64, 64.0}, {0, 0.0}};

    for (auto& c : cases)
    {
        MappingsWorld world;
        world.prepare();
        world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr);

        world.mappings->handleMidiCc(1, 7, c.value);
        // Reporting only posts the event. The sink must not be called before the tick.
        EXPECT_TRUE(world.moduleProvider.received.empty());
        EXPECT_TRUE(world.tick());
        EXPECT_EQ(world.moduleProvider.received, (std::vector<double>{c.expected})) << c.value;
    }
}

TEST(MappingDispatch, EveryEnabledMatchingMappingPostsInListOrder)
{
    MappingsWorld world;
    world.prepare();
    // Turns 127 into 0.0, which gives the third mapping a value of its own, so the order of
    // delivery can be read from the result.
    auto invert = juce::parseXML("<Filter><mode>1</mode></Filter>");
    world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr);
    world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), false, nullptr);
    world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, invert.get());
    world.mappings->addMapping(ccTag(2, 7), attributeTag(7, "value"), true, nullptr);

    world.mappings->handleMidiCc(1, 7, 127);
    world.tick();
    // The second mapping is disabled and the fourth listens to channel 2. That leaves the first
    // with 127.0 and the third with 0.0.
    EXPECT_EQ(world.moduleProvider.received, (std::vector<double>{127.0, 0.0}));
    // Taking the activity also resets it, so a second call in a row gives false.
    EXPECT_TRUE(world.mappings->takeActivity());
    EXPECT_FALSE(world.mappings->takeActivity());
}

TEST(MappingDispatch, IndexedAndScannedSourcesOfOneEventPostInListOrder)
{
    MappingsWorld world;
    world.prepare();
    auto invert = juce::parseXML("<Filter><mode>1</mode></Filter>");
    // Sources made from ccTag are found through an index, while those from scannedCcTag are asked
    // one after the other. The list below mixes both, so the two searches have to be merged by
    // position.
    world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr);
    world.mappings->addMapping(scannedCcTag(1, 7), attributeTag(7, "value"), true, invert.get());
    world.mappings->addMapping(ccTag(1, 8), attributeTag(7, "value"), true, nullptr);
    world.mappings->addMapping(scannedCcTag(1, 8), attributeTag(7, "value"), true, nullptr);
    world.mappings->addMapping(noteTag(1, 7), attributeTag(7, "value"), true, nullptr);
    world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr);

    world.mappings->handleMidiCc(1, 7, 127);
    world.tick();
    // Indexes 0, 1 and 5 match. The inverted 0.0 in the middle shows that the scanned mapping
    // keeps its place between two indexed ones, instead of coming before or after them all. The
    // note at index 4 has the same numbers but is another kind of event.
    EXPECT_EQ(world.moduleProvider.received, (std::vector<double>{127.0, 0.0, 127.0}));
}

TEST(MappingDispatch, AmongManyMappingsAnEventReachesOnlyItsOwnAlsoAfterRemovals)
{
    MappingsWorld world;
    world.prepare();
    // 8 channels with 128 controllers make 1024 mappings, and a mapping's index is (channel - 1) *
    // 128 + cc.
    for (int channel = 1; channel <= 8; ++channel)
        for (int cc = 0; cc < 128; ++cc)
            ASSERT_TRUE(
                world.mappings->addMapping(ccTag(channel, cc), attributeTag(7, "value"), true, nullptr));

    // Mapping 130 is channel 2, controller 2; after its removal channel 2, controller 3 moves into its place.
    world.mappings->removeMapping(130);

    struct Case
    {
        int channel, cc, value;
        std::vector<double> expected;
    };
    // 2/2 was removed, and 9/7 and 1/128 were not added, so these three expect nothing. 2/3 shows
    // that the lookup follows the shift after the removal, and 3/64 that a value of 0 is delivered
    // like another.
    const Case cases[] = {
        {1, 0, 5, {5.0}}, {8, 127, 9, {9.0}}, {2, 2, 11, {}},    {2, 3, 12, {12.0}},
        {9, 7, 13, {}},   {1, 128, 14, {}},   {3, 64, 0, {0.0}},
    };

    for (auto& c : cases)
    {
        world.moduleProvider.received.clear();
        world.mappings->handleMidiCc(c.channel, c.cc, c.value);
        world.tick();
        EXPECT_EQ(world.moduleProvider.received, c.expected) << c.channel << "/" << c.cc;
    }
}

TEST(MappingDispatch, NotesDriveABooleanFilterOnAndOff)
{
    MappingsWorld world;
    world.prepare();
    // With these actions a press sends 1.0 and a release 0.0, where the default filter toggles on
    // a press and ignores the release.
    auto direct = juce::parseXML("<Filter><trueAction>1</trueAction><falseAction>2</falseAction></Filter>");
    world.mappings->addMapping(noteTag(1, 60), attributeTag(7, "value"), true, direct.get());

    // The release comes first, to show that it is posted without a press before it. Note 61 has no
    // mapping and adds nothing.
    world.mappings->handleNoteOff(1, 60);
    world.mappings->handleNoteOn(1, 60);
    world.mappings->handleNoteOn(1, 61);
    world.tick();
    EXPECT_EQ(world.moduleProvider.received, (std::vector<double>{0.0, 1.0}));
}

TEST(MappingDispatch, NothingIsPostedBeforePreparationOrWhileSuspended)
{
    MappingsWorld world;
    // The queue is switched on by hand and prepare is not called, so it is the collection that
    // holds the event back.
    world.queue->setEnabled(true);
    world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr);

    world.mappings->handleMidiCc(1, 7, 127);
    EXPECT_FALSE(world.tick());

    // Active from here on, but suspended as well, and the suspension wins.
    world.mappings->setActive(true);
    world.mappings->setSuspended(true);
    world.mappings->handleMidiCc(1, 7, 127);
    EXPECT_FALSE(world.tick());
    // An event that was held back does not count as activity.
    EXPECT_FALSE(world.mappings->takeActivity());
    EXPECT_TRUE(world.moduleProvider.received.empty());
}

TEST(MappingDispatch, AnEventForAMappingRemovedBeforeTheTickIsDropped)
{
    MappingsWorld world;
    world.prepare();
    world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr);

    world.mappings->handleMidiCc(1, 7, 127);
    // The event is already in the queue when its mapping goes. Delivery has to notice this and
    // drop it, not reach for a mapping that is no longer in the collection.
    world.mappings->removeMapping(0);
    world.tick();
    EXPECT_TRUE(world.moduleProvider.received.empty());
}

TEST(MappingDispatch, TheCollectionIsTheQueuesHandlerOfKindOneOnlyWhileItLives)
{
    MappingsWorld world;
    world.prepare();
    // Posted straight to the queue, with no mapping added: a true tick tells just that the queue
    // has a handler for kind 1.
    InnerEvent event;
    event.kind = 1;
    event.subCommand = 3;
    world.queue->post(event);
    EXPECT_TRUE(world.tick());

    // The collection takes itself off the queue when it is destroyed. The same event then finds no
    // handler, and tick gives false instead of calling a dead object.
    world.mappings.reset();
    world.queue->post(event);
    EXPECT_FALSE(world.tick());
}

TEST(MappingDispatch, ReportingAndDeliveringAllocateNothingAndLockNoMutex)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not built into this configuration";

    MappingsWorld world;
    world.prepare();
    world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr);
    world.mappings->addMapping(noteTag(1, 60), attributeTag(7, "value"), true, nullptr);
    // Room is made beforehand, or the growth of the test's own list would be counted as an
    // allocation.
    world.moduleProvider.received.reserve(16);
    // Built before the counter starts and passed to dispatch directly, so that the count covers
    // reporting and delivering alone.
    dataflow::CallState state(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              true, 0, 0);

    HeapCounter counter;
    world.mappings->handleMidiCc(1, 7, 100);
    world.mappings->handleNoteOn(1, 60);
    world.mappings->handleNoteOff(1, 60);
    world.queue->dispatch(state);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
    // The note's default filter toggles on a press and does nothing on a release.
    EXPECT_EQ(world.moduleProvider.received.size(), 2u);
}

TEST(MappingDispatch, MappingsComeAndGoWhileTheAudioThreadReportsAndDelivers)
{
    MappingsWorld world;
    world.prepare();
    // Room for 1048576 values, so that the audio thread can add up to that many without the vector
    // having to grow.
    world.moduleProvider.received.reserve(1u << 20);
    std::atomic<bool> done{false};

    std::thread audio(
        [&]
        {
            dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                      dataflow::CallState::defaultCallLimit, true, 0, 0);
            // Reports and delivers without a pause while the other thread changes the list, so
            // additions and removals can fall at any point between a report and its delivery.
            while (!done.load())
            {
                world.mappings->handleMidiCc(1, 7, 64);
                world.queue->dispatch(state);
            }
        });

    // A round adds two mappings and removes one, so the list grows by one each time. At 9 it is
    // above the limit of 8 and is cleared, which sets clear against running events as well.
    for (int round = 0; round < 500; ++round)
    {
        world.mappings->addMapping(ccTag(1, 7), attributeTag(7, "value"), true, nullptr);
        world.mappings->addMapping(ccTag(1, 8), attributeTag(7, "value"), true, nullptr);
        world.mappings->removeMapping(0);
        if (world.mappings->getNumMappings() > 8)
            world.mappings->clear();
    }

    done = true;
    // The received list is a plain vector written by the audio thread, so it may be read only
    // after the join.
    audio.join();

    // How many values arrive depends on timing and is not checked. The default filter passes 64 on
    // unchanged, so another number would mean that an event met a mapping in the middle of a
    // change.
    for (auto value : world.moduleProvider.received)
        ASSERT_EQ(value, 64.0);
}
