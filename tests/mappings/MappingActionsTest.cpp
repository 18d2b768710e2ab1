/*
 * Tests the undoable edits of a mapping collection: adding, removing, enabling, and removing by
 * grid column or row. Making an action changes nothing; the collection changes on perform and goes
 * back on undo, and it may have been altered by others between these calls. The tests fill a
 * MappingsWorld directly through addMapping, give each mapping its own controller number, and read
 * the result with ccOrder, so a list such as {1, 3, 2} shows both which mappings exist and their
 * order. Bulk removals go through a RecordingActionHandler, which shows how many steps were
 * recorded.
 */
#include "MappingsTestSupport.h"
#include "MappingsWorld.h"
#include "RecordingActionHandler.h"

#include "foundation/undo/CompoundAction.h"
#include "mappings/MappingActions.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "support/BroadcastCounter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mappingstest;

namespace
{

/** The launch grid's sinks as plain values, whatever the tag names. */
class GridSinkProvider : public controller::SinkProvider
{
public:
    juce::String getName() const override { return "Play"; }
    // Tags of cells, scenes and the stop command are matched to this provider by owner id, so it
    // has to equal the one they carry.
    juce::String getOwnerId() const override { return "playCells"; }
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        return std::make_unique<ValueSink>(tag, received);
    }

    std::vector<double> received;
};

// Notes the state as it is when the mapping reports the change, so disabling and enabling again
// gives {false, true}.
struct EnablementRecorder : controller::Mapping::EventHandler
{
    void enablementChanged(controller::Mapping& m) override { seen.push_back(m.isEnabled()); }
    std::vector<bool> seen;
};

/** The source tags of the collection in list order, as their controller numbers. */
std::vector<int> ccOrder(const ControllerMappings& mappings)
{
    std::vector<int> order;
    for (int i = 0; i < mappings.getNumMappings(); ++i)
        order.push_back(mappings.getMapping(i)->getSourceTag().getInt("CC"));
    return order;
}

// Writes the filter to XML text, so that two filters can be compared as strings with all the
// settings they save.
juce::String filterState(const controller::Mapping& mapping)
{
    juce::XmlElement element("Filter");
    mapping.getFilter().saveState(element);
    return element.toString();
}

// The tests map most controllers onto this one attribute, so the controller number alone tells
// those mappings apart.
const auto sinkTag = attributeTag(7, "value");

} // namespace

TEST(MappingActions, TheSecondOfThreeRemovedAndRestoredComesBackThirdWithItsFlagAndFilter)
{
    MappingsWorld world;
    // The minimum lies above the maximum on purpose: the filter must come back as it was saved,
    // with its range still reversed.
    auto settings =
        juce::parseXML("<Filter><mode>2</mode><minimum>100</minimum><maximum>20</maximum></Filter>");
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 1), sinkTag, true, nullptr));
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 2), sinkTag, false, settings.get()));
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 3), sinkTag, true, nullptr));
    const auto filterBefore = filterState(*world.mappings->getMapping(1));

    auto remove = world.mappings->makeRemoveAction(1);
    ASSERT_TRUE(remove->perform());
    EXPECT_EQ(ccOrder(*world.mappings), (std::vector<int>{1, 3}));

    ASSERT_TRUE(remove->undo());
    // Undo appends the mapping and does not put it back at its old index: {1, 2, 3} becomes {1, 3}
    // and then {1, 3, 2}.
    EXPECT_EQ(ccOrder(*world.mappings), (std::vector<int>{1, 3, 2}));
    EXPECT_FALSE(world.mappings->getMapping(2)->isEnabled());
    EXPECT_EQ(filterState(*world.mappings->getMapping(2)), filterBefore);

    // The mapping now sits at index 2 although the action was made for index 1, so performing
    // again has to find the mapping itself. Going by the index would remove controller 3.
    ASSERT_TRUE(remove->perform());
    EXPECT_EQ(ccOrder(*world.mappings), (std::vector<int>{1, 3}));
}

TEST(MappingActions, AnAddEnablesTheMappingWithItsSettingsAndBroadcasts)
{
    MappingsWorld world;
    // Attached before the action is performed, so the count of 1 below belongs to the addition
    // alone.
    testsupport::BroadcastCounter broadcasts(*world.mappings);
    auto add = world.mappings->makeAddAction(ccTag(1, 7), sinkTag,
                                             juce::parseXML("<Filter><mode>1</mode></Filter>"));

    ASSERT_TRUE(add->perform());
    ASSERT_EQ(world.mappings->getNumMappings(), 1);
    EXPECT_TRUE(world.mappings->getMapping(0)->isEnabled());
    EXPECT_TRUE(filterState(*world.mappings->getMapping(0)).contains("<mode>1</mode>"));
    EXPECT_EQ(broadcasts.count, 1);

    ASSERT_TRUE(add->undo());
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
}

TEST(MappingActions, AnAddUndoneAfterAnOutsideRemovalChangesNothingAndSucceeds)
{
    MappingsWorld world;
    auto add = world.mappings->makeAddAction(ccTag(1, 7), sinkTag);
    ASSERT_TRUE(add->perform());
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 8), sinkTag, true, nullptr));
    // Removes the mapping that the action added. Controller 8 moves to index 0, where an undo that
    // went by position would remove it by mistake.
    world.mappings->removeMapping(0);

    EXPECT_TRUE(add->undo());
    EXPECT_EQ(ccOrder(*world.mappings), (std::vector<int>{8}));
}

TEST(MappingActions, AnAddThatCannotBeMadeFailsWithoutThrowing)
{
    MappingsWorld world;
    // Three sinks that cannot be mapped: one on operator 99, and two whose Type is not
    // "attribute".
    const controller::Tag cases[] = {attributeTag(99, "value"), attributeTag(7, "value", "liar"),
                                     attributeTag(7, "value", "unknown")};

    for (const auto& sink : cases)
    {
        auto add = world.mappings->makeAddAction(ccTag(1, 7), sink);
        // Starts as true, so an exception that skips the assignment also fails the check for
        // false.
        bool performed = true;
        EXPECT_NO_THROW(performed = add->perform());
        EXPECT_FALSE(performed);
        EXPECT_EQ(world.mappings->getNumMappings(), 0);
    }
}

TEST(MappingActions, EditsThatFindNoMappingChangeNothingAndSucceed)
{
    MappingsWorld world;
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 7), sinkTag, true, nullptr));
    // Both actions are made for controller 7 at index 0, which is then replaced by controller 8 at
    // the same index.
    auto remove = world.mappings->makeRemoveAction(0);
    auto enable = world.mappings->makeSetEnablementAction(0, false);
    world.mappings->removeMapping(0);
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 8), sinkTag, true, nullptr));

    // A missing mapping counts as success with nothing to do. Controller 8 must stay in the list
    // and stay enabled, although it now has the index the actions were made with.
    EXPECT_TRUE(remove->perform());
    EXPECT_TRUE(enable->perform());
    EXPECT_TRUE(enable->undo());
    EXPECT_EQ(ccOrder(*world.mappings), (std::vector<int>{8}));
    EXPECT_TRUE(world.mappings->getMapping(0)->isEnabled());
}

TEST(MappingActions, EnablementIsSetAndRestoredThroughTheMappingNotTheCollection)
{
    MappingsWorld world;
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 7), sinkTag, true, nullptr));
    auto disable = world.mappings->makeSetEnablementAction(0, false);
    EnablementRecorder recorder;
    // The handler sits on the mapping, the counter on the collection: a change of enablement must
    // reach the first twice and the second not at all.
    world.mappings->getMapping(0)->addEventHandler(&recorder);
    testsupport::BroadcastCounter broadcasts(*world.mappings);

    ASSERT_TRUE(disable->perform());
    EXPECT_FALSE(world.mappings->getMapping(0)->isEnabled());
    ASSERT_TRUE(disable->undo());
    EXPECT_TRUE(world.mappings->getMapping(0)->isEnabled());
    EXPECT_EQ(recorder.seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(broadcasts.count, 0);
    // The recorder is destroyed before the world, so it must be taken off the mapping first.
    world.mappings->getMapping(0)->removeEventHandler(&recorder);
}

TEST(MappingActions, RemovingSeveralMappingsIsOneUnmeldedStepAndSkipsStrangers)
{
    MappingsWorld world;
    for (int cc = 1; cc <= 4; ++cc)
        ASSERT_TRUE(world.mappings->addMapping(ccTag(1, cc), sinkTag, true, nullptr));
    RecordingActionHandler actions;
    int stranger = 0;

    // Passes controllers 4, 1 and 2 with a null and a pointer to a plain int between them.
    // Pointers may therefore only be compared with the listed mappings, not followed, until they
    // are known to be in the list.
    world.mappings->removeMappings({world.mappings->getMapping(3),
                                    reinterpret_cast<controller::Mapping*>(&stranger), nullptr,
                                    world.mappings->getMapping(0), world.mappings->getMapping(1)},
                                   actions);

    ASSERT_EQ(actions.history.size(), 1u);
    EXPECT_FALSE(actions.meldAllowed);
    EXPECT_EQ(ccOrder(*world.mappings), (std::vector<int>{3}));

    ASSERT_TRUE(actions.history[0]->undo());
    // Undo runs backwards and each restored mapping is appended: 4, 1, 2 were removed, so 2, 1, 4
    // return behind the remaining 3.
    EXPECT_EQ(ccOrder(*world.mappings), (std::vector<int>{3, 2, 1, 4}));
}

TEST(MappingActions, RemovingNothingRecordsNothing)
{
    MappingsWorld world;
    ASSERT_TRUE(world.mappings->addMapping(ccTag(1, 7), sinkTag, true, nullptr));
    RecordingActionHandler actions;
    int stranger = 0;

    world.mappings->removeMappings({}, actions);
    // A list holding only a stranger counts as empty, so it must not record a step that does
    // nothing.
    world.mappings->removeMappings({reinterpret_cast<controller::Mapping*>(&stranger)}, actions);

    EXPECT_TRUE(actions.history.empty());
    EXPECT_EQ(world.mappings->getNumMappings(), 1);
}

TEST(MappingActions, ANewMappingIsOfferedOnlyForAPairNotMappedYet)
{
    MappingsWorld world;
    auto first = controller::makeNewMappingAction(ccTag(1, 7), sinkTag, *world.mappings);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->perform());

    // The pair is already mapped, so no action is offered. A null result is the answer here, not
    // an action that fails later.
    EXPECT_EQ(controller::makeNewMappingAction(ccTag(1, 7), sinkTag, *world.mappings), nullptr);
    // The same sink with another controller is a new pair. The action is only made, so the
    // collection still holds one mapping.
    EXPECT_NE(controller::makeNewMappingAction(ccTag(1, 8), sinkTag, *world.mappings), nullptr);
    EXPECT_EQ(world.mappings->getNumMappings(), 1);
}

TEST(MappingActions, CellAndRowRemovalsTakeTheGridMappingsOfTheirColumnOrRow)
{
    // Declared before the world, so it outlives the mappings whose sinks it creates.
    GridSinkProvider grid;
    MappingsWorld world;
    world.sinks.add(grid);
    // Controller numbers name the mappings: cells (row, column) 1/10, 2/10, 1/11, the scene of row 1,
    // the scene of row 2, stop all, and an operator attribute.
    const controller::Tag sinks[] = {controller::makeCellTag(1, 10), controller::makeCellTag(2, 10),
                                     controller::makeCellTag(1, 11), controller::makeSceneTag(1),
                                     controller::makeSceneTag(2),    controller::makeStopAllTag(),
                                     attributeTag(7, "value")};
    // The controller number equals the index in the list above, so the expected results can be
    // read as positions in it.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(world.mappings->addMapping(ccTag(1, i), sinks[i], true, nullptr));

    struct Case
    {
        const char* name;
        std::shared_ptr<CompoundAction> removal;
        std::vector<int> left;
    };
    // Column 10 takes cells 0 and 1. Row 1 takes cells 0 and 2 and also its scene, 3. Stop all and
    // the operator attribute stay in each case, and a column or row without mappings still
    // performs successfully.
    const Case cases[] = {
        {"column 10", controller::makeRemoveCellMappingsAction(*world.mappings, 10), {2, 3, 4, 5, 6}},
        {"column 12", controller::makeRemoveCellMappingsAction(*world.mappings, 12), {0, 1, 2, 3, 4, 5, 6}},
        {"row 1", controller::makeRemoveRowMappingsAction(*world.mappings, 1), {1, 4, 5, 6}},
        {"row 3", controller::makeRemoveRowMappingsAction(*world.mappings, 3), {0, 1, 2, 3, 4, 5, 6}},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(world.mappings->getNumMappings(), 7)
            << c.name << ": the removal is not performed when made";
        ASSERT_TRUE(c.removal->perform()) << c.name;
        auto left = ccOrder(*world.mappings);
        // The undo of an earlier case changes the list order, so only which mappings remain is
        // compared.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.name;
        // All four removals were made up front, so each later one works on mappings that earlier
        // cases may have removed and restored. Restoring all seven is what keeps the cases
        // independent.
        ASSERT_TRUE(c.removal->undo()) << c.name;
        EXPECT_EQ(world.mappings->getNumMappings(), 7) << c.name;
    }
}
