/*
 * Checks that changing a plug-in parameter can be performed, undone and melded with neighbouring
 * changes. Each action finds its processor through an accessor whenever it needs it, so the tests
 * can swap or remove the target between calls. One test sends a series of changes through an
 * UndoHistory with a hand-driven clock; the others call the action directly.
 */
#include "foundation/undo/UndoHistory.h"
#include "graph/GraphTestSupport.h"
#include "hosting/graph/SetParameterAction.h"
#include "support/StubProcessor.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{

/** Six plain 0..1 parameters. */
class ParameterHolder : public testsupport::StubProcessor
{
public:
    ParameterHolder()
    {
        for (int i = 0; i < 6; ++i)
            addParameter(new juce::AudioParameterFloat(juce::ParameterID("p" + juce::String(i), 1),
                                                       "P" + juce::String(i), 0.0f, 1.0f, 0.2f));
    }
    // The parameter range is 0 to 1, so the normalised value returned here equals the plain one.
    float value(int index) const { return getParameters()[index]->getValue(); }

    const juce::String getName() const override { return "Parameters"; }
    bool acceptsMidi() const override { return false; }
};

/** Finds whatever processor the test puts at it now; none throws, as the graph's accessors do. */
struct Slot : Accessor<juce::AudioProcessor>
{
    juce::AudioProcessor* get() const override
    {
        if (processor == nullptr)
            throw std::bad_cast();
        return processor;
    }
    // Not owned: the processor a test puts here must outlive its use through the slot.
    juce::AudioProcessor* processor = nullptr;
};

struct Flag : UndoHistory::ModifiedFlag
{
    bool isSet() const override { return value; }
    void set(bool modified) override { value = modified; }
    bool value = false;
};

// Performs the change before returning it, so the history receives an action already carried out.
std::shared_ptr<AbstractAction> change(const std::shared_ptr<Slot>& slot, int index, float from, float to)
{
    auto action = std::make_shared<SetParameterAction>(slot, index, from, to);
    action->perform();
    return action;
}

TEST(SetParameterAction, ADragOfOneParameterIsOneUndoStep)
{
    ParameterHolder plugin;
    auto slot = std::make_shared<Slot>();
    slot->processor = &plugin;
    Flag flag;
    std::uint32_t now = 1000;
    // The history reads the time from this variable, so the test decides how far apart the changes
    // lie.
    UndoHistory history(flag, [&] { return now; });

    float previous = 0.2f;
    for (float value : {0.3f, 0.5f, 0.6f})
    {
        // Each change starts where the last one ended, giving 0.2 to 0.3, 0.3 to 0.5 and 0.5 to
        // 0.6, 100 ticks apart.
        history.add(change(slot, 4, previous, value), true);
        previous = value;
        now += 100;
    }
    EXPECT_FLOAT_EQ(plugin.value(4), 0.6f);

    ASSERT_TRUE(history.undo());
    // One undo goes back to the start of the first change, not to 0.5, and leaves nothing more to
    // undo.
    EXPECT_FLOAT_EQ(plugin.value(4), 0.2f);
    EXPECT_FALSE(history.canUndo());
    ASSERT_TRUE(history.redo());
    EXPECT_FLOAT_EQ(plugin.value(4), 0.6f);
}

TEST(SetParameterAction, MeldsOnlyWithTheSameParameterOfTheSameProcessor)
{
    ParameterHolder first, second;
    auto toFirst = std::make_shared<Slot>(), toSecond = std::make_shared<Slot>(), toNothing = std::make_shared<Slot>(),
         alsoToNothing = std::make_shared<Slot>(), alsoToFirst = std::make_shared<Slot>();
    toFirst->processor = alsoToFirst->processor = &first;
    toSecond->processor = &second;

    struct Case
    {
        const char* what;
        std::shared_ptr<Slot> earlier, later;
        int earlierIndex, laterIndex;
        bool melds;
    };
    // What counts is the processor the accessors reach, not the accessor objects. Two accessors
    // that both throw also match, provided the index is the same.
    const Case cases[] = {
        {"same parameter, one processor through two accessors", toFirst, alsoToFirst, 4, 4, true},
        {"parameters 4 and 5", toFirst, toFirst, 4, 5, false},
        {"parameter 4 of two processors", toFirst, toSecond, 4, 4, false},
        {"two targets that are both gone", toNothing, alsoToNothing, 4, 4, true},
    };
    for (const auto& c : cases)
    {
        SetParameterAction earlier(c.earlier, c.earlierIndex, 0.0f, 0.1f);
        SetParameterAction later(c.later, c.laterIndex, 0.1f, 0.2f);
        EXPECT_EQ(earlier.canMeldWith(&later), c.melds) << c.what;
    }
}

TEST(SetParameterAction, AChangeWhosePlugInIsGoneDoesNothingAndReportsSuccess)
{
    auto slot = std::make_shared<Slot>();
    // The slot is still empty, so its accessor throws; the action must absorb that and return true
    // from both perform and undo.
    SetParameterAction action(slot, 4, 0.2f, 0.6f);
    EXPECT_TRUE(action.perform());
    EXPECT_TRUE(action.undo());

    // The plug-in re-created at the node is reached again.
    ParameterHolder recreated;
    // The same action now finds the new processor, since it looks the target up on each call
    // instead of keeping a pointer.
    slot->processor = &recreated;
    EXPECT_TRUE(action.perform());
    EXPECT_FLOAT_EQ(recreated.value(4), 0.6f);
}

} // namespace
