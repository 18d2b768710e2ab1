/*
 * Drives ControllerMapper along its learn path: a controller, note or parameter is noted as the
 * audio thread would do it, a client on the jobs thread collects the report, and the message
 * thread turns it into a mapping onto the current target, recorded as an undoable action. Both the
 * jobs thread and the message loop have to run for that, which learnUntil sees to. Learning takes
 * auto mapping and a valid target, and ends with mapping mode. Other tests cover key presses,
 * which are mapped at once, a target whose provider leaves, destruction while a report is pending,
 * and the overlay.
 */
#include "mappings/ControllerMapper.h"
#include "MappingsWorld.h"
#include "RecordingActionHandler.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "support/BroadcastCounter.h"
#include "support/HeapCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace
{

using mappingstest::attributeTag;
using mappingstest::ccTag;
using mappingstest::noteTag;

/** A host parameter or a computer key as a source, made by the providers below. */
class TagSource : public controller::Source
{
public:
    TagSource(const controller::Tag& tag, controller::SourceKind sourceKind) : Source(tag), kind(sourceKind)
    {
    }
    juce::String getDescription(bool) const override { return "source"; }
    controller::SourceKind getKind() const override { return kind; }

private:
    controller::SourceKind kind;
};

class TagSourceProvider : public controller::SourceProvider
{
public:
    TagSourceProvider(juce::String id, controller::SourceKind sourceKind)
        : ownerId(std::move(id)), kind(sourceKind)
    {
    }
    juce::String getOwnerId() const override { return ownerId; }
    // Makes a source for whatever tag it gets without looking at the entries, so a learn that
    // fails in these tests was not refused here.
    std::unique_ptr<controller::Source> createSource(const controller::Tag& tag) override
    {
        return std::make_unique<TagSource>(tag, kind);
    }

private:
    juce::String ownerId;
    controller::SourceKind kind;
};

using mappingstest::RecordingActionHandler;

class ControllerMapperTest : public ::testing::Test
{
protected:
    ControllerMapperTest()
    {
        // Without these two a learnt parameter or key would find no provider to make its source.
        world.sources.add(parameterProvider);
        world.sources.add(keyProvider);
        auto group = shortcuts.addGroup("Edit");
        // Gives the undo command a key, so that there is one which auto mapping has to leave
        // alone.
        shortcuts.addCommand("edit--undo", "Undo", {undoKey}, group, keyboard::Shortcuts::freeKeys);
        mapper = std::make_unique<ControllerMapper>(*world.mappings, jobs, actions, shortcuts);
    }

    ~ControllerMapperTest() override
    {
        // The mapper goes first, while the jobs thread and the other objects it was given still
        // exist. Then the thread gets up to 2000 ms to finish.
        mapper.reset();
        jobs.stopThread(2000);
    }

    // Sets what a report needs to become a mapping, but does not start the jobs thread, so a test
    // can note several reports before the first is collected.
    void startLearning()
    {
        mapper->setMappingMode(true);
        mapper->setAutoMapping(true);
        mapper->setTarget(target);
    }

    /** Starts the jobs thread and runs the message loop until the collection holds that many mappings. */
    bool learnUntil(int numMappings)
    {
        if (!jobs.isThreadRunning())
            jobs.startThread();
        return loop.runUntil([&] { return world.mappings->getNumMappings() >= numMappings; });
    }

    /** Lets the learn clients run a few times without expecting anything. */
    void learnForAWhile()
    {
        if (!jobs.isThreadRunning())
            jobs.startThread();
        // Three learn intervals give an unwanted mapping time to show up before a test claims that
        // there is none.
        auto end = juce::Time::getMillisecondCounter() + 3 * ControllerMapper::learnIntervalMs;
        loop.runUntil([&] { return juce::Time::getMillisecondCounter() >= end; });
    }

    // The first member, so it is there before, and goes after, all that may need the message
    // thread.
    testsupport::MessageLoop loop;
    // The providers outlive the mappings made from them.
    TagSourceProvider parameterProvider{"performanceParameter", controller::SourceKind::numeric};
    TagSourceProvider keyProvider{"keyPress", controller::SourceKind::boolean};
    mappingstest::MappingsWorld world;
    juce::KeyPress undoKey{'z', juce::ModifierKeys::ctrlModifier, 0};
    keyboard::Shortcuts shortcuts;
    // Keeps the actions the mapper hands over, so that tests can count the undo steps and run them
    // by hand.
    RecordingActionHandler actions;
    juce::TimeSliceThread jobs{"jobs"};
    controller::Tag target = attributeTag(7, "value");
    // Held by pointer so that it can be destroyed ahead of the rest of the fixture.
    std::unique_ptr<ControllerMapper> mapper;
};

TEST_F(ControllerMapperTest, ACcNotedWhileAutoMappingBecomesAnUndoableMappingOntoTheTarget)
{
    startLearning();
    // Attached after startLearning, whose setters broadcast too, so the count covers the learning
    // alone.
    testsupport::BroadcastCounter mapperBroadcasts(*mapper);

    mapper->noteMidiCc(3, 74);
    ASSERT_TRUE(learnUntil(1));

    const auto* mapping = world.mappings->getMapping(0);
    EXPECT_EQ(mapping->getSourceTag(), ccTag(3, 74));
    EXPECT_EQ(mapping->getSinkTag(), target);
    EXPECT_TRUE(mapping->isEnabled());
    EXPECT_EQ(mapperBroadcasts.count, 1);
    ASSERT_EQ(actions.history.size(), 1u);
    // Melding was off when the action was handed over, so a learnt mapping stays an undo step of
    // its own.
    EXPECT_FALSE(actions.meldAllowed);

    // Learning suspends the collection; once done, the new mapping drives its sink.
    mapper->setMappingMode(false);
    world.prepare();
    world.mappings->handleMidiCc(3, 74, 127);
    world.tick();
    ASSERT_EQ(world.moduleProvider.received.size(), 1u);
    EXPECT_EQ(world.moduleProvider.received[0], 127.0);

    // The recorded action is enough to take the mapping out and to put it back: one mapping, none,
    // then one again.
    EXPECT_TRUE(actions.history[0]->undo());
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
    EXPECT_TRUE(actions.history[0]->perform());
    EXPECT_EQ(world.mappings->getNumMappings(), 1);
}

TEST_F(ControllerMapperTest, EachKindOfAudioThreadReportIsLearntWithItsSourceTag)
{
    struct Case
    {
        const char* what;
        std::function<void(ControllerMapper&)> report;
        controller::Tag source;
    };
    controller::Tag parameterZero;
    parameterZero.setString("OwnerId", "performanceParameter");
    parameterZero.setInt("Index", 0);

    const Case cases[] = {
        // Controller 0 on channel 1 parks as 256, so it is not taken for an empty slot.
        {"controller 0", [](ControllerMapper& m) { m.noteMidiCc(1, 0); }, ccTag(1, 0)},
        {"controller 127 on channel 16", [](ControllerMapper& m) { m.noteMidiCc(16, 127); }, ccTag(16, 127)},
        {"note", [](ControllerMapper& m) { m.noteMidiNote(10, 60); }, noteTag(10, 60)},
        // Parameter 0 is learnt: the empty parameter slot is -1.
        {"parameter 0", [](ControllerMapper& m) { m.notePluginParameter(0); }, parameterZero},
    };

    startLearning();
    jobs.startThread();
    for (const auto& c : cases)
    {
        // Mappings pile up from case to case, so each case waits for one more and reads the
        // newest. The third case starts with 2, waits for 3 and reads index 2.
        auto before = world.mappings->getNumMappings();
        c.report(*mapper);
        ASSERT_TRUE(learnUntil(before + 1)) << c.what;
        EXPECT_EQ(world.mappings->getMapping(before)->getSourceTag(), c.source) << c.what;
    }
}

TEST_F(ControllerMapperTest, OnlyTheLaterOfTwoControllersInOnePeriodIsLearnt)
{
    startLearning();

    // The jobs thread has not run yet, so both reports fall into the same period.
    mapper->noteMidiCc(1, 20);
    // Takes the place of controller 20, which has not been collected yet: controllers share one
    // slot and do not queue up.
    mapper->noteMidiCc(1, 21);
    ASSERT_TRUE(learnUntil(1));
    // Further periods pass, to show that controller 20 does not turn up late.
    learnForAWhile();

    ASSERT_EQ(world.mappings->getNumMappings(), 1);
    EXPECT_EQ(world.mappings->getMapping(0)->getSourceTag(), ccTag(1, 21));
}

TEST_F(ControllerMapperTest, AControllerMovedTwiceMakesOneMappingAndOneUndoStep)
{
    startLearning();
    mapper->noteMidiCc(2, 7);
    ASSERT_TRUE(learnUntil(1));

    // The same controller again, now that its mapping exists. The report is given time to be
    // collected but must add neither a mapping nor an undo step.
    mapper->noteMidiCc(2, 7);
    learnForAWhile();

    EXPECT_EQ(world.mappings->getNumMappings(), 1);
    EXPECT_EQ(actions.history.size(), 1u);
}

TEST_F(ControllerMapperTest, NothingIsLearntWhileAutoMappingIsOff)
{
    // Mapping mode is on and a target is set, so auto mapping is the one condition left out.
    mapper->setMappingMode(true);
    mapper->setTarget(target);

    mapper->noteMidiCc(1, 1);
    mapper->noteMidiNote(1, 60);
    mapper->notePluginParameter(5);
    learnForAWhile();

    EXPECT_EQ(world.mappings->getNumMappings(), 0);
    EXPECT_TRUE(actions.history.empty());
}

TEST_F(ControllerMapperTest, ALearntSourceWithoutAValidTargetMakesAndRecordsNothing)
{
    // A filled-in tag whose owner is not registered as a sink provider, as opposed to the tag
    // without entries in the loop below.
    controller::Tag stale;
    stale.setString("OwnerId", "module-99");
    stale.setString("Type", "attribute");

    for (const auto& picked : {controller::Tag(), stale})
    {
        mapper->setMappingMode(true);
        mapper->setAutoMapping(true);
        mapper->setTarget(picked);
        // Made after the setters, so a count of 0 means that the failed learn itself stayed
        // silent.
        testsupport::BroadcastCounter mapperBroadcasts(*mapper);

        mapper->noteMidiCc(1, 1);
        learnForAWhile();

        EXPECT_EQ(world.mappings->getNumMappings(), 0);
        EXPECT_TRUE(actions.history.empty());
        EXPECT_EQ(mapperBroadcasts.count, 0);
    }
}

TEST_F(ControllerMapperTest, AudioThreadReportsAllocateNothingAndTakeNoLock)
{
    // Without the hooks there is nothing to count, and the checks below would prove nothing.
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not built into this build";

    for (bool learning : {false, true})
    {
        mapper->setMappingMode(learning);
        mapper->setAutoMapping(learning);

        // Counting starts once the switches are set, because the rule is for the reports, not for
        // the setters.
        HeapCounter counter;
        for (int i = 0; i < 100; ++i)
        {
            // Channels go round from 1 to 16: i = 15 gives 16, and i = 16 gives 1 again.
            mapper->noteMidiCc(1 + i % 16, i);
            mapper->noteMidiNote(1 + i % 16, i);
            mapper->notePluginParameter(i);
        }
        EXPECT_EQ(counter.allocations(), 0) << learning;
        EXPECT_EQ(counter.locks(), 0) << learning;
    }
}

TEST_F(ControllerMapperTest, SwitchingMappingModeOffEndsAutoMappingAndTheSuspension)
{
    testsupport::BroadcastCounter mapperBroadcasts(*mapper);

    mapper->setMappingMode(true);
    mapper->setAutoMapping(true);
    mapper->setAutoMapping(true);
    // Three calls but two broadcasts: setting auto mapping to the value it already has tells
    // nobody.
    EXPECT_EQ(mapperBroadcasts.count, 2);

    // While suspended the collection's mappings do not act.
    world.mappings->addMapping(ccTag(1, 1), target, true, nullptr);
    world.prepare();
    world.mappings->handleMidiCc(1, 1, 64);
    world.tick();
    EXPECT_TRUE(world.moduleProvider.received.empty());

    mapper->setMappingMode(false);
    EXPECT_FALSE(mapper->isMappingMode());
    EXPECT_FALSE(mapper->isAutoMapping());
    // Both modes end with a single broadcast, the third.
    EXPECT_EQ(mapperBroadcasts.count, 3);

    // The same event now gets through. The one sent during the suspension was dropped and not kept
    // for later, so exactly one value arrives.
    world.mappings->handleMidiCc(1, 1, 64);
    world.tick();
    EXPECT_EQ(world.moduleProvider.received.size(), 1u);
}

TEST_F(ControllerMapperTest, TheTargetIsClearedWhenItsSinkProviderLeaves)
{
    testsupport::BroadcastCounter mapperBroadcasts(*mapper);

    mapper->setTarget(target);
    mapper->setTarget(target);
    // Setting an equal target again does broadcast, unlike auto mapping, so two calls count as 2.
    EXPECT_EQ(mapperBroadcasts.count, 2);
    EXPECT_TRUE(mapper->hasTarget());
    EXPECT_TRUE(mapper->isTargetValid());
    EXPECT_EQ(mapper->getTarget(), target);

    // A provider that comes or goes elsewhere leaves the target alone.
    mappingstest::TestSinkProvider other{"module-8"};
    world.sinks.add(other);
    world.sinks.remove(other);
    EXPECT_EQ(mapper->getTarget(), target);
    EXPECT_EQ(mapperBroadcasts.count, 2);

    // The target belongs to module-7. When that provider leaves, the mapper drops the target by
    // itself and broadcasts once more.
    world.sinks.remove(world.moduleProvider);
    EXPECT_FALSE(mapper->hasTarget());
    EXPECT_FALSE(mapper->isTargetValid());
    EXPECT_EQ(mapperBroadcasts.count, 3);
    world.sinks.add(world.moduleProvider);
}

TEST_F(ControllerMapperTest, AKeyPressedWhileAutoMappingIsMappedUnlessItBelongsToUndo)
{
    const juce::KeyPress plainKey{'k', juce::ModifierKeys::noModifiers, 0};

    // Auto mapping is still off, so the key is not used up.
    EXPECT_FALSE(mapper->autoMapKeyPress(plainKey));

    startLearning();
    EXPECT_FALSE(mapper->autoMapKeyPress(undoKey));
    EXPECT_EQ(world.mappings->getNumMappings(), 0);

    // The mapping is there as soon as the call returns, with neither the jobs thread nor the
    // message loop running.
    EXPECT_TRUE(mapper->autoMapKeyPress(plainKey));
    ASSERT_EQ(world.mappings->getNumMappings(), 1);
    EXPECT_EQ(world.mappings->getMapping(0)->getSourceTag().getString("OwnerId"), "keyPress");
    EXPECT_EQ(world.mappings->getMapping(0)->getSourceTag().getString("Key"), plainKey.getTextDescription());

    // Used up even when the mapping exists already.
    EXPECT_TRUE(mapper->autoMapKeyPress(plainKey));
    EXPECT_EQ(world.mappings->getNumMappings(), 1);
}

TEST_F(ControllerMapperTest, DestroyingTheMapperWhileALearnClientWaitsForTheMessageThreadDoesNotHang)
{
    startLearning();
    mapper->noteMidiCc(1, 1);
    jobs.startThread();

    // The message loop is not running, so the client that collected the report waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The waiting client could go on only if the message loop ran, and this thread is busy here
    // instead. A destructor that simply waited for the client would hang.
    mapper.reset();

    // The mapper takes its client off the shared thread without stopping that thread, and the
    // collected report is dropped with it.
    EXPECT_TRUE(jobs.isThreadRunning());
    EXPECT_EQ(world.mappings->getNumMappings(), 0);
}

TEST_F(ControllerMapperTest, TheOverlayHighlightsOnlyInMappingMode)
{
    // Starts fully transparent, so any alpha found later was painted by the overlay.
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        mapper->paintOverlay(g, image.getBounds(), true, {});
    }
    EXPECT_EQ(image.getPixelAt(20, 10).getAlpha(), 0);

    mapper->setMappingMode(true);
    struct Case
    {
        bool current;
        juce::uint8 alpha;
    };
    // The current item gets the denser highlight, 0xd8 = 216 of 255, against 0x80 = 128 for
    // another one.
    for (auto c : {Case{true, 0xd8}, Case{false, 0x80}})
    {
        // Without this the second highlight would be painted over the first, and its alpha would
        // come out too high.
        image.clear(image.getBounds());
        juce::Graphics g(image);
        mapper->paintOverlay(g, image.getBounds(), c.current, {});
        EXPECT_EQ(image.getPixelAt(20, 10).getAlpha(), c.alpha) << c.current;
    }
}

TEST(ControllerMapperOverlay, LabelsArePlacedWhileTheyFitAndAMarkerStandsForTheRest)
{
    using Layout = ControllerMapper::OverlayLayout;
    struct Case
    {
        const char* what;
        juce::Rectangle<int> bounds;
        std::vector<int> widths;
        std::vector<int> labelX;
        // Empty when no label was left out, which a plain number could not tell from a position.
        std::optional<int> markerX;
    };
    // A label starts 4 pixels after the left edge or the label before it: with bounds from 10 the
    // first is at 14 and the second at 14 + 40 + 4 = 58. The last label needs more than 3 pixels
    // behind it. In the narrow cases it would end at 48 + 40 = 88, so a width of 92 leaves 4 and
    // fits, while 91 leaves 3 and does not.
    const Case cases[] = {
        {"all fit", {10, 0, 200, 20}, {40, 40}, {14, 58}, std::nullopt},
        // 4 + 40 + 4 + 40 + 21 reaches past 100: the second label gives way to the marker.
        {"second does not fit", {10, 0, 100, 20}, {40, 40, 40}, {14}, 58},
        {"last keeps more than 3 pixels", {0, 0, 92, 20}, {40, 40}, {4, 48}, std::nullopt},
        {"last one pixel too wide", {0, 0, 91, 20}, {40, 40}, {4}, 48},
        {"too narrow for the first", {10, 0, 20, 20}, {40}, {}, 13},
        {"no labels", {0, 0, 100, 20}, {}, {}, std::nullopt},
    };

    for (const auto& c : cases)
    {
        Layout layout = ControllerMapper::layoutOverlay(c.bounds, c.widths);
        EXPECT_EQ(layout.labelX, c.labelX) << c.what;
        EXPECT_EQ(layout.moreMarkerX, c.markerX) << c.what;
    }
}

} // namespace
