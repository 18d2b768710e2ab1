// The destination and parameter pickers of the plug-in automation operator over
// test processors of format "VST" in a real mixer and graph.

#include "ui/sheets/mixer/NodePickers.h"

#include "hosting/mixer/MixerTestSupport.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/TrackActions.h"
#include "support/BroadcastCounter.h"
#include "support/DropDownItems.h"
#include "support/RecordingEditor.h"
#include "ui/sheets/mixer/PluginSheetRig.h"
#include "values/attributes/SyncNotifier.h"
#include "values/attributes/TypedAttributes.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

namespace nodepickertest
{
using namespace pluginsheetrig;

// An integer attribute with a synchronous notifier, so a controller listening to it has reacted by
// the time setValue returns. The attribute is mutable because get is const but hands out a pointer
// through which it is changed.
struct Int : Accessor<AttrInt>
{
    explicit Int(int value) : attribute(value) { attribute.addNotifier(std::make_unique<SyncNotifier>()); }
    AttrInt* get() const override { return &attribute; }
    mutable AttrInt attribute;
};

juce::String nodeItems(const std::vector<DropDown::Item>& items)
{
    return testsupport::describeItems(items).joinIntoString(",");
}

struct NodePickerTest : ::testing::Test
{
    NodePickerTest()
    {
        // The pointer is kept so that insert can set the parameter count of the instance created
        // next.
        format = new TestFormat();
        h.formats.addFormat(format);
        h.known.addType(TestInstance::describe());
    }

    // The track takes eight consecutive node ids from base on: 100 gives 100 to 107. The lists
    // below show pan at base + 2, volume at base + 3 and mute/solo at base + 4. Plug-in ids and
    // the bases of other tracks must stay out of that range.
    mixer::Track* addTrack(const char* name, int base)
    {
        return h.mixer.createTrack(
            name, juce::Colours::red, boost::uuids::random_generator()(),
            {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7}, -1);
    }

    /** A plug-in of that many parameters, named, at the chain index. */
    void insert(mixer::Track& track, int nodeId, int numParameters, const char* name, int index = -1)
    {
        // Must be set before the action runs, because TestFormat reads it while creating the
        // instance. The format calls back in place, so the config can be looked up right after
        // perform.
        format->numParameters = numParameters;
        ASSERT_TRUE(
            mixer::makeInsertPDNodeAction(h.mixer, track.getId(), nodeId, TestInstance::describe(), index)
                ->perform());
        h.mixer.findPluginConfig(nodeId)->setName(name);
    }

    mixertest::MixerHarness h;
    TestFormat* format = nullptr;
    testsupport::RecordingEditor editor;
    // Both start on the id of their None entry: 0 in the node list, -1 in the parameter list,
    // where 0 is already the first parameter.
    std::shared_ptr<Int> plugin = std::make_shared<Int>(0), parameter = std::make_shared<Int>(-1);
};

TEST_F(NodePickerTest, TracksListTheirNodesWithParametersInSignalOrderAndMasterComesLast)
{
    // A null mixer still yields None and Master, the same list as a mixer without tracks.
    NodeDropDownController none(editor, nullptr, plugin, parameter);
    EXPECT_EQ(nodeItems(none.getItems()), "0 None,-,5 Master");

    NodeDropDownController nodes(editor, &h.mixer, plugin, parameter);
    EXPECT_EQ(nodeItems(nodes.getItems()), "0 None,-,5 Master") << "no tracks";

    auto* keys = addTrack("Keys", 100);
    auto* quiet = addTrack("Quiet", 200);
    insert(*keys, 150, 3, "Delay");
    insert(*keys, 151, 0, "Meterless");
    // Inserted last but at chain index 0, so it is listed ahead of Delay, which was appended with
    // the default index of -1.
    insert(*keys, 152, 2, "Filter", 0);
    insert(*quiet, 250, 0, "Nothing");

    // A plug-in without parameters is left out; the track's own panner, mute/solo and volume have some and
    // follow its chain, however the plug-ins were inserted.
    EXPECT_EQ(nodeItems(nodes.getItems()),
              "0 None,-,"
              "Keys[152 Filter (Keys-Filter),150 Delay (Keys-Delay),102 Pan (Keys-Pan),"
              "104 Mute/Solo (Keys-Mute/Solo),103 Volume (Keys-Volume)],"
              "Quiet[202 Pan (Quiet-Pan),204 Mute/Solo (Quiet-Mute/Solo),203 Volume (Quiet-Volume)],"
              "5 Master");
}

TEST_F(NodePickerTest, ChoosingANodeSetsItsFirstParameterOrNoneInOneUndoStep)
{
    auto* keys = addTrack("Keys", 100);
    insert(*keys, 150, 3, "Delay");
    insert(*keys, 151, 0, "Meterless");
    h.mixer.ensureDefaultNodes();
    NodeDropDownController nodes(editor, &h.mixer, plugin, parameter);
    testsupport::BroadcastCounter broadcasts(nodes);

    struct Case
    {
        int nodeId, parameter;
    };
    // Node 150 has three parameters, so its first, 0, is chosen; 151 has none and gives -1. Master
    // (5) has a first parameter as well. Node 999 does not exist: its id is stored and reported as
    // selected all the same, with parameter -1, as for None.
    for (auto c : {Case{150, 0}, Case{151, -1}, Case{5, 0}, Case{999, -1}, Case{0, -1}})
    {
        SCOPED_TRACE(c.nodeId);
        // Neither 100 nor 7 is an expected result of a case, so the choice and its undo each have
        // to change both attributes to pass.
        plugin->attribute.setValue(100);
        parameter->attribute.setValue(7);
        editor.steps.clear();

        nodes.setSelectedItem(c.nodeId);
        EXPECT_EQ(plugin->attribute.getValue(), c.nodeId);
        EXPECT_EQ(nodes.getSelectedItem(), c.nodeId);
        EXPECT_EQ(parameter->attribute.getValue(), c.parameter);
        // One step covers both attributes: undoing it below brings back the node and the parameter
        // together.
        ASSERT_EQ(editor.steps.size(), 1u);

        editor.undoLast();
        EXPECT_EQ(plugin->attribute.getValue(), 100);
        EXPECT_EQ(parameter->attribute.getValue(), 7);
    }
    EXPECT_GT(broadcasts.count, 0);
}

TEST_F(NodePickerTest, TheParameterListNamesThePluginsParametersAndFollowsThePluginChoice)
{
    auto* keys = addTrack("Keys", 100);
    insert(*keys, 150, 3, "Delay");
    NodeParameterDropDownController parameters(editor, &h.mixer.getFilterGraph(), plugin, parameter,
                                               SyncNotification());
    testsupport::BroadcastCounter broadcasts(parameters);

    EXPECT_EQ(nodeItems(parameters.getItems()), "-1 None") << "node 0 holds nothing";

    // Only the plug-in attribute changes here, yet the parameter controller must broadcast, since
    // its list depends on the node chosen.
    plugin->attribute.setValue(150);
    EXPECT_EQ(broadcasts.count, 1) << "the row reloads its list when the node changes";
    EXPECT_EQ(nodeItems(parameters.getItems()), "-1 None,0 Param 0,1 Param 1,2 Param 2");

    // The controller's own change of the parameter broadcasts once too, which takes the count from
    // 1 to 2.
    parameters.setSelectedItem(2);
    EXPECT_EQ(parameter->attribute.getValue(), 2);
    EXPECT_EQ(parameters.getSelectedItem(), 2);
    EXPECT_EQ(editor.steps.size(), 1u);
    EXPECT_EQ(broadcasts.count, 2);

    // The plug-in attribute still says 150, but the graph has no such node any more, so the list
    // shrinks to None.
    keys->removePlugin(150);
    EXPECT_EQ(nodeItems(parameters.getItems()), "-1 None") << "the plug-in was removed";

    NodeParameterDropDownController noGraph(editor, nullptr, plugin, parameter, SyncNotification());
    EXPECT_EQ(nodeItems(noGraph.getItems()), "-1 None");
}
} // namespace nodepickertest
