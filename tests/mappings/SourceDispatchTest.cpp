/*
 * Checks that an input event reaches only the mapping whose source matches it, and arrives with
 * the right value. Events enter through the handle calls of the mappings object, wait in an inner
 * event queue and reach the test sink provider when the queue is dispatched. World wires
 * providers, registries, queue and mappings together; a mapping has to be added before the events
 * are reported. The last test takes the same path while counting heap allocations and locks.
 */
#include "MappingsWorld.h"

#include "mappings/modules/InternalMappingSourceProvider.h"
#include "mappings/sources/KeySourceProvider.h"
#include "mappings/sources/MidiCcSourceProvider.h"
#include "mappings/sources/MidiNoteSourceProvider.h"
#include "mappings/sources/PluginParameterSourceProvider.h"
#include "mappings/sources/SourceTags.h"
#include "support/HeapCounter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

using controller::Tag;
using mappingstest::attributeTag;

namespace
{

/** The source of an internal mapper operator: the operator with that id. */
class ModuleSource : public controller::Source
{
public:
    ModuleSource(const Tag& tag, int id) : Source(tag), id(id) {}
    juce::String getDescription(bool) const override { return "mapper"; }
    controller::SourceKind getKind() const override { return controller::SourceKind::numeric; }
    bool matchesInternal(int sourceId) const override { return sourceId == id; }

private:
    int id;
};

class ModuleProvider : public controller::InternalMappingSourceProvider
{
public:
    explicit ModuleProvider(int id) : id(id) {}
    int getModuleId() const override { return id; }
    juce::String getModuleName() const override { return "mapper"; }
    std::unique_ptr<controller::Source> createSource(const Tag& tag) override
    {
        // The id comes from this provider and not from the tag, so the source matches the
        // provider's operator whatever the tag holds.
        return std::make_unique<ModuleSource>(tag, id);
    }

private:
    int id;
};

/** An automation curve's source, as the arrangement's provider makes them from {"OwnerId", "Id"}. */
class CurveSource : public controller::Source
{
public:
    CurveSource(const Tag& tag, int id) : Source(tag), id(id) {}
    juce::String getDescription(bool) const override { return "curve"; }
    controller::SourceKind getKind() const override { return controller::SourceKind::numeric; }
    bool matchesAutomationCurve(int curveId) const override { return curveId == id; }
    // Must name the same curve as matchesAutomationCurve, so both use id; if they disagreed, a
    // lookup by key and a direct match could pick different curves.
    controller::MatchKey getMatchKey() const override
    {
        return {controller::MatchKey::Kind::automationCurve, 0, id};
    }

private:
    int id;
};

class CurveProvider : public controller::SourceProvider
{
public:
    juce::String getOwnerId() const override { return "automationCurve"; }
    std::unique_ptr<controller::Source> createSource(const Tag& tag) override
    {
        // The curve id is read from the tag, so one provider can serve many curves. A missing Id
        // entry would read as 0.
        return std::make_unique<CurveSource>(tag, tag.getInt("Id"));
    }
};

Tag curveTag(int id)
{
    Tag tag;
    tag.setString("OwnerId", "automationCurve");
    tag.setInt("Id", id);
    return tag;
}

/** The built-in providers, one internal mapper and one operator's sinks, wired as the processor core does. */
struct World
{
    World()
    {
        sources.add(cc);
        sources.add(note);
        sources.add(key);
        sources.add(parameter);
        sources.add(mapper);
        sources.add(curve);
        sinks.add(module);
        // Room for 64 values up front, so that storing a received value does not allocate while
        // the heap counter runs.
        module.received.reserve(64);
        queue.setEnabled(true);
        mappings.setActive(true);
    }

    // Takes the sink provider out while mappings, registries and queue all still exist, since
    // members are destroyed only after this body.
    ~World() { sinks.remove(module); }

    void tick()
    {
        dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                  dataflow::CallState::defaultCallLimit, true, 0, 0);
        queue.dispatch(state);
    }

    controller::MidiCcSourceProvider cc;
    controller::MidiNoteSourceProvider note;
    controller::KeySourceProvider key;
    controller::PluginParameterSourceProvider parameter;
    ModuleProvider mapper{9};
    CurveProvider curve;
    mappingstest::TestSinkProvider module{"module-7"};
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    events::InnerEventQueue queue;
    // Built from sources, sinks and queue, so it has to be declared after them; it is also
    // destroyed first, while they are still alive.
    ControllerMappings mappings{sources, sinks, queue};
};

const juce::KeyPress shiftK('k', juce::ModifierKeys::shiftModifier, 0);

// Switches the target on at true and off at false, so that both edges show.
const char* const directBoolean = "<Filter><trueAction>1</trueAction><falseAction>2</falseAction></Filter>";

} // namespace

// Each case reports matching events mixed with near misses. A near miss that got through would add
// a value to the received list, so comparing whole lists catches both lost and surplus events. A
// null filter leaves the mapping without one of its own.
TEST(SourceDispatch, EachBuiltInSourceDrivesItsMappingFromItsOwnEventsOnly)
{
    struct Case
    {
        const char* what;
        Tag source;
        const char* filter;
        std::function<void(ControllerMappings&)> report;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"controller",
         controller::makeMidiCcSourceTag(3, 74),
         nullptr,
         [](ControllerMappings& m)
         {
             // Only the first call matches channel 3, controller 74. The others miss by one in
             // controller or channel and carry 0, so a wrong match would turn the expected {127}
             // into {127, 0}.
             m.handleMidiCc(3, 74, 127);
             m.handleMidiCc(3, 75, 0);
             m.handleMidiCc(4, 74, 0);
         },
         {127.0}},
        {"note",
         controller::makeMidiNoteSourceTag(2, 60),
         directBoolean,
         [](ControllerMappings& m)
         {
             // The middle two calls are near misses: note 61 must not add a second 1, and the
             // release on channel 1 must not add an early 0.
             m.handleNoteOn(2, 60);
             m.handleNoteOn(2, 61);
             m.handleNoteOff(1, 60);
             m.handleNoteOff(2, 60);
         },
         {1.0, 0.0}},
        {"key",
         controller::makeKeyPressSourceTag(shiftK),
         directBoolean,
         [](ControllerMappings& m)
         {
             m.handleKeyDown(shiftK);
             m.handleKeyDown(juce::KeyPress('k'));
             m.handleKeyUp(shiftK);
         },
         {1.0, 0.0}},
        {"host parameter",
         controller::makePerformanceParameterSourceTag(5),
         nullptr,
         [](ControllerMappings& m)
         {
             m.handlePluginParameter(5, 1.0);
             m.handlePluginParameter(6, 0.0);
         },
         {127.0}},
        {"internal mapper",
         controller::makeModuleSourceTag(9),
         nullptr,
         [](ControllerMappings& m)
         {
             m.handleInternalValue(9, 1.0);
             m.handleInternalValue(8, 0.0);
         },
         {127.0}},
        {"automation curve, one value at a time",
         curveTag(4),
         nullptr,
         [](ControllerMappings& m)
         {
             // Both values for curve 4 are reported before the single tick, and both must arrive
             // in order: 0.5 as 64, since half of 127 is 63.5 and is rounded up, then 1.0 as 127.
             m.handleAutomationCurve(3, 0.0);
             m.handleAutomationCurve(4, 0.5);
             m.handleAutomationCurve(4, 1.0);
         },
         {64.0, 127.0}},
        {"automation curves, a tick's values in one call",
         curveTag(4),
         nullptr,
         [](ControllerMappings& m)
         {
             // The arrays run in parallel: ids[1] is 4, so only first[1] = 0.5 and second[1] = 1.0
             // belong to the mapping. The zeros for curves 3 and 5 would show up as surplus
             // values.
             const int ids[] = {3, 4, 5};
             const double first[] = {0.0, 0.5, 0.0};
             const double second[] = {0.0, 1.0, 0.0};
             m.handleAutomationCurves(ids, first, 3);
             m.handleAutomationCurves(ids, second, 3);
             // With a count of 0 no entry may be used, so the 1.0 in second must not arrive again.
             m.handleAutomationCurves(ids, second, 0);
         },
         {64.0, 127.0}},
    };

    for (auto& c : cases)
    {
        World world;
        auto filter = c.filter != nullptr ? juce::parseXML(juce::String(c.filter)) : nullptr;
        ASSERT_TRUE(world.mappings.addMapping(c.source, attributeTag(7, "value"), true, filter.get()))
            << c.what;

        c.report(world.mappings);
        world.tick();
        EXPECT_EQ(world.module.received, c.expected) << c.what;
    }
}

TEST(SourceDispatch, AKeyIsReportedAsUsedOnlyWhenAMappingTakesIt)
{
    World world;
    ASSERT_TRUE(world.mappings.addMapping(controller::makeKeyPressSourceTag(shiftK), attributeTag(7, "value"),
                                          true, nullptr));

    // The result is there at once, without a tick, and tells the caller whether the key was taken.
    // The same key without shift, or another key with shift, is refused.
    EXPECT_TRUE(world.mappings.handleKeyDown(shiftK));
    EXPECT_FALSE(world.mappings.handleKeyDown(juce::KeyPress('k')));
    EXPECT_TRUE(world.mappings.handleKeyUp(shiftK));
    EXPECT_FALSE(world.mappings.handleKeyUp(juce::KeyPress('j', juce::ModifierKeys::shiftModifier, 0)));
}

TEST(SourceDispatch, MatchingTheBuiltInSourcesAllocatesNothingAndLocksNoMutex)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "allocation hooks are not built into this configuration";

    World world;
    const Tag tags[] = {controller::makeMidiCcSourceTag(1, 7), controller::makeMidiNoteSourceTag(1, 60),
                        controller::makeKeyPressSourceTag(shiftK),
                        controller::makePerformanceParameterSourceTag(5), controller::makeModuleSourceTag(9)};
    for (auto& tag : tags)
        ASSERT_TRUE(world.mappings.addMapping(tag, attributeTag(7, "value"), true, nullptr));
    dataflow::CallState state(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              true, 0, 0);

    // Started only after the world, the mappings and the call state exist, because their setup may
    // allocate and must not be counted.
    HeapCounter counter;
    world.mappings.handleMidiCc(1, 7, 100);
    world.mappings.handleNoteOn(1, 60);
    world.mappings.handleNoteOff(1, 60);
    world.mappings.handlePluginParameter(5, 0.5);
    world.mappings.handleInternalValue(9, 0.25);
    world.mappings.handleKeyDown(shiftK);
    world.queue.dispatch(state);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
    // Shows that events were really delivered; without it, zero allocations could also mean that
    // nothing matched.
    EXPECT_FALSE(world.module.received.empty());
}
