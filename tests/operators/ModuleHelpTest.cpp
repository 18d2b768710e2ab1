/*
 * Checks the shipped module help against the real operators: for each listed kind number a factory
 * creates the operator, and the help text must name its inlets and outlets in backticks. The kind
 * lists drive the loops, and namesPinsInBackticks does the comparison for all three tests. The
 * tests differ mainly in the services their operators get, which are filled in before the factory
 * is built from them. A new pin on a covered kind therefore also needs a mention in
 * moduleinfo.json.
 */
#include "FlowRig.h"

#include "foundation/queues/MessageQueue.h"
#include "operators/BuiltInOperators.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "patch/descriptors/FixedModuleInformation.h"
#include "patch/generic/GenericOpDescriptors.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Pins.h"
#include "support/OperatorEngine.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// The kinds this library and the generic binding add with their help.
const int collectionKinds[] = {55,  162, 164, 165, 166, 167, 168, 169, 170, 206, 208, 212, 216, 217, 218,
                               220, 252, 253, 254, 255, 256, 296, 297, 304, 305, 306, 307, 315, 316, 317};

// The routing, state, memory, loop, cast, type check, debug and mapping kinds.
const int flowKinds[] = {15,  16,  17,  18,  30,  41,  54,  91,  92,  93,  95,  96,  135, 150, 151, 152,
                         153, 154, 155, 156, 157, 175, 176, 179, 183, 197, 199, 200, 201, 202, 204, 214,
                         215, 230, 231, 237, 238, 240, 242, 243, 250, 251, 257, 263, 264, 265, 292,
                         // The mapping endpoints.
                         51,  221, 228, 229, 286, 287, 288};

// The note shaping, scale, timing, transport, automation and random kinds.
const int noteAndTimeKinds[] = {35,  61,  89,  97,  102, 149, 227, 236, 309, 56,  59,  163, 310,
                                311, 22,  29,  43,  178, 244, 293, 294, 299, 300, 301, 302, 40,
                                57,  88,  114, 137, 138, 180, 181, 205, 291, 308, 312, 313, 60,
                                42,  129, 130, 131, 132, 245, 246, 247, 248, 249};

// The panel operators.
const int panelKinds[] = {19, 52, 53, 147, 158, 160, 161, 198, 203, 207, 38,
                          58, 105, 133, 182, 185, 186, 103, 90, 99, 50};

// Stops at the first pin whose name the text lacks, stores that name in missing and returns false.
// On success missing stays untouched, and an empty pin list passes with any text.
bool namesPinsInBackticks(const juce::String& text, const Pins& pins, std::string& missing)
{
    for (int n = 0; n < pins.size(); ++n)
    {
        const auto name = pins.getName(n);
        // Numbered pins of the tuple operators are described together.
        if (name.isEmpty() || name.containsOnly("0123456789"))
            continue;
        // The backticks are part of the search, so a pin called key is matched neither by a quoted
        // keys nor by the bare word key. The comparison is case sensitive.
        if (!text.contains("`" + name + "`"))
        {
            missing = name.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace

TEST(ModuleHelp, EveryGenericCollectionAndFlowKindHasHelpNamingEachOfItsPins)
{
    testsupport::OperatorEngine engine;
    std::mt19937 random;
    // Declared before the factory so that it is destroyed after it, since the services carry only
    // a pointer to the queue.
    ui::MessageQueue messages(8192);
    auto services = engine.services(random);
    services.realTime.messageQueue = &messages;
    OperatorFactoryImpl factory(services);
    operators::registerBuiltInOperators(factory);

    std::vector<int> kinds(std::begin(collectionKinds), std::end(collectionKinds));
    // The generic kinds are found by asking about each type number up to and including maxType, so
    // a newly bound one joins the check without being listed here.
    for (int type = 1; type <= OperatorFactoryImpl::maxType; ++type)
        if (module::getGenericClass(type) != module::GenericClass::none)
            kinds.push_back(type);
    // Guards the number of kinds covered: 30 come from collectionKinds, so the loop has to find
    // 104 generic ones. A kind that is both listed and generic would be counted twice. Adding or
    // removing a kind of either sort means changing this number.
    ASSERT_EQ(kinds.size(), 134u);
    kinds.insert(kinds.end(), std::begin(flowKinds), std::end(flowKinds));
    kinds.insert(kinds.end(), std::begin(panelKinds), std::end(panelKinds));

    const auto shipped = juce::File(TAV_TEST_DATA_DIR).getChildFile("../../../assets/plugin/moduleinfo.json");
    // Loading an absent file would give an empty string, which would show up as missing help for
    // the first kind. Checking here reports the path instead.
    ASSERT_TRUE(shipped.existsAsFile()) << shipped.getFullPathName();
    const FixedModuleInformation shippedHelp(shipped.loadFileAsString());
    const auto* help = &shippedHelp;
    for (int type : kinds)
    {
        // Adds the kind number to each failure in this pass, as the checks below don't print it.
        SCOPED_TRACE(type);
        ASSERT_TRUE(help->hasInfo(type));
        auto op = factory.createOperator(1, 1, type, nullptr);
        ASSERT_NE(op, nullptr);

        std::string missing;
        // The message is built only after the check has failed, so missing already holds the pin's
        // name. Inlets and outlets can share the variable because a passing check never prints it.
        EXPECT_TRUE(namesPinsInBackticks(help->getInfo(type), *op->getInlets(), missing))
            << "inlet " << missing;
        EXPECT_TRUE(namesPinsInBackticks(help->getInfo(type), *op->getOutlets(), missing))
            << "outlet " << missing;
    }

    // These numbers only need a help entry; no operator is created and no pins are compared.
    for (int reserved : {46, 104, 219, 261, 262, 295})
        EXPECT_TRUE(help->hasInfo(reserved)) << reserved;
    EXPECT_FALSE(help->hasInfo(14));
    EXPECT_FALSE(help->hasInfo(134));
}

// The same pin check for the kinds in noteAndTimeKinds, with the rig supplying the factory.
TEST(ModuleHelp, EveryNoteScaleTimeAndRandomKindHasHelpNamingEachOfItsPins)
{
    optest::FlowRig rig;
    const auto shipped = juce::File(TAV_TEST_DATA_DIR).getChildFile("../../../assets/plugin/moduleinfo.json");
    const FixedModuleInformation help(shipped.loadFileAsString());
    for (int type : noteAndTimeKinds)
    {
        SCOPED_TRACE(type);
        ASSERT_TRUE(help.hasInfo(type));
        auto op = rig.factory->createOperator(1, 1, type, nullptr);
        ASSERT_NE(op, nullptr);

        std::string missing;
        EXPECT_TRUE(namesPinsInBackticks(help.getInfo(type), *op->getInlets(), missing)) << "inlet " << missing;
        EXPECT_TRUE(namesPinsInBackticks(help.getInfo(type), *op->getOutlets(), missing)) << "outlet " << missing;
    }
}

TEST(ModuleHelp, MidiMessageAndKeyKindsHaveHelpNamingEachOfTheirPins)
{
    testsupport::OperatorEngine engine;
    std::mt19937 random;
    // Both objects are handed to the services by address, so they have to outlive the factory and
    // are declared ahead of it.
    KeyPressEvents presses;
    KeyStates held;
    auto services = engine.services(random);
    services.realTime.keyPressEvents = &presses;
    services.realTime.keyStates = &held;
    OperatorFactoryImpl factory(services);
    operators::registerBuiltInOperators(factory);

    const auto shipped = juce::File(TAV_TEST_DATA_DIR).getChildFile("../../../assets/plugin/moduleinfo.json");
    const FixedModuleInformation help(shipped.loadFileAsString());

    std::vector<int> kinds = {12, 13, 136, 184, 226, 232, 233, 234, 235, 239, 298};
    // Adds the 26 consecutive kinds 62 to 87 to the 11 listed above, 37 in all.
    for (int type = 62; type <= 87; ++type)
        kinds.push_back(type);
    for (int type : kinds)
    {
        SCOPED_TRACE(type);
        ASSERT_TRUE(help.hasInfo(type));
        auto op = factory.createOperator(1, 1, type, nullptr);
        ASSERT_NE(op, nullptr);

        std::string missing;
        EXPECT_TRUE(namesPinsInBackticks(help.getInfo(type), *op->getInlets(), missing)) << "inlet " << missing;
        EXPECT_TRUE(namesPinsInBackticks(help.getInfo(type), *op->getOutlets(), missing)) << "outlet " << missing;
    }

    // The kinds whose texts were written before their operators keep them, with the one slip mended.
    EXPECT_EQ(help.getInfo(260), "Converts the given value to a string and displays it as an error in the console.");
    // For these kinds the presence of a text is enough; only kind 260 above is compared word for
    // word.
    for (int quoted : {6, 7, 8, 9, 10, 11, 303})
        EXPECT_TRUE(help.hasInfo(quoted)) << quoted;
}
