/*
 * Tests how a track turns a saved plug-in element, or a description, into a plug-in on the graph,
 * with stubs in place of real libraries. Rig registers a stub with its format and, if asked, with
 * the known list; pluginElement and stateText write the XML a document would hold, and
 * insertPlugin reads it. Being loadable by the format and being offered by the known list are
 * separate conditions, which the tests vary independently. Results are read from the config the
 * track keeps, the node in the graph and the XML saved again.
 */
#include "../graph/GraphTestSupport.h"
#include "MixerTestSupport.h"

#include "hosting/mixer/PluginConfig.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

namespace pluginconfigtest
{

using namespace mixertest;
using mixer::PluginConfig;
using mixer::Track;

/** A mixer whose graph can make stub plug-ins; which of them the known list offers is up to each test. */
struct Rig : MixerHarness
{
    Rig()
    {
        // The format manager takes ownership of the stub format, so the plain pointer kept in the
        // rig must not be deleted here.
        formats.addFormat(stubs);
        track = mixer.createTrack("Lead", juce::Colours::red, boost::uuids::random_generator()(),
                                  {100, 101, 102, 103, 104, 105, 106, 107}, -1);
    }

    // The stub format learns the plug-in in either case, so it could be made; the flag decides
    // only whether the list offers it. The parameter hides the harness's list of the same name,
    // hence this-> below.
    juce::PluginDescription install(const juce::String& name, bool known = true, bool acceptsMidi = false)
    {
        graphtest::StubSetup setup;
        setup.name = name;
        setup.file = "/stubs/" + name + ".so";
        setup.acceptsMidi = acceptsMidi;
        auto description = stubs->install(setup);
        if (known)
            this->known.addType(description);
        return description;
    }

    graphtest::StubInstance* stubAt(int nodeId) const
    {
        return dynamic_cast<graphtest::StubInstance*>(graph.getPluginInstance(nodeId));
    }

    graphtest::StubFormat* stubs = new graphtest::StubFormat();
    Track* track = nullptr;
};

// Without an identity the element can only be matched by its PluginId text.
juce::String pluginElement(int id, const juce::String& pluginId, const juce::String& state,
                           const juce::PluginDescription* identity = nullptr)
{
    juce::String text = "<Node><Id>" + juce::String(id) + "</Id><PluginId>" + pluginId +
                        "</PluginId><Name>Mine</Name>" + "<Class>Stub</Class><State>" + state + "</State>";
    // The header is left out because an XML declaration in the middle of a document would not
    // parse.
    if (identity != nullptr)
        text << "<Identity>"
             << identity->createXml()->toString(juce::XmlElement::TextFormat().withoutHeader())
             << "</Identity>";
    return text + "</Node>";
}

// Uses JUCE's own encoding, which starts with the byte count and a dot and is not standard Base64.
// The terminating null is not part of the state.
juce::String stateText(const char* bytes)
{
    return juce::MemoryBlock(bytes, strlen(bytes)).toBase64Encoding();
}

TEST(PluginConfig, aDocumentNeverDecidesWhichLibraryIsLoaded)
{
    Rig h;
    const auto known = h.install("Known");
    auto moved = h.install("Moved");
    const auto foreign = h.install("Foreign", false);
    const auto blocked = h.install("Blocked");
    // The entry was added to the list first, so a refusal comes from the blocklist and not from
    // absence.
    h.known.addToBlacklist(blocked.fileOrIdentifier);

    // Only the path differs. JUCE's identifier string includes a hash of the path, so this one no
    // longer equals the list's, and the match has to come from the stored identity.
    auto movedStored = moved;
    movedStored.fileOrIdentifier = "/old/place/Moved.so";

    struct Case
    {
        const char* name;
        juce::String element;
        bool made;
        juce::String file;
    };
    const Case cases[] = {
        {"by identifier", pluginElement(150, known.createIdentifierString(), stateText("abc")), true,
         known.fileOrIdentifier},
        {"a moved file by format, name, manufacturer and uid, made from the list's own description",
         pluginElement(151, movedStored.createIdentifierString(), {}, &movedStored), true,
         moved.fileOrIdentifier},
        {"a description the list does not hold stays missing, though the file would load",
         pluginElement(152, foreign.createIdentifierString(), stateText("xyz"), &foreign),
         false,
         {}},
        {"a blocklisted entry is refused",
         pluginElement(153, blocked.createIdentifierString(), {}, &blocked),
         false,
         {}},
        {"an identifier nobody knows", pluginElement(154, "VST-Nothing-0-0", stateText("q")), false, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto element = parse(c.element);
        // Dereferenced unchecked, since each element in the table carries a valid id.
        const auto id = *PluginConfig::readNodeId(*element);
        // Insertion succeeds for missing plug-ins too: the track keeps a config for them, but the
        // graph gets no node.
        ASSERT_TRUE(h.track->insertPlugin(-1, *element));
        auto* config = h.track->findPlugin(id);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->isMissing(), !c.made);
        EXPECT_EQ(h.graph.hasNode(id), c.made);
        if (c.made)
        {
            EXPECT_EQ(h.stubAt(id)->setup.file, c.file);
        }

        // Made or missing, the element goes back with what it held.
        juce::XmlElement saved("Node");
        config->save(saved);
        EXPECT_EQ(saved.getChildElementAllSubText("State", {}),
                  element->getChildElementAllSubText("State", {}));
        EXPECT_EQ(saved.getChildElementAllSubText("PluginId", {}),
                  element->getChildElementAllSubText("PluginId", {}));
        if (auto* identity = element->getChildByName("Identity"))
        {
            EXPECT_TRUE(saved.getChildByName("Identity")->isEquivalentTo(identity, false));
        }
    }

    // The instance received the decoded bytes, not the encoded text from the element.
    EXPECT_EQ(h.stubAt(150)->state.toString(), "abc");
}

TEST(PluginConfig, aMissingPluginIsMadeWithItsStateOnceAScanListsItAndTheMixerRewiresOnce)
{
    Rig h;
    const auto later = h.install("Later", false);
    h.track->insertPlugin(-1, *parse(pluginElement(150, later.createIdentifierString(), stateText("kept"))));
    h.settle();
    ASSERT_TRUE(h.track->findPlugin(150)->isMissing());
    // Counting starts after the first settle, so the work caused by inserting the missing plug-in
    // is not included.
    BroadcastCounter model(h.mixer);
    const int rebuilds = h.graphChanges.count;

    // Adding the type is the only trigger; nothing is asked of the track or the mixer.
    h.known.addType(later);
    h.settle();

    EXPECT_FALSE(h.track->findPlugin(150)->isMissing());
    EXPECT_EQ(h.stubAt(150)->state.toString(), "kept");
    EXPECT_EQ(h.graphChanges.count, rebuilds + 1);
    EXPECT_EQ(model.count, 1);
    // The new node is wired to the track's input node, so making the plug-in and connecting it
    // share that single rebuild.
    EXPECT_TRUE(h.graph.isConnected(100, 0, 150, 0));
}

TEST(PluginConfig, aNewPluginTakesMidiWhenItAcceptsItAndOffersItsParameters)
{
    Rig h;
    // This overload takes the node id from the caller. Both MIDI switches then start from what the
    // plug-in accepts: on for Keys, off for Plain.
    h.track->insertPlugin(-1, 123, h.install("Keys", true, true));
    h.track->insertPlugin(-1, 124, h.install("Plain"));

    auto* keys = h.track->findPlugin(123);
    EXPECT_TRUE(keys->getAcceptsMidi());
    EXPECT_TRUE(keys->getAcceptsMidiFromPlugin());
    EXPECT_FALSE(h.track->findPlugin(124)->getAcceptsMidi());
    EXPECT_FALSE(h.track->findPlugin(124)->getAcceptsMidiFromPlugin());
    EXPECT_EQ(keys->getName(), "Keys");
    EXPECT_EQ(keys->getClassName(), "Keys");

    EXPECT_EQ(keys->getSinkProvider().getOwnerId(), "plugin-123");
    EXPECT_EQ(h.sinkProviders.find("plugin-123"), &keys->getSinkProvider());

    // A missing plug-in or an element without a valid id makes nothing.
    EXPECT_FALSE(h.track->insertPlugin(-1, *parse("<Node><PluginId>x</PluginId></Node>")));
    // Removal has to take away both the node and the provider registered under its owner id.
    h.track->removePlugin(123);
    EXPECT_FALSE(h.graph.hasNode(123));
    EXPECT_EQ(h.sinkProviders.find("plugin-123"), nullptr);
}

} // namespace pluginconfigtest
