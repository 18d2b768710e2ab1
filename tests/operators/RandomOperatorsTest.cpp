/*
 * Checks the random operators in two ways: draw by draw against a separately written Mersenne
 * Twister with the same seed, and by the mean and spread of many draws. The operators draw from
 * the rig's generator, so seeding it before the first draw makes a run repeatable, and one draw
 * too many or too few shifts all later comparisons. Helpers collect the recorder's arrivals as
 * numbers and reduce them to statistics. Other tests cover parameters that need no draw and
 * operators that send lists.
 */
#include "TableRun.h"

#include "operators/random/RandomOperators.h"
#include "values/heap/ElementListObj.h"

#include <gtest/gtest.h>

#include <cmath>

namespace randomtest
{
/** The 32-bit Mersenne Twister written out by hand, as a reference for the generator the operators share. */
class ReferenceTwister
{
public:
    // Each word is built from the one before it, with unsigned arithmetic wrapping modulo 2^32 as
    // the algorithm requires.
    explicit ReferenceTwister(std::uint32_t seed)
    {
        state[0] = seed;
        for (int i = 1; i < 624; ++i)
            state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    }

    std::uint32_t next()
    {
        // The index starts at 624, so the first call refills the state before handing out a word,
        // and so does each call after 624 words.
        if (index == 624)
        {
            for (int i = 0; i < 624; ++i)
            {
                const std::uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % 624] & 0x7fffffffu);
                // The refill works in place and in ascending order: from i = 227 on, (i + 397) %
                // 624 points at words already renewed in this pass, so the order cannot change.
                state[i] = state[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
            }
            index = 0;
        }
        std::uint32_t y = state[index++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

private:
    std::uint32_t state[624];
    int index = 624;
};

/** The values of the arrays or numbers that reached the recorder, as doubles. */
std::vector<double> numbersOf(optest::FlowRig& rig, Operator& op, int inlet, int calls)
{
    std::vector<double> numbers;
    for (int n = 0; n < calls; ++n)
    {
        rig.feed(op, inlet, "!");
        // An arrival reads like "0:4", so dropping two characters leaves the number; this needs a
        // one-digit outlet and numeric text, otherwise stod throws or misreads.
        for (auto& arrival : rig.recorder.arrivals)
            numbers.push_back(std::stod(arrival.substr(2)));
        rig.recorder.arrivals.clear();
    }
    return numbers;
}

// An empty list divides zero by zero and gives NaN, so callers need at least one value.
double mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

// Divides by the count, not the count less one: for 1 and 3 the mean is 2, the squares sum to 2,
// and the result is 1.
double deviation(const std::vector<double>& values)
{
    const double m = mean(values);
    double sum = 0.0;
    for (double v : values)
        sum += (v - m) * (v - m);
    return std::sqrt(sum / double(values.size()));
}
} // namespace randomtest

TEST(RandomOperators, UniformIntegersFollowTheBucketRuleOverTheSharedGenerator)
{
    struct Case
    {
        const char* a;
        const char* b;
        std::int64_t lo, hi;
    };
    const Case cases[] = {{"1", "6", 1, 6},
                          {"6", "1", 1, 6},
                          {"-3", "1000000", -3, 1000000},
                          {"0", "1", 0, 1},
                          {"-2147483648", "2147483647", -2147483648LL, 2147483647LL}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        optest::FlowRig rig;
        rig.random.seed(5489u);
        randomtest::ReferenceTwister reference(5489u);
        auto& op = rig.make(130);
        rig.feed(op, 0, c.a);
        rig.feed(op, 1, c.b);

        const auto range = static_cast<std::uint32_t>(c.hi - c.lo);
        for (int n = 0; n < 200; ++n)
        {
            std::int64_t expected;
            // Here range + 1 would wrap to zero and the division below would fail, so the raw draw
            // is added to the low bound directly.
            if (range == 0xffffffffu)
            {
                expected = c.lo + reference.next();
            }
            else
            {
                // For 1 to 6, range is 5 and the bucket is 4294967295 / 6 = 715827882, remainder
                // 3. Draws from 4294967292 up give q = 6 and are drawn again, which keeps the six
                // results equally likely.
                std::uint32_t bucket = 0xffffffffu / (range + 1);
                // A remainder equal to range means 2^32 divides evenly: for 0 to 1 the bucket
                // grows from 2147483647 to 2147483648, and no draw is rejected.
                if (0xffffffffu % (range + 1) == range)
                    ++bucket;
                std::uint32_t q;
                do
                    q = reference.next() / bucket;
                while (q > range);
                expected = c.lo + q;
            }
            rig.feed(op, 2, "!");
            ASSERT_EQ(rig.outcome(), "0:" + std::to_string(expected)) << n;
        }
    }
}

TEST(RandomOperators, DegenerateParametersDrawNothing)
{
    struct Case
    {
        int type;
        std::vector<std::pair<int, std::string>> steps;
        std::string expected;
    };
    const Case cases[] = {
        {130, {{0, "5"}, {1, "5"}, {2, "!"}, {2, "!"}}, "0:5 | 0:5"},
        {132,
         {{0, "0"}, {1, "!"}, {0, "-1"}, {1, "!"}, {0, "1.5"}, {1, "!"}, {0, "2"}, {1, "!"}},
         "0:0 | 0:0 | 0:1 | 0:1"},
        {249, {{0, "0"}, {1, "3"}, {2, "!"}}, "0:[0, 0, 0]"},
        {129, {{0, "60"}, {2, "!"}}, "0:60.0"},
        {245, {{0, "0"}}, "0:[]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        optest::FlowRig rig;
        auto& op = rig.make(c.type);
        // A copy of the whole generator, taken after the operator is made, so that a single draw
        // while feeding would show as a difference.
        const auto before = rig.random;
        for (auto& [inlet, text] : c.steps)
            rig.feed(op, inlet, text);
        EXPECT_EQ(rig.outcome(), c.expected);
        // Type 129 is checked for its value only; whether it draws is left open.
        if (c.type != 129)
        {
            EXPECT_TRUE(rig.random == before) << "no draw";
        }
    }
}

TEST(RandomOperators, BernoulliComparesOneDrawWithItsThreshold)
{
    optest::FlowRig rig;
    rig.random.seed(77u);
    randomtest::ReferenceTwister reference(77u);
    auto& op = rig.make(132);
    rig.feed(op, 0, "0.3");
    for (int n = 0; n < 100; ++n)
    {
        const auto u = reference.next();
        rig.feed(op, 1, "!");
        // The threshold is 0.3 * 4294967295 = 1288490188.5, so a draw of 1288490188 gives 1 and
        // the next integer gives 0.
        ASSERT_EQ(rig.outcome(), 0.3 * 4294967295.0 >= double(u) ? "0:1" : "0:0");
    }
    rig.feed(op, 0, "1");
    EXPECT_EQ(randomtest::mean(randomtest::numbersOf(rig, op, 1, 50)), 1.0);
}

TEST(RandomOperators, DrawsFollowTheirDistributions)
{
    optest::FlowRig rig;
    rig.random.seed(2024u);

    auto& uniform = rig.make(42);
    const auto floats = randomtest::numbersOf(rig, uniform, 0, 4000);
    for (double v : floats)
        ASSERT_TRUE(v >= 0.0 && v < 1.0) << v;
    EXPECT_NEAR(randomtest::mean(floats), 0.5, 0.02);

    auto& normal = rig.make(129);
    rig.feed(normal, 0, "60");
    rig.feed(normal, 1, "5");
    const auto normals = randomtest::numbersOf(rig, normal, 2, 4000);
    EXPECT_NEAR(randomtest::mean(normals), 60.0, 0.3);
    EXPECT_NEAR(randomtest::deviation(normals), 5.0, 0.3);

    auto& beta = rig.make(131);
    rig.feed(beta, 0, "2.0");
    rig.feed(beta, 1, "5.0");
    const auto betas = randomtest::numbersOf(rig, beta, 2, 4000);
    for (double v : betas)
        ASSERT_TRUE(v >= 0.0 && v <= 1.0) << v;
    // A beta distribution has the mean a / (a + b), here 2 / 7.
    EXPECT_NEAR(randomtest::mean(betas), 2.0 / 7.0, 0.02);

    auto& bernoulli = rig.make(132);
    rig.feed(bernoulli, 0, "0.25");
    EXPECT_NEAR(randomtest::mean(randomtest::numbersOf(rig, bernoulli, 1, 4000)), 0.25, 0.03);

    auto& dice = rig.make(130);
    rig.feed(dice, 0, "6");
    const auto rolls = randomtest::numbersOf(rig, dice, 2, 600);
    // Only inlet 0 is fed, so the other bound is the operator's own. Each face from 1 to 6 is due
    // about 600 / 6 = 100 times, and more than 50 is enough; 0 must stay at or below that.
    for (int face = 0; face <= 6; ++face)
        EXPECT_EQ(std::count(rolls.begin(), rolls.end(), double(face)) > 50, face >= 1) << face;
}

TEST(RandomOperators, ListsHoldLengthDrawsWithTheSameParameters)
{
    optest::FlowRig rig;
    auto& dice = rig.make(247);
    rig.feed(dice, 0, "3");
    rig.feed(dice, 1, "3");
    rig.feed(dice, 2, "4");
    rig.feed(dice, 3, "!");
    EXPECT_EQ(rig.outcome(), "0:[3, 3, 3, 3]");

    for (int type : {245, 246, 248, 249})
    {
        SCOPED_TRACE(type);
        auto& op = rig.make(type);
        // The length comes after the distribution's parameters: none for 245, one for 249, two for
        // the others. Type 245 sends as soon as its length arrives, the rest wait for a trigger on
        // the following inlet.
        const int lengthInlet = type == 245 ? 0 : type == 249 ? 1 : 2;
        rig.feed(op, lengthInlet, "4");
        if (type != 245)
            rig.feed(op, lengthInlet + 1, "!");
        ASSERT_EQ(rig.recorder.arrivals.size(), 1u);
        // Three commas separate four elements.
        EXPECT_EQ(std::count(rig.recorder.arrivals[0].begin(), rig.recorder.arrivals[0].end(), ','), 3);
        // Called only to empty the recorder, so the refused size below is judged alone.
        rig.outcome();

        rig.feed(op, lengthInlet, "65537");
        if (type != 245)
            rig.feed(op, lengthInlet + 1, "!");
        EXPECT_EQ(rig.outcome(), " ! unexpected size specified");
    }

    optest::runTable({
        {246, {{optest::argument, "sigma="}, {3, "!"}}, " ! missing argument"},
    });
}
