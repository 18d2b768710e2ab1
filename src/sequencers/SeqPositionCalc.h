#pragma once

#include "sequencers/PatternSetter.h"
#include "sequencers/SeqStepCalculator.h"
#include "values/grids/RowCache.h"

#include <memory>
#include <optional>
#include <random>

/**
    The play position of one step sequencer: which pattern plays (through the
    embedded PatternSetter, by the sequencer's conduct), the triggers and gate
    changes that reach the step calculator, and the step calculator's
    parameters, filled from the playing pattern and the sequencer's
    modulation offsets: the few fields every tick reads each tick, the rest
    only on a tick where the step calculator needs them.

    The operator sets the per-tick inputs (snapshot, transport, tick,
    signature, conduct, offsets) before anything else in its tick, then calls
    tick(). Audio thread only; nothing allocates after construction.
*/
class SeqPositionCalc : private PatternSetter::Callback
{
public:
    /**
        Hands over the modulation offsets on a tick that needs them, through
        the offset setters, so that the offsets are not read on every tick.
        Without a source the values last set are used.
    */
    class OffsetSource
    {
    public:
        virtual ~OffsetSource() = default;
        virtual void readOffsets(SeqPositionCalc& calc) noexcept = 0;
    };

    /** The disposer, the listener and the generator must outlive the position calculator. */
    SeqPositionCalc(Disposer<Pattern*>& disposer, SeqStepCalculator::Listener* listener, std::mt19937& random);
    ~SeqPositionCalc() override;

    void setPatternMap(const RtPatterns* snapshot) noexcept;
    void setPlaying(bool isPlaying) noexcept { playing = isPlaying; }
    void setTick(std::int64_t t) noexcept { tickNow = t; }
    void setSignature(const metre::Signature& s) noexcept { signature = s; }
    void setConduct(int newConduct) noexcept;
    void setDirectionMod(int v) noexcept { directionMod = v; }
    void setDurationMod(int v) noexcept { durationMod = v; }
    void setMultiplyMod(int v) noexcept { multiplyMod = v; }
    void setDivideMod(int v) noexcept { divideMod = v; }
    void setSpeedMod(double v) noexcept { speedMod = v; }
    void setCountMod(int v) noexcept { countMod = v; }
    /** The source must outlive the position calculator, or be taken away first. */
    void setOffsetSource(OffsetSource* source) noexcept { offsetSource = source; }
    void setBeginMod(int v) noexcept { beginMod = v; }
    void setEndMod(int v) noexcept { endMod = v; }

    /** Lets a switch that is due now happen (the state may be null outside a tick). */
    void updatePatterns(dataflow::CallState* state);

    /** The per-tick work: switch patterns, hand over triggers, fill the parameters, run the calculator. */
    void tick(dataflow::CallState* state);

    /** Asks for a pattern; an index naming none asks for a stop. */
    Pattern* requestPattern(int index) noexcept { return setter.requestPattern(index); }

    /** A trigger (on) or the gate's release (off); nothing happens without a current or pending pattern. */
    void trigger(bool on, dataflow::CallState* state);

    void playStep(int step) noexcept { calculator.setPlayStep(step); }

    /** Forgets triggers, gate and position, and stops the current pattern. */
    void reset() noexcept;

    Pattern* currentPattern() const noexcept { return setter.getCurrent(); }
    Pattern* currentOrPendingPattern() const noexcept;
    int currentPatternIndex() const noexcept;
    int pendingPatternIndex() const noexcept;
    bool isRunning() const noexcept { return calculator.isRunning(); }
    int getConduct() const noexcept { return conduct; }

    SeqStepCalculator& getCalculator() noexcept { return calculator; }
    const PatternSetter& getSetter() const noexcept { return setter; }

private:
    /** The calculator's parameters, with the playing pattern's rows copied for the audio thread. */
    class SeqParams : public SeqStepCalculator::Parameters
    {
    public:
        explicit SeqParams(SeqPositionCalc& owner);

        void complete() noexcept override;

        const std::uint8_t* speedRow() override;
        const std::uint8_t* countRow() override;
        const std::uint8_t* multiplyRow() override;
        const std::uint8_t* divideRow() override;

        bool dirty = true;
        bool completed = false;
        Pattern* pattern = nullptr;

    private:
        void refresh() noexcept;

        SeqPositionCalc& owner;

        RowCache speeds, counts, multiplies, divides;
    };

    void patternChanged(std::int64_t tick, Pattern* pattern, std::int64_t start,
                        std::optional<std::int64_t> clipEnd, dataflow::CallState* state) override;
    void fillParameters(Pattern& pattern) noexcept;
    void completeParameters(Pattern& pattern) noexcept;
    int quantizeOf(Pattern& pattern) const noexcept;

    int conduct = PatternSetter::autoConduct;
    const RtPatterns* patternMap = nullptr;
    PatternSetter setter;
    SeqParams params;
    SeqStepCalculator calculator;
    bool playing = false;
    std::int64_t tickNow = 0;
    metre::Signature signature;
    int directionMod = 0, durationMod = 0, multiplyMod = 0, divideMod = 0;
    double speedMod = 0.0;
    int countMod = 0, beginMod = 0, endMod = 0;
    OffsetSource* offsetSource = nullptr;
    std::optional<int> pendingTriggers{0};
    std::optional<bool> pendingGate{false};
};
