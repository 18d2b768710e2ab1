/*
 * Follows the text of an operator's default arguments until it becomes a value on an inlet.
 * Setting a text queues a change, and the inlet's value moves only when the pending arguments are
 * applied; initialising the runtime then pins the store so that its values survive garbage
 * collection. A value received while running replaces the current one until a reset brings back
 * the configured one. Parse errors empty the argument, whereas a type mismatch found on applying
 * leaves the earlier value in place.
 */
#include "DataflowFixture.h"

#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AttrString.h"
#include "values/types/TypeMatcher.h"

#include <gtest/gtest.h>

using namespace dataflowtest;

namespace
{

/** Argument inlets 0 ("value", default "1"), 1 ("count", integers) and 2 ("any", blank means undefined). */
class ArgumentOp : public Operator, public dataflow::Arguments::ArgCallback
{
public:
    explicit ArgumentOp(Engine& engine) : Operator(1, 1, 1, nullptr, engine.common)
    {
        // The matcher is what makes inlet 1 refuse a string later. Of the three arguments, only
        // the one on inlet 0 is passed this object as callback.
        addInletMatcher(1, "count", vm::makeIntegerMatcher());
        getArguments().addArgument(0, "value", "1", false, {}, this);
        getArguments().addArgument(1, "count", "");
        getArguments().addArgument(2, "any", "", true);
    }

    void argumentChanged(int inlet, const vm::Object* value) override { changes.push_back({inlet, value}); }

    void setText(int inlet, const juce::String& text)
    {
        getArguments().getTextAttribute(inlet)->setValue(text);
    }

    // These are plain pointers that keep nothing alive, so they must be read before the heap is
    // collected.
    std::vector<std::pair<int, const vm::Object*>> changes;
};

struct ArgumentsTest : ::testing::Test
{
    // The store must stop being a heap root before the operator goes, as the engine ensures.
    void TearDown() override { op.cleanRunState(); }

    std::int64_t intValue(int inlet)
    {
        // The null check reports a failure without ending the test, so a fallback number is
        // returned to avoid dereferencing null.
        auto* number = vm::objectCast<vm::IntObj>(op.getArguments().getValue(inlet));
        EXPECT_NE(number, nullptr);
        return number != nullptr ? number->getValue() : -999;
    }

    // The operator is built from the engine, so the engine is declared first and destroyed last.
    Engine engine;
    ArgumentOp op{engine};
};

} // namespace

TEST_F(ArgumentsTest, ADefaultTextGivesTheConfiguredAndCurrentValueAfterPreparation)
{
    // Construction alone leaves work pending, and the inlet has no value until it is applied.
    EXPECT_EQ(engine.argumentsPending.load(), 1);
    EXPECT_EQ(op.getArguments().getValue(0), nullptr);

    op.applyPendingArguments();
    op.initialiseRuntime();

    EXPECT_EQ(intValue(0), 1);
    // Taking the changed flag also clears it, so the second call gives false.
    EXPECT_TRUE(op.getArguments().takeChanged(0));
    EXPECT_FALSE(op.getArguments().takeChanged(0));
    EXPECT_EQ(op.getArguments().getNumArguments(), 3);
    EXPECT_EQ(op.getArguments().getInletAt(1), 1);
    EXPECT_EQ(op.getArguments().getArgumentName(0), "value");
    EXPECT_EQ(op.getArguments().getArgumentText(0), "1");
    EXPECT_TRUE(op.hasPersistable("value"));
}

TEST_F(ArgumentsTest, BlankTextMeansUndefinedWhereTheArgumentSaysSo)
{
    op.setText(2, "   ");
    op.applyPendingArguments();
    auto* value = op.getArguments().getValue(2);
    // Undefined is a real object with its own tag, different from the null pointer of an argument
    // without a value. Spaces alone count as blank.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getTag(), vm::tagUndefined);
}

TEST_F(ArgumentsTest, BadTextsEmptyTheArgumentAndReportWhyAtConfigurationLevel)
{
    struct Case
    {
        const char* text;
        const char* message; // null: the parser's own text
    };
    const Case cases[] = {{"[1, 2", nullptr},
                          {"$0", "placeholders are not allowed in default arguments."},
                          {"[1, \"a\"]", "mixed types in array"}};

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Each case starts from a valid 5, so a null value afterwards is due to the bad text. The
        // console is emptied as well, which makes the single message below belong to this case.
        op.setText(0, "5");
        op.applyPendingArguments();
        engine.console.discardAll();

        op.setText(0, c.text);
        op.applyPendingArguments();

        EXPECT_EQ(op.getArguments().getValue(0), nullptr);
        EXPECT_TRUE(op.hasError());
        EXPECT_EQ(op.getErrorLevel(), 1);
        const auto texts = engine.consoleTexts();
        ASSERT_EQ(texts.size(), 1u);
        if (c.message != nullptr)
            EXPECT_EQ(texts[0], c.message);
        else
            EXPECT_FALSE(texts[0].empty());
    }

    // The error goes away as soon as a good text is set, even before the pending change is
    // applied.
    op.setText(0, "2");
    EXPECT_FALSE(op.hasError());
}

TEST_F(ArgumentsTest, AValueOfTheWrongTypeIsRefusedWhenAppliedAndThePreviousValueStays)
{
    op.setText(1, "3");
    op.applyPendingArguments();
    engine.console.discardAll();

    // This text parses correctly, so the failure appears only when the integer matcher sees the
    // value. That is why inlet 1 keeps 3 instead of being emptied.
    op.setText(1, "\"three\"");
    op.applyPendingArguments();

    EXPECT_EQ(intValue(1), 3);
    EXPECT_EQ(engine.consoleTexts(),
              std::vector<std::string>{"unexpected type at 'count': expected integer"});
}

TEST_F(ArgumentsTest, TwoQuickChangesApplyInOrderAndTheSecondWins)
{
    op.applyPendingArguments();
    // Drops the callback made for the initial default, leaving only the two changes under test.
    op.changes.clear();

    op.setText(0, "7");
    op.setText(0, "8");
    op.applyPendingArguments();

    // The changes are not merged: the callback sees 7 and then 8, and the last one stays.
    ASSERT_EQ(op.changes.size(), 2u);
    EXPECT_EQ(vm::objectCast<vm::IntObj>(op.changes[0].second)->getValue(), 7);
    EXPECT_EQ(intValue(0), 8);
}

TEST_F(ArgumentsTest, AReceivedValueLastsUntilTheOperatorIsReset)
{
    op.applyPendingArguments();
    op.initialiseRuntime();

    op.getArguments().setValue(0, engine.factory.makeInt(42));
    EXPECT_EQ(intValue(0), 42);

    // The received 42 only replaced the current value, so the reset returns to 1 from the default
    // text.
    op.resetRuntime();
    EXPECT_EQ(intValue(0), 1);
}

TEST_F(ArgumentsTest, PinnedValuesSurviveCollectionAndUnpinningDropsThem)
{
    op.setText(0, "[100, 200]");
    op.applyPendingArguments();
    op.initialiseRuntime();
    // Neither the array nor its elements have another owner in the test, so they survive only
    // because the initialised store is a heap root. Cleaning the run state unpins the store and
    // drops its values; TearDown then cleans a second time, which must be harmless.
    engine.heap.collect();

    auto* array = vm::objectCast<vm::ArrayObj>(op.getArguments().getValue(0));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(vm::objectCast<vm::IntObj>(array->get(1))->getValue(), 200);

    op.cleanRunState();
    EXPECT_EQ(op.getArguments().getValue(0), nullptr);
    EXPECT_FALSE(op.getArguments().isPinned());
}
