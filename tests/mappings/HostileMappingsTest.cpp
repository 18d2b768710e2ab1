/*
 * Loads mapping documents with extreme numbers and too many elements, and checks what becomes a
 * mapping, what is only kept, and where the driven attributes end up. Each test builds a
 * DocumentRig, passes a parsed element to loadState and compares the number of made mappings with
 * the number of kept elements. To drive the mappings, controller values go in through handleMidiCc
 * and the event queue is then dispatched, so results are read only after that dispatch.
 */
#include "MappingsTestSupport.h"

#include "foundation/queues/InnerEventQueue.h"
#include "mappings/ControllerMappings.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "mappings/sinks/PatternSinks.h"
#include "mappings/sources/MidiCcSourceProvider.h"
#include "mappings/sources/PluginParameterSourceProvider.h"
#include "support/SequencerPatch.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mappingstest;

namespace
{

/**
    A document's mappings over real source providers and a step sequencer (operator 30)
    whose attributes "channel" (1 to 16), "speed" (-8 to 8) and "mode" (5 choices) and
    pattern slots (patterns 0 and 1) are targets.
*/
struct DocumentRig
{
    DocumentRig()
    {
        sequencer->getContainer().addPattern(0);
        sequencer->getContainer().addPattern(1);
        provider.addSink(module::makePlayPatternMatcher(sequencer->getContainer()),
                         module::makePlayPatternSinkFactory(*sequencer));
        provider.addSink(module::makeAttrMatcher("channel"),
                         module::makeBasicTypeSinkFactory("channel", channel, nullptr));
        provider.addSink(module::makeAttrMatcher("speed"),
                         module::makeBasicTypeSinkFactory<CnAttrDouble>("speed", speed, nullptr));
        provider.addSink(module::makeAttrMatcher("mode"),
                         module::makeBasicTypeSinkFactory<AttrEnum>("mode", mode, nullptr));
        sources.add(cc);
        sources.add(parameters);
        sinks.add(provider);
        queue.setEnabled(true);
        mappings.setActive(true);
    }

    // Empties the collection while the providers, attributes and queue it was built over still
    // exist.
    ~DocumentRig() { mappings.clear(); }

    // Sends the value to controllers 1 to 6 on channel 1, then dispatches the queue once, so
    // whatever the mappings queued is delivered before the caller reads the attributes.
    void moveEveryController(int value)
    {
        for (int number = 1; number <= 6; ++number)
            mappings.handleMidiCc(1, number, value);
        auto state = tickState();
        queue.dispatch(state);
    }

    // Declaration order matters here: the sequencer comes from the patch, the provider refers to
    // the sequencer, and the mappings take the registries and the queue, so they come last and are
    // destroyed first.
    testsupport::SequencerPatch patch;
    testsupport::StubSequencer* sequencer = patch.add(operators::types::monoStepSequencer, 30);
    CnAttrInt channel{1, 1, 16};
    CnAttrDouble speed{0.0, -8.0, 8.0};
    // Five choices starting at choice 0, so valid values are 0 to 4.
    AttrEnum mode{5, 0};
    module::ModuleSinkProvider provider{*sequencer};
    controller::MidiCcSourceProvider cc;
    controller::PluginParameterSourceProvider parameters;
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    events::InnerEventQueue queue;
    ControllerMappings mappings{sources, sinks, queue};
};

juce::File fixture(const char* name)
{
    return juce::File(TAV_TEST_DATA_DIR).getChildFile(name);
}

} // namespace

TEST(HostileMappings, ADocumentOfAbsurdNumbersLoadsAndDrivesNothingOutOfRange)
{
    DocumentRig rig;
    auto document = juce::parseXML(fixture("HostileRemoteMappings.xml"));
    // parseXML returns null for a missing or malformed file, and the document is dereferenced
    // below.
    ASSERT_NE(document, nullptr);

    ASSERT_TRUE(rig.mappings.loadState(*document));
    // Made: the three attribute mappings with absurd filter ranges, and the channel "1e300", which reads
    // as its leading digits. Kept: a host parameter past the 256 and the slots -5 and 100000.
    EXPECT_EQ(rig.mappings.getNumMappings(), 4);
    EXPECT_EQ(rig.mappings.getNumKeptElements(), 3);

    // Both ends of the 7-bit controller range come first, so the attributes are pushed across
    // their whole span before the values in between.
    for (int value : {0, 127, 64, 1})
    {
        rig.moveEveryController(value);
        EXPECT_GE(rig.channel.getValue(), 1) << value;
        EXPECT_LE(rig.channel.getValue(), 16) << value;
        EXPECT_TRUE(std::isfinite(rig.speed.getValue())) << value;
        EXPECT_GE(rig.speed.getValue(), -8.0) << value;
        EXPECT_LE(rig.speed.getValue(), 8.0) << value;
        EXPECT_GE(rig.mode.getValue(), 0) << value;
        EXPECT_LE(rig.mode.getValue(), 4) << value;
    }
    // The two pattern slots were kept and not made into mappings, so no controller may change or
    // start a pattern.
    EXPECT_TRUE(rig.sequencer->changes.empty());
    EXPECT_TRUE(rig.sequencer->starts.empty());

    juce::XmlElement saved("RemoteMappings");
    ASSERT_TRUE(rig.mappings.saveState(saved));
    ASSERT_EQ(saved.getNumChildElements(), 7);
    // Made mappings are saved first, at 0 to 3, and kept elements after them, so saved children 4,
    // 5 and 6 must equal document children 3, 4 and 5. Passing false makes the order of XML
    // attributes count too.
    for (int kept = 0; kept < 3; ++kept)
        EXPECT_TRUE(
            saved.getChildElement(4 + kept)->isEquivalentTo(document->getChildElement(3 + kept), false))
            << kept;
}

TEST(HostileMappings, OneMappingMoreThanTheCollectionHoldsRefusesTheDocumentBeforeMakingAny)
{
    DocumentRig rig;
    auto document = juce::parseXML(fixture("HostileRemoteMappings.xml"));
    ASSERT_NE(document, nullptr);
    const auto& first = *document->getChildElement(0);
    juce::XmlElement crowded("RemoteMappings");
    // The loop includes its upper bound and so adds one element more than the limit. The element
    // takes ownership of each copy.
    for (int i = 0; i <= ControllerMappings::maxMappings; ++i)
        crowded.addChildElement(new juce::XmlElement(first));
    ASSERT_EQ(crowded.getNumChildElements(), 4097);

    // The refusal covers the whole document: no mapping is made from the 4096 that would have
    // fitted, and nothing is kept either.
    EXPECT_FALSE(rig.mappings.loadState(crowded));
    EXPECT_EQ(rig.mappings.getNumMappings(), 0);
    EXPECT_EQ(rig.mappings.getNumKeptElements(), 0);

    // Deleting one copy leaves exactly the limit, which loads. Identical elements each become a
    // mapping of their own.
    crowded.removeChildElement(crowded.getChildElement(0), true);
    EXPECT_TRUE(rig.mappings.loadState(crowded));
    EXPECT_EQ(rig.mappings.getNumMappings(), ControllerMappings::maxMappings);
}
