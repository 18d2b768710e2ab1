#pragma once

#include "foundation/notification/Disposer.h"
#include "timing/time/Signature.h"

#include <atomic>
#include <cstdint>
#include <optional>

class Pattern;
class RtPatterns;

namespace dataflow
{
class CallState;
}

/**
    Decides which of a step sequencer's patterns plays, by the sequencer's
    conduct: "Auto" plays the lowest-numbered pattern from its first quantize
    point, "Play" switches to the requested pattern at the quantize point of
    that pattern, "Timeline" follows the clips of the sequencer's lane and
    "Modulate" switches to the requested pattern at once.

    Audio thread, except disposing(), which the patterns' disposer calls on the
    message thread: a removed current pattern is only flagged there and
    reported on the next process(). The removed pattern itself lives on in the
    snapshot until the audio thread has let go of it.
*/
class PatternSetter : private Disposer<Pattern*>::Listener
{
public:
    enum Conduct
    {
        autoConduct = 0,
        playConduct = 1,
        timelineConduct = 2,
        modulateConduct = 3,
    };

    class Callback
    {
    public:
        virtual ~Callback() = default;
        /** Another pattern (null: none) plays from start; clipEnd is set when it plays as a timeline clip. */
        virtual void patternChanged(std::int64_t tick, Pattern* pattern, std::int64_t start,
                                    std::optional<std::int64_t> clipEnd, dataflow::CallState* state) = 0;
    };

    /** The clip that covers a tick: the pattern index is -1 when none does. */
    struct ClipHit
    {
        int patternIndex = -1;
        std::int64_t start = 0;
        std::int64_t end = 0;
    };

    /** Registers with the disposer, which must outlive the setter (as must the callback). */
    PatternSetter(Disposer<Pattern*>& disposer, Callback& callback);
    ~PatternSetter() override;

    void setConduct(int newConduct) noexcept { conduct = newConduct; }
    int getConduct() const noexcept { return conduct; }
    /** The newest snapshot of the sequencer's patterns; may be null. */
    void setPatternMap(const RtPatterns* snapshot) noexcept { patternMap = snapshot; }

    /** Asks for the pattern at the index; one that does not exist asks for a stop. Returns it (or null). */
    Pattern* requestPattern(int index) noexcept;

    /** Stops the current pattern at the next process(). */
    void stop() noexcept;

    void process(bool playing, std::int64_t tick, const metre::Signature& signature, dataflow::CallState* state);

    ClipHit findClip(std::int64_t tick) const noexcept;

    Pattern* getCurrent() const noexcept { return current.load(); }
    Pattern* getPending() const noexcept { return pending.load(); }
    std::int64_t getCurrentStart() const noexcept { return currentStart; }

private:
    void disposing(Pattern* pattern) override;
    void setCurrent(std::int64_t tick, Pattern* pattern, std::int64_t start, std::optional<std::int64_t> clipEnd,
                    dataflow::CallState* state);
    void reportNone(std::int64_t tick, dataflow::CallState* state);

    Disposer<Pattern*>& disposer;
    Callback& callback;
    int conduct = autoConduct;
    const RtPatterns* patternMap = nullptr;
    // Written by the disposer on the message thread too: sequentially consistent.
    std::atomic<Pattern*> current{nullptr};
    std::atomic<Pattern*> pending{nullptr};
    std::int64_t currentStart = 0;
    bool stopRequested = false;
    std::atomic<bool> currentDisposed{false};
};
