#pragma once

#include "ugen/engine/Module.h"

/**
    Type 6: exposes an output buffer that the engine fills from a host input.
    With the check-silence flag (event 27) an all-zero chunk is marked silent.
*/
class UGBuffer : public Module
{
public:
    static constexpr int typeId = 6;

    UGBuffer();
    static std::unique_ptr<Module> create();

    void declarePorts() override;
    bool prepare() override;
    void render(int) override {}
    void handleEvent(const UgEvent& event) override;

private:
    float* out = nullptr;
    bool checkSilence = false;
};
