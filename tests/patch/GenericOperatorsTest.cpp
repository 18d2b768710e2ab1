/*
 * Runs the generic operators as they work in a patch: each one is created by type number, wired to
 * a probe that records what arrives, fed through its inlets and triggered. Operand inlets only
 * store their value; the trigger inlet computes and sends. The first group of tests covers pins,
 * argument texts, errors, recursion depth and the moments at which constants send. The second runs
 * tables of literal operands and expected results, and compares the arithmetic operators with the
 * plain table functions. Run state has to be cleaned before operators are destroyed, which the
 * fixture does for those it owns.
 */
#include "DataflowFixture.h"

#include "patch/generic/ArgumentVOp.h"
#include "patch/generic/GenericOpDescriptors.h"
#include "patch/generic/GenericOperators.h"
#include "patch/generic/NullaryOp.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "support/ReceiverAnswers.h"
#include "support/ValueText.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>

using namespace dataflowtest;

namespace
{

// The members are destroyed in reverse order, so the operators go before the probe, the generator,
// the wiring and the engine they were given.
struct GenericOperatorsTest : ::testing::Test
{
    // Creates an operator of the given type, connects it to inlet 0 of the shared sink and starts
    // its runtime. The reference stays good while more operators are made, since the vector moves
    // only the owning pointers. All operators made here feed the same sink, so a test with several
    // of them must clear it or count across them.
    Operator& make(int type)
    {
        auto op = module::createGenericOperator(next, next, type, nullptr, engine.common, random);
        ++next;
        EXPECT_NE(op, nullptr);
        ops.push_back(std::move(op));
        wiring.connect(*ops.back(), sink, 0);
        wiring.install();
        ops.back()->initialiseRuntime();
        return *ops.back();
    }

    const vm::Object* ints(std::initializer_list<std::int64_t> values)
    {
        auto* a = engine.factory.makeArray(static_cast<int>(values.size()));
        int n = 0;
        for (auto v : values)
            a->set(n++, engine.factory.makeInt(v));
        return a;
    }

    std::vector<std::string> pinNames(const Pins& pins)
    {
        std::vector<std::string> names;
        for (int n = 0; n < pins.size(); ++n)
            names.push_back(pins.getName(n).toStdString());
        return names;
    }

    // Null means that nothing has arrived since the sink was last cleared.
    const vm::Object* lastSent() { return sink.received.empty() ? nullptr : sink.received.back().value; }

    // Runs before the members are destroyed, so the engine and its heap still exist while the
    // operators let go of their run values.
    void TearDown() override
    {
        for (auto& op : ops)
            op->cleanRunState();
    }

    Engine engine;
    Wiring wiring;
    std::mt19937 random{5};
    // The sink's id 1000 stays clear of the operators, which count up from 1. Tests that need
    // further ids start at 2000.
    Probe sink{engine, 1000};
    std::vector<std::unique_ptr<Operator>> ops;
    dataflow::CallState state = Engine::tickState();
    int next = 1;
};

} // namespace

TEST_F(GenericOperatorsTest, BinaryOperatorsShowTheirOperandInletsThenCallAndOneUnnamedOutlet)
{
    auto& add = make(21);
    EXPECT_EQ(pinNames(*add.getInlets()), (std::vector<std::string>{"a", "b", "call"}));
    // Operand inlets do not trigger, so values can arrive in any order and nothing is computed
    // before "call".
    EXPECT_FALSE(add.getInlets()->isTrigger(0));
    EXPECT_TRUE(add.getInlets()->isTrigger(2));
    EXPECT_EQ(pinNames(*add.getOutlets()), std::vector<std::string>{""});
    EXPECT_TRUE(add.hasGraphFlag(Operator::hasArguments));

    EXPECT_EQ(pinNames(*make(148).getInlets()), (std::vector<std::string>{"x", "y", "call"}));
    EXPECT_EQ(pinNames(*make(159).getInlets()),
              (std::vector<std::string>{"minimum", "maximum", "interval", "x", "call"}));
    // With a single operand there is no separate "call": the inlet that takes the value also
    // starts the operation.
    EXPECT_EQ(pinNames(*make(111).getInlets()), std::vector<std::string>{"x"});
    EXPECT_EQ(pinNames(*make(173).getInlets()), std::vector<std::string>{"array"});
    EXPECT_EQ(pinNames(*make(145).getInlets()), (std::vector<std::string>{"a", "b", "call"}));
    // Type 14 has no generic class, so the factory function answers null instead of making an
    // empty operator.
    EXPECT_EQ(module::createGenericOperator(99, 99, 14, nullptr, engine.common, random), nullptr);
}

TEST_F(GenericOperatorsTest, OperatorsWithOperandArgumentsWatchTheirDefaultsAndOpenThemInTheSheet)
{
    struct SheetCase
    {
        int type;
        bool watchesArguments;
        std::string openGroups;
    };
    // Types with a separate "call" inlet for their operands watch argument texts. Types 111 and
    // 173 are started by their only operand, and the constant 106 has no operand, so they have no
    // defaults to open.
    const std::vector<SheetCase> cases = {
        {21, true, "Argument Defaults, General"},
        {148, true, "Argument Defaults, General"},
        {159, true, "Argument Defaults, General"},
        {145, true, "Argument Defaults, General"},
        {111, false, "General"},
        {173, false, "General"},
        {106, false, "Events, General"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto& op = make(c.type);
        EXPECT_EQ(op.hasGraphFlag(Operator::hasArguments), c.watchesArguments);
        std::string open;
        // The groups are asked for in alphabetical order, which is why the expected lists are
        // written that way; this says nothing about their order in the sheet.
        for (auto* group : {"Argument Defaults", "Events", "General", "Parameters"})
            if (op.getPropertiesSettings()->isGroupOpen(group))
                open += (open.empty() ? "" : ", ") + std::string(group);
        EXPECT_EQ(open, c.openGroups);
    }
}

TEST_F(GenericOperatorsTest, AddSpreadsOverArraysCyclingTheShorterOne)
{
    auto& add = make(21);
    EXPECT_TRUE(add.receive(0, ints({1, 2, 3}), state));
    EXPECT_TRUE(add.receive(1, ints({10, 20}), state));
    EXPECT_TRUE(sink.received.empty());

    EXPECT_TRUE(add.receive(2, engine.factory.makeSignal(), state));
    // The shorter array starts over when it runs out: 1 + 10, 2 + 20, then 3 + 10 again.
    EXPECT_TRUE(lastSent()->equals(ints({11, 22, 13})));
}

TEST_F(GenericOperatorsTest, SumsInTheCachedRangeAreTheFactoryIntegersAndEveryOtherSumANewOne)
{
    auto& add = make(21);
    const auto call = [&] { add.receive(2, engine.factory.makeSignal(), state); };
    // The sums are 3, 200 and -16. Only 3 lies in the range for which the factory keeps ready-made
    // integers, so two calls share that object, while 200 and -16 are equal in value but are new
    // objects in each result.
    add.receive(0, ints({1, 100, -20}), state);
    add.receive(1, ints({2, 100, 4}), state);
    call();
    auto* first = vm::objectCast<vm::ArrayObj>(lastSent());
    call();
    auto* second = vm::objectCast<vm::ArrayObj>(lastSent());
    ASSERT_TRUE(first != nullptr && second != nullptr && first != second);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(first->get(i)->equals(second->get(i))) << i;
    EXPECT_EQ(first->get(0), engine.factory.makeInt(3));
    EXPECT_EQ(second->get(0), engine.factory.makeInt(3));
    EXPECT_NE(first->get(1), second->get(1));
    EXPECT_NE(first->get(2), second->get(2));

    add.receive(0, engine.factory.makeInt(1000), state);
    // 1000 - 1001 is -1, which is in the cached range although both operands are far outside it:
    // the result decides, not the operands.
    add.receive(1, engine.factory.makeInt(-1001), state);
    call();
    EXPECT_EQ(lastSent(), engine.factory.makeInt(-1));
    add.receive(1, engine.factory.makeInt(1000), state);
    call();
    // Kept across the next call, so that the two results of 2000 can be compared by address.
    const auto* sum = lastSent();
    call();
    ASSERT_NE(vm::objectCast<vm::IntObj>(sum), nullptr);
    EXPECT_EQ(vm::objectCast<vm::IntObj>(sum)->getValue(), 2000);
    EXPECT_NE(lastSent(), sum);
}

TEST_F(GenericOperatorsTest, CallingWithAMissingOperandReportsItAndSendsNothing)
{
    auto& add = make(21);
    add.receive(0, engine.factory.makeInt(2), state);

    // The failure comes back as the answer to the call that needed the operand, not to the earlier
    // receive.
    EXPECT_FALSE(add.receive(2, engine.factory.makeSignal(), state));
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(engine.consoleTexts(), std::vector<std::string>{"missing argument"});
}

TEST_F(GenericOperatorsTest, ARefusedOperandKeepsThePreviousOne)
{
    auto& add = make(21);
    add.receive(0, engine.factory.makeInt(2), state);
    add.receive(1, engine.factory.makeInt(3), state);

    // The refusal happens at the inlet, before anything is stored, so the 2 stays and the later
    // call still gives 2 + 3.
    EXPECT_FALSE(add.receive(0, engine.factory.makeString("x", 1), state));
    add.receive(2, engine.factory.makeSignal(), state);

    EXPECT_EQ(vm::objectCast<vm::IntObj>(lastSent())->getValue(), 5);
    EXPECT_EQ(engine.consoleTexts(),
              std::vector<std::string>{"unexpected type at 'a': expected nonempty array[number] or number"});
}

TEST_F(GenericOperatorsTest, AnArithmeticCallFollowsEveryWayItsOperandsChange)
{
    // Each step changes the operands one way, then calls: what is sent, or the error, follows.
    auto& add = make(21);
    auto& factory = engine.factory;
    // Calls the operator and puts the outcome in words. A console message comes first, because
    // after a failure there is no value to report. An integer is written bare and a float with
    // "float " in front, so that a change of type shows even when the number is the same.
    const auto callAdd = [&]() -> std::string
    {
        sink.received.clear();
        add.receive(2, factory.makeSignal(), state);
        // Returns the first message if there is one; with an empty list the loop body does not run
        // and the value is looked at instead.
        for (const auto& text : engine.consoleTexts())
            return text;
        if (const auto* integer = vm::objectCast<vm::IntObj>(lastSent()))
            return std::to_string(integer->getValue());
        if (const auto* real = vm::objectCast<vm::FloatObj>(lastSent()))
            return "float " + std::to_string(real->getValue());
        // An array also ends here, since it is neither an integer nor a float. The array step
        // below therefore expects "nothing", although a sum was sent.
        return "nothing";
    };
    // Ends the run and starts a new one on the same operator. The cables are installed again,
    // because the operator's run state was dropped in between.
    const auto reconnect = [&]
    {
        add.cleanRunState();
        add.initialiseRuntime();
        wiring.install();
    };

    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::string expected;
    };
    // The steps build on each other, so their order is part of the test. The refused text leaves
    // 1000 in place, and 1000 - 1000 is 0. The text "7" then replaces the array, and 7 - 1000 is
    // -993. The reset drops the received -1000 and falls back to the texts, of which only the
    // first exists, so an operand is missing until "5" makes the sum 12. After the last two steps
    // the texts are still there but have not been processed, so the call finds no operands.
    const Step steps[] = {
        {"no operands", [] {}, "missing argument"},
        {"one integer", [&] { add.receive(0, factory.makeInt(1000), state); }, "missing argument"},
        {"two integers", [&] { add.receive(1, factory.makeInt(2000), state); }, "3000"},
        {"a float", [&] { add.receive(1, factory.makeFloat(0.5), state); }, "float 1000.500000"},
        {"an integer again", [&] { add.receive(1, factory.makeInt(-1000), state); }, "0"},
        {"a refused text", [&] { add.receive(0, factory.makeString("x", 1), state); }, "0"},
        {"an array", [&] { add.receive(0, ints({1, 2}), state); }, "nothing"},
        {"an argument text",
         [&]
         {
             add.getArguments().getTextAttribute(0)->setValue("7");
             add.applyPendingArguments();
         },
         "-993"},
        {"a reset to the texts", [&] { add.resetRuntime(); }, "missing argument"},
        {"the other text too",
         [&]
         {
             add.getArguments().getTextAttribute(1)->setValue("5");
             add.applyPendingArguments();
         },
         "12"},
        {"the run's values dropped, nothing told", [&] { add.cleanRunState(); }, "missing argument"},
        {"a new run, whose values the texts give again only when processed", reconnect, "missing argument"},
    };
    for (const auto& step : steps)
    {
        step.change();
        engine.consoleTexts(); // a refused operand's own message is not the call's
        EXPECT_EQ(callAdd(), step.expected) << step.what;
    }
}

TEST_F(GenericOperatorsTest, AChainOfAddOperatorsStopsAtTheTicksDepthLimitAndPutsTheDepthBack)
{
    // Each "add" hands its sum to the next one's call as the last thing it does.
    Wiring chainWiring;
    std::vector<std::unique_ptr<Operator>> chain;
    // Run state goes even when an assertion ends the test early.
    struct CleanUp
    {
        std::vector<std::unique_ptr<Operator>>& ops;
        ~CleanUp()
        {
            for (auto& op : ops)
                op->cleanRunState();
        }
    } cleanUp{chain};
    // 258 operators are enough to pass the limit of 256 from the first one and to reach the sink
    // just inside it from the fourth.
    for (int k = 0; k < 258; ++k)
    {
        chain.push_back(module::createGenericOperator(2000 + k, 2000 + k, 21, nullptr, engine.common, random));
        chain.back()->initialiseRuntime();
        if (k > 0)
            chainWiring.connect(*chain[static_cast<size_t>(k - 1)], *chain.back(), 2);
    }
    chainWiring.connect(*chain.back(), sink, 0);
    chainWiring.install();
    // The operands are stored directly in each operator, which needs one level of depth and sends
    // nothing on.
    for (auto& add : chain)
    {
        add->receive(0, engine.factory.makeInt(1000), state);
        add->receive(1, engine.factory.makeInt(2000), state);
    }

    // The first add is the first receive, the 257th would be the 257th.
    EXPECT_FALSE(chain[0]->receive(2, engine.factory.makeSignal(), state));
    EXPECT_TRUE(chain[256]->hasError());
    EXPECT_FALSE(chain[255]->hasError());
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(engine.consoleTexts(), std::vector<std::string>{"call recursion depth exceeded"});
    // Each receive takes back its own level even on the failing path; otherwise the next call
    // would start too deep.
    EXPECT_EQ(state.depth, 0);

    // From the fourth on, the sink takes the 256th receive.
    EXPECT_TRUE(chain[3]->receive(2, engine.factory.makeSignal(), state));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received[0].depth, 256);
    // Every operator holds 1000 and 2000, so the last sum is 3000 however long the chain is.
    EXPECT_EQ(vm::objectCast<vm::IntObj>(sink.received[0].value)->getValue(), 3000);
    EXPECT_EQ(state.depth, 0);
}

TEST_F(GenericOperatorsTest, EveryWayAnOperationSendsItsResultAnswersWhatTheReceiverAnswersAndKeepsTheDepth)
{
    // Each operation hands its result on as the last thing its receive does: on two integers, by
    // its kernel on other numbers, by its function with two to four operands, and as the unary,
    // array and comparison operations do. The receive that started it still puts the depth back,
    // a refusal comes back as its answer, and its receiver is one receive deeper, so that started
    // at the limit's edge the receiver is the one refused.
    auto& f = engine.factory;
    struct Case
    {
        const char* name;
        int type;
        std::vector<const vm::Object*> operands;
        int trigger;
    };
    // The rows differ in the path a result takes to the outlet. The unary and array rows list no
    // operands, because there the trigger value at inlet 0 is the operand.
    const Case cases[] = {
        {"add on integers", 21, {f.makeInt(1), f.makeInt(2)}, 2},
        {"add on a float", 21, {f.makeFloat(1.5), f.makeInt(2)}, 2},
        {"a binary function", 148, {f.makeInt(1), f.makeInt(0)}, 2},
        {"a four-operand function", 159, {f.makeInt(0), f.makeInt(10), f.makeInt(3), f.makeFloat(4.4)}, 4},
        {"a unary function", 111, {}, 0},
        {"an array function", 173, {}, 0},
        {"a comparison", 145, {f.makeInt(1), f.makeInt(1)}, 2},
    };
    for (const auto& c : cases)
        for (const auto receiver : testsupport::everyReceiver)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", receiver " << static_cast<int>(receiver));
            auto& op = make(c.type);
            for (size_t k = 0; k < c.operands.size(); ++k)
                ASSERT_TRUE(op.receive(static_cast<int>(k), c.operands[k], state));
            // Operators of earlier rounds share this sink, so its record and its error flag are
            // cleared before what this round sends is judged.
            sink.received.clear();
            sink.clearErrorFlags(0);
            sink.refuses = receiver == testsupport::Receiver::refuses;
            // For the receiver past the limit the start has to be 255: the operation is then
            // receive 256 and still runs, while the sink would be receive 257.
            const int depth = testsupport::startingDepthFor(receiver);
            state.depth = depth;
            // The array function needs an array. For the unary function the 0 is its operand, and
            // for the others the value only triggers the call.
            const vm::Object* value = c.type == 173 ? ints({1, 2, 3}) : f.makeInt(0);

            EXPECT_EQ(op.receive(c.trigger, value, state), receiver == testsupport::Receiver::accepts);

            EXPECT_EQ(state.depth, depth);
            if (receiver == testsupport::Receiver::pastTheLimit)
            {
                EXPECT_TRUE(sink.received.empty());
                EXPECT_TRUE(sink.hasError());
                EXPECT_EQ(engine.consoleTexts(), std::vector<std::string>{"call recursion depth exceeded"});
            }
            else
            {
                // A sink that refuses still records the value, so accepting and refusing differ
                // only in the answer checked above.
                ASSERT_EQ(sink.received.size(), 1u);
                // One level for the operation's own receive and one for the sink's.
                EXPECT_EQ(sink.received[0].depth, depth + 2);
                EXPECT_TRUE(engine.consoleTexts().empty());
            }
            // The operation itself carries no error, even when its receiver refused or was too
            // deep.
            EXPECT_FALSE(op.hasError());
        }
    sink.refuses = false;
    state.depth = 0;
}

TEST_F(GenericOperatorsTest, ArgumentDefaultTextsServeAsOperands)
{
    auto& subtract = make(23);
    subtract.getArguments().getTextAttribute(1)->setValue("10");
    // Setting the text is not enough: it becomes an operand when the pending arguments are
    // applied. Inlet 1 then holds 10 without having received anything, and 25 - 10 gives 15.
    subtract.applyPendingArguments();

    subtract.receive(0, engine.factory.makeInt(25), state);
    subtract.receive(2, engine.factory.makeSignal(), state);

    EXPECT_EQ(vm::objectCast<vm::IntObj>(lastSent())->getValue(), 15);
}

TEST_F(GenericOperatorsTest, AConstantSendsOnResetOnlyWithSetupEventButAlwaysOnCall)
{
    auto& quarter = make(276);
    // Type 276 still has its event setting as created, which lets the reset send.
    quarter.runReset(state);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(vm::objectCast<vm::IntObj>(lastSent())->getValue(), 960);
    EXPECT_EQ(quarter.getModuleStyle(), 2);

    auto& pi = make(106);
    dynamic_cast<AttrBool*>(pi.findPersistable("setupEvent"))->setValue(false);
    pi.runReset(state);
    // Still 1, which is the value sent by the first constant: both feed the same sink.
    EXPECT_EQ(sink.received.size(), 1u);

    pi.receive(0, engine.factory.makeSignal(), state);
    EXPECT_EQ(vm::objectCast<vm::FloatObj>(lastSent())->getValue(), 3.141592653589793);

    // The request is served by the first tick and used up, so the second tick adds nothing. The
    // total of 3 is one reset, one call and one request.
    dynamic_cast<module::NullaryOp&>(pi).requestSend();
    pi.runTick(state);
    pi.runTick(state);
    EXPECT_EQ(sink.received.size(), 3u);
}

TEST_F(GenericOperatorsTest, ScalarEqualityComparesWholeArraysWhileVectorEqualityComparesElements)
{
    auto& scalar = make(145);
    scalar.receive(0, ints({1, 2}), state);
    scalar.receive(1, ints({1, 2}), state);
    scalar.receive(2, engine.factory.makeSignal(), state);
    // The whole arrays are compared, giving a single boolean. Booleans can be checked by address
    // here, because the factory hands out the same object for the same value.
    EXPECT_EQ(lastSent(), engine.factory.makeBool(true));

    auto& vector = make(123);
    vector.receive(0, ints({1, 2}), state);
    vector.receive(1, ints({1, 3}), state);
    vector.receive(2, engine.factory.makeSignal(), state);
    auto* result = vm::objectCast<vm::ArrayObj>(lastSent());
    ASSERT_NE(result, nullptr);
    // Type 123 compares pairwise and answers with an array: 1 with 1 is true, 2 with 3 is false.
    ASSERT_EQ(result->getCount(), 2);
    EXPECT_EQ(result->get(0), engine.factory.makeBool(true));
    EXPECT_EQ(result->get(1), engine.factory.makeBool(false));
}

TEST_F(GenericOperatorsTest, AnEmptyArrayIsRefusedAtANumberInletAndConversionsSpreadOverArrays)
{
    auto& multiply = make(24);
    // Only the operand inlet is used, so the single message comes from the refusal and not from a
    // call.
    multiply.receive(0, engine.factory.makeArray(0), state);
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(engine.consoleTexts().size(), 1u);

    auto& toText = make(209);
    toText.receive(0, ints({1, 2}), state);
    auto* texts = vm::objectCast<vm::ArrayObj>(lastSent());
    ASSERT_NE(texts, nullptr);
    // The conversion works on each element and gives an array of texts, not one text for the whole
    // array.
    EXPECT_TRUE(texts->get(0)->equals(engine.factory.makeString("1", 1)));
}

namespace
{

/** One computation through a real operator: operands to the operand inlets, then a value to "call". */
struct FamilyCase
{
    int type;
    std::vector<const char*> operands; ///< value literals, or "inf", "-inf", "nan"
    std::string expected;              ///< the value sent, in words, or the console's message
};

// Adds a table runner to the fixture, so a family of operations can be listed as literals with the
// expected outcome in words.
struct GenericFamiliesTest : GenericOperatorsTest
{
    // Infinity and nan are made directly as floats; other texts go through the literal parser.
    // That is why they appear as bare words in the tables.
    const vm::Object* operand(const char* text)
    {
        const std::string s = text;
        if (s == "inf" || s == "-inf" || s == "nan")
            return engine.factory.makeFloat(s == "nan" ? std::nan("") : (s == "inf" ? HUGE_VAL : -HUGE_VAL));
        return testsupport::literal(engine.factory, text);
    }

    // Runs each row on an operator of its own, so operands stored by one row cannot leak into the
    // next. The outcome is compared as text, which covers numbers, arrays and console messages in
    // one column, and a whole float stays distinct from an integer: "5.0" is not "5".
    void run(const std::vector<FamilyCase>& cases)
    {
        for (auto& c : cases)
        {
            std::string trace = std::to_string(c.type);
            for (auto* o : c.operands)
                trace += std::string(" ") + o;
            SCOPED_TRACE(trace);

            auto& op = make(c.type);
            sink.received.clear();
            engine.consoleTexts();

            std::vector<const vm::Object*> inputs;
            // The operands are written down before they are sent and compared at the end, to show
            // that an operation builds new values and leaves its input alone.
            std::vector<std::string> before;
            for (size_t n = 0; n < c.operands.size(); ++n)
            {
                inputs.push_back(operand(c.operands[n]));
                before.push_back(testsupport::show(inputs.back()));
                op.receive((int)n, inputs.back(), state);
            }
            // With a separate "call" inlet there is one inlet more than operands, and the signal
            // goes to that last one. A constant has no operands and one inlet, so it gets the
            // signal at 0. Where the counts match, the operand has already started the operation
            // and a further signal would be wrong.
            if ((int)c.operands.size() < op.getInlets()->size())
                op.receive(op.getInlets()->size() - 1, engine.factory.makeSignal(), state);

            const auto console = engine.consoleTexts();
            if (sink.received.empty())
                EXPECT_EQ(console.empty() ? "nothing" : console.front(), c.expected);
            else
            {
                EXPECT_EQ(sink.received.size(), 1u);
                EXPECT_EQ(testsupport::show(lastSent()), c.expected);
                EXPECT_TRUE(console.empty());
            }

            for (size_t n = 0; n < inputs.size(); ++n)
                EXPECT_EQ(testsupport::show(inputs[n]), before[n]) << "an input changed";
        }
    }
};

const char* const byZero = "division by zero";
const char* const domain = "value is not in the function's domain";
const char* const noInteger = "value has no exact integer representation";

} // namespace

TEST_F(GenericFamiliesTest, Arithmetic)
{
    // Integer results wrap at 64 bits, so the largest integer plus 1 is the smallest. In 26 and 27
    // the first operand stands when a comparison with nan fails: nan and 1 give nan, 1 and nan
    // give 1.0. One failing element fails the whole call, as in [4, 6] by [2, 0]. Type 48 cuts its
    // operands to integers first, so 3.9 and 4 give 2880 like 3 and 4. Floats show 15 significant
    // digits, so half of pi ends in 7949, its last digit being a dropped zero.
    run({
        {21, {"2", "3"}, "5"},
        {21, {"2", "3.0"}, "5.0"},
        {21, {"[1, 2, 3]", "10"}, "[11, 12, 13]"},
        {21, {"[1, 2, 3]", "[10, 20]"}, "[11, 22, 13]"},
        {21, {"[1, 2]", "[10, 20, 30]"}, "[11, 22, 31]"},
        {21, {"[1]", "2"}, "[3]"},
        {21, {"9223372036854775807", "1"}, "-9223372036854775808"},
        {21, {"'x'", "1"}, "unexpected type at 'a': expected nonempty array[number] or number"},
        {21, {"2.5", "0.25"}, "2.75"},
        {21, {"10", "[1, 2.5]"}, "[11, 12.5]"},
        {21, {"[1]", "[10, 20]"}, "[11, 21]"},
        {23, {"2", "5"}, "-3"},
        {23, {"[10, 20, 30]", "[1, 2, 3]"}, "[9, 18, 27]"},
        {23, {"-9223372036854775808", "1"}, "9223372036854775807"},
        {24, {"[2, 3]", "1.5"}, "[3.0, 4.5]"},
        {24, {"4611686018427387904", "[2, -2]"}, "[-9223372036854775808, -9223372036854775808]"},
        {25, {"1", "0"}, "inf"},
        {25, {"3", "2"}, "1.5"},
        {26, {"4", "-3"}, "-3"},
        {26, {"nan", "1"}, "nan"},
        {26, {"1", "nan"}, "1.0"},
        {26, {"[1, 5, 3]", "[4, 2]"}, "[1, 2, 3]"},
        {27, {"4", "-3.0"}, "4.0"},
        {27, {"1", "nan"}, "1.0"},
        {27, {"[1.5, 5.0]", "2"}, "[2.0, 5.0]"},
        {28, {"-7", "2"}, "-1"},
        {28, {"7", "-2"}, "1"},
        {28, {"-7.5", "2"}, "0.5"},
        {28, {"7", "0"}, byZero},
        {222, {"-7", "2"}, "1"},
        {222, {"7", "-2"}, "-1"},
        {222, {"-7.5", "2"}, "0.5"},
        {222, {"7", "0"}, byZero},
        {107, {"-7", "2"}, "-4"},
        {107, {"7", "2"}, "3"},
        {107, {"7", "0"}, byZero},
        {107, {"7.0", "0"}, "inf"},
        {107, {"[4, 6]", "[2, 0]"}, byZero},
        {94, {"2", "10"}, "1024.0"},
        {36, {"8", "2"}, "3.0"},
        {36, {"8", "1"}, domain},
        {36, {"0", "2"}, domain},
        {148, {"1", "0"}, "1.5707963267949"},
        {148, {"0", "-1"}, "3.14159265358979"},
        {48, {"1", "4"}, "960"},
        {48, {"3", "4"}, "2880"},
        {48, {"3.9", "4"}, "2880"},
        {48, {"1", "0"}, byZero},
    });
}

TEST_F(GenericFamiliesTest, ArithmeticOperatorsComputeWhatTheirTableFunctionComputesForEachPairOfNumbers)
{
    // Chosen to mix integers with floats and to reach wrapping, negative zero, infinity and nan.
    // All 64 ordered pairs are tried, since the order of the operands matters for subtraction and
    // for nan.
    const std::vector<const char*> numbers = {"0",   "7",    "-3",  "9223372036854775807",
                                              "2.5", "-0.0", "inf", "nan"};
    for (const int type : {21, 23, 24, 26, 27})
    {
        auto& op = make(type);
        const auto function = module::findBinaryDescriptor(type)->operation;
        for (const auto* a : numbers)
            for (const auto* b : numbers)
            {
                SCOPED_TRACE(std::to_string(type) + " " + a + " " + b);
                const auto* x = operand(a);
                const auto* y = operand(b);
                // One operator serves all the pairs, so both operands are replaced before each
                // call, and a change of type between pairs is covered too.
                op.receive(0, x, state);
                op.receive(1, y, state);
                op.receive(2, engine.factory.makeSignal(), state);
                // Compared as text because nan is not equal to itself, and so that an integer
                // result differs from a float one.
                EXPECT_EQ(testsupport::show(lastSent()),
                          testsupport::show(function(x, y, engine.factory, op.getErrorRaiser())));
            }
    }
}

TEST_F(GenericFamiliesTest, ArithmeticOperatorsAnswerEveryCallAsTheirTableFunctionSpreadOverArraysDoes)
{
    // The reference is the same type's binary operator with a descriptor that names no kernel, so
    // that every call goes to the table function, element by element for arrays.
    const std::vector<std::vector<const char*>> operandLists = {
        {"2", "3"},
        {"9223372036854775807", "2"},
        {"-9223372036854775808", "-1"},
        {"2", "3.5"},
        {"-0.0", "0"},
        {"inf", "nan"},
        {"[1, 2, 3]", "[10, 20]"},
        {"[1.5, 2]", "3"},
        {"4", "[0.5, -2, 7]"},
        {"[[1, 2], 3]", "1"},
        {"'x'", "1"},
        {"1", "[1, 'x']"},
        {"[]", "1"},
        {"2"},
        {},
    };
    for (const int type : {21, 23, 24, 26, 27})
    {
        const auto& descriptor = *module::findBinaryDescriptor(type);
        // If a type lost its kernel, both operators would take the same path and the comparison
        // would prove nothing.
        ASSERT_NE(descriptor.kernel, module::Arithmetic::none) << type;
        // An operator keeps its descriptor for its whole life.
        static std::map<int, module::BinaryDescriptor> plainDescriptors;
        auto& plain = plainDescriptors[type] = descriptor;
        // Changes only the copy; the shared table keeps its kernel for the operator made by the
        // factory.
        plain.kernel = module::Arithmetic::none;

        for (const auto& texts : operandLists)
        {
            std::string trace = std::to_string(type);
            for (auto* text : texts)
                trace += std::string(" ") + text;
            SCOPED_TRACE(trace);

            std::vector<const vm::Object*> operands;
            for (auto* text : texts)
                operands.push_back(operand(text));

            auto& fast = make(type);
            // Built directly, since the factory function would pick the table's own descriptor.
            ops.push_back(
                std::make_unique<module::BinaryVOp>(next, next, type, nullptr, engine.common, plain));
            ++next;
            auto& reference = *ops.back();
            wiring.connect(reference, sink, 0);
            wiring.install();
            reference.initialiseRuntime();

            // Puts everything that can be seen from outside into one text: whether each operand
            // was taken, whether the call succeeded, the values sent and the messages. Both
            // operators report to the same sink and console, so these are emptied first.
            const auto answer = [&](Operator& op)
            {
                sink.received.clear();
                engine.consoleTexts();
                std::string result;
                for (size_t n = 0; n < operands.size(); ++n)
                    result += op.receive(static_cast<int>(n), operands[n], state) ? "taken, " : "refused, ";
                result += op.receive(2, engine.factory.makeSignal(), state) ? "sent " : "not sent ";
                for (const auto& arrival : sink.received)
                    result += testsupport::show(arrival.value) + "; ";
                for (const auto& text : engine.consoleTexts())
                    result += text + "; ";
                return result;
            };

            EXPECT_EQ(answer(fast), answer(reference));
        }
    }
}

TEST_F(GenericOperatorsTest, EveryBinaryTypeIsABinaryOperatorHoldingItsOwnDescriptor)
{
    // Whether or not its descriptor names an arithmetic kernel.
    int binaries = 0;
    for (int type = 1; type <= 317; ++type)
    {
        if (module::getGenericClass(type) != module::GenericClass::binary)
            continue;
        SCOPED_TRACE(type);
        ++binaries;
        // These operators are not wired or started, so they can be dropped without cleaning any
        // run state.
        auto op = module::createGenericOperator(1, 1, type, nullptr, engine.common, random);
        const auto* binary = dynamic_cast<const module::BinaryVOp*>(op.get());
        ASSERT_NE(binary, nullptr);
        // Compares addresses: the operator refers to the table's entry itself and not to a copy of
        // it.
        EXPECT_EQ(&binary->getDescriptor(), module::findBinaryDescriptor(type));
        EXPECT_EQ(op->getType(), type);
    }
    EXPECT_EQ(binaries, 35);
}

TEST_F(GenericFamiliesTest, Comparisons)
{
    // Two integers are compared as integers: 9223372036854775806 and the number after it would be
    // the same value as doubles, and "less" would be false. Mixed numbers compare by value, so 2
    // equals 2.0. Types 121 to 126 spread over arrays and answer per element, and an empty array
    // gives an empty array. Types 145 and 146 answer with one boolean for the whole arrays.
    run({
        {121, {"1", "2"}, "true"},
        {121, {"9223372036854775806", "9223372036854775807"}, "true"},
        {122, {"2", "2.0"}, "true"},
        {125, {"1.5", "1"}, "true"},
        {126, {"nan", "1"}, "false"},
        {121, {"[1, 5]", "3"}, "[true, false]"},
        {123, {"[]", "[1]"}, "[]"},
        {123, {"[1, 2]", "1"}, "[true, false]"},
        {123, {"'a'", "'a'"}, "true"},
        {124, {"[1, 2]", "2"}, "[true, false]"},
        {145, {"[1, 2]", "[1, 2]"}, "true"},
        {145, {"1", "1.0"}, "true"},
        {146, {"[1, 2]", "[1, 2]"}, "false"},
    });
}

TEST_F(GenericFamiliesTest, Logic)
{
    // The operands are read as true or false, whatever their type: 0 is false and the text 'a' is
    // true. An empty text counts as false, so 47 turns it into true, but an empty array has no
    // elements to convert and comes back empty.
    run({
        {115, {"1", "0"}, "false"},
        {116, {"1", "1"}, "false"},
        {117, {"0", "'a'"}, "true"},
        {118, {"0", "0"}, "true"},
        {119, {"true", "false"}, "true"},
        {120, {"0", "0"}, "true"},
        {120, {"[0, 1]", "0"}, "[true, false]"},
        {47, {"[]"}, "[]"},
        {47, {"''"}, "true"},
        {47, {"[0, 2]"}, "[true, false]"},
    });
}

TEST_F(GenericFamiliesTest, Bits)
{
    // Counts and bit positions wrap at 64. A shift by -1 therefore moves 63 places and turns 1
    // into the smallest integer, and position 65 means bit 1, which is not set in 5. Float
    // operands are cut first, so 1.9 shifted by 2 is 1 shifted by 2, or 4. Rotation brings lost
    // bits back in: -2 has only its lowest bit clear, and one place to the left the clear bit is
    // the second, giving -3. Type 193 writes one bit, so clearing bit 1 of 7 leaves 5.
    run({
        {187, {"12", "10"}, "8"},
        {188, {"12", "10"}, "14"},
        {189, {"12", "10"}, "6"},
        {223, {"0", "0"}, "-1"},
        {223, {"1", "2"}, "-4"},
        {190, {"0"}, "-1"},
        {191, {"5", "64"}, "5"},
        {191, {"1", "-1"}, "-9223372036854775808"},
        {191, {"1.9", "2"}, "4"},
        {192, {"-8", "1"}, "-4"},
        {192, {"-8", "-1"}, "-1"},
        {211, {"-1", "60"}, "15"},
        {211, {"-1", "-1"}, "1"},
        {195, {"-2", "1"}, "-3"},
        {195, {"-2", "64"}, "-2"},
        {195, {"1", "-1"}, "-9223372036854775808"},
        {196, {"1", "1"}, "-9223372036854775808"},
        {196, {"-3", "-1"}, "-5"},
        {194, {"5", "2"}, "true"},
        {194, {"5", "65"}, "false"},
        {193, {"0", "63", "1"}, "-9223372036854775808"},
        {193, {"7", "1", "0"}, "5"},
    });
}

TEST_F(GenericFamiliesTest, FunctionsOfOneOperand)
{
    // Type 98 refuses what does not fit an integer, such as nan, infinity or 1e20, while 101
    // raises nothing for nan and gives the smallest integer. Type 20 keeps the sign of its
    // operand, so -2.5 gives -0.5. The sign function 44 answers 0 for nan, which is neither above
    // nor below zero. The functions with a limited domain report a message instead of sending nan,
    // and 128 treats 0.0 like the integer 0.
    run({
        {98, {"2.5"}, "3"},
        {98, {"-2.5"}, "-3"},
        {98, {"7"}, "7"},
        {98, {"nan"}, noInteger},
        {98, {"inf"}, noInteger},
        {98, {"-inf"}, noInteger},
        {98, {"100000000000000000000.0"}, noInteger},
        {98, {"[1.5, 2.4]"}, "[2, 2]"},
        {101, {"-1.5"}, "-2"},
        {101, {"nan"}, "-9223372036854775808"},
        {100, {"1.2"}, "2"},
        {20, {"-2.5"}, "-0.5"},
        {31, {"-9223372036854775808"}, "-9223372036854775808"},
        {31, {"-2.5"}, "2.5"},
        {37, {"3"}, "-3"},
        {139, {"1.5"}, "2.5"},
        {140, {"0"}, "-1"},
        {44, {"-0.5"}, "-1"},
        {44, {"nan"}, "0"},
        {128, {"4"}, "0.25"},
        {128, {"0.0"}, byZero},
        {39, {"0"}, domain},
        {108, {"2"}, domain},
        {109, {"-1.5"}, domain},
        {111, {"0"}, "0.0"},
        {127, {"0"}, "1.0"},
    });
}

TEST_F(GenericFamiliesTest, Conversions)
{
    // Type 32 cuts towards zero, so 2.9 is 2, and a text counts as 1 when it is not empty. Type
    // 209 spreads over an array in square brackets but turns the value in round brackets into a
    // single text. An empty map reads as false.
    run({
        {32, {"2.9"}, "2"},
        {32, {"'abc'"}, "1"},
        {32, {"[]"}, "[]"},
        {174, {"3"}, "3.0"},
        {209, {"[1, 2]"}, "['1', '2']"},
        {209, {"(1, 2)"}, "'(1, 2)'"},
        {210, {"0.0"}, "false"},
        {210, {"{}"}, "false"},
    });
}

TEST_F(GenericFamiliesTest, Ranges)
{
    // Equal bounds raise this too, as 5 and 5 show.
    const char* const badBounds = "Lower value must be below the upper value.";
    // A nan bound passes the check, since a comparison with nan is false, and then does not limit
    // either: 12 is held to 10.0 by the upper bound alone, or stays 12.0 without one. The nan
    // makes the result a float. Type 34 is not limited to 0..1: 2 from 1 to 3 gives 1 + 2 * 2 = 5.
    // In 159 a float lower bound is enough to make the result 6.0 instead of 6.
    run({
        {33, {"0", "10", "12"}, "10"},
        {33, {"0", "10", "-3"}, "0"},
        {33, {"0", "10.0", "4"}, "4.0"},
        {33, {"5", "5", "3"}, badBounds},
        {33, {"5.0", "1", "3"}, badBounds},
        {33, {"nan", "10", "12"}, "10.0"},
        {33, {"0", "nan", "12"}, "12.0"},
        {33, {"0", "10", "[-1, 5, 11]"}, "[0, 5, 10]"},
        {34, {"0.5", "0", "9"}, "4"},
        {34, {"0.5", "0", "9.0"}, "4.5"},
        {34, {"2", "1", "3"}, "5"},
        {159, {"0", "10", "3", "4.4"}, "3"},
        {159, {"0", "10", "3", "4.6"}, "6"},
        {159, {"0", "10", "3", "9.6"}, "10"},
        {159, {"0", "10", "0", "4.6"}, "4"},
        {159, {"0.0", "10", "3", "4.6"}, "6.0"},
        {159, {"0", "10", "-1", "3"}, "increment must be >= 0."},
    });
}

TEST_F(GenericFamiliesTest, ArrayProcessors)
{
    const char* const empty = "cannot perform operation on an empty array";
    // Types 258, 259, 289 and 290 need at least one element and fail with the message on an empty
    // array. Reversing, shuffling and searching for positions have a sensible answer for it, an
    // empty array. A single number is not treated as an array of one.
    run({
        {172, {"[1, 2, 3]"}, "[3, 2, 1]"},
        {172, {"[]"}, "[]"},
        {258, {"[4, 5]"}, "4"},
        {258, {"[]"}, empty},
        {259, {"[4, 5, 6]"}, "[5, 6]"},
        {259, {"[]"}, empty},
        {289, {"[4, 5]"}, "5"},
        {289, {"[]"}, empty},
        {290, {"[4, 5, 6]"}, "[4, 5]"},
        {290, {"[]"}, empty},
        {314, {"[0, 3, 0, 5]"}, "[1, 3]"},
        {314, {"[]"}, "[]"},
        {173, {"[]"}, "[]"},
        {258, {"5"}, "unexpected type at 'array': expected array[]"},
    });
}

TEST_F(GenericFamiliesTest, ConstantsSendOnCall)
{
    // With no operands listed, the runner sends a signal to inlet 0, which makes the constant send
    // whatever its event setting says.
    run({
        {45, {}, "-1"},
        {106, {}, "3.14159265358979"},
        {171, {}, "[]"},
        {241, {}, "{}"},
        {177, {}, "signal"},
        {213, {}, "undefined"},
        {224, {}, "true"},
        {285, {}, "40"},
    });
}

TEST_F(GenericOperatorsTest, ShuffleDrawsFromTheCoreGeneratorAsTheReferenceAlgorithmDoes)
{
    // The reference: an MT19937 from its standard seeding, 32-bit outputs,
    // rejection above the largest multiple of the position count.
    auto reference = [](std::vector<int> v, std::uint32_t seed)
    {
        std::uint32_t mt[624];
        // Starting at the end of the block makes the first draw generate new words, so the seed
        // words themselves are not used as output.
        int index = 624;
        mt[0] = seed;
        for (int k = 1; k < 624; ++k)
            mt[k] = 1812433253u * (mt[k - 1] ^ (mt[k - 1] >> 30)) + (std::uint32_t)k;
        auto next = [&]
        {
            if (index >= 624)
            {
                // Works in place: from k = 227 on, the word 397 further wraps round to one already
                // renewed in this pass, and the algorithm depends on that order.
                for (int k = 0; k < 624; ++k)
                {
                    const std::uint32_t y = (mt[k] & 0x80000000u) | (mt[(k + 1) % 624] & 0x7fffffffu);
                    mt[k] = mt[(k + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
                }
                index = 0;
            }
            // Tempering changes only the copy that is returned; the stored word has to stay as it
            // is for the next pass.
            std::uint32_t y = mt[index++];
            y ^= y >> 11;
            y ^= (y << 7) & 0x9d2c5680u;
            y ^= (y << 15) & 0xefc60000u;
            return y ^ (y >> 18);
        };
        // Runs from the last position down and includes i = 1, which moves nothing but still uses
        // up a draw. The operator has to do the same for the generator to stay in step.
        for (std::uint32_t i = (std::uint32_t)v.size(); i >= 1; --i)
        {
            // Splits the 32-bit range into i equal parts. For i = 40 a part is 107374182 wide, so
            // the 16 outputs from 4294967280 up are drawn again; keeping them would give u / scale
            // = 40, one past the last position.
            const std::uint32_t scale = 0xffffffffu / i;
            std::uint32_t u;
            do
                u = next();
            while ((std::uint64_t)u >= (std::uint64_t)i * scale);
            std::swap(v[u / scale], v[i - 1]);
        }
        return v;
    };

    auto& shuffle = make(173);
    // Seeded after the operator exists, so that nothing drawn while creating it can shift the
    // sequence. The operator draws from this same generator and not from a copy, so the seed
    // reaches it.
    random.seed(2024);
    std::vector<int> values(40);
    std::string input = "[";
    for (int n = 0; n < 40; ++n)
    {
        values[(size_t)n] = n;
        input += (n > 0 ? ", " : "") + std::to_string(n);
    }
    const auto* source = testsupport::literal(engine.factory, (input + "]").c_str());

    shuffle.receive(0, source, state);
    // Uses the same seed as above; the result replaces the ordered list.
    values = reference(values, 2024u);
    std::string expected = "[";
    for (size_t n = 0; n < values.size(); ++n)
        expected += (n > 0 ? ", " : "") + std::to_string(values[n]);
    EXPECT_EQ(testsupport::show(lastSent()), expected + "]");
    // The source array still shows its original order, so the shuffle worked on a new array.
    EXPECT_EQ(testsupport::show(source), input + "]");
}

TEST_F(GenericOperatorsTest,
       AConstantSendsAtTheStartOfARunOnlyWithSetupEventAConnectedOutletAndNothingReceived)
{
    struct Case
    {
        bool setupEvent, connected, receivedBefore;
        size_t sendsOnReset;
    };
    // All eight combinations of the three conditions; only the first, with the event on, a cable
    // and nothing received, sends on reset.
    const Case cases[] = {{true, true, false, 1},  {true, false, false, 0},  {true, true, true, 0},
                          {false, true, false, 0}, {false, false, false, 0}, {false, true, true, 0},
                          {true, false, true, 0},  {false, false, true, 0}};

    for (auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.setupEvent << c.connected << c.receivedBefore);
        auto op = module::createGenericOperator(next, next, 142, nullptr, engine.common, random);
        ++next;
        // A probe of its own per case, so the unconnected cases really have no receiver, and its
        // id differs from those of the operators.
        Probe probe{engine, 2000 + next};
        Wiring cables;
        if (c.connected)
        {
            cables.connect(*op, probe, 0);
            cables.install();
        }
        op->initialiseRuntime();
        dynamic_cast<AttrBool*>(op->findPersistable("setupEvent"))->setValue(c.setupEvent);

        if (c.receivedBefore)
            op->receive(0, engine.factory.makeSignal(), state);
        // A signal received earlier has itself made a connected constant send, so only what
        // arrives after this point counts for the reset.
        const size_t before = probe.received.size();
        op->runReset(state);
        EXPECT_EQ(probe.received.size() - before, c.sendsOnReset);
        // This operator is not owned by the fixture, so its run state is cleaned here, while its
        // probe and cables still exist.
        op->cleanRunState();
    }
}

TEST_F(GenericOperatorsTest, EverySendValueRequestSendsExactlyOnceOnTheNextTick)
{
    auto& e = make(143);
    auto& constant = dynamic_cast<module::NullaryOp&>(e);

    // A tick without a request sends nothing.
    e.runTick(state);
    EXPECT_TRUE(sink.received.empty());

    for (int request = 1; request <= 3; ++request)
    {
        constant.requestSend();
        constant.requestSend(); // a second click before the tick is the same request
        e.runTick(state);
        // The second tick shows that the request was used up, so the total grows by exactly one
        // per round.
        e.runTick(state);
        EXPECT_EQ(sink.received.size(), (size_t)request);
    }
    // Shown with 15 significant digits, so the constant's last digit, 2.718281828459045, is
    // rounded into the one before.
    EXPECT_EQ(testsupport::show(lastSent()), "2.71828182845905");
}
