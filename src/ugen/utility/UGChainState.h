#pragma once

#include "ugen/engine/Module.h"

/** Type 30: output 0 is the index of the module's chain, output 1 the chain's voice tag. */
class UGChainState : public Module
{
public:
    static constexpr int typeId = 30;

    UGChainState();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int numSamples) override;
    void handleEvent(const UgEvent&) override {}

private:
    float* indexOut = nullptr;
    float* tagOut = nullptr;
    float chainIndexValue = 0.0f;
};
