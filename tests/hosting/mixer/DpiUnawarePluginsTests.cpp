/*
 * Checks a set of plug-in ids that loads from and saves to XML and tells its listeners about
 * changes. Two helpers build the XML to load and read back what save wrote, so the tests compare
 * plain lists of ids. The rest covers when a broadcast is sent and how many ids a load accepts.
 */
#include "hosting/mixer/DpiUnawarePlugins.h"

#include <gtest/gtest.h>

namespace
{

using mixer::DpiUnawarePlugins;

struct BroadcastCount : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

juce::XmlElement idsElement(std::initializer_list<const char*> texts)
{
    juce::XmlElement element("DpiUnawarePlugins");
    for (auto* text : texts)
        element.createNewChildElement("Id")->addTextElement(text);
    return element;
}

juce::StringArray savedIds(const DpiUnawarePlugins& set)
{
    juce::XmlElement element("DpiUnawarePlugins");
    set.save(element);
    juce::StringArray ids;
    for (auto* child : element.getChildIterator())
    {
        // EXPECT is needed here, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(child->getTagName(), "Id");
        ids.add(child->getAllSubText());
    }
    return ids;
}

TEST(DpiUnawarePlugins, startsEmptyAndSavesNoChildren)
{
    DpiUnawarePlugins set;
    EXPECT_EQ(set.size(), 0);
    EXPECT_TRUE(savedIds(set).isEmpty());
}

TEST(DpiUnawarePlugins, loadSkipsEmptyAndRepeatedIdsAndSavesThemSorted)
{
    DpiUnawarePlugins set;
    BroadcastCount counter;
    set.addListener(&counter);

    set.load(idsElement({"b", "a", "", "a"}));

    // The whole load counts as one change, however many ids it brings in.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(savedIds(set), juce::StringArray({"a", "b"}));
    // The counter was declared after the set and is destroyed first, so it has to be taken off the
    // listener list before that.
    set.removeListener(&counter);
}

TEST(DpiUnawarePlugins, loadReplacesWhatWasThereAndIgnoresOtherChildren)
{
    DpiUnawarePlugins set;
    set.add("old");
    auto element = idsElement({"new"});
    element.createNewChildElement("Other")->addTextElement("x");

    set.load(element);

    EXPECT_FALSE(set.contains("old"));
    EXPECT_FALSE(set.contains("x"));
    EXPECT_TRUE(set.contains("new"));
}

TEST(DpiUnawarePlugins, addAndRemoveBroadcastOnlyWhenTheSetChanges)
{
    struct Step
    {
        bool add;
        const char* id;
        int broadcastsAfter;
        bool containedAfter;
    };
    // The repeated add and the removal of an unknown id leave the count at 1. The real removal
    // raises it to 2, and repeating that changes nothing.
    const Step steps[] = {
        {true, "VST-Kars-1", 1, true},   {true, "VST-Kars-1", 1, true},   {false, "VST-Other", 1, true},
        {false, "VST-Kars-1", 2, false}, {false, "VST-Kars-1", 2, false},
    };

    DpiUnawarePlugins set;
    BroadcastCount counter;
    set.addListener(&counter);
    for (auto& step : steps)
    {
        if (step.add)
            set.add(step.id);
        else
            set.remove(step.id);
        EXPECT_EQ(counter.count, step.broadcastsAfter) << step.id;
        EXPECT_EQ(set.contains("VST-Kars-1"), step.containedAfter);
    }
    set.removeListener(&counter);
}

TEST(DpiUnawarePlugins, loadKeepsAtMostTheBoundedNumberOfIds)
{
    juce::XmlElement element("DpiUnawarePlugins");
    for (int i = 0; i < DpiUnawarePlugins::maxIds + 10; ++i)
        element.createNewChildElement("Id")->addTextElement("id-" + juce::String(i));

    DpiUnawarePlugins set;
    set.load(element);

    EXPECT_EQ(set.size(), DpiUnawarePlugins::maxIds);
    EXPECT_TRUE(set.contains("id-0"));
    // Ids are kept in document order until the limit is reached, so with ids numbered from 0 the
    // first one left out carries the number maxIds.
    EXPECT_FALSE(set.contains("id-" + juce::String(DpiUnawarePlugins::maxIds)));
}

} // namespace
