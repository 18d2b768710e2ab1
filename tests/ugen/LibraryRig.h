#pragma once

#include "ugen/engine/Module.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEngineImpl.h"

#include "SignalSource.h"

#include <vector>

/**
    A small engine rig for the unit-generator library's tests: modules live in
    the output chain, a Feed plays a chosen signal into them and a Tap records
    what its inputs read, chunk by chunk, with the flags they carried.
*/
namespace rig
{

/** A pitch function that reads the pitch input as Hz, so tests can ask for exact frequencies. */
inline float pitchIsHz(float x)
{
    return x;
}

/** Plays samples (block or audio-rate), or a constant, or silence; positions run on across chunks. */
using Feed = NumberedSource<950>;

/** Records every sample its two inputs read, and the flags of each chunk. */
class Tap : public Module
{
public:
    struct Flags
    {
        bool silent, constant, audioRate;
    };

    static constexpr int type = 951;

    Tap()
    {
        numInputs = 2;
        alwaysRender = true;

        for (auto& r : recorded)
            r.reserve(1 << 20);
    }
    static std::unique_ptr<Module> create() { return std::make_unique<Tap>(); }

    void declarePorts() override
    {
        inputs.bind(0, &in[0]);
        inputs.bind(1, &in[1]);
    }
    bool prepare() override
    {
        for (int k = 0; k < 2; ++k)
            flags[k].push_back({inputs[k].silent, inputs[k].constant, inputs[k].audioRate});

        return true;
    }
    void render(int n) override
    {
        for (int k = 0; k < 2; ++k)
        {
            const int stride = inputs[k].constant ? 0 : 1;

            for (int i = 0; i < n; ++i, in[k] += stride)
                recorded[k].push_back(*in[k]);
        }
    }
    void handleEvent(const UgEvent&) override {}

    const std::vector<float>& samples(int input = 0) const { return recorded[input]; }
    const Flags& lastFlags(int input = 0) const { return flags[input].back(); }
    const std::vector<Flags>& chunkFlags(int input = 0) const { return flags[input]; }
    void clear()
    {
        for (int k = 0; k < 2; ++k)
        {
            recorded[k].clear();
            flags[k].clear();
        }
    }

private:
    const float* in[2] = {};
    std::vector<float> recorded[2];
    std::vector<Flags> flags[2];
};

/** An enabled engine at a chosen rate, building in the output chain. */
struct Rig
{
    explicit Rig(float sampleRate = 48000.0f)
    {
        engine.registerModuleType(Feed::type, &Feed::create);
        engine.registerModuleType(Tap::type, &Tap::create);
        engine.setSampleRate(sampleRate);
        engine.enable();
    }

    template <typename T = Module>
    T* add(int type, int id)
    {
        engine.createModule(type, -1, id);
        return get<T>(id);
    }

    template <typename T = Module>
    T* get(int id)
    {
        return dynamic_cast<T*>(engine.findModule(-1, id));
    }

    Feed* feed(int id, Feed::Kind kind, std::vector<float> samples = {}, float value = 0.0f)
    {
        auto* f = add<Feed>(Feed::type, id);
        f->kind = kind;
        f->samples = std::move(samples);
        f->value = value;
        return f;
    }

    Feed* constant(int id, float value) { return feed(id, Feed::Kind::constant, {}, value); }

    void connect(int sourceId, int sourcePort, int targetId, int targetInput)
    {
        engine.connect(-1, sourceId, sourcePort, -1, targetId, targetInput);
    }

    /** A tap (id 250) on one or two outputs. */
    Tap* tap(int sourceId, int sourcePort = 0, int secondId = -1, int secondPort = 0)
    {
        auto* t = add<Tap>(Tap::type, 250);
        connect(sourceId, sourcePort, 250, 0);

        if (secondId >= 0)
            connect(secondId, secondPort, 250, 1);

        return t;
    }

    /** Queues an event for the module, due at the given time of the next run. */
    void send(int id, UgEvent event, int time = 0)
    {
        events.push_back(event.targetOutputChainModule(id).setTime(time));
    }

    /** Renders n samples in slices of sliceLength; queued events go with the first slice. */
    void run(int n, int sliceLength = 256)
    {
        for (int done = 0; done < n;)
        {
            const int length = std::min(sliceLength, n - done);
            engine.process(nullptr, nullptr, length, events, false);
            events.clear();
            done += length;
        }
    }

    UgEngine engine;
    std::vector<UgEvent> events;
};

} // namespace rig
