/*
 * Feeds values to print, debug print and error operators and reads back the console's messages,
 * the operators' answers and their error marks. The fixture owns one engine and one debugger,
 * which the operators made in each test share. Single operators are fed directly at inlet 0, while
 * the routing test sends through a wired outlet to see how a refusal affects the receivers behind
 * it.
 */
#include "OperatorRig.h"

#include "operators/ErrorOperator.h"
#include "operators/MacroOperator.h"
#include "operators/PrintOperator.h"
#include "patch/dataflow/Debugger.h"
#include "patch/pins/Pins.h"

#include <gtest/gtest.h>

namespace
{

using optest::Probe;

class PrintAndErrorOperatorTest : public ::testing::Test
{
protected:
    // Derives the mode from the type, so that a test cannot pair them wrongly: the debug type
    // prints only while the shared debugger is on, any other type always. The id also serves as
    // the serial that tags the console messages.
    std::unique_ptr<PrintOperator> makePrint(int id, operators::TypeId type)
    {
        const auto mode = type == PrintOperator::debugPrintType ? PrintOperator::Mode::onlyWhileDebugging
                                                                : PrintOperator::Mode::always;
        return std::make_unique<PrintOperator>(id, id, type, nullptr, engine.common, mode, &debugger);
    }

    bool receive(Operator& op, const vm::Object* value)
    {
        // A new state for each call, so nothing one receive leaves in it reaches the next.
        auto state = optest::Engine::tickAt(0);
        return op.receive(0, value, state);
    }

    optest::Engine engine;
    patch::Debugger debugger;
};

TEST_F(PrintAndErrorOperatorTest, EachKindHasOneTriggeringDataInletNoOutletsAndItsPaletteCategory)
{
    auto print = makePrint(1, PrintOperator::printType);
    auto debugPrint = makePrint(2, PrintOperator::debugPrintType);
    ErrorOperator error(3, 3, ErrorOperator::typeId, nullptr, engine.common);

    // The casts give the list a single element type; the three pointers would otherwise have
    // different ones.
    for (Operator* op : {(Operator*)print.get(), (Operator*)debugPrint.get(), (Operator*)&error})
    {
        ASSERT_EQ(op->getInlets()->size(), 1);
        EXPECT_EQ(op->getInlets()->getKey(0), 0);
        EXPECT_EQ(op->getInlets()->getName(0), "");
        EXPECT_EQ(op->getInlets()->getType(0), Pins::data);
        EXPECT_TRUE(op->getInlets()->isTrigger(0));
        EXPECT_EQ(op->getInletMatcher(0), nullptr);
        EXPECT_EQ(op->getOutlets()->size(), 0);
    }

    EXPECT_EQ(print->getIconNumber(), 13);
    EXPECT_EQ(debugPrint->getIconNumber(), 12);
    EXPECT_EQ(error.getIconNumber(), 12);
}

TEST_F(PrintAndErrorOperatorTest, PrintWritesTheValuesTextAsOneLineTaggedWithItsSerial)
{
    auto print = makePrint(7, PrintOperator::printType);
    auto* array = engine.factory.makeArray(2);
    array->set(0, engine.factory.makeInt(1));
    // The length leaves out the terminator. Inside an array the string prints without quotes, as
    // the last case expects.
    array->set(1, engine.factory.makeString("two", 3));

    struct Case
    {
        const vm::Object* value;
        std::string text;
    };

    const Case cases[] = {
        {engine.factory.makeInt(42), "42"},
        {engine.factory.makeFloat(0.5), "0.5"},
        {engine.factory.makeString("hello", 5), "hello"},
        {engine.factory.makeBool(true), "true"},
        {engine.factory.makeUndefined(), "undefined"},
        {array, "[1, two]"},
    };

    for (auto& c : cases)
    {
        EXPECT_TRUE(receive(*print, c.value));
        auto messages = engine.consoleMessages();
        // Exactly one message is expected in each round, so reading the messages must also empty
        // the console.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, 7);
        EXPECT_EQ(messages[0].second, c.text);
    }
}

TEST_F(PrintAndErrorOperatorTest, DebugPrintPrintsOnlyWhileTheDebuggerIsOnAndAlwaysLetsTheValueOn)
{
    auto debugPrint = makePrint(8, PrintOperator::debugPrintType);

    // With the debugger off the value is accepted but not printed, and the later check for "2"
    // alone shows it is not printed afterwards either.
    EXPECT_TRUE(receive(*debugPrint, engine.factory.makeInt(1)));
    EXPECT_TRUE(engine.consoleTexts().empty());

    debugger.setEnabled(true);
    EXPECT_TRUE(receive(*debugPrint, engine.factory.makeInt(2)));
    EXPECT_EQ(engine.consoleTexts(), std::vector<std::string>{"2"});
}

TEST_F(PrintAndErrorOperatorTest, ErrorRaisesTheValuesTextAndRefusesTheValue)
{
    ErrorOperator error(9, 9, ErrorOperator::typeId, nullptr, engine.common);

    // The answer is false although the text was raised as intended: refusing is how the error
    // stops a data value.
    EXPECT_FALSE(receive(error, engine.factory.makeString("bad input", 9)));
    EXPECT_TRUE(error.hasError());
    EXPECT_EQ(error.getErrorLevel(), 0);

    auto messages = engine.consoleMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, 9);
    EXPECT_EQ(messages[0].second, "bad input");
}

TEST_F(PrintAndErrorOperatorTest, AnErrorFirstAmongThreeReceiversStopsADataValueButNotAMidiValue)
{
    Probe sender(engine, 1);
    ErrorOperator error(2, 2, ErrorOperator::typeId, nullptr, engine.common);
    Probe second(engine, 3), third(engine, 4);
    optest::Wiring wiring;
    // The error must be connected first, because only receivers behind a refusing one can show
    // that sending stopped.
    wiring.connect(sender, error);
    wiring.connect(sender, second);
    wiring.connect(sender, third);
    wiring.install();

    auto state = optest::Engine::tickAt(0);
    EXPECT_FALSE(sender.outlet->send(engine.factory.makeInt(5), state));
    EXPECT_TRUE(second.received.empty());
    EXPECT_TRUE(third.received.empty());

    // The same wiring lets a MIDI value past the refusal. Each later receiver then holds only the
    // note-on, so the integer never reached it.
    sender.outlet->send(engine.factory.makeNoteOn(60, 100, 1, false), state);
    EXPECT_EQ(second.values(), std::vector<std::string>{"noteon 60 100 1"});
    EXPECT_EQ(third.values(), std::vector<std::string>{"noteon 60 100 1"});
}

TEST_F(PrintAndErrorOperatorTest, AnErrorInsideAMacroMarksTheMacroToo)
{
    MacroOperator macro(1, 1, MacroOperator::typeId, nullptr, engine.common);
    // The macro is passed as the error's parent, which is the link the mark travels along;
    // declared first, it also outlives its child.
    ErrorOperator error(2, 2, ErrorOperator::typeId, &macro, engine.common);

    receive(error, engine.factory.makeInt(1));
    EXPECT_TRUE(macro.hasError());
}

} // namespace
