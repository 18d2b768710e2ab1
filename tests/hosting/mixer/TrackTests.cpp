/*
 * Builds tracks through the mixer of a MixerHarness and checks what they report, whom they notify
 * and what survives a save. Each track gets a parsed uuid and a run of eight node ids from the
 * helpers below. Changes are watched at three levels: listeners on the track, the mixer's track
 * change broadcaster, and the mixer's own broadcast, which the edits and the removal tested here
 * must leave quiet. The last test carries a track through XML into a second mixer.
 */
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace mixertest;
using mixer::MidiEndpoint;
using mixer::Track;

// The parse result is dereferenced unchecked, so the text must be one that parseId accepts; an
// empty optional here would be undefined behaviour.
boost::uuids::uuid uuid(const char* text)
{
    return *Track::parseId(text);
}

// Eight consecutive ids: idsFrom(100) covers 100 to 107, with deviceMidiIn last at 107. Tracks
// sharing a mixer need bases at least eight apart, hence 100 and 200 below.
Track::FixedNodeIds idsFrom(int base)
{
    return {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7};
}

struct ChangeCounter : Track::Listener
{
    void trackChanged(Track*) override { ++count; }
    int count = 0;
};

TEST(MixerTrack, aNewTrackTakesMidiFromThePatchAndSendsAudioToTheMaster)
{
    MixerHarness h;
    auto* track = h.mixer.createTrack("Keys", juce::Colours::red, uuid("0123456789ABCDEF0123456789abcdef"),
                                      idsFrom(100), -1);

    EXPECT_TRUE(h.mixer.haveDefaultNodes());
    EXPECT_EQ(track->getIdString(), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_EQ(track->getMidiIn(), (MidiEndpoint{MidiEndpoint::Patch, 0, {}}));
    EXPECT_EQ(track->getMidiOut().kind, MidiEndpoint::None);
    EXPECT_EQ(track->getAudioOutputNode(), h.mixer.getMasterNodeId());
    EXPECT_EQ(track->getPanLaw(), Track::defaultPanLaw);
    EXPECT_TRUE(track->containsNode(107));
    EXPECT_FALSE(track->containsNode(108));
}

TEST(MixerTrack, trackIdTextsAreReadAsTheUuidParserReadsThem)
{
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // Braces are optional but must pair up, dashes come all together or not at all, and letter
    // case is free. The fourth text has one dash and then no more; the fifth is a digit short.
    const Case cases[] = {
        {"{01234567-89ab-cdef-0123-456789ABCDEF}", true},
        {"0123456789abcdef0123456789ABCDEF", true},
        {"", false},
        {"01234567-89abcdef0123456789abcdef", false},
        {"0123456789abcdef0123456789abcde", false},
        {"{01234567-89ab-cdef-0123-456789abcdef", false},
        {"{01234567-89ab-cdef-0123-456789abcdef)", false},
    };

    for (auto& c : cases)
        EXPECT_EQ(Track::parseId(c.text).has_value(), c.accepted) << c.text;
}

TEST(MixerTrack, nameColourAndPanLawChangesReachTheMixersTrackChangeBroadcaster)
{
    MixerHarness h;
    auto* track = h.mixer.createTrack("Keys", juce::Colours::red, uuid("0123456789abcdef0123456789abcdef"),
                                      idsFrom(100), -1);
    BroadcastCounter trackChanges(h.mixer.getTrackChangeBroadcaster());
    BroadcastCounter model(h.mixer);

    // Setting a value the track already holds must not broadcast.
    track->setName("Keys");
    track->setColour(juce::Colours::red);
    track->setPanLaw(Track::defaultPanLaw);
    EXPECT_EQ(trackChanges.count, 0);

    // Four setters but three broadcasts: the width changes without one.
    track->setName("Pads");
    track->setColour(juce::Colours::blue);
    track->setPanLaw(2);
    track->setWidth(200);
    EXPECT_EQ(trackChanges.count, 3);
    EXPECT_EQ(model.count, 0);
    EXPECT_EQ(track->getName(), "Pads");
    EXPECT_EQ(track->getWidth(), 200);
}

TEST(MixerTrack, aListenerRemovedDuringANotificationIsNotCalledAgain)
{
    MixerHarness h;
    auto* track = h.mixer.createTrack("Keys", {}, uuid("0123456789abcdef0123456789abcdef"), idsFrom(100), -1);

    struct SelfRemoving : Track::Listener
    {
        void trackChanged(Track* t) override
        {
            ++count;
            t->removeListener(this);
        }
        int count = 0;
    };
    SelfRemoving self;
    ChangeCounter later;
    // The self-removing listener goes first, so the list shrinks before the second one is reached;
    // that one must still be called for both names.
    track->addListener(&self);
    track->addListener(&later);

    track->setName("A");
    track->setName("B");
    EXPECT_EQ(self.count, 1);
    EXPECT_EQ(later.count, 2);

    // The nulled slot is gone: a listener added again is called once per change.
    track->addListener(&self);
    track->setName("C");
    EXPECT_EQ(self.count, 2);
    // The first listener removed itself again during "C", so this is the last one still
    // registered.
    track->removeListener(&later);
}

TEST(MixerTrack, removingTheLastTrackTellsTheDisposalListenersFirst)
{
    MixerHarness h;
    h.mixer.createTrack("One", {}, uuid("0123456789abcdef0123456789abcde1"), idsFrom(100), -1);
    auto* two = h.mixer.createTrack("Two", {}, uuid("0123456789abcdef0123456789abcde2"), idsFrom(200), -1);

    struct Watcher : Disposer<Track*>::Listener
    {
        // Reads the name inside the callback, so the track must still be intact when listeners are
        // told.
        void disposing(Track* track) override { names.add(track->getName()); }
        juce::StringArray names;
    } watcher;
    h.mixer.addDisposalListener(&watcher);

    BroadcastCounter model(h.mixer);
    // Index -1 means the last track, here "Two". An index past the end, such as 5 below, removes
    // nothing.
    h.mixer.removeTrack(-1);

    EXPECT_EQ(watcher.names, juce::StringArray("Two"));
    EXPECT_EQ(h.mixer.getNumTracks(), 1);
    EXPECT_EQ(h.mixer.indexOfTrack(two), -1);
    EXPECT_EQ(model.count, 0);

    h.mixer.removeTrack(5);
    EXPECT_EQ(h.mixer.getNumTracks(), 1);
    h.mixer.removeDisposalListener(&watcher);
}

TEST(MixerTrack, aTrackMadeInTheModelSavesAndLoadsBack)
{
    MixerHarness h;
    auto* track = h.mixer.createTrack("Keys", juce::Colour(0x80102030),
                                      uuid("0123456789abcdef0123456789abcdef"), idsFrom(100), -1);
    track->setPanLaw(3);
    track->getPropertiesSettings().openGroup("Routing");

    juce::XmlElement saved("Mixer");
    ASSERT_TRUE(h.mixer.save(saved));

    // A second mixer, so that nothing read back can come from the track still alive in the first.
    MixerHarness other;
    ASSERT_TRUE(other.mixer.load(saved));
    auto* loaded = other.mixer.getTrack(0);
    EXPECT_EQ(loaded->getName(), "Keys");
    EXPECT_EQ(loaded->getColour(), juce::Colour(0x80102030));
    EXPECT_EQ(loaded->getPanLaw(), 3);
    EXPECT_EQ(loaded->getFixedNodeIds().deviceMidiIn, 107);
    EXPECT_EQ(loaded->getMidiIn().kind, MidiEndpoint::Patch);
    EXPECT_EQ(loaded->getAudioOutputNode(), 5);
    EXPECT_TRUE(loaded->getPropertiesSettings().isGroupOpen("Routing"));
    // This group was not opened above, yet it reads as open after loading.
    EXPECT_TRUE(loaded->getPropertiesSettings().isGroupOpen("Advanced"));
}

} // namespace
