#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace testsupport
{

/**
    Makes the test thread JUCE's message thread for the life of a test and runs
    its message loop in short slices until a condition holds, so that timers and
    async updates deliver for real without fixed sleeps.
*/
class MessageLoop
{
public:
    /** Runs the loop until done() holds or the limit passes; returns done(). */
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

} // namespace testsupport
