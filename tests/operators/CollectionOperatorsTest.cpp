/*
 * Feeds literal values to built-in operators on arrays, maps, tuples, strings and ranges, and
 * checks everything they send or report as one line of text. Each table case gets a new operator
 * whose outlets are wired to one recorder, then its inputs in order, and what the recorder took is
 * joined with the console's messages. The engine, the recorder and the call state are shared by
 * the cases of a test, so each feed first clears what the one before left.
 */
#include "operators/BuiltInOperators.h"
#include "patch/pins/Arguments.h"
#include "patch/cables/Connection.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Pins.h"
#include "support/OperatorEngine.h"
#include "support/ValueText.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

/** Records what arrives on each inlet as "inlet:value", inlet k wired from the operator's outlet k. */
class OutletRecorder : public Operator
{
public:
    explicit OutletRecorder(testsupport::OperatorEngine& engine)
        : Operator(9999, 9999, 1, nullptr, engine.common)
    {
    }

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState&) override
    {
        // Storing text and not the pointer fixes the value as it was on arrival, and the list
        // keeps the order of sending.
        arrivals.push_back(std::to_string(inlet) + ":" + testsupport::show(value));
        return true;
    }

    std::vector<std::string> arrivals;
};

/** Inputs to one operator: (inlet, value literal), "!" standing for a signal. */
struct CollectionCase
{
    int type;
    // Delivered in this order. An inlet may come more than once, as in the map builder's repeated
    // writes to inlet 1.
    std::vector<std::pair<int, const char*>> inputs;
    std::string expected; ///< sends as "outlet:value" joined by " | ", then " ! " and the console's messages
};

struct CollectionOperatorsTest : ::testing::Test
{
    CollectionOperatorsTest() { operators::registerBuiltInOperators(factory); }

    ~CollectionOperatorsTest() override
    {
        // Runs while the engine, the recorder and the cables still exist, since members are
        // destroyed only after this body ends.
        for (auto& op : ops)
            op->cleanRunState();
    }

    // Connects the operator before preparing it to receive. The returned reference stays good
    // while more operators are made, because the vector holds pointers and its growth does not
    // move the operators.
    Operator& make(int type)
    {
        auto op = factory.createOperator(next, next, type, nullptr);
        ++next;
        if (op == nullptr)
            throw std::runtime_error("no operator for type " + std::to_string(type));

        std::map<int, std::vector<Connection*>> routes;
        for (int k = 0; k < op->getNumOutlets(); ++k)
        {
            // Equal numbers on both ends let the inlet in a recorded text be read as the outlet:
            // true sent from outlet 1 is recorded as "1:true".
            cables.push_back(std::make_unique<Connection>(
                patch::CableId(op->getId(), k, recorder.getId(), k, 0), op.get(), &recorder));
            routes[k].push_back(cables.back().get());
        }
        op->installConnections(routes);
        op->applyPendingArguments();
        op->initialiseRuntime();
        ops.push_back(std::move(op));
        return *ops.back();
    }

    const vm::Object* value(const char* text)
    {
        return std::string(text) == "!" ? engine.factory.makeSignal()
                                        : testsupport::literal(engine.factory, text);
    }

    // Two sends and a message give "0:1 | 1:2 ! message", and neither gives an empty text.
    // Messages follow all sends, so the text does not tell which came first.
    std::string feed(Operator& op, const std::vector<std::pair<int, const char*>>& inputs)
    {
        recorder.arrivals.clear();
        // Called only for its effect: reading the texts also empties the console, which keeps
        // earlier messages out of this outcome.
        engine.consoleTexts();

        std::vector<std::pair<const vm::Object*, std::string>> given;
        for (auto& [inlet, text] : inputs)
        {
            given.emplace_back(value(text), "");
            given.back().second = testsupport::show(given.back().first);
            op.receive(inlet, given.back().first, state);
        }
        // Compared after the last input, since a value stored at one inlet may not be used until a
        // later signal makes the operator work.
        for (auto& [input, before] : given)
            EXPECT_EQ(testsupport::show(input), before) << "an input changed";

        std::string outcome;
        for (auto& arrival : recorder.arrivals)
            outcome += (outcome.empty() ? "" : " | ") + arrival;
        for (auto& message : engine.consoleTexts())
            outcome += " ! " + message;
        return outcome;
    }

    void run(const std::vector<CollectionCase>& cases)
    {
        for (auto& c : cases)
        {
            std::string trace = std::to_string(c.type);
            for (auto& input : c.inputs)
                trace += " " + std::to_string(input.first) + "=" + input.second;
            SCOPED_TRACE(trace);
            // A new operator for each case keeps an argument stored by one case from filling in
            // for a missing one in the next.
            EXPECT_EQ(feed(make(c.type), c.inputs), c.expected);
        }
    }

    // The engine and the random source must be declared before the factory built from them.
    // Destruction runs in reverse, so the operators go before the cables and the recorder they
    // send to.
    testsupport::OperatorEngine engine;
    std::mt19937 random{1};
    OperatorFactoryImpl factory{engine.services(random)};
    OutletRecorder recorder{engine};
    std::vector<std::unique_ptr<Connection>> cables;
    std::vector<std::unique_ptr<Operator>> ops;
    dataflow::CallState state{dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              false, 0, 0};
    int next = 1;
};

} // namespace

// A fractional index loses its fraction, so 1.9 reads element 1, which is 20. Type 165 sends
// existence on outlet 1 before the value on outlet 0, and an array of keys gives arrays of
// answers. Type 168 takes indices as positions in the original array and ignores repeats: [0, 2,
// 0] leaves ['b', 'd']. It passes over an absent map key, but an array index out of range is an
// error and sends nothing.
TEST_F(CollectionOperatorsTest, GetSetDeleteLengthAndIsMember)
{
    const char* const mixed = "array cannot contain elements of different types: integer and string";
    run({
        {165, {{0, "[10, 20, 30]"}, {1, "1.9"}, {2, "!"}}, "1:true | 0:20"},
        {165, {{0, "[10, 20, 30]"}, {1, "3"}, {2, "!"}}, "1:false | 0:undefined"},
        {165, {{0, "[10, 20, 30]"}, {1, "'a'"}, {2, "!"}}, " ! invalid index"},
        {165, {{0, "{'a': 1}"}, {1, "['a', 'b']"}, {2, "!"}}, "1:[true, false] | 0:[1, undefined]"},
        {165, {{0, "(4, 5)"}, {1, "-1"}, {2, "!"}}, "1:false | 0:undefined"},
        {165, {{0, "[1]"}, {2, "!"}}, " ! missing argument"},
        {164, {{0, "[1, 2, 3]"}, {1, "(0, 2.5)"}, {2, "!"}}, "0:[2.5, 2, 3]"},
        {164, {{0, "[1, 2, 3]"}, {1, "(0, 's')"}, {2, "!"}}, std::string(" ! ") + mixed},
        {164, {{0, "[1, 2, 3]"}, {2, "!"}}, "0:[1, 2, 3]"},
        {164, {{0, "[1, 2, 3]"}, {1, "[(0, 7), (5, 1)]"}, {2, "!"}}, " ! index out of range"},
        {164, {{0, "(1, 2)"}, {1, "(1, 'x')"}, {2, "!"}}, "0:(1, 'x')"},
        {164, {{0, "{1: 2}"}, {1, "[(3, 4), (1, 5)]"}, {2, "!"}}, "0:{1: 5, 3: 4}"},
        {164, {{0, "{1: 2}"}, {1, "({}, 4)"}, {2, "!"}}, " ! invalid index"},
        {168, {{0, "['a', 'b', 'c', 'd']"}, {1, "[0, 2, 0]"}, {2, "!"}}, "0:['b', 'd']"},
        {168, {{0, "['a', 'b']"}, {1, "2"}, {2, "!"}}, " ! index out of range"},
        {168, {{0, "['a', 'b']"}, {1, "'a'"}, {2, "!"}}, " ! invalid index"},
        {168, {{0, "{1: 2, 3: 4}"}, {1, "5"}, {2, "!"}}, "0:{1: 2, 3: 4}"},
        {168, {{0, "{1: 2, 3: 4}"}, {1, "1.0"}, {2, "!"}}, "0:{3: 4}"},
        {168, {{0, "[1]"}, {1, "[]"}, {2, "!"}}, "0:[1]"},
        {170, {{0, "{}"}}, "0:0"},
        {170, {{0, "(1, 2, 3)"}}, "0:3"},
        {170, {{0, "'abc'"}}, " ! unexpected type at 'collection': expected array or tuple or map"},
        {206, {{0, "[1, 2]"}, {1, "2.0"}, {2, "!"}}, "0:true"},
        {206, {{0, "[1, 2]"}, {1, "[1, 3]"}, {2, "!"}}, "0:[true, false]"},
        {206, {{0, "{'a': 1}"}, {1, "'a'"}, {2, "!"}}, "0:true"},
    });
}

// A negative slice bound stands for length + 1 + bound: with three elements, -2 and -1 become 2
// and 3, and the slice is ['c']. Insertion accepts an index equal to the length but not the next
// one. The pattern of type 166 repeats over the array, so [true, false] picks elements 0, 2 and 4
// of five. Integers and floats do not mix in these edits, although type 164 does put 2.5 into an
// array of integers.
TEST_F(CollectionOperatorsTest, ArrayEdits)
{
    const char* const mixedKinds = " ! array is not homogeneous";
    run({
        {169, {{0, "[1, 2]"}, {1, "5"}, {2, "2"}, {3, "!"}}, "0:[1, 2, 5]"},
        {169, {{0, "[1, 2]"}, {1, "5"}, {2, "0"}, {3, "!"}}, "0:[5, 1, 2]"},
        {169, {{0, "[1, 2]"}, {1, "5"}, {2, "3"}, {3, "!"}}, " ! index out of range"},
        {169, {{0, "[1, 2]"}, {1, "1.5"}, {3, "!"}}, mixedKinds},
        {169, {{1, "1.5"}, {3, "!"}}, "0:[1.5]"},
        {169, {{3, "!"}}, " ! missing argument"},
        {218, {{0, "['a', 'b', 'c']"}, {1, "-2"}, {2, "-1"}, {3, "!"}}, "0:['c']"},
        {218, {{0, "['a', 'b', 'c']"}, {3, "!"}}, "0:['a', 'b', 'c']"},
        {218, {{0, "['a', 'b', 'c']"}, {1, "2"}, {2, "1"}, {3, "!"}}, " ! negative slice length"},
        {218, {{0, "['a', 'b', 'c']"}, {1, "4"}, {3, "!"}}, " ! begin index out of range"},
        {218, {{0, "['a', 'b', 'c']"}, {2, "5"}, {3, "!"}}, " ! end index out of range"},
        {167, {{0, "[1, 2]"}, {1, "[3]"}, {2, "!"}}, "0:[1, 2, 3]"},
        {167, {{0, "[1]"}, {1, "[1.5]"}, {2, "!"}}, mixedKinds},
        {167, {{2, "!"}}, "0:[]"},
        {220, {{0, "[1, 2, 3]"}, {1, "[9]"}, {2, "1"}, {3, "!"}}, "0:[1, 9, 2, 3]"},
        {220, {{0, "[1, 2, 3]"}, {1, "[9]"}, {2, "3"}, {3, "!"}}, "0:[1, 2, 3, 9]"},
        {220, {{0, "[1, 2, 3]"}, {1, "[9]"}, {2, "4"}, {3, "!"}}, " ! index out of range"},
        {166, {{0, "[1, 2, 3, 4, 5]"}, {1, "[true, false]"}, {2, "!"}}, "0:[1, 3, 5]"},
        {166, {{0, "[1, 2]"}, {1, "[0, 0, 1]"}, {2, "!"}}, "0:[]"},
        {166, {{0, "[1, 2]"}, {2, "!"}}, "0:[]"},
        {252, {{0, "[1, 2]"}, {1, "3"}, {2, "!"}}, "0:[1, 2, 3]"},
        {252, {{2, "!"}}, "0:[undefined]"},
        {252, {{0, "[1, 2]"}, {1, "'x'"}, {2, "!"}}, mixedKinds},
        {254, {{0, "[1, 2]"}, {1, "3"}, {2, "!"}}, "0:[3, 1, 2]"},
        {253, {{0, "[1]"}}, "0:1 | 1:[]"},
        {253, {{0, "[1, 2, 3]"}}, "0:3 | 1:[1, 2]"},
        {255, {{0, "[1, 2, 3]"}}, "0:1 | 1:[2, 3]"},
        {253, {{0, "[]"}}, " ! unexpected type at 'array': expected nonempty array[]"},
        {315, {{0, "[1, 2, 3]"}, {1, "0"}, {2, "!"}}, "0:[]"},
        {315, {{0, "[1, 2, 3]"}, {1, "3"}, {2, "!"}}, "0:[1, 2, 3]"},
        {315, {{0, "[1, 2, 3]"}, {1, "2.9"}, {2, "!"}}, "0:[1, 2]"},
        {316, {{0, "[1, 2, 3]"}, {1, "1"}, {2, "!"}}, "0:[2, 3]"},
        {316, {{0, "[1, 2, 3]"}, {1, "4"}, {2, "!"}}, " ! length exceeds array length"},
    });
}

// Type 208 keeps an array between inputs: inlet 0 sets its size, inlet 1 writes and inlet 2 sends.
// Writes made before an error stay, so [7, 8, 9] into size 2 gives [7, 8] and a message. Type 317
// likewise keeps {1: 'a'} and stops at the bad key, so key 2 is not added. Integer sequences wrap
// around: the largest 64-bit integer plus 1 becomes the smallest.
TEST_F(CollectionOperatorsTest, BuildersAndTuples)
{
    run({
        {162, {{0, "'x'"}, {1, "2.9"}, {2, "!"}}, "0:['x', 'x']"},
        {162, {{1, "2"}, {2, "!"}}, "0:[undefined, undefined]"},
        {162, {{0, "1"}, {1, "65537"}, {2, "!"}}, " ! unexpected size specified"},
        {208,
         {{0, "3"}, {1, "(1, 'x')"}, {2, "!"}},
         " ! array cannot contain elements of different types: undefined and string"},
        {208, {{0, "3"}, {1, "[1, 2.5, 3]"}, {2, "!"}}, "0:[1, 2.5, 3]"},
        {208, {{0, "3"}, {1, "[(2, 7), (0, 5), (1, 6)]"}, {2, "!"}}, "0:[5, 6, 7]"},
        {208, {{0, "2"}, {1, "(0, [4, 5])"}, {2, "!"}}, "0:[4, 5]"},
        {208, {{0, "2"}, {1, "[7, 8, 9]"}, {2, "!"}}, "0:[7, 8] ! error at 'write': index out of range"},
        {208, {{0, "1"}, {1, "'one'"}, {2, "!"}}, "0:['one']"},
        {208, {{1, "'one'"}}, " ! error at 'write': index out of range"},
        {208, {{0, "70000"}, {2, "!"}}, "0:[] ! unexpected size specified"},
        {317, {{1, "[(1, 'a'), ({}, 'b'), (2, 'c')]"}, {2, "!"}}, "0:{1: 'a'} ! invalid index"},
        {317, {{1, "((1, 2), 5)"}, {1, "(3, 4)"}, {1, "(3, 6)"}, {2, "!"}}, "0:{(1, 2): 5, 3: 6}"},
        {317, {{1, "(3, 4)"}, {0, "!"}, {2, "!"}}, "0:{}"},
        {296, {{0, "1"}, {1, "2"}, {2, "4"}, {3, "!"}}, "0:[1, 3, 5, 7]"},
        {296, {{0, "1.0"}, {1, "2"}, {2, "4"}, {3, "!"}}, "0:[1.0, 3.0, 5.0, 7.0]"},
        {296,
         {{0, "9223372036854775807"}, {1, "1"}, {2, "2"}, {3, "!"}},
         "0:[9223372036854775807, -9223372036854775808]"},
        {296, {{2, "0"}, {3, "!"}}, "0:[]"},
        {296, {{2, "65537"}, {3, "!"}}, " ! unexpected size specified"},
        {297, {{0, "3"}, {1, "2"}, {2, "3"}, {3, "!"}}, "0:[3, 6, 12]"},
        {297, {{0, "1"}, {1, "2"}, {2, "4"}, {3, "!"}}, "0:[1, 2, 4, 8]"},
        {297, {{2, "-1"}, {3, "!"}}, "0:[0] ! unexpected type at 'length': expected nonnegative integer"},
        {216, {{0, "1"}, {1, "'a'"}, {2, "!"}}, "0:(1, 'a')"},
        {216, {{0, "1"}, {2, "!"}}, " ! missing argument"},
        {217, {{0, "(1, 2)"}}, "0:1 | 1:2"},
        {217, {{0, "(1, 2, 3)"}}, " ! unexpected type at 'pair': expected tuple(any,any)"},
        {212, {{0, "(1, 2)"}}, " ! unexpected tuple length; expected 1-tuple"},
        {256, {{1, "5"}, {1000, "!"}}, "0:(undefined, 5)"},
    });
}

// Inlets 0 and 1 give the source range, 0 to 1 when left out, 2 and 3 the target range and 4 the
// value. Integer target bounds drop the fraction, so 0.55 gives 5 with 0 but 5.5 with 0.0. Shorter
// arrays repeat: for source bounds [0, 1] and 2, 0.5 gives 2.5 cut to 2, then (0.5 - 1) / 1 * 10 =
// -5, then 2 again. One element with an empty source range fails the whole call.
TEST_F(CollectionOperatorsTest, RemapPairsItsArgumentsElementByElement)
{
    run({
        {55, {{2, "0"}, {3, "10"}, {4, "0.55"}, {5, "!"}}, "0:5"},
        {55, {{2, "0.0"}, {3, "10"}, {4, "0.55"}, {5, "!"}}, "0:5.5"},
        {55, {{2, "0"}, {3, "10"}, {4, "2"}, {5, "!"}}, "0:20"},
        {55, {{1, "0"}, {5, "!"}}, " ! invalid from range"},
        {55, {{2, "7"}, {3, "7"}, {4, "0.5"}, {5, "!"}}, "0:7"},
        {55, {{2, "0"}, {3, "10"}, {4, "[0, 0.5, 1]"}, {5, "!"}}, "0:[0, 5, 10]"},
        {55,
         {{0, "[0, 1]"}, {1, "2"}, {2, "0"}, {3, "10"}, {4, "[0.5, 0.5, 0.5]"}, {5, "!"}},
         "0:[2, -5, 2]"},
        {55, {{0, "[0, 1]"}, {2, "0"}, {3, "10"}, {4, "[0.5, 0.5]"}, {5, "!"}}, " ! invalid from range"},
    });
}

// The end bound is exclusive, so 1 to 3 of 'hello' is 'el', and a begin of -1 becomes 5, the end
// of the string. A search that finds nothing gives -1, while a missing search string is an error.
// Length counts UTF-8 bytes and not characters, so the single two-byte letter here has length 2.
TEST_F(CollectionOperatorsTest, Strings)
{
    run({
        {304, {{0, "'hello'"}, {3, "!"}}, "0:'hello'"},
        {304, {{0, "'hello'"}, {1, "1"}, {2, "3"}, {3, "!"}}, "0:'el'"},
        {304, {{0, "'hello'"}, {1, "-1"}, {3, "!"}}, "0:''"},
        {304, {{0, "'hello'"}, {1, "6"}, {3, "!"}}, " ! begin index out of range"},
        {304, {{0, "'hello'"}, {1, "3"}, {2, "2"}, {3, "!"}}, " ! negative length"},
        {304, {{0, "'hello'"}, {2, "9"}, {3, "!"}}, " ! end index out of range"},
        {306, {{0, "'abcabc'"}, {1, "'ca'"}, {2, "!"}}, "0:2"},
        {306, {{0, "'abcabc'"}, {1, "'x'"}, {2, "!"}}, "0:-1"},
        {306, {{0, "'abcabc'"}, {1, "'abcabcd'"}, {2, "!"}}, "0:-1"},
        {306, {{0, "'abcabc'"}, {2, "!"}}, " ! substring cannot be an empty string"},
        {307, {{0, "'\xc3\xa9'"}}, "0:2"},
        {307, {{0, "3"}}, " ! unexpected type at 'string': expected string"},
        {305, {{2, "!"}}, "0:''"},
        {305, {{0, "'ab'"}, {1, "'cd'"}, {2, "!"}}, "0:'abcd'"},
    });
}

TEST_F(CollectionOperatorsTest, GetElementShowsExistsBeforeValue)
{
    auto& get = make(165);
    ASSERT_EQ(get.getOutlets()->size(), 2);
    // Positions in this list are not outlet numbers: "exists" stands first, though its value
    // leaves through outlet 1.
    EXPECT_EQ(get.getOutlets()->getName(0), "exists");
    EXPECT_EQ(get.getOutlets()->getName(1), "value");
}

TEST_F(CollectionOperatorsTest, PackTupleFollowsItsInletCountAndSavesOnlyTheVisibleArguments)
{
    auto& pack = make(256);
    // The operator starts with two value inlets. Raising the count after it has been wired must
    // put inlet 2 before "call".
    dynamic_cast<CnAttrInt*>(pack.findPersistable("numInlets"))->setValue(3);
    std::vector<std::string> names;
    for (int n = 0; n < pack.getInlets()->size(); ++n)
        names.push_back(pack.getInlets()->getName(n).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "call"}));

    // The signal goes to inlet number 1000 and not to its list position 3, so adding inlets does
    // not move it.
    EXPECT_EQ(feed(pack, {{1, "5"}, {1000, "!"}}), "0:(undefined, 5, undefined)");

    // Argument 4 lies beyond the visible inlets 0 to 2, so it must not be saved even with a value,
    // while argument 2 is saved although the test never sets it.
    pack.getArguments().getTextAttribute(4)->setValue("9");
    juce::XmlElement saved("Module");
    pack.savePersistables(saved, false);
    EXPECT_NE(saved.getChildByName("Arg2"), nullptr);
    EXPECT_EQ(saved.getChildByName("Arg4"), nullptr);

    auto& unpack = make(212);
    dynamic_cast<CnAttrInt*>(unpack.findPersistable("numOutlets"))->setValue(2);
    EXPECT_EQ(unpack.getOutlets()->size(), 2);
    EXPECT_EQ(feed(unpack, {{0, "(1, 2, 3)"}}), " ! unexpected tuple length; expected 2-tuple");
    EXPECT_EQ(feed(unpack, {{0, "(1, 2)"}}), "0:1 | 1:2");
}

TEST_F(CollectionOperatorsTest, OpensTheirPropertyGroupsAndWatchArgumentDefaultsWhenTheyHaveArguments)
{
    namespace t = operators::types;
    struct SheetCase
    {
        int type;
        bool watchesArguments;
        std::string openGroups;
    };
    const std::string arguments = "Argument Defaults, General";
    const std::vector<SheetCase> cases = {
        {t::remap, true, arguments},
        {t::fillArray, true, arguments},
        {t::setElement, true, arguments},
        {t::getElement, true, arguments},
        {t::selectElement, true, arguments},
        {t::join, true, arguments},
        {t::deleteElement, true, arguments},
        {t::insertElement, true, arguments},
        {t::length, false, "General"},
        {t::isMember, true, arguments},
        {t::buildArray, true, arguments},
        {t::unpackTuple, false, "General, Outlets"},
        {t::pair, true, arguments},
        {t::unpair, false, "General"},
        {t::slice, true, arguments},
        {t::joinAt, true, arguments},
        {t::pushElement, true, arguments},
        {t::popElement, false, "General"},
        {t::unshiftElement, true, arguments},
        {t::shiftElement, false, "General"},
        {t::packTuple, true, "Argument Defaults, General, Inlets"},
        {t::arithmeticSequence, true, arguments},
        {t::geometricSequence, true, arguments},
        {t::substring, true, arguments},
        {t::concatString, true, arguments},
        {t::findInString, true, arguments},
        {t::stringLength, false, "General"},
        {t::takeElements, true, arguments},
        {t::dropElements, true, arguments},
        {t::buildMap, false, "General"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto& op = make(c.type);
        // In each row the flag and the Argument Defaults group go together: an operator with the
        // flag opens that group, and one without it does not.
        EXPECT_EQ(op.hasGraphFlag(Operator::hasArguments), c.watchesArguments);
        std::string open;
        // Events and Parameters are asked for though no row expects them, so either being open
        // fails the comparison. The order here fixes the order of names in openGroups.
        for (auto* group : {"Argument Defaults", "Events", "General", "Inlets", "Outlets", "Parameters"})
            if (op.getPropertiesSettings()->isGroupOpen(group))
                open += (open.empty() ? "" : ", ") + std::string(group);
        EXPECT_EQ(open, c.openGroups);
    }
}
