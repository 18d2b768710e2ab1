/*
 * Checks how the two plug-in formats, MixerFormats and CvOutFormat, turn a description into a
 * node. The table test goes through the mixer node types: it compares the description with fixed
 * values, creates the node from it and then compares the node with the same row. The other tests
 * cover which part of a description selects the type, how a foreign description is refused, and
 * what the formats answer when asked to scan. Creation goes through one helper, which keeps the
 * error text beside the instance.
 */
#include "hosting/mixer/nodes/CvOutFormat.h"
#include "hosting/mixer/nodes/CvOutNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "hosting/mixer/nodes/MixerNode.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace
{

using namespace mixer::nodes;

// One of the two is expected to be empty: a failed creation leaves the instance null and puts its
// reason in the error.
struct Created
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

Created create(juce::AudioPluginFormat& format, const juce::PluginDescription& description)
{
    Created result;
    // The rate and block size are fixed here and read back from the instance in a later test.
    result.instance = format.createInstanceFromDescription(description, 48000.0, 256, result.error);
    return result;
}

struct FormatsTest : ::testing::Test
{
    // Declared first, so JUCE is initialised before the formats are constructed and shut down
    // after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    MixerFormats mixerNodes;
    CvOutFormat cv;
};

TEST_F(FormatsTest, everyNodeTypeHasItsStoredIdentifierChannelsParametersAndMidi)
{
    struct Case
    {
        MixerNodeType type;
        const char* identifier;
        int inputs, outputs;
        std::vector<std::pair<const char*, float>> parameters;
        bool acceptsMidi, producesMidi;
    };
    // The identifiers are written out because they are the stored form of a node type: an edit to
    // a name or uid that changes one would stop matching what was stored before.
    const Case cases[] = {
        {Panner, "mixer-nodes-Pan-0-1387d", 2, 2, {{"pan", 0.5f}}, false, false},
        {MetronomeType, "mixer-nodes-Metronome-0-55974792", 0, 1, {}, false, false},
        {Volume, "mixer-nodes-Gain-0-21bf9f", 2, 2, {{"volume", 0.8f}}, false, false},
        {MuteSolo, "mixer-nodes-Mute/Solo-0-b9e8ef15", 2, 2, {{"mute", 0.0f}, {"solo", 0.0f}}, false, false},
        {DigitalLevelMeter, "mixer-nodes-Level Meter-0-74695fad", 2, 0, {}, false, false},
        {TrackInput, "mixer-nodes-Track Input-0-54cfb075", 2, 2, {}, false, false},
        {TrackOutput, "mixer-nodes-Track Output-0-4fc7d5b6", 2, 2, {}, true, true},
        {MasterVolume, "mixer-nodes-Master-0-88f21682", 32, 0, {{"volume", 0.8f}}, false, false},
        {StreamToFile, "mixer-nodes-Stream to File-0-de5b57a1", 2, 0, {}, false, false},
        {TrackMidiInput, "mixer-nodes-MIDI Bus-0-cc7f34e1", 0, 0, {}, true, true},
        {DeviceMidiInput, "mixer-nodes-MIDI Device Input-0-25aae81f", 0, 0, {}, false, true},
    };
    // A new node type without a row here fails to compile. This compares the count alone, so two
    // rows for one type would pass it.
    static_assert(std::size(cases) == numMixerNodeTypes);

    for (const auto& c : cases)
    {
        const auto* description = MixerFormats::getDescription(c.type);
        ASSERT_NE(description, nullptr) << c.identifier;
        EXPECT_EQ(description->createIdentifierString(), c.identifier);
        EXPECT_EQ(description->numInputChannels, c.inputs) << c.identifier;
        EXPECT_EQ(description->numOutputChannels, c.outputs) << c.identifier;
        EXPECT_EQ(description->category, "internal");
        EXPECT_EQ(description->manufacturerName, "Sorvix");
        EXPECT_EQ(description->version, "0.7");
        EXPECT_FALSE(description->isInstrument);

        const auto created = create(mixerNodes, *description);
        // A cast from a null instance is null as well, so the assertion below also catches a
        // failed creation.
        auto* node = dynamic_cast<MixerNode*>(created.instance.get());
        ASSERT_NE(node, nullptr) << c.identifier;
        // The created node must report the same identity as the description it was made from, so
        // that it can be made again from its own description.
        EXPECT_EQ(node->getPluginDescription().createIdentifierString(), c.identifier);
        EXPECT_EQ(node->acceptsMidi(), c.acceptsMidi) << c.identifier;
        EXPECT_EQ(node->producesMidi(), c.producesMidi) << c.identifier;
        // An assertion rather than an expectation, because the loop below indexes the row's
        // parameters by the node's count.
        ASSERT_EQ(node->getNumNodeParameters(), static_cast<int>(c.parameters.size())) << c.identifier;
        for (int i = 0; i < node->getNumNodeParameters(); ++i)
        {
            EXPECT_EQ(node->getNodeParameter(i)->getKey(), c.parameters[static_cast<size_t>(i)].first);
            EXPECT_EQ(node->getParameterValue(i), c.parameters[static_cast<size_t>(i)].second);
        }
    }
    // The 11 types run from 0 to 10, so these are the values just outside either end; both must
    // give null and not read past the descriptions.
    EXPECT_EQ(MixerFormats::getDescription(static_cast<MixerNodeType>(-1)), nullptr);
    EXPECT_EQ(MixerFormats::getDescription(static_cast<MixerNodeType>(11)), nullptr);
}

TEST_F(FormatsTest, aNodeIsCreatedFromItsDescriptionAtTheGivenRate)
{
    const auto created = create(mixerNodes, *MixerFormats::getDescription(MasterVolume));
    ASSERT_NE(dynamic_cast<MasterVolumeNode*>(created.instance.get()), nullptr);
    EXPECT_TRUE(created.error.isEmpty());
    EXPECT_EQ(created.instance->getSampleRate(), 48000.0);
    EXPECT_EQ(created.instance->getBlockSize(), 256);
}

TEST_F(FormatsTest, onlyTheUidSelectsTheType)
{
    // A copy, so that the edits below do not reach the description other callers share. The uid is
    // the part left as it was.
    auto description = *MixerFormats::getDescription(MasterVolume);
    description.pluginFormatName = "somewhere-else";
    description.name = "Renamed";
    EXPECT_NE(dynamic_cast<MasterVolumeNode*>(create(mixerNodes, description).instance.get()), nullptr);
}

TEST_F(FormatsTest, aDescriptionOfAnotherFormatIsRefusedWithAClearError)
{
    juce::PluginDescription unknown;
    unknown.name = "Unknown";
    unknown.uniqueId = 12345;

    struct Case
    {
        // A reference, so that each case uses the fixture's own format.
        juce::AudioPluginFormat& format;
        juce::PluginDescription description;
    };
    // Each format is offered the unknown uid and a valid description belonging to the other
    // format; all four must give the same error and no instance.
    for (const auto& c : {Case{mixerNodes, unknown}, Case{mixerNodes, cv.getDescription()},
                          Case{cv, *MixerFormats::getDescription(MasterVolume)}, Case{cv, unknown}})
    {
        const auto created = create(c.format, c.description);
        EXPECT_EQ(created.instance, nullptr) << c.description.name;
        EXPECT_EQ(created.error, "Invalid plug-in type") << c.description.name;
    }
}

TEST_F(FormatsTest, theCvFormatCreatesTheCvOutputNodeFromItsDescription)
{
    const auto& description = cv.getDescription();
    EXPECT_EQ(description.createIdentifierString(), "cv-CvOut-0-3e701bb");
    EXPECT_EQ(description.numInputChannels, 0);
    EXPECT_EQ(description.numOutputChannels, 32);

    // The array owns the descriptions the format adds to it and deletes them at the end of the
    // test.
    juce::OwnedArray<juce::PluginDescription> types;
    cv.getAllTypes(types);
    ASSERT_EQ(types.size(), 1);
    EXPECT_TRUE(types[0]->isDuplicateOf(description));

    const auto created = create(cv, description);
    auto* node = dynamic_cast<CvOutNode*>(created.instance.get());
    ASSERT_NE(node, nullptr);
    // Its description does not depend on which buses are enabled.
    EXPECT_EQ(node->getPluginDescription().createIdentifierString(), "cv-CvOut-0-3e701bb");
    EXPECT_EQ(node->getPluginDescription().numOutputChannels, 32);
    // A new node has no bus enabled and so no actual outputs, while its description goes on
    // stating the full 32.
    EXPECT_EQ(node->getTotalNumOutputChannels(), 0);
}

TEST_F(FormatsTest, theFormatsAreNeitherScannedNorSearched)
{
    for (juce::AudioPluginFormat* format :
         {static_cast<juce::AudioPluginFormat*>(&mixerNodes), static_cast<juce::AudioPluginFormat*>(&cv)})
    {
        // There are no files to search for: a scan is refused, the search path is empty, and an
        // identifier is handed back unchanged as the name.
        EXPECT_FALSE(format->canScanForPlugins());
        EXPECT_TRUE(format->isTrivialToScan());
        EXPECT_TRUE(format->searchPathsForPlugins({}, true, true).isEmpty());
        EXPECT_EQ(format->getNameOfPluginFromIdentifier("x-y"), "x-y");
    }
    EXPECT_EQ(mixerNodes.getName(), "mixer-nodes");
    EXPECT_EQ(cv.getName(), "cv");
}

} // namespace
