#include "DataflowFixture.h"

#include "patch/Arguments.h"
#include "patch/GenericOperators.h"
#include "patch/NullaryOp.h"
#include "patch/Pins.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PodAttrBase.h"

#include <gtest/gtest.h>

using namespace dataflowtest;

namespace
{

struct GenericOperatorsTest : ::testing::Test
{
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

    const vm::Object* lastSent() { return sink.received.empty() ? nullptr : sink.received.back().value; }

    void TearDown() override
    {
        for (auto& op : ops)
            op->cleanRunState();
    }

    Engine engine;
    Wiring wiring;
    std::mt19937 random{5};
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
    EXPECT_FALSE(add.getInlets()->isTrigger(0));
    EXPECT_TRUE(add.getInlets()->isTrigger(2));
    EXPECT_EQ(pinNames(*add.getOutlets()), std::vector<std::string>{""});
    EXPECT_TRUE(add.hasGraphFlag(Operator::hasArguments));

    EXPECT_EQ(pinNames(*make(148).getInlets()), (std::vector<std::string>{"x", "y", "call"}));
    EXPECT_EQ(pinNames(*make(159).getInlets()),
              (std::vector<std::string>{"minimum", "maximum", "interval", "x", "call"}));
    EXPECT_EQ(pinNames(*make(111).getInlets()), std::vector<std::string>{"x"});
    EXPECT_EQ(pinNames(*make(173).getInlets()), std::vector<std::string>{"array"});
    EXPECT_EQ(pinNames(*make(145).getInlets()), (std::vector<std::string>{"a", "b", "call"}));
    EXPECT_EQ(module::createGenericOperator(99, 99, 14, nullptr, engine.common, random), nullptr);
}

TEST_F(GenericOperatorsTest, AddSpreadsOverArraysCyclingTheShorterOne)
{
    auto& add = make(21);
    EXPECT_TRUE(add.receive(0, ints({1, 2, 3}), state));
    EXPECT_TRUE(add.receive(1, ints({10, 20}), state));
    EXPECT_TRUE(sink.received.empty());

    EXPECT_TRUE(add.receive(2, engine.factory.makeSignal(), state));
    EXPECT_TRUE(lastSent()->equals(ints({11, 22, 13})));
}

TEST_F(GenericOperatorsTest, CallingWithAMissingOperandReportsItAndSendsNothing)
{
    auto& add = make(21);
    add.receive(0, engine.factory.makeInt(2), state);

    EXPECT_FALSE(add.receive(2, engine.factory.makeSignal(), state));
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(engine.consoleTexts(), std::vector<std::string>{"missing argument"});
}

TEST_F(GenericOperatorsTest, ARefusedOperandKeepsThePreviousOne)
{
    auto& add = make(21);
    add.receive(0, engine.factory.makeInt(2), state);
    add.receive(1, engine.factory.makeInt(3), state);

    EXPECT_FALSE(add.receive(0, engine.factory.makeString("x", 1), state));
    add.receive(2, engine.factory.makeSignal(), state);

    EXPECT_EQ(vm::objectCast<vm::IntObj>(lastSent())->getValue(), 5);
    EXPECT_EQ(engine.consoleTexts(),
              std::vector<std::string>{"unexpected type at 'a': expected nonempty array[number] or number"});
}

TEST_F(GenericOperatorsTest, ArgumentDefaultTextsServeAsOperands)
{
    auto& subtract = make(23);
    subtract.getArguments().getTextAttribute(1)->setValue("10");
    subtract.applyPendingArguments();

    subtract.receive(0, engine.factory.makeInt(25), state);
    subtract.receive(2, engine.factory.makeSignal(), state);

    EXPECT_EQ(vm::objectCast<vm::IntObj>(lastSent())->getValue(), 15);
}

TEST_F(GenericOperatorsTest, AConstantSendsOnResetOnlyWithSetupEventButAlwaysOnCall)
{
    auto& quarter = make(276);
    quarter.runReset(state);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(vm::objectCast<vm::IntObj>(lastSent())->getValue(), 960);
    EXPECT_EQ(quarter.getModuleStyle(), 2);

    auto& pi = make(106);
    dynamic_cast<AttrBool*>(pi.findPersistable("setupEvent"))->setValue(false);
    pi.runReset(state);
    EXPECT_EQ(sink.received.size(), 1u);

    pi.receive(0, engine.factory.makeSignal(), state);
    EXPECT_EQ(vm::objectCast<vm::FloatObj>(lastSent())->getValue(), 3.141592653589793);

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
    EXPECT_EQ(lastSent(), engine.factory.makeBool(true));

    auto& vector = make(123);
    vector.receive(0, ints({1, 2}), state);
    vector.receive(1, ints({1, 3}), state);
    vector.receive(2, engine.factory.makeSignal(), state);
    auto* result = vm::objectCast<vm::ArrayObj>(lastSent());
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->getCount(), 2);
    EXPECT_EQ(result->get(0), engine.factory.makeBool(true));
    EXPECT_EQ(result->get(1), engine.factory.makeBool(false));
}

TEST_F(GenericOperatorsTest, AnEmptyArrayIsRefusedAtANumberInletAndConversionsSpreadOverArrays)
{
    auto& multiply = make(24);
    multiply.receive(0, engine.factory.makeArray(0), state);
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(engine.consoleTexts().size(), 1u);

    auto& toText = make(209);
    toText.receive(0, ints({1, 2}), state);
    auto* texts = vm::objectCast<vm::ArrayObj>(lastSent());
    ASSERT_NE(texts, nullptr);
    EXPECT_TRUE(texts->get(0)->equals(engine.factory.makeString("1", 1)));
}
