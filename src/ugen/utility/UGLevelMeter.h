#pragma once

#include "ugen/engine/Module.h"

/**
    Type 33: a peak meter with instant attack, a release of 0.9999 per sample and
    a clip flag that stays lit for one second after the last sample above 1.

    getValue() returns the address of a Reading. The audio thread writes it;
    another thread may read it without a lock (a reading may mix two chunks).
*/
class UGLevelMeter : public Module
{
public:
    static constexpr int typeId = 33;

    struct Reading
    {
        float peak = 0.0f;
        unsigned char clipping = 0;
    };

    UGLevelMeter();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent&) override {}
    void* getValue() override { return &reading; }
    void reset() override;

private:
    const float* in = nullptr;
    int stride = 0;
    Reading reading;
    int clipHoldSamples = 0;
};
