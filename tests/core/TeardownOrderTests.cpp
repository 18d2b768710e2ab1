/*
 * Checks the order in which things are released, first on the stack alone and then on the complete
 * core. Traced objects write their names into a list on destruction, which turns release order
 * into something to compare. The core test reads the names of the registered steps instead and
 * compares their positions.
 */
#include "CoreRig.h"
#include "root/PluginProcess.h"
#include "root/TeardownStack.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
/** Notes its name in a shared list when it goes; refuses to be made when told to. */
struct Traced
{
    Traced(std::vector<std::string>& released, std::string name, bool refuse = false)
        : released(released), name(std::move(name))
    {
        // A constructor that throws leaves no object behind, so the destructor doesn't run and the
        // name never reaches the list.
        if (refuse)
            throw std::runtime_error("refused");
    }
    ~Traced() { released.push_back(name); }

    // Only a reference, so the list has to outlive each traced object; the tests declare it first
    // for that reason.
    std::vector<std::string>& released;
    std::string name;
};

using Names = std::vector<std::string>;

TEST(TeardownStack, ReleasesNewestFirstAndAMemberMadeLaterAtThePlaceItWasGiven)
{
    Names released;
    std::unique_ptr<Traced> first, late, last;
    std::optional<Traced> embedded;
    TeardownStack teardown;
    teardown.make("first", first, released, "first");
    // Reserves a place for a pointer that is still empty. It is filled after "last" was made, yet
    // is released between "embedded" and "first", where it was registered.
    teardown.hold("late", late);
    teardown.make("embedded", embedded, released, "embedded");
    teardown.make("last", last, released, "last");
    late = std::make_unique<Traced>(released, "late");

    EXPECT_EQ(teardown.getNames().joinIntoString(","), "first,late,embedded,last");
    teardown.unwind();
    EXPECT_EQ(released, (Names{"last", "embedded", "late", "first"}));
    EXPECT_TRUE(teardown.getNames().isEmpty());

    // The stack is empty by now, so a second unwind must release nothing more.
    teardown.unwind();
    EXPECT_EQ(released.size(), 4u);
}

TEST(TeardownStack, AScriptThatThrowsHalfwayReleasesWhatItBuiltNewestFirst)
{
    Names released;
    // The inner scope destroys the stack after it has been unwound; the size check behind it shows
    // that this releases nothing a second time.
    std::unique_ptr<Traced> first, second, refused;
    {
        TeardownStack teardown;
        try
        {
            teardown.make("first", first, released, "first");
            teardown.make("second", second, released, "second");
            teardown.make("refused", refused, released, "refused", true);
            ADD_FAILURE() << "the third member was made";
        }
        catch (const std::runtime_error&)
        {
            teardown.unwind();
        }
        EXPECT_EQ(released, (Names{"second", "first"}));
    }
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(released.size(), 2u);
}

class CoreTeardownTest : public ::testing::Test
{
protected:
    // Keeps JUCE running for the whole test body, so a core made there is destroyed before it.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(CoreTeardownTest, EachMemberIsReleasedBeforeTheMembersThatTheStartUpBuiltAheadOfIt)
{
    // Pairs from the program's start-up order, the first built before the second;
    // the parts hold them in other groupings.
    const std::pair<const char*, const char*> builtBefore[] = {
        {"async butler", "jobs thread"},
        {"jobs thread", "UI message queue"},
        {"automation curves", "sink providers"},
        {"sink providers", "value heap"},
        {"console entries", "patch"},
        {"scales conduit", "MIDI source registry"},
        {"mixer", "patch"},
        {"pool snapshots", "inner event queue"},
        {"metre", "rack settings"},
        {"controller mapper", "operator selection"},
        {"operator selection", "DPI-unaware plug-ins"},
    };

    for (auto type : {juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST})
    {
        auto core = corerig::makeCore(type);
        // The steps run newest first: what comes later in the list goes first.
        const auto steps = core->getTeardown().getNames();
        for (auto [earlier, later] : builtBefore)
        {
            // Both names must be present first: indexOf() gives -1 for a missing one, and a
            // missing earlier name would then pass the comparison.
            ASSERT_TRUE(steps.contains(earlier)) << earlier;
            ASSERT_TRUE(steps.contains(later)) << later;
            // A lower index means built earlier and released later: "jobs thread" stands after
            // "async butler", so it goes first.
            EXPECT_LT(steps.indexOf(earlier), steps.indexOf(later)) << later << " goes before " << earlier;
        }
    }
}

} // namespace
