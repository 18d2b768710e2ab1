/*
 * Checks tags, which hold named text entries, and the registries that find source and sink
 * providers by owner id. The tag tests cover equality, the way through XML and back, integer
 * reading and the entry limit. The registry tests use stub providers that carry little more than
 * an id, and a counting listener that shows which changes are broadcast.
 */
#include "MappingsTestSupport.h"
#include "MappingsWorld.h"

#include "mappings/ProviderRegistryImpl.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/base/Tag.h"

#include <gtest/gtest.h>

#include <climits>

using controller::Tag;
using namespace mappingstest;

namespace
{

class NamedSourceProvider : public controller::SourceProvider
{
public:
    explicit NamedSourceProvider(juce::String id) : ownerId(std::move(id)) {}
    juce::String getOwnerId() const override { return ownerId; }
    // Null is enough here, because the tests only register and look up providers and never ask one
    // for a source.
    std::unique_ptr<controller::Source> createSource(const Tag&) override { return nullptr; }

private:
    juce::String ownerId;
};

class NamedSinkProvider : public controller::SinkProvider
{
public:
    explicit NamedSinkProvider(juce::String id) : ownerId(std::move(id)) {}
    juce::String getName() const override { return "Test"; }
    juce::String getOwnerId() const override { return ownerId; }
    std::unique_ptr<controller::Sink> createSink(const Tag&) override { return nullptr; }

private:
    juce::String ownerId;
};

struct CountingListener : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

} // namespace

TEST(Tag, EqualEntriesInAnyOrderCompareEqualAndLetterCaseMatters)
{
    Tag a = ccTag(1, 7);
    Tag b;
    b.setInt("CC", 7);
    b.setString("OwnerId", "midiCC");
    b.setInt("Channel", 1);
    EXPECT_EQ(a, b);

    b.setString("OwnerId", "MIDICC");
    EXPECT_NE(a, b);
}

TEST(Tag, WritesOneChildPerEntryInKeyOrderAndReadsItBack)
{
    juce::XmlElement element("Source");
    EXPECT_TRUE(ccTag(1, 7).saveToXml(element));

    ASSERT_EQ(element.getNumChildElements(), 3);
    EXPECT_EQ(element.getChildElement(0)->getTagName(), "CC");
    EXPECT_EQ(element.getChildElement(1)->getTagName(), "Channel");
    EXPECT_EQ(element.getChildElement(2)->getTagName(), "OwnerId");
    EXPECT_EQ(element.getChildElement(0)->getAllSubText(), "7");

    auto reread = juce::parseXML(element.toString());
    EXPECT_EQ(Tag(*reread), ccTag(1, 7));
}

TEST(Tag, ALaterChildOfTheSameNameReplacesTheValueAndAChildWithoutTextReadsEmpty)
{
    auto element = parse("<Sink><Row>1</Row><Row>2</Row><Type/><Nested><Inner>5</Inner></Nested></Sink>");
    Tag tag(*element);
    // Row, Type and Nested make three entries: the second Row replaces the first, and Inner does
    // not become an entry of its own. Nested holds a child element but no direct text, so it reads
    // empty.
    EXPECT_EQ(tag.size(), 3);
    EXPECT_EQ(tag.getInt("Row"), 2);
    EXPECT_EQ(tag.getString("Type"), "");
    EXPECT_EQ(tag.getString("Nested"), "");
}

TEST(Tag, ReadsIntegersLikeStrtol)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // Reading stops at the first character that cannot continue the number, so 12ab gives 12, and
    // text that starts with no number gives 0. Values beyond the int range are clamped:
    // 99999999999 becomes INT_MAX instead of wrapping.
    const Case cases[] = {{"12ab", 12},
                          {"abc", 0},
                          {"  -5", -5},
                          {"+3", 3},
                          {"", 0},
                          {"99999999999", INT_MAX},
                          {"-99999999999", INT_MIN}};

    for (auto& c : cases)
    {
        Tag tag;
        tag.setString("Id", c.text);
        EXPECT_EQ(tag.getInt("Id"), c.expected) << c.text;
    }

    EXPECT_EQ(Tag().getInt("Absent"), 0);
    EXPECT_EQ(Tag().getString("Absent"), "");
}

TEST(Tag, KeysAreListedInOrderAndAnIndexOutsideGivesNothing)
{
    auto tag = ccTag(2, 9);
    EXPECT_EQ(tag.getKey(0), "CC");
    EXPECT_EQ(tag.getKey(2), "OwnerId");
    EXPECT_EQ(tag.getKey(3), "");
    EXPECT_EQ(tag.getKey(-1), "");

    tag.remove("CC");
    EXPECT_EQ(tag.size(), 2);
    tag.clear();
    EXPECT_EQ(tag.size(), 0);
}

TEST(Tag, AnElementWithTooManyEntriesIsNotATag)
{
    juce::XmlElement element("Source");
    // Fills the element to exactly maxEntries with distinct names, as a repeated name would only
    // replace a value. That count is still accepted; one more makes the whole element invalid
    // instead of giving a shortened tag.
    for (int i = 0; i < Tag::maxEntries; ++i)
        element.createNewChildElement("Key" + juce::String(i))->addTextElement("1");

    EXPECT_TRUE(Tag::fromXml(element).has_value());

    element.createNewChildElement("OneMore")->addTextElement("1");
    EXPECT_FALSE(Tag::fromXml(element).has_value());
}

TEST(SourceProviders, ASecondProviderUnderTheSameIdLeavesTheFirstAndRemovingItRemovesTheEntry)
{
    controller::SourceProviders registry;
    NamedSourceProvider first("midiCC"), second("midiCC"), other("keyPress");

    registry.add(first);
    registry.add(second);
    registry.add(other);
    EXPECT_EQ(registry.find("midiCC"), &first);
    EXPECT_EQ(registry.size(), 2);
    // The provider added last comes first: position follows the id and not the order of adding,
    // and keyPress sorts before midiCC.
    EXPECT_EQ(registry.getProvider(0), &other);
    EXPECT_EQ(registry.getProvider(2), nullptr);

    // Removal goes by owner id, not by object: second was never entered, yet removing it drops the
    // entry that holds first.
    registry.remove(second);
    EXPECT_EQ(registry.find("midiCC"), nullptr);
    EXPECT_EQ(registry.size(), 1);
}

TEST(SinkProviders, BroadcastsEveryAddAndRemoveEvenARefusedAdd)
{
    controller::SinkProviders registry;
    CountingListener listener;
    registry.addListener(&listener);
    NamedSinkProvider first("module-3"), second("module-3");

    registry.add(first);
    registry.add(second);
    // Both adds count although the second changed nothing, so a listener cannot take a broadcast
    // as proof of a change.
    EXPECT_EQ(listener.count, 2);
    EXPECT_EQ(registry.find("module-3"), &first);

    registry.remove(first);
    EXPECT_EQ(listener.count, 3);
    EXPECT_EQ(registry.find("module-3"), nullptr);
    // The listener is declared after the registry and so destroyed before it; it has to be taken
    // off first.
    registry.removeListener(&listener);
}

TEST(ProviderRegistryImpl, EntersThePatchsProvidersIntoBothRegistries)
{
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    CountingListener listener;
    sinks.addListener(&listener);
    controller::ProviderRegistryImpl registry(sources, sinks);
    NamedSourceProvider source("module-4");
    NamedSinkProvider sink("module-4");

    controller::ProviderRegistry& patchSide = registry;
    patchSide.addSourceProvider(source);
    patchSide.addSinkProvider(sink);
    EXPECT_EQ(sources.find("module-4"), &source);
    EXPECT_EQ(sinks.find("module-4"), &sink);

    patchSide.removeSinkProvider(sink);
    patchSide.removeSourceProvider(source);
    EXPECT_EQ(sources.size(), 0);
    EXPECT_EQ(sinks.size(), 0);
    // One sink add and one sink remove. The listener is not on the source registry, so source
    // changes are not counted.
    EXPECT_EQ(listener.count, 2);
    sinks.removeListener(&listener);
}
