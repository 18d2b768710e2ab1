#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/**
    How the processor core lets go of its members: one release step per member,
    pushed by the core's construction script as it builds the member, so that
    unwinding releases the members in exactly the reverse order of their
    construction, across the parts that own them. The destructor unwinds it
    once everything that could call into the core is silenced; a constructor
    step that throws unwinds what was built so far.

    A member that the wiring makes later (a settings section, the learn mode)
    gets its place when the script reaches it and is released there.

    Message thread.
*/
class TeardownStack
{
public:
    TeardownStack();
    /** Releases whatever is still held. */
    ~TeardownStack();

    /** Makes the member in its slot (a std::unique_ptr or std::optional) now;
        unwinding releases it at this place.
    */
    template <typename Slot, typename... Args>
    auto& make(const char* name, Slot& slot, Args&&... args)
    {
        hold(name, slot);
        emplace(slot, std::forward<Args>(args)...);
        return *slot;
    }

    /** Gives a member made later its place: unwinding releases the slot here, empty or not. */
    template <typename Slot>
    void hold(const char* name, Slot& slot)
    {
        steps.push_back({name, [&slot] { slot.reset(); }});
    }

    /** Runs the release steps, newest first, and forgets them. Throws nothing: a step
        that throws is left behind and the older ones still run.
    */
    void unwind() noexcept;

    /** The names of the steps still to run, in the order they were pushed. */
    juce::StringArray getNames() const;

private:
    template <typename T, typename... Args>
    static void emplace(std::unique_ptr<T>& slot, Args&&... args)
    {
        slot = std::make_unique<T>(std::forward<Args>(args)...);
    }

    template <typename T, typename... Args>
    static void emplace(std::optional<T>& slot, Args&&... args)
    {
        slot.emplace(std::forward<Args>(args)...);
    }

    struct Step
    {
        const char* name;
        std::function<void()> release;
    };

    std::vector<Step> steps;

    JUCE_DECLARE_NON_COPYABLE(TeardownStack)
};
