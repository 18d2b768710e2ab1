/*
 * Exercises what operators have in common: saving, error marks, inlet matchers, listeners, panel
 * placement and above all the path of `receive`. There a value meets the inlet's type matcher,
 * then the depth limit in the `CallState`; once past both, the operator counts as active and
 * `doReceive` gets the value. A refusal returns false, marks an error and writes one console
 * message. `Relay` passes values on with the same state, so nesting adds up along a chain, and the
 * depth must be back at its old value after each outermost call.
 */
#include "PatchFixture.h"

#include "patch/dataflow/CallState.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PodAttrBase.h"
#include "values/types/TypeMatcher.h"

using namespace patchtest;

namespace
{

class OperatorTest : public PatchFixture
{
};

/** Forwards every value to the next operator of a chain, or stops at the end. */
class Relay : public TestOp
{
public:
    using TestOp::TestOp;
    // Not owned. Null ends the chain, and `doReceive` then reports success.
    Operator* next = nullptr;
    // Counts the values that passed the checks of `receive`, as a refused one does not reach
    // `doReceive`.
    int received = 0;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override
    {
        ++received;
        return next == nullptr || next->receive(0, value, state);
    }
};

// Takes itself off `owner` in the middle of the notification, so the listener list changes while
// it is being walked. `owner` must be set before the operator notifies.
class RemovingListener : public Operator::Listener
{
public:
    Operator* owner = nullptr;
    int calls = 0;
    void operatorRemoved(Operator*) override
    {
        ++calls;
        owner->removeListener(this);
    }
};

} // namespace

TEST_F(OperatorTest, SavingWritesTheCommonAttributesInOrderAndLoadingSkipsMissingOnes)
{
    auto* op = add(plainType);
    op->getInfoAttribute()->setValue("kept");
    juce::XmlElement saved("Module");
    op->savePersistables(saved, false);

    juce::StringArray tags;
    for (auto* child : saved.getChildIterator())
        tags.add(child->getTagName());
    // Joining the tags makes order part of the check: a swapped or additional child fails just as
    // a missing one does.
    EXPECT_EQ(tags.joinIntoString(","), "Name,Info,GraphBounds,OpenProperties");

    juce::XmlElement withoutInfo("Module");
    withoutInfo.createNewChildElement("Name")->addTextElement("renamed");
    EXPECT_TRUE(op->loadPersistables(withoutInfo, false));
    EXPECT_EQ(op->getName(), "renamed");
    EXPECT_EQ(op->getInfoAttribute()->getValue(), "kept");
}

TEST_F(OperatorTest, ErrorMarksKeepTheHighestLevelAndClearUpwards)
{
    auto* macro = add(macroType);
    auto* a = add(plainType, macro->getId());
    auto* b = add(plainType, macro->getId());

    // The lower mark arrives second and must not replace the higher one: 1 followed by 0 stays 1.
    a->markError(1);
    a->markError(0);
    EXPECT_EQ(a->getErrorLevel(), 1);
    EXPECT_TRUE(macro->hasError());

    // Clearing removes marks up to the given level: 0 leaves the level 1 mark of `a` alone, while
    // 1 below removes it, and also the level 0 mark of `b`.
    a->clearErrorFlags(0);
    EXPECT_TRUE(a->hasError());

    // Marks `b` before `a` is cleared, so the macro has a second reason to show an error and must
    // keep it until both children are clear.
    b->markError(0);
    a->clearErrorFlags(1);
    EXPECT_FALSE(a->hasError());
    EXPECT_TRUE(macro->hasError()) << "another child is still marked";

    b->clearErrorFlags(1);
    EXPECT_FALSE(macro->hasError());
}

TEST_F(OperatorTest, ASecondMatcherForAnInletKeepsTheFirst)
{
    auto* op = add(plainType);
    op->addInletMatcher(0, "first", vm::makeAnyMatcher());
    op->addInletMatcher(0, "second", vm::makeAutoBooleanMatcher());
    EXPECT_STREQ(op->getInletLabel(0), "first");
}

TEST_F(OperatorTest, AListenerRemovingItselfIsSkippedAndLeavesNoGap)
{
    auto* op = add(plainType);
    RemovingListener first, second;
    first.owner = second.owner = op;
    // Added twice, `first` is still called once in all. Its leaving during the walk must not make
    // the walk pass over `second`, which comes right after it.
    op->addListener(&first);
    op->addListener(&first);
    op->addListener(&second);

    op->notifyRemoved();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);

    op->notifyRemoved();
    EXPECT_EQ(first.calls, 1);
}

TEST_F(OperatorTest, AValueOfTheWrongTypeIsRefusedWithOneMessage)
{
    // Built directly, without the patch. The second argument, 42, is the serial, which the console
    // message carries as its first part.
    auto* relay = new Relay(1, 42, plainType, nullptr, common);
    std::unique_ptr<Relay> owner(relay);
    relay->addInletMatcher(0, "x", vm::makeIntegerMatcher());
    dataflow::CallState state(256, 2000000, false, 0, 0);

    EXPECT_FALSE(relay->receive(0, values.makeString("no", 2), state));
    EXPECT_EQ(relay->received, 0);
    EXPECT_FALSE(relay->isActive());
    auto messages = console.readAll();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, 42);
    // `rfind` with position 0 gives 0 exactly when the text starts with the prefix; how the
    // matcher words the expected type is left open.
    EXPECT_EQ(messages[0].second.rfind("unexpected type at 'x': expected ", 0), 0u) << messages[0].second;

    // A refusal leaves nothing behind that blocks the inlet: the next integer is accepted.
    EXPECT_TRUE(relay->receive(0, values.makeInt(3), state));
    EXPECT_EQ(relay->received, 1);
    EXPECT_TRUE(relay->isActive());
    EXPECT_EQ(state.depth, 0);
}

TEST_F(OperatorTest, TheFirstReceiveAfterEachResetMarksTheOperatorActiveAgainAndALateMatcherStillChecks)
{
    auto relay = std::make_unique<Relay>(1, 42, plainType, nullptr, common);
    dataflow::CallState state(256, 2000000, false, 0, 0);

    for (int run = 0; run < 2; ++run)
    {
        // The first run starts through `initialiseRuntime`, the second through `resetRuntime`;
        // either must leave the operator inactive.
        if (run == 0)
            relay->initialiseRuntime();
        else
            relay->resetRuntime();
        EXPECT_FALSE(relay->isActive()) << "run " << run;

        // Two receives per run cover both the one that marks the operator active and one that
        // finds it active already.
        EXPECT_TRUE(relay->receive(0, values.makeInt(1), state));
        EXPECT_TRUE(relay->receive(0, values.makeInt(2), state));
        EXPECT_TRUE(relay->isActive()) << "run " << run;
    }

    // A matcher added to an operator that has received already checks from the next receive on.
    relay->addInletMatcher(0, "x", vm::makeIntegerMatcher());
    EXPECT_FALSE(relay->receive(0, values.makeString("no", 2), state));
    EXPECT_TRUE(relay->receive(0, values.makeInt(3), state));
    // Two runs of two values make 4, and the integer after the refused string makes 5.
    EXPECT_EQ(relay->received, 5);
    EXPECT_EQ(consoleTexts().size(), 1u);
    EXPECT_EQ(state.depth, 0);
    relay->cleanRunState();
}

TEST_F(OperatorTest, EachInletIsCheckedByItsOwnMatcherOnlyWhateverItsNumber)
{
    // Inlets 64 apart share what a receive tests first; each must still meet only its own matcher.
    struct Case
    {
        // The inlet that gets the integer matcher and so must refuse text.
        int matched;
        // An inlet without a matcher, which must accept the same text.
        int unmatched;
    };
    for (const bool late : {false, true}) // the matcher added before any receive, or once active
        for (const auto [matched, unmatched] : {Case{1, 65}, Case{65, 1}, Case{70, 134}, Case{3, 4}})
        {
            SCOPED_TRACE(late ? "added once active" : "added first");
            auto relay = std::make_unique<Relay>(1, 42, plainType, nullptr, common);
            dataflow::CallState state(256, 2000000, false, 0, 0);
            const auto* text = values.makeString("no", 2);
            // With no matcher yet, `matched` accepts the text too, which makes the operator active
            // before the matcher arrives.
            if (late)
            {
                EXPECT_TRUE(relay->receive(matched, text, state));
                EXPECT_TRUE(relay->isActive());
            }
            relay->addInletMatcher(matched, "x", vm::makeIntegerMatcher());

            for (int pass = 0; pass < 2; ++pass) // before and after the operator is marked active
            {
                EXPECT_TRUE(relay->receive(unmatched, text, state)) << matched << "/" << unmatched;
                EXPECT_FALSE(relay->receive(matched, text, state)) << matched << "/" << unmatched;
                EXPECT_TRUE(relay->receive(matched, values.makeInt(3), state)) << matched << "/" << unmatched;
            }
            // Each pass has two accepted values and one refused, giving 4 over two passes; the
            // late case adds the receive made before the matcher was added.
            EXPECT_EQ(relay->received, late ? 5 : 4);
            EXPECT_EQ(state.depth, 0);
            relay->cleanRunState();
        }
}

TEST_F(OperatorTest, The257thNestedReceiveExceedsTheDepth)
{
    // Plain pointers, deleted by hand at the end. The checks in between are EXPECT, which carry on
    // after a failure, so the deletion is reached.
    std::vector<Relay*> chain;
    for (int i = 0; i < 300; ++i)
    {
        auto relay = std::make_unique<Relay>(i + 1, i + 1, plainType, nullptr, common);
        chain.push_back(relay.release());
    }
    for (int i = 0; i + 1 < 300; ++i)
        chain[(size_t)i]->next = chain[(size_t)i + 1];

    // The first argument is the depth limit. Each nested receive takes one level, so `chain[0]` to
    // `chain[255]` use up all 256 and `chain[256]` is refused.
    dataflow::CallState state(256, 2000000, false, 0, 0);
    EXPECT_FALSE(chain[0]->receive(0, values.makeInt(1), state));
    EXPECT_EQ(state.depth, 0);
    EXPECT_EQ(chain[255]->received, 1);
    EXPECT_EQ(chain[256]->received, 0);
    // The error belongs to the operator that was refused. The false result travels back through
    // 256 callers, yet the message is written once.
    EXPECT_TRUE(chain[256]->hasError());
    EXPECT_EQ(consoleTexts(), (std::vector<std::string>{"call recursion depth exceeded"}));

    for (auto* relay : chain)
        delete relay;
}

TEST_F(OperatorTest, ANewPanelControlAvoidsTheCornersOfShownControls)
{
    // Adds a control, turns on its display on the panel and moves its corner to `at`, keeping its
    // size.
    auto show = [this](juce::Point<int> at)
    {
        auto* op = add(panelType);
        dynamic_cast<AttrBool*>(op->findPersistable("ShowUiOnPanel"))->setValue(true);
        op->getPanelBounds()->setBounds(op->getPanelBounds()->getBounds().withPosition(at));
    };

    // (10, 10) is added before (0, 0) on purpose: a single pass in that order would find (10, 10)
    // free of conflict, step off (0, 0) and end on the taken (10, 10) instead of (20, 20).
    show({10, 10});
    show({0, 0});
    add(panelType); // not shown: its corner at (0, 0) does not count
    auto* fresh = add(panelType);

    EXPECT_EQ(fresh->findFreePanelPosition(*patch), juce::Point<int>(20, 20));
}

TEST_F(OperatorTest, AReceiveChecksTheTypeThenTheDepthAndOnlyThenMarksTheOperatorActive)
{
    const std::string typeError = "unexpected type at 'x': expected ";
    const std::string depthError = "call recursion depth exceeded";
    struct Case
    {
        const char* name;
        bool matcher, rightType, atDepthLimit, activeBefore;
        bool accepted;
        // Start of the expected message, or null where the value is accepted and the console stays
        // empty.
        const std::string* error;
    };
    // In the first row both checks would fail, and the type message is expected, which fixes the
    // order of the two.
    const Case cases[] = {
        {"wrong type at the depth limit", true, false, true, false, false, &typeError},
        {"right type at the depth limit", true, true, true, false, false, &depthError},
        {"no matcher at the depth limit", false, true, true, false, false, &depthError},
        {"no matcher, active, at the depth limit", false, true, true, true, false, &depthError},
        {"wrong type while active", true, false, false, true, false, &typeError},
        {"right type", true, true, false, false, true, nullptr},
        {"no matcher, active", false, true, false, true, true, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto relay = std::make_unique<Relay>(1, 42, plainType, nullptr, common);
        relay->initialiseRuntime();
        dataflow::CallState state(256, 2000000, false, 0, 0);
        // Comes before the matcher is added and before `before` is read, so this preparing receive
        // is neither checked nor counted.
        if (c.activeBefore)
        {
            ASSERT_TRUE(relay->receive(0, values.makeInt(1), state));
        }
        if (c.matcher)
            relay->addInletMatcher(0, "x", vm::makeIntegerMatcher());
        const int before = relay->received;
        // Puts the state at its limit directly, sparing a chain of 256 nested receives.
        if (c.atDepthLimit)
            state.depth = state.depthLimit;
        const int depth = state.depth;

        const vm::Object* value =
            c.rightType ? static_cast<const vm::Object*>(values.makeInt(3)) : values.makeString("no", 2);
        EXPECT_EQ(relay->receive(0, value, state), c.accepted);

        EXPECT_EQ(relay->received - before, c.accepted ? 1 : 0);
        EXPECT_EQ(state.depth, depth);
        // A refusal changes activity in neither direction: an inactive operator stays inactive, an
        // active one active.
        EXPECT_EQ(relay->isActive(), c.accepted || c.activeBefore);
        EXPECT_EQ(relay->hasError(), c.error != nullptr);
        const auto texts = consoleTexts();
        if (c.error == nullptr)
        {
            EXPECT_TRUE(texts.empty());
        }
        else
        {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].rfind(*c.error, 0), 0u) << texts[0];
        }
        relay->cleanRunState();
    }
}
