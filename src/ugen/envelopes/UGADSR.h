#pragma once

#include "ugen/engine/Module.h"

/**
    Type 2: attack / decay / sustain / release envelope driven by gate events.

    Times are milliseconds, the sustain level a plain number (negative levels
    are taken as 0). Every stage is a one-pole approach to its target whose
    rate rises as the distance falls below 0.05; the attack runs on the square
    root of the level, so the output rises as a square. With canFinish set
    (event 6) it tells the engine when its voice starts releasing and when it
    has ended.

    Events: 6 canFinish, 7 gate, 8 attack ms, 9 decay ms, 10 sustain level,
    11 release ms, 30 restart from zero, 31 legato.
*/
class UGADSR : public Module
{
public:
    static constexpr int typeId = 2;

    enum Stage
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        releaseStage = 4,
        glide = 5
    };

    /** The stages' one-pole approach, with a rate that rises near the target. */
    struct EnvelopeSmoother
    {
        void updateCoefficient() noexcept;
        float step(float x) const noexcept { return x + (target - x) * coefficient; }

        float sampleRate = 44100.0f;
        float value = 0.0f;
        float root = 0.0f;
        float target = 1.0f;
        float coefficient = 0.0f;
        float timeMs = 0.0f;
    };

    static constexpr float glideMs = 25.0f;

    UGADSR();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;
    void reset() override;

    int getStage() const noexcept { return stage; }
    float getLevel() const noexcept { return level; }

private:
    void aim(float target, float timeMs) noexcept;
    void renderApproach(int& done, int n, int length, bool root) noexcept;
    void endStage(int& done, int n, float finalLevel) noexcept;

    float attackMs = 0.0f, decayMs = 0.0f, sustainLevel = 0.0f, releaseMs = 0.0f;
    int stage = idle;
    int previousStage = idle;
    float* out = nullptr;
    EnvelopeSmoother smoother;
    float level = 0.0f;
    int counter = 0;
    int attackLength = 0, decayLength = 0, releaseLength = 0, glideLength = 0;
    bool restartFromZero = false, legato = false, released = true;
};
