/*
 * Checks the two-input and four-input arithmetic units through a real engine instead of calling
 * them directly. Each case builds a fresh engine with sources, one unit and a probe, processes one
 * short block, and then looks at the flags on the unit's output port or at the samples the probe
 * stored. Two tables hold most cases, one for flags and one for values. The separate tests cover
 * division by zero, factors close to one, and the small guard value added inside feedback loops.
 */
#include "TestModules.h"

#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/arithmetic/UG4Add.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr int add = UG2Add::typeId;
constexpr int subtract = UG2Subtract::typeId;
constexpr int multiply = UG2Multiply::typeId;
constexpr int divide = UG2Divide::typeId;
constexpr int add4 = UG4Add::typeId;

// How one input of the unit is fed. With open no source is created and the port stays unconnected,
// which makes the unit fall back on its constant; the others map onto the source kinds.
enum class In
{
    open,
    silent,
    constant,
    block,
    audio
};

struct Flags
{
    bool silent, constant, audioRate;
    bool operator==(const Flags& o) const
    {
        return silent == o.silent && constant == o.constant && audioRate == o.audioRate;
    }
};

// Lets EXPECT_EQ print both sets of flags by name when a case fails.
std::ostream& operator<<(std::ostream& s, const Flags& f)
{
    return s << "{silent " << f.silent << ", constant " << f.constant << ", audio " << f.audioRate << "}";
}

/** One arithmetic unit in the output chain, fed by test sources on ids 1 to 4, read by a probe. */
struct Arithmetic
{
    // Builds the whole graph, then processes a single block of 8 samples, so flags() and samples()
    // can be read as soon as the object exists. The probe is rendered unconditionally, which pulls
    // in the unit and its sources without any output channel. The values list needs at least as
    // many entries as ins, because it is indexed by input number even when an earlier input is
    // open.
    Arithmetic(int type, std::vector<In> ins, float c = 0.0f,
               std::vector<float> values = {3.0f, 2.0f, 5.0f, 7.0f})
    {
        registerTestModules(engine);
        engine.createModule(type, -1, 10);
        engine.createModule(TestProbe::type, -1, 11);
        engine.connect(-1, 10, 0, -1, 11, 0);

        for (size_t i = 0; i < ins.size(); ++i)
        {
            if (ins[i] == In::open)
                continue;

            // Input 0 is fed by id 1, input 1 by id 2 and so on, which stays clear of ids 10 and
            // 11.
            const int id = static_cast<int>(i) + 1;
            engine.createModule(TestSource::type, -1, id);
            auto* source = moduleAs<TestSource>(engine, -1, id);
            source->kind = ins[i] == In::silent     ? TestSource::Kind::silent
                           : ins[i] == In::constant ? TestSource::Kind::constant
                           : ins[i] == In::block    ? TestSource::Kind::block
                                                    : TestSource::Kind::audioRate;
            // A constant source writes just this value, while block and audio sources ramp from it
            // by 1 per sample.
            source->value = values[i];
            engine.connect(-1, id, 0, -1, 10, static_cast<int>(i));
        }

        engine.enable();
        // The constant travels in the same call as the 8 samples and is already in force at sample
        // 0. With c = 0.5 and nothing connected, for example, add has to give 0.5 from the first
        // sample on.
        std::vector<UgEvent> events{UgEvent::makeFloat(UgEvent::setConstant, c).targetOutputChainModule(10)};
        engine.process(nullptr, nullptr, 8, events, false);
    }

    Flags flags() const
    {
        const auto& p = engine.findModule(-1, 10)->getOutputPort(0);
        return {p.silent, p.constant, p.audioRate};
    }

    const std::vector<float>& samples() { return moduleAs<TestProbe>(engine, -1, 11)->samples; }

    UgEngine engine;
};

struct FlagCase
{
    const char* name;
    int type;
    std::vector<In> ins;
    float c;
    Flags expected;
};

// Silent results are expected to be flagged constant as well. The audio flag appears where an
// audio input really contributes: audio times a constant is audio, but audio times a silent
// factor, or times c = 0, is silent. For divide, a c of 1e-6 already counts as zero and silences
// the output.
const FlagCase flagCases[] = {
    {"add, nothing connected, c 0", add, {In::open, In::open}, 0.0f, {true, true, false}},
    {"add, nothing connected, c 0.5", add, {In::open, In::open}, 0.5f, {false, true, false}},
    {"add, both silent", add, {In::silent, In::silent}, 0.0f, {true, true, false}},
    {"add, constant and silent", add, {In::constant, In::silent}, 0.0f, {false, true, false}},
    {"add, silent and constant", add, {In::silent, In::constant}, 0.0f, {false, true, false}},
    {"add, block and constant", add, {In::block, In::constant}, 0.0f, {false, false, false}},
    {"add, audio and constant", add, {In::audio, In::constant}, 0.0f, {false, false, true}},
    {"add, audio, in1 open", add, {In::audio, In::open}, 2.0f, {false, false, true}},
    {"subtract, in0 open, in1 open, c 0", subtract, {In::open, In::open}, 0.0f, {true, true, false}},
    {"subtract, in0 open, in1 open, c 2", subtract, {In::open, In::open}, 2.0f, {false, true, false}},
    {"subtract, in0 open, in1 audio", subtract, {In::open, In::audio}, 1.0f, {false, false, true}},
    {"subtract, in1 open, in0 silent, c 0", subtract, {In::silent, In::open}, 0.0f, {true, true, false}},
    {"subtract, both constant", subtract, {In::constant, In::constant}, 0.0f, {false, true, false}},
    {"subtract, block and silent", subtract, {In::block, In::silent}, 0.0f, {false, false, false}},
    {"multiply, silent factor", multiply, {In::audio, In::silent}, 0.0f, {true, true, false}},
    {"multiply, both constant", multiply, {In::constant, In::constant}, 0.0f, {false, true, false}},
    {"multiply, audio and constant", multiply, {In::audio, In::constant}, 0.0f, {false, false, true}},
    {"multiply, in1 open, c 0", multiply, {In::audio, In::open}, 0.0f, {true, true, false}},
    {"multiply, in1 open, c 2", multiply, {In::audio, In::open}, 2.0f, {false, false, true}},
    {"multiply, in1 open, constant in0", multiply, {In::constant, In::open}, 2.0f, {false, true, false}},
    {"divide, in0 open, silent divisor", divide, {In::open, In::silent}, 1.0f, {true, true, false}},
    {"divide, in0 open, constant divisor", divide, {In::open, In::constant}, 1.0f, {false, true, false}},
    {"divide, in1 open, c 1e-6", divide, {In::block, In::open}, 1.0e-6f, {true, true, false}},
    {"divide, in1 open, audio", divide, {In::audio, In::open}, 2.0f, {false, false, true}},
    {"divide, silent numerator", divide, {In::silent, In::block}, 0.0f, {true, true, false}},
    {"divide, both constant", divide, {In::constant, In::constant}, 0.0f, {false, true, false}},
    {"divide, block and audio", divide, {In::block, In::audio}, 0.0f, {false, false, true}},
    {"add4, all silent", add4, {In::silent, In::open, In::silent, In::open}, 0.0f, {true, true, false}},
    {"add4, all constant",
     add4,
     {In::constant, In::silent, In::constant, In::open},
     0.0f,
     {false, true, false}},
    {"add4, one audio", add4, {In::constant, In::audio, In::constant, In::open}, 0.0f, {false, false, true}},
};

TEST(ArithmeticUnits, setTheirOutputFlagsFromTheInputsAndTheConstant)
{
    for (const auto& c : flagCases)
    {
        Arithmetic unit(c.type, c.ins, c.c);
        EXPECT_EQ(unit.flags(), c.expected) << c.name;
    }
}

struct ValueCase
{
    const char* name;
    int type;
    std::vector<In> ins;
    float c;
    std::vector<float> values;
    // Expected samples 0 and 7 of the block. In the add4 case the constants 1 and 3 join ramps
    // from 2 and 4, so sample 0 is 1 + 2 + 3 + 4 = 10 and sample 7 is 1 + 9 + 3 + 11 = 24.
    float first, last;
};

// Block sources write value + i, so sample 7 of a block input is its value + 7.
const ValueCase valueCases[] = {
    {"add c 0.5, nothing connected", add, {In::open, In::open}, 0.5f, {0, 0}, 0.5f, 0.5f},
    {"add block + constant", add, {In::block, In::constant}, 0.0f, {3, 2}, 5.0f, 12.0f},
    {"add silent + block copies in1", add, {In::silent, In::block}, 0.0f, {0, 4}, 4.0f, 11.0f},
    {"add block + c", add, {In::block, In::open}, 2.0f, {3, 0}, 5.0f, 12.0f},
    {"subtract c - in1", subtract, {In::open, In::block}, 10.0f, {0, 2}, 8.0f, 1.0f},
    {"subtract in0 - c", subtract, {In::block, In::open}, 1.0f, {3, 0}, 2.0f, 9.0f},
    {"subtract both open gives c", subtract, {In::open, In::open}, 4.0f, {0, 0}, 4.0f, 4.0f},
    {"subtract in0 - in1", subtract, {In::block, In::constant}, 0.0f, {3, 2}, 1.0f, 8.0f},
    {"multiply constant in0 scales in1", multiply, {In::constant, In::block}, 0.0f, {2, 1}, 2.0f, 16.0f},
    {"multiply in0 x c", multiply, {In::block, In::open}, 3.0f, {1, 0}, 3.0f, 24.0f},
    {"divide c / in1", divide, {In::open, In::block}, 8.0f, {0, 1}, 8.0f, 1.0f},
    {"divide in0 / c", divide, {In::block, In::open}, 2.0f, {2, 0}, 1.0f, 4.5f},
    {"divide constants", divide, {In::constant, In::constant}, 0.0f, {9, 3}, 3.0f, 3.0f},
    {"divide by a constant zero writes 0", divide, {In::constant, In::constant}, 0.0f, {9, 0}, 0.0f, 0.0f},
    {"add4 with two constants",
     add4,
     {In::constant, In::block, In::constant, In::block},
     0.0f,
     {1, 2, 3, 4},
     10.0f,
     24.0f},
};

TEST(ArithmeticUnits, computeTheirResultsOnTheBlockAndConstantPaths)
{
    for (const auto& c : valueCases)
    {
        Arithmetic unit(c.type, c.ins, c.c, c.values);
        // This has to come before front() and back(), which are undefined on an empty vector.
        // Constant outputs also give 8 samples, since the probe repeats the one value.
        ASSERT_EQ(unit.samples().size(), 8u) << c.name;
        EXPECT_FLOAT_EQ(unit.samples().front(), c.first) << c.name;
        EXPECT_FLOAT_EQ(unit.samples().back(), c.last) << c.name;
    }
}

TEST(ArithmeticUnits, divisionByAValueThatCountsAsZeroGivesZero)
{
    // in1 runs -3, -2, ... so it passes through 0 at sample 3.
    Arithmetic unit(divide, {In::block, In::block}, 0.0f, {6, -3});
    const auto& s = unit.samples();
    EXPECT_FLOAT_EQ(s[0], 6.0f / -3.0f);
    // The numerator is 6 + 3 = 9 here, so a plain float division would give infinity. The samples
    // on either side show that just the zero divisor is replaced.
    EXPECT_EQ(s[3], 0.0f);
    EXPECT_FLOAT_EQ(s[4], 10.0f / 1.0f);
}

TEST(ArithmeticUnits, aFactorWithinOneMillionthOfOneCopiesTheInputExactly)
{
    // The first factor is about 5e-7 away from one and the second 1e-5. Sample 3 is 0.1 + 3, where
    // multiplying by the first factor would change the result by about 1.5e-6, several float
    // steps. The exact comparison therefore tells a copy from a multiplication.
    Arithmetic nearOne(multiply, {In::block, In::open}, 1.0000005f, {0.1f, 0.0f});
    Arithmetic notOne(multiply, {In::block, In::open}, 1.00001f, {0.1f, 0.0f});

    EXPECT_EQ(nearOne.samples()[3], 0.1f + 3.0f);
    EXPECT_EQ(notOne.samples()[3], (0.1f + 3.0f) * 1.00001f);
}

TEST(ArithmeticUnits, insideAFeedbackLoopEverySampleCarriesTheDenormalGuard)
{
    struct Case
    {
        int type;
        float c;
        float sample0, sample1;
    };

    // Each unit reads its own output on in0, so sample 0 reads the held 0 and the
    // samples grow only by the guard (and by the factor for the product).
    for (auto [type, c, sample0, sample1] :
         {Case{add, 0.0f, 1.0e-8f, 2.0e-8f}, Case{subtract, 0.0f, 1.0e-8f, 2.0e-8f},
          Case{multiply, 2.0f, 1.0e-8f, 3.0e-8f}, Case{divide, 2.0f, 1.0e-8f, 1.5e-8f}})
    {
        UgEngine engine;
        registerTestModules(engine);
        engine.createModule(type, -1, 10);
        // The unit feeds its own in0 while in1 stays open, so c is the second operand. For the
        // product with c = 2, sample 0 is 0 x 2 + 1e-8 and sample 1 is 1e-8 x 2 + 1e-8 = 3e-8; for
        // the quotient, sample 1 is 1e-8 / 2 + 1e-8 = 1.5e-8.
        engine.connect(-1, 10, 0, -1, 10, 0);
        engine.createModule(TestProbe::type, -1, 11);
        engine.connect(-1, 10, 0, -1, 11, 0);

        engine.enable();
        engine.process(nullptr, nullptr, 2,
                       {UgEvent::makeFloat(UgEvent::setConstant, c).targetOutputChainModule(10)}, false);

        const auto& s = moduleAs<TestProbe>(engine, -1, 11)->samples;
        ASSERT_EQ(s.size(), 2u);
        EXPECT_FLOAT_EQ(s[0], sample0) << type;
        EXPECT_FLOAT_EQ(s[1], sample1) << type;
    }
}

TEST(ArithmeticUnits, outsideFeedbackLoopsNoSampleCarriesAnOffset)
{
    Arithmetic unit(add, {In::block, In::block}, 0.0f, {0.0f, 0.0f});
    // This is the sample that would reveal a guard, because 0 + 1e-8 is not 0. At sample 1 a float
    // rounds 2 + 1e-8 back to 2.
    EXPECT_EQ(unit.samples()[0], 0.0f);
    EXPECT_EQ(unit.samples()[1], 2.0f);
}

} // namespace
