/*
 * Declares a pass-through whose prepare() sets the stride that renderOne() steps its input by,
 * while render() goes by the input's own flags.
 */
#pragma once

#include "ugen/engine/Module.h"

/** Type 5: output = input. Ignores every event. */
class UGCopy : public Module
{
public:
    static constexpr int typeId = 5;

    UGCopy();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void renderOne() override;
    void handleEvent(const UgEvent&) override {}

private:
    const float* in = nullptr;
    float* out = nullptr;
    int stride = 0;
};
