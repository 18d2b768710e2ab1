/*
 * Checks when the engine calls a unit's prepare again and which output flags hold in between. The
 * first test gives each listed change a fresh rig, runs 768 samples before and after it, and reads
 * the count kept by a small unit that copies its first input. The second drives a library
 * multiplier whose source changes kind before every run and compares flags and samples with values
 * worked out from the source. In both, a tap on module 10 supplies the flags and samples to
 * compare.
 */
#include "LibraryRig.h"
#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/engine/UnitGeneratorLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A unit that asks the engine to reuse its preparation is prepared again whenever what its prepare reads
// may have changed, and only then; its output flags carry over in between.

namespace
{

/** Copies input 0, counting its prepares; the flags it marks follow input 0. */
class CountingUnit : public Module
{
public:
    static constexpr int type = 960;

    // Two inputs are declared although only the first is read, so a change at the second shows
    // whether the engine prepares for it too.
    CountingUnit()
    {
        numInputs = 2;
        numOutputs = 1;
        wantsSampleRate = true;
        reusesPreparation = true;
    }

    // Binds the addresses of the pointers, not the buffers, so the ports refer to the same
    // pointers that render moves along.
    void declarePorts() override
    {
        inputs.bind(0, &in[0]);
        inputs.bind(1, &in[1]);
        outputs.bind(0, &out);
    }
    // Marks the output with the flags of input 0 and sets the step render takes through it. A
    // constant input gets step 0, so the read pointer stays on its single value.
    bool prepare() override
    {
        ++prepares;
        const auto& x = inputs[0];
        outputs.mark(0, x.silent, x.constant, x.audioRate);
        stride = x.constant ? 0 : 1;
        return true;
    }
    void render(int n) override
    {
        // Silence moves the write pointer one place and writes nothing; a constant writes one
        // sample. Both rely on the flags from the last prepare, which stay in force on calls that
        // skipped it.
        if (outputs[0].silent)
        {
            ++out;
            return;
        }

        for (int i = 0; i < (outputs[0].constant ? 1 : n); ++i, in[0] += stride)
            *out++ = *in[0];
    }
    void handleEvent(const UgEvent&) override {}

    int prepares = 0;

private:
    const float* in[2] = {};
    float* out = nullptr;
    int stride = 1;
};

struct Change
{
    std::string name;
    std::function<void(rig::Rig&)> apply;
    // Counts the prepares beyond the first one, summed over the whole run after the change.
    int preparesAfter;
};

} // namespace

TEST(PreparationReuse, aUnitIsPreparedAgainExactlyWhenWhatItsPrepareReadsMayHaveChanged)
{
    using Kind = rig::Feed::Kind;
    // Rows expecting 0 catch needless prepares, rows expecting 1 catch stale ones. A changed
    // source keeps its new kind for the whole second run, yet must cost one prepare only.
    const Change changes[] = {
        {"nothing", [](rig::Rig&) {}, 0},
        {"a source turns constant", [](rig::Rig& r) { r.get<rig::Feed>(1)->kind = Kind::constant; }, 1},
        {"a source turns silent", [](rig::Rig& r) { r.get<rig::Feed>(1)->kind = Kind::silent; }, 1},
        {"a source turns audio rate", [](rig::Rig& r) { r.get<rig::Feed>(1)->kind = Kind::audioRate; }, 1},
        {"the unused input's source changes", [](rig::Rig& r) { r.get<rig::Feed>(2)->kind = Kind::block; }, 1},
        {"an event reaches the unit", [](rig::Rig& r) { r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 1)); },
         1},
        {"an event reaches another module", [](rig::Rig& r) { r.send(1, UgEvent::makeFloat(UgEvent::setConstant, 1)); },
         0},
        {"a parameter is set", [](rig::Rig& r) { r.engine.setModuleParameter(-1, 10, {0, 5}); }, 1},
        {"the sample rate changes", [](rig::Rig& r) { r.engine.setSampleRate(44100.0f); }, 1},
        {"an input is connected elsewhere", [](rig::Rig& r) { r.connect(2, 0, 10, 0); }, 1},
        {"an input is disconnected", [](rig::Rig& r) { r.engine.connect(-999, 0, 0, -1, 10, 0); }, 1},
        {"everything is reset", [](rig::Rig& r) { r.engine.resetAll(); }, 1},
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.name);
        rig::Rig r;
        r.engine.registerModuleType(CountingUnit::type, [] { return std::make_unique<CountingUnit>(); });
        r.feed(1, Kind::block, std::vector<float>(4096, 0.25f));
        r.feed(2, Kind::constant, {}, 0.5f);
        auto* unit = r.add<CountingUnit>(CountingUnit::type, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        auto* tap = r.tap(10);

        r.run(3 * 256);
        // The baseline: a first run of several calls must prepare once, or the sums below would
        // mean nothing.
        ASSERT_EQ(unit->prepares, 1);

        change.apply(r);
        r.run(3 * 256);
        EXPECT_EQ(unit->prepares, 1 + change.preparesAfter);

        // The flags carried over are the ones a prepare would mark now: those of what input 0 reads.
        const auto& output = tap->lastFlags();
        const auto& input = unit->getInputPort(0);
        EXPECT_EQ(output.silent, input.silent);
        EXPECT_EQ(output.constant, input.constant);
        EXPECT_EQ(output.audioRate, input.audioRate);
    }
}

TEST(PreparationReuse, theCarriedOverFlagsAndPathsFollowTheSourceChunkByChunk)
{
    // A library unit that reuses its preparation, fed by a source whose kind changes between slices of
    // every length: it renders what a fresh preparation gives.
    using Kind = rig::Feed::Kind;
    // No two neighbours are alike, so every run starts with a change of flags.
    const Kind kinds[] = {Kind::block, Kind::constant, Kind::block, Kind::silent, Kind::audioRate, Kind::constant,
                          Kind::silent, Kind::block};

    for (const int slice : {256, 100, 7, 300})
    {
        SCOPED_TRACE(slice);
        rig::Rig r;
        registerUnitGeneratorLibrary(*r.engine.getImpl());
        std::vector<float> ramp(8192);

        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i) * 0.001f;

        auto* feed = r.feed(1, Kind::block, ramp, 0.75f);
        r.add(UG2Multiply::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 2.0f));
        auto* tap = r.tap(10);

        for (const auto kind : kinds)
        {
            feed->kind = kind;
            // Both positions are taken before the run, so output sample i pairs with ramp[position
            // + i - from] however far earlier kinds moved the source.
            const auto from = tap->samples().size();
            const auto position = feed->position;
            r.run(slice, slice);
            const auto& flags = tap->lastFlags();

            EXPECT_EQ(flags.silent, kind == Kind::silent);
            // Silence also counts as constant.
            EXPECT_EQ(flags.constant, kind == Kind::silent || kind == Kind::constant);
            EXPECT_EQ(flags.audioRate, kind == Kind::audioRate);

            for (std::size_t i = from; i < tap->samples().size(); ++i)
            {
                // A constant source gives 0.75 * 2 = 1.5. Doubling is exact in binary floating
                // point, so the samples can be compared for equality.
                const float expected = kind == Kind::silent     ? 0.0f
                                       : kind == Kind::constant ? 1.5f
                                                                : 2.0f * ramp[position + (i - from)];
                ASSERT_EQ(tap->samples()[i], expected) << "sample " << i - from;
            }
        }
    }
}
