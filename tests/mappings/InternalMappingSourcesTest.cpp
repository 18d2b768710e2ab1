/*
 * Checks how the list of internal mapping sources tells its listeners about providers that come
 * and go, and that a provider can be found by its module's tag. The listener tests add
 * LoggingListeners, add and remove ModuleProviders, and compare the logged lines. Listeners are
 * registered by pointer and declared after the list, so each is taken off before it goes out of
 * scope.
 */
#include "mappings/base/InternalMappingSources.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/modules/InternalMappingSourceProvider.h"
#include "mappings/sources/SourceTags.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using controller::InternalMappingSourceProvider;
using controller::InternalMappingSources;

namespace
{

// A provider with an identity only. It creates no sources, because these tests look at listing and
// lookup alone.
class ModuleProvider : public InternalMappingSourceProvider
{
public:
    explicit ModuleProvider(int id) : id(id) {}
    // The inherited owner id is built from this number: 42 gives "module-42".
    int getModuleId() const override { return id; }
    juce::String getModuleName() const override { return "mapper " + juce::String(id); }
    std::unique_ptr<controller::Source> createSource(const controller::Tag&) override { return nullptr; }

private:
    int id;
};

/** Logs every notification with what the list held at that moment; may run an action inside one. */
struct LoggingListener : InternalMappingSources::Listener
{
    LoggingListener(InternalMappingSources& s, juce::String n) : sources(s), name(std::move(n)) {}

    void providerAdded(InternalMappingSourceProvider& p) override { record("added", p); }
    void providerRemoved(InternalMappingSourceProvider& p) override { record("removed", p); }

    void record(const juce::String& what, InternalMappingSourceProvider& p)
    {
        // "L added 4 of 1" reads as listener L, event added, module 4, one provider listed at that
        // moment.
        log.push_back(name + " " + what + " " + juce::String(p.getModuleId()) + " of " +
                      juce::String(sources.getNumProviders()));
        // The action is taken out of onNext before it runs, so it runs once even if it causes
        // another notification. The log entry is already written by then.
        if (auto action = std::exchange(onNext, nullptr))
            action();
    }

    InternalMappingSources& sources;
    juce::String name;
    std::vector<juce::String> log;
    std::function<void()> onNext;
};

} // namespace

TEST(InternalMappingSources, ProvidersAreListedInOrderAndListenersHearOfEachWhileItIsListed)
{
    InternalMappingSources sources;
    LoggingListener listener(sources, "L");
    sources.addListener(&listener);
    ModuleProvider first(4), second(9);

    sources.add(first);
    sources.add(second);
    ASSERT_EQ(sources.getNumProviders(), 2);
    EXPECT_EQ(&sources.getProvider(0), &first);
    EXPECT_EQ(&sources.getProvider(1), &second);

    sources.remove(first);
    ASSERT_EQ(sources.getNumProviders(), 1);
    EXPECT_EQ(&sources.getProvider(0), &second);

    // The counts show when listeners are told: an addition is announced after the provider is
    // listed (1, then 2), a removal while it is still listed, hence "of 2" and not "of 1".
    EXPECT_EQ(listener.log,
              (std::vector<juce::String>{"L added 4 of 1", "L added 9 of 2", "L removed 4 of 2"}));
    sources.removeListener(&listener);
}

TEST(InternalMappingSources, RemovingAProviderThatIsNotListedTellsNobody)
{
    InternalMappingSources sources;
    LoggingListener listener(sources, "L");
    sources.addListener(&listener);
    ModuleProvider listed(1), stranger(2);
    sources.add(listed);

    // Neither the stranger nor the second removal of the same provider may produce a log line.
    sources.remove(stranger);
    sources.remove(listed);
    sources.remove(listed);

    EXPECT_EQ(sources.getNumProviders(), 0);
    EXPECT_EQ(listener.log, (std::vector<juce::String>{"L added 1 of 1", "L removed 1 of 1"}));
    sources.removeListener(&listener);
}

TEST(InternalMappingSources, AListenerRemovedDuringANotificationIsNotToldAgainAndOneAddedWaitsForTheNext)
{
    InternalMappingSources sources;
    LoggingListener a(sources, "A"), b(sources, "B"), late(sources, "late");
    // Runs inside A's first notification, when B is registered but has not had its turn.
    a.onNext = [&]
    {
        sources.removeListener(&b);
        sources.addListener(&late);
    };
    sources.addListener(&a);
    sources.addListener(&b);

    ModuleProvider first(1), second(2);
    sources.add(first);
    sources.add(second);

    // A hears of both providers. B was removed before its turn in the first round and logs
    // nothing, while the late listener misses module 1 and starts with module 2, when two are
    // listed.
    EXPECT_EQ(a.log, (std::vector<juce::String>{"A added 1 of 1", "A added 2 of 2"}));
    EXPECT_TRUE(b.log.empty());
    EXPECT_EQ(late.log, (std::vector<juce::String>{"late added 2 of 2"}));
    sources.removeListener(&a);
    sources.removeListener(&late);
}

TEST(InternalMappingSources, AListenerAddedTwiceIsToldTwice)
{
    InternalMappingSources sources;
    LoggingListener listener(sources, "L");
    sources.addListener(&listener);
    sources.addListener(&listener);
    ModuleProvider provider(3);

    sources.add(provider);
    EXPECT_EQ(listener.log.size(), 2u);

    // One call takes out both registrations: removing the provider afterwards leaves the log at
    // two entries.
    sources.removeListener(&listener);
    sources.remove(provider);
    EXPECT_EQ(listener.log.size(), 2u);
}

TEST(InternalMappingSources, AnInternalProviderIsFoundByTheTagOfItsModule)
{
    ModuleProvider provider(42);
    EXPECT_EQ(provider.getOwnerId(), "module-42");

    controller::SourceProviders registry;
    registry.add(provider);
    // The tag's OwnerId has to match the provider's own owner id, since the registry searches by
    // that string.
    const auto tag = controller::makeModuleSourceTag(42);
    EXPECT_EQ(registry.find(tag.getString("OwnerId")), &provider);
}
