#include "root/TeardownStack.h"

TeardownStack::TeardownStack()
{
    // The core pushes about 120 steps; pushing then never reallocates halfway through a member.
    steps.reserve(160);
}

TeardownStack::~TeardownStack()
{
    unwind();
}

void TeardownStack::unwind() noexcept
{
    while (!steps.empty())
    {
        auto release = std::move(steps.back().release);
        steps.pop_back();
        try
        {
            release();
        }
        catch (...)
        {
            jassertfalse;
        }
    }
}

juce::StringArray TeardownStack::getNames() const
{
    juce::StringArray names;
    for (auto& step : steps)
        names.add(step.name);
    return names;
}
