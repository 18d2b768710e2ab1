/*
 * Takes the source providers for MIDI controllers, notes, key presses and plugin parameters from
 * tag to source. A test builds a tag, with a tag builder or by hand from text, lets the registry
 * find the provider by the tag's OwnerId, and asks the source that comes back for its
 * descriptions, kind, matches and match key. A null source stands for a refused tag. The tables
 * pair tags with expected answers, so a further case usually needs just another row.
 */
#include "mappings/base/SourceProviders.h"
#include "mappings/sources/KeySourceProvider.h"
#include "mappings/sources/MidiCcSourceProvider.h"
#include "mappings/sources/MidiNoteSourceProvider.h"
#include "mappings/sources/PluginParameterSourceProvider.h"
#include "mappings/sources/SourceTags.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

using controller::SourceKind;
using controller::Tag;

namespace
{

/** The four providers that need nothing, registered as the processor core registers them. */
struct Providers
{
    Providers()
    {
        registry.add(cc);
        registry.add(note);
        registry.add(key);
        registry.add(parameter);
    }

    /** The source the tag's owner makes, or null. */
    std::unique_ptr<controller::Source> make(const Tag& tag)
    {
        auto* provider = registry.find(tag.getString("OwnerId"));
        // An owner that is not registered and a tag that its provider turns down both give null,
        // so a caller cannot tell the two apart.
        return provider != nullptr ? provider->createSource(tag) : nullptr;
    }

    // Declared before the registry and so destroyed after it: the registry does not outlive a
    // provider it was given.
    controller::MidiCcSourceProvider cc;
    controller::MidiNoteSourceProvider note;
    controller::KeySourceProvider key;
    controller::PluginParameterSourceProvider parameter;
    controller::SourceProviders registry;
};

// Builds a tag from text, entry by entry, which allows tags the builders cannot give, such as
// Channel "one" or a key press without a Key.
Tag tagOf(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Tag tag;
    for (auto& [key, value] : entries)
        tag.setString(key, value);
    return tag;
}

// The text character is 0 here, while a key typed for real can carry one. The match test below
// relies on that difference.
const juce::KeyPress ctrlA('a', juce::ModifierKeys::ctrlModifier, 0);

} // namespace

TEST(BuiltInSources, EachProviderIsRegisteredUnderItsOwnerId)
{
    Providers p;
    // Comparing addresses proves that the registry hands out the registered object itself, not
    // another one with the same id.
    EXPECT_EQ(p.registry.find("midiCC"), &p.cc);
    EXPECT_EQ(p.registry.find("midiNote"), &p.note);
    EXPECT_EQ(p.registry.find("keyPress"), &p.key);
    EXPECT_EQ(p.registry.find("performanceParameter"), &p.parameter);
}

TEST(BuiltInSources, ATagBuiltForASourceGivesBackItsDescriptionsAndKind)
{
    struct Case
    {
        Tag tag;
        const char* full;
        const char* shortText;
        SourceKind kind;
    };
    // Note 60 is named C3. Note 0 lies 60 / 12 = 5 octaves lower and is therefore C-2, and 61 is
    // one semitone higher, C#3. Controllers and parameters are numeric, notes and keys boolean.
    const Case cases[] = {
        {controller::makeMidiCcSourceTag(1, 7), "MIDI CC7 channel 1", "CC7 (1)", SourceKind::numeric},
        {controller::makeMidiCcSourceTag(16, 127), "MIDI CC127 channel 16", "CC127 (16)",
         SourceKind::numeric},
        {controller::makeMidiNoteSourceTag(1, 60), "MIDI Note C3 channel 1", "C3 (1)", SourceKind::boolean},
        {controller::makeMidiNoteSourceTag(2, 0), "MIDI Note C-2 channel 2", "C-2 (2)", SourceKind::boolean},
        {controller::makeMidiNoteSourceTag(10, 61), "MIDI Note C#3 channel 10", "C#3 (10)",
         SourceKind::boolean},
        {controller::makeKeyPressSourceTag(ctrlA), "Key ctrl + A", "ctrl + A", SourceKind::boolean},
        {controller::makePerformanceParameterSourceTag(5), "performance parameter5", "param5",
         SourceKind::numeric},
        {controller::makePerformanceParameterSourceTag(255), "performance parameter255", "param255",
         SourceKind::numeric},
    };

    Providers p;
    for (auto& c : cases)
    {
        auto source = p.make(c.tag);
        ASSERT_NE(source, nullptr) << c.full;
        // The source gives back an equal tag, so it can be compared with the tag that made it.
        EXPECT_EQ(source->getTag(), c.tag);
        // true asks for the long text, false for the short one.
        EXPECT_EQ(source->getDescription(true), c.full);
        EXPECT_EQ(source->getDescription(false), c.shortText);
        EXPECT_EQ(source->getKind(), c.kind) << c.full;
    }
}

TEST(BuiltInSources, ProvidersRefuseTagsOutsideTheirRanges)
{
    struct Case
    {
        Tag tag;
        bool accepted;
    };
    // Channels run from 1 to 16, notes from 0 to 127 and parameter indexes from 0 to 255.
    // Controller numbers are not held to 127: 300 is accepted, while -1 is refused. A missing CC
    // is accepted, but a key press without a Key is not.
    const Case cases[] = {
        {tagOf({{"OwnerId", "midiCC"}, {"Channel", "0"}, {"CC", "7"}}), false},
        {tagOf({{"OwnerId", "midiCC"}, {"Channel", "17"}, {"CC", "7"}}), false},
        {tagOf({{"OwnerId", "midiCC"}, {"Channel", "16"}, {"CC", "7"}}), true},
        {tagOf({{"OwnerId", "midiCC"}, {"Channel", "1"}, {"CC", "300"}}), true},
        {tagOf({{"OwnerId", "midiCC"}, {"Channel", "1"}, {"CC", "-1"}}), false},
        {tagOf({{"OwnerId", "midiCC"}, {"Channel", "one"}, {"CC", "7"}}), false},
        {tagOf({{"OwnerId", "midiCC"}, {"Channel", "1"}}), true},
        {tagOf({{"OwnerId", "midiNote"}, {"Channel", "1"}, {"Note", "128"}}), false},
        {tagOf({{"OwnerId", "midiNote"}, {"Channel", "1"}, {"Note", "127"}}), true},
        {tagOf({{"OwnerId", "midiNote"}, {"Channel", "1"}, {"Note", "-1"}}), false},
        {tagOf({{"OwnerId", "midiNote"}, {"Channel", "17"}, {"Note", "60"}}), false},
        {tagOf({{"OwnerId", "keyPress"}, {"Key", ""}}), false},
        {tagOf({{"OwnerId", "keyPress"}}), false},
        {tagOf({{"OwnerId", "keyPress"}, {"Key", "shift + F5"}}), true},
        {tagOf({{"OwnerId", "performanceParameter"}, {"Index", "256"}}), false},
        {tagOf({{"OwnerId", "performanceParameter"}, {"Index", "-1"}}), false},
        {tagOf({{"OwnerId", "performanceParameter"}, {"Index", "255"}}), true},
    };

    Providers p;
    for (auto& c : cases)
    {
        // The cases have no names, so the tag goes into the failure message as XML.
        juce::XmlElement shown("Source");
        c.tag.saveToXml(shown);
        EXPECT_EQ(p.make(c.tag) != nullptr, c.accepted) << shown.toString().toStdString();
    }
}

TEST(BuiltInSources, AMissingIndexNamesTheFirstParameter)
{
    Providers p;
    // Without an Index entry the source acts as if it said 0, whereas an Index of -1 is refused.
    auto source = p.make(tagOf({{"OwnerId", "performanceParameter"}}));
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->matchesPluginParameter(0));
    EXPECT_EQ(source->getDescription(false), "param0");
}

TEST(BuiltInSources, EachSourceAnswersOnlyItsOwnEventsWithItsNumbers)
{
    using Probe = std::function<bool(const controller::Source&)>;
    struct Case
    {
        const char* what;
        Tag tag;
        Probe probe;
        bool expected;
    };
    // Each helper packs one match call and its numbers into a probe, so a case can put any kind of
    // event to any source. The numbers are captured by value because the probe runs long after the
    // helper has returned.
    auto cc = [](int ch, int n) { return Probe([=](auto& s) { return s.matchesMidiCc(ch, n); }); };
    auto note = [](int ch, int n) { return Probe([=](auto& s) { return s.matchesMidiNote(ch, n); }); };
    auto key = [](juce::KeyPress k) { return Probe([=](auto& s) { return s.matchesKey(k); }); };
    auto parameter = [](int i) { return Probe([=](auto& s) { return s.matchesPluginParameter(i); }); };
    auto internal = [](int i) { return Probe([=](auto& s) { return s.matchesInternal(i); }); };
    auto curve = [](int i) { return Probe([=](auto& s) { return s.matchesAutomationCurve(i); }); };

    const auto cc7 = controller::makeMidiCcSourceTag(1, 7);
    const auto note60 = controller::makeMidiNoteSourceTag(1, 60);
    const auto keyA = controller::makeKeyPressSourceTag(ctrlA);
    const auto param7 = controller::makePerformanceParameterSourceTag(7);
    // Written by hand because makeMidiCcSourceTag keeps the low byte, which would turn 300 into
    // 300 - 256 = 44.
    const auto cc300 = tagOf({{"OwnerId", "midiCC"}, {"Channel", "1"}, {"CC", "300"}});

    // Events that differ in one number come next to events of another kind with the same numbers,
    // so a source that forgot to check either would be caught. Controller 300 must not answer for
    // 44, its low byte. The stored key has character 0 and still matches a press that carries 'a',
    // but its modifiers have to agree.
    const Case cases[] = {
        {"cc itself", cc7, cc(1, 7), true},
        {"cc other channel", cc7, cc(2, 7), false},
        {"cc other number", cc7, cc(1, 8), false},
        {"cc as a note", cc7, note(1, 7), false},
        {"cc as a parameter", cc7, parameter(7), false},
        {"cc as internal", cc7, internal(7), false},
        {"cc as a curve", cc7, curve(7), false},
        {"cc 300 as its low byte", cc300, cc(1, 300 & 0xff), false},
        {"note itself", note60, note(1, 60), true},
        {"note other channel", note60, note(3, 60), false},
        {"note other note", note60, note(1, 61), false},
        {"note as a cc", note60, cc(1, 60), false},
        {"key itself, typed with its character", keyA,
         key(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 'a')), true},
        {"key without its modifier", keyA, key(juce::KeyPress('a')), false},
        {"key with another modifier", keyA, key(juce::KeyPress('a', juce::ModifierKeys::altModifier, 0)),
         false},
        {"key other key", keyA, key(juce::KeyPress('b', juce::ModifierKeys::ctrlModifier, 0)), false},
        {"parameter itself", param7, parameter(7), true},
        {"parameter other index", param7, parameter(8), false},
        {"parameter as a cc", param7, cc(1, 7), false},
    };

    Providers p;
    for (auto& c : cases)
    {
        auto source = p.make(c.tag);
        ASSERT_NE(source, nullptr) << c.what;
        EXPECT_EQ(c.probe(*source), c.expected) << c.what;
    }
}

TEST(BuiltInSources, EachSourceGivesTheKeyOfTheOneEventItMatches)
{
    using Kind = controller::MatchKey::Kind;
    struct Case
    {
        const char* what;
        Tag tag;
        controller::MatchKey expected;
    };
    // A match key holds kind, channel and number: controller 7 on channel 3 gives midiCc, 3, 7.
    // Parameters have no channel and put 0 there, and the number is not cut to a byte. A key press
    // gives the default key, so code that looks sources up by key has to ask such a source
    // directly.
    const Case cases[] = {
        {"cc", controller::makeMidiCcSourceTag(3, 7), {Kind::midiCc, 3, 7}},
        {"cc beyond a byte",
         tagOf({{"OwnerId", "midiCC"}, {"Channel", "1"}, {"CC", "300"}}),
         {Kind::midiCc, 1, 300}},
        {"note", controller::makeMidiNoteSourceTag(16, 60), {Kind::midiNote, 16, 60}},
        {"parameter", controller::makePerformanceParameterSourceTag(7), {Kind::pluginParameter, 0, 7}},
        {"key, matched by comparing the whole key press", controller::makeKeyPressSourceTag(ctrlA), {}},
    };

    Providers p;
    for (auto& c : cases)
    {
        auto source = p.make(c.tag);
        ASSERT_NE(source, nullptr) << c.what;
        EXPECT_EQ(source->getMatchKey(), c.expected) << c.what;
    }
}

TEST(BuiltInSources, TagBuildersKeepTheLowByteOfMidiNumbers)
{
    // Both numbers lose what lies above the low byte, which leaves channel 1 and controller 7.
    const auto ccTag = controller::makeMidiCcSourceTag(256 + 1, 256 + 7);
    EXPECT_EQ(ccTag, tagOf({{"OwnerId", "midiCC"}, {"Channel", "1"}, {"CC", "7"}}));

    // The low byte of -1 is 255. The builder does not fail but returns a tag with that channel,
    // and the refusal comes later from the provider, as 255 is above 16.
    const auto noteTag = controller::makeMidiNoteSourceTag(-1, 60);
    EXPECT_EQ(noteTag, tagOf({{"OwnerId", "midiNote"}, {"Channel", "255"}, {"Note", "60"}}));
    EXPECT_EQ(Providers().make(noteTag), nullptr);
}

TEST(BuiltInSources, AModuleSourceTagHoldsOnlyItsOwnerId)
{
    // The number becomes part of the OwnerId text and gets no entry of its own.
    EXPECT_EQ(controller::makeModuleSourceTag(12), tagOf({{"OwnerId", "module-12"}}));
}
