/*
 * Supplies modules whose results can be worked out by hand, so that tests can check the engine's
 * order, flags and timing from outside. A test registers the types first, creates modules by
 * number, wires a source through the unit under test into a probe, and reads the probe's samples
 * after processing. Modules that log write into a vector the test sets on them, so calls to
 * several modules form one sequence.
 */
#pragma once

#include "ugen/engine/Chain.h"
#include "ugen/engine/Module.h"
#include "ugen/engine/UgEngineImpl.h"

#include "SignalSource.h"

#include <string>
#include <vector>

/** Writes a ramp from 1 by 1 in every chunk unless told otherwise (see SignalSource). */
class TestSource : public SignalSource
{
public:
    static constexpr int type = 900;

    TestSource()
    {
        value = 1.0f;
        ramp = true;
    }
    static std::unique_ptr<Module> create() { return std::make_unique<TestSource>(); }
};

/** Reads one input in every chunk and keeps what it read; rendered unconditionally. */
class TestProbe : public Module
{
public:
    static constexpr int type = 901;

    TestProbe()
    {
        numInputs = 1;
        alwaysRender = true;
        /* Room for 8192 samples up front, so that render() does not reallocate until a test has
           collected more than that. */
        samples.reserve(8192);
    }
    static std::unique_ptr<Module> create() { return std::make_unique<TestProbe>(); }

    void declarePorts() override { inputs.bind(0, &in); }
    bool prepare() override
    {
        silent = inputs[0].silent;
        constant = inputs[0].constant;
        audioRate = inputs[0].audioRate;
        return true;
    }
    void render(int n) override
    {
        /* A constant input carries one value for the whole chunk, so the pointer stays on it and
           the probe still stores n samples. With a stride of 1 it would read past the value that
           was written. */
        const int stride = constant ? 0 : 1;

        for (int i = 0; i < n; ++i, in += stride)
            samples.push_back(*in);
    }
    void handleEvent(const UgEvent&) override {}

    std::vector<float> samples;
    bool silent = false, constant = false, audioRate = false;

private:
    const float* in = nullptr;
};

/** Output = input + 1 per sample; counts its calls; logs into a shared log. */
class TestCounter : public Module
{
public:
    static constexpr int type = 902;

    TestCounter() { numInputs = numOutputs = 1; }
    static std::unique_ptr<Module> create() { return std::make_unique<TestCounter>(); }

    void declarePorts() override
    {
        inputs.bind(0, &in);
        outputs.bind(0, &out);
    }
    bool prepare() override
    {
        stride = inputs[0].constant ? 0 : 1;
        outputs.markAudioRate(0);
        return true;
    }
    void render(int n) override
    {
        ++renders;

        if (log != nullptr)
            log->push_back(name);

        for (int i = 0; i < n; ++i, in += stride)
            *out++ = *in + 1.0f;
    }
    /* Called in place of render() when the module sits in a feedback loop. It moves both pointers
       by one sample itself and writes no log entry, so tests count these calls through renderOnes. */
    void renderOne() override
    {
        ++renderOnes;
        *out++ = *in + 1.0f;
        in += stride;
    }
    void handleEvent(const UgEvent& e) override { events.push_back(e.getType()); }
    void reset() override
    {
        if (log != nullptr)
            log->push_back(name + ".reset");
    }
    void release() override
    {
        if (log != nullptr)
            log->push_back(name + ".release");
    }

    std::string name;
    /* Set by the test after creation; while it is null the module renders and counts without
       logging. */
    std::vector<std::string>* log = nullptr;
    std::vector<int> events;
    int renders = 0, renderOnes = 0, stride = 0;

private:
    const float* in = nullptr;
    float* out = nullptr;
};

/** Rendered unconditionally; logs every event it receives with its first argument. */
class TestEventLog : public Module
{
public:
    static constexpr int type = 903;

    TestEventLog()
    {
        alwaysRender = true;
        wantsSampleRate = true;
        wantsBeginBlock = true;
    }
    static std::unique_ptr<Module> create() { return std::make_unique<TestEventLog>(); }

    void declarePorts() override {}
    bool prepare() override { return true; }
    void render(int) override {}
    void handleEvent(const UgEvent& e) override
    {
        if (log != nullptr)
            log->push_back("event " + std::to_string(e.getArg1()));
    }
    void setSampleRate(float hz) override { rates.push_back(hz); }
    /* The caller has to cast the result back to std::vector<float>*. */
    void* getValue() override { return &rates; }

    std::vector<std::string>* log = nullptr;
    std::vector<float> rates;
};

/** Logs every chunk. */
struct TestChunkLog : ChunkListener
{
    void chunkRendered(int offset, int length) override
    {
        log->push_back("chunk " + std::to_string(offset) + " " + std::to_string(length));
    }

    std::vector<std::string>* log = nullptr;
};

/* Gives null both when the id holds no module and when the module there is of another type, so a
   test that uses the result unchecked relies on its own setup. */
template <typename T>
T* moduleAs(UgEngine& engine, int chain, int id)
{
    return dynamic_cast<T*>(engine.findModule(chain, id));
}

/* Call this before createModule() is asked for any of the types 900 to 903. */
inline void registerTestModules(UgEngine& engine)
{
    engine.registerModuleType(TestSource::type, &TestSource::create);
    engine.registerModuleType(TestProbe::type, &TestProbe::create);
    engine.registerModuleType(TestCounter::type, &TestCounter::create);
    engine.registerModuleType(TestEventLog::type, &TestEventLog::create);
}
