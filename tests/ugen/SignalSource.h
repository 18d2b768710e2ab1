#pragma once

#include "ugen/engine/Module.h"

#include <memory>
#include <vector>

/**
    A test module that writes a signal of a chosen kind: silence, a constant
    (value), or a signal per sample at block or audio rate. The per-sample
    signal is a ramp from value by step in every chunk when ramp is set, and
    otherwise the given samples in turn, their position running on across
    chunks, then tail.
*/
class SignalSource : public Module
{
public:
    enum class Kind
    {
        silent,
        constant,
        block,
        audioRate
    };

    SignalSource() { numOutputs = 1; }

    void declarePorts() override { outputs.bind(0, &out); }
    bool prepare() override
    {
        outputs.mark(0, kind == Kind::silent, kind == Kind::constant, kind == Kind::audioRate);
        return true;
    }
    void render(int n) override
    {
        if (kind == Kind::silent)
            ++out;
        else if (kind == Kind::constant)
            *out++ = value;
        else if (ramp)
            for (int i = 0; i < n; ++i)
                *out++ = value + step * static_cast<float>(i);
        else
            for (int i = 0; i < n; ++i, ++position)
                *out++ = position < samples.size() ? samples[position] : tail;
    }
    void handleEvent(const UgEvent&) override {}

    Kind kind = Kind::block;
    float value = 0.0f;
    bool ramp = false;
    float step = 1.0f;
    float tail = 0.0f;
    std::vector<float> samples;
    std::size_t position = 0;

private:
    float* out = nullptr;
};

/** A signal source of its own type number, made by its own create(). */
template <int typeNumber>
class NumberedSource : public SignalSource
{
public:
    static constexpr int type = typeNumber;
    static std::unique_ptr<Module> create() { return std::make_unique<NumberedSource>(); }
};
