#pragma once

#include "foundation/Broadcaster.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace pooltest
{
/** A fresh folder under the system's temporary folder, removed with its content. */
class TempFolder
{
public:
    TempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("tav-timing-pools-" + juce::String(juce::Random().nextInt64()),
                                              {}, false))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/(const juce::String& path) const { return folder.getChildFile(path); }

private:
    juce::File folder;
};

/** Makes the test thread the message thread and runs its loop until a condition holds. */
class MessageLoop
{
public:
    bool runUntil(const std::function<bool()>& done, int limitMilliseconds = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limitMilliseconds);

        while (!done() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);

        return done();
    }

private:
    juce::ScopedJuceInitialiser_GUI juce;
};

/** Counts the broadcasts of one broadcaster while it is alive. */
class BroadcastCounter : public Broadcaster::Listener
{
public:
    explicit BroadcastCounter(Broadcaster& b) : watched(b) { watched.addListener(this); }
    ~BroadcastCounter() override { watched.removeListener(this); }

    void broadcasterChanged(Broadcaster&) override { ++count; }

    int count = 0;

private:
    Broadcaster& watched;
};
} // namespace pooltest
