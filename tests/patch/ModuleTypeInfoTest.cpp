/*
 * Pins the lookups keyed by operator type number (names, default sizes and category predicates) to
 * literal tables, along with the rule for making a name unique. Most tests walk a table of number
 * and expected result, mixing listed types with gaps and out-of-range numbers to fix the fallback
 * too. The numbers act as stable keys, so renumbering a type or changing a default shows up here
 * as a mismatch. The predicate test sweeps a whole range instead, which also catches types wrongly
 * included.
 */
#include "patch/descriptors/ModuleTypeInfo.h"

#include <gtest/gtest.h>

namespace
{

using operators::ModuleSize;

TEST(ModuleTypeInfo, LongNamesCoverEveryNamedTypeAndUnknownNumbersReadModule)
{
    // Rows sit on both sides of gaps, for example 103, 104 and 105, so a table shifted by one
    // entry fails. The "-1" for type 45 is a real name, not an error marker. Negative numbers and
    // those past 317 must give "module" and not index outside a table.
    const std::pair<int, const char*> cases[] = {{0, "graph"},
                                                 {1, "mono step sequencer"},
                                                 {14, "macro"},
                                                 {21, "add"},
                                                 {45, "-1"},
                                                 {46, "slew limiter"},
                                                 {103, "keyboard"},
                                                 {104, "module"},
                                                 {105, "LED"},
                                                 {121, "<"},
                                                 {133, "graph single-line text"},
                                                 {134, "module"},
                                                 {135, "latch"},
                                                 {219, "module"},
                                                 {220, "join at"},
                                                 {261, "module"},
                                                 {262, "module"},
                                                 {263, "type check"},
                                                 {275, "1/2t ticks"},
                                                 {295, "unit-test dummy 8-in 8-out"},
                                                 {317, "build map"},
                                                 {318, "module"},
                                                 {-1, "module"},
                                                 {100000, "module"}};

    // Streaming the type number into the expectation identifies the failing row, and the loop
    // carries on to the remaining rows.
    for (const auto& [type, name] : cases)
        EXPECT_EQ(operators::getLongName(type), name) << type;
}

TEST(ModuleTypeInfo, ThreeHundredThirteenTypesHaveANameOfTheirOwn)
{
    int named = 0;
    // The range holds 318 numbers and 313 must be named, leaving five that read "module". These
    // are the gaps listed in the test above: 104, 134, 219, 261 and 262. Adding a named type
    // inside the range changes the total.
    for (int type = 0; type <= 317; ++type)
        if (operators::getLongName(type) != "module")
            ++named;
    EXPECT_EQ(named, 313);
}

TEST(ModuleTypeInfo, ShortLabelsFallBackToTheLongName)
{
    // An empty label is a valid result and must not trigger the fallback: type 15 gives "", not
    // its long name. Type 21 shows an override, "+" in place of "add", while 104 and 500 have no
    // name of their own and end at "module".
    const std::pair<int, const char*> cases[] = {{1, "mono step seq"},
                                                 {4, "grid step seq"},
                                                 {15, ""},
                                                 {18, ""},
                                                 {91, ""},
                                                 {153, ""},
                                                 {154, ""},
                                                 {21, "+"},
                                                 {24, "x"},
                                                 {107, "//"},
                                                 {128, "1 / n"},
                                                 {171, "[ ]"},
                                                 {195, "<< (rot)"},
                                                 {211, ">>>"},
                                                 {223, "="},
                                                 {241, "{ }"},
                                                 {294, "swinger"},
                                                 {22, "data delay"},
                                                 {5, "arpeggiator"},
                                                 {104, "module"},
                                                 {500, "module"}};

    for (const auto& [type, label] : cases)
        EXPECT_EQ(operators::getShortName(type), label) << type;
}

TEST(ModuleTypeInfo, GraphSizesFollowTheWidthTable)
{
    // Only the width varies by type; the height is 30 in every row. Numbers without a special
    // width get 130, including the negative -5.
    const std::pair<int, int> cases[] = {{0, 130},   {1, 400},   {4, 400},   {5, 300},  {7, 230},  {40, 210},
                                         {55, 210},  {131, 190}, {249, 190}, {62, 170}, {87, 170}, {288, 170},
                                         {33, 160},  {297, 160}, {163, 150}, {57, 120}, {48, 110}, {196, 90},
                                         {223, 90},  {46, 80},   {15, 70},   {154, 70}, {113, 70}, {22, 130},
                                         {298, 130}, {317, 130}, {-5, 130}};

    // The extra parentheses are required: the preprocessor does not treat braces as grouping, so
    // the comma in the initialiser would otherwise split the macro argument.
    for (const auto& [type, width] : cases)
        EXPECT_EQ(operators::getDefaultGraphSize(type), (ModuleSize{width, 30})) << type;
}

TEST(ModuleTypeInfo, PanelSizesFollowThePanelTable)
{
    // Panel sizes are independent of graph sizes and vary in both dimensions. Type 0, for
    // instance, is 130 by 30 in the graph but 100 by 30 here, the same size the unknown number 999
    // receives.
    const std::pair<int, ModuleSize> cases[] = {
        {14, {200, 100}},  {19, {30, 30}},    {105, {30, 30}}, {52, {70, 70}},   {90, {200, 200}},
        {158, {200, 200}}, {161, {200, 200}}, {99, {200, 40}}, {103, {200, 80}}, {160, {200, 30}},
        {186, {100, 100}}, {185, {100, 30}},  {0, {100, 30}},  {999, {100, 30}}};

    for (const auto& [type, size] : cases)
        EXPECT_EQ(operators::getDefaultPanelSize(type), size) << type;
}

TEST(ModuleTypeInfo, PredicatesClassifyExactlyTheirTypes)
{
    // The sweep runs past both ends of the named range, so each predicate must also be false for
    // -1 and for 318 to 320.
    for (int type = -1; type <= 320; ++type)
    {
        // The two pin sets share no number, and the general pin predicate must equal their union.
        // Type 17 is therefore an inlet and a pin but not an outlet.
        const bool inlet = type == 15 || type == 17 || type == 91 || type == 153;
        const bool outlet = type == 16 || type == 18 || type == 154;
        EXPECT_EQ(operators::isStepSequencer(type), type >= 1 && type <= 4) << type;
        EXPECT_EQ(operators::isSend(type), type == 197 || type == 257 || type == 264) << type;
        EXPECT_EQ(operators::isReceive(type), type == 175 || type == 200 || type == 265) << type;
        EXPECT_EQ(operators::isMacroInlet(type), inlet) << type;
        EXPECT_EQ(operators::isMacroOutlet(type), outlet) << type;
        EXPECT_EQ(operators::isMacroPin(type), inlet || outlet) << type;
    }
}

TEST(ModuleTypeInfo, UniqueNamesCountUpFromTwo)
{
    // The base is the short label, not the long name "mono step sequencer", and it is used without
    // a suffix while free.
    EXPECT_EQ(operators::makeUniqueName(1, {}), "mono step seq");
    EXPECT_EQ(operators::makeUniqueName(1, {"mono step seq", "mono step seq (2)"}), "mono step seq (3)");
    // A taken "(2)" does not matter as long as the bare label is free.
    EXPECT_EQ(operators::makeUniqueName(1, {"mono step seq (2)"}), "mono step seq");
    // The lowest free number is chosen, not one above the highest: with "(3)" taken, the gap at 2
    // is filled.
    EXPECT_EQ(operators::makeUniqueName(1, {"mono step seq", "mono step seq (3)"}), "mono step seq (2)");
    // Names are compared with case, so the capitalised spelling does not block the lower-case
    // label.
    EXPECT_EQ(operators::makeUniqueName(3, {"Poly Step Seq"}), "poly step seq");
}

} // namespace
