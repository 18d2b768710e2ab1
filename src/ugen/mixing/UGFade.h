#pragma once

#include "ugen/engine/Module.h"

/**
    A gate-driven linear fade of its one input, in the direction the policy
    gives: silent while closed, a ramp of one step per sample while fading,
    its input unchanged while open. The step makes the whole ramp last the
    fade time (15 ms by default, set by the policy's time event).

    Direction provides typeId, the State enumerators closed, fading and open,
    startLevel (the level after reset), endState (where a finished fade
    rests), toward(level, step) (one step of the ramp) and reached(level)
    (whether the ramp is done); the event handling and the voice reporting of
    prepare() are specialised for each direction.
*/
template <class Direction>
class UGFade : public Module, public Direction
{
public:
    UGFade()
    {
        numInputs = 1;
        numOutputs = 1;
    }

    static std::unique_ptr<Module> create() { return std::make_unique<UGFade>(); }

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent& event) override;
    void reset() override { level = Direction::startLevel; }

    float getLevel() const noexcept { return level; }
    int getState() const noexcept { return fadeState; }

private:
    /** What prepare() tells the voice about the gate's last changes; nothing for most directions. */
    void reportVoice() {}

    float fadeMs = 15.0f;
    float step = 0.0f;
    int fadeState = Direction::closed;
    int prevState = Direction::closed;
    float level = Direction::startLevel;
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
};
