/*
 * Checks note arithmetic on scale masks and the library that keeps named scales. Bit n of a mask
 * is the note n semitones above the root. The functions that snap, step, rotate and fold hold no
 * state, and notes outside 0 to 127 come back by whole octaves. The library looks among the user
 * scales before the built-ins, stores only the former as XML, and tells its listeners about
 * changes.
 */
#include "timing/scales/ScaleMask.h"
#include "timing/scales/Scales.h"

#include "support/CountingListener.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace scale;

// 1 + 4 + 16 + 32 + 128 + 512 + 2048: degrees 0, 2, 4, 5, 7, 9 and 11.
const Mask cMajor{2741};

// Degrees must fit the mask: set throws for a position past its end, and a negative degree turns
// into a huge one.
Mask maskOf(std::initializer_list<int> degrees)
{
    Mask mask;
    for (auto d : degrees)
        mask.set(static_cast<size_t>(d));
    return mask;
}

TEST(ScaleMask, notesSnapToTheNearestScaleNote)
{
    struct Case
    {
        unsigned long mask;
        int root, note, expected;
    };
    // A note midway between two scale notes does not have one fixed direction: 61 goes up to 62 in
    // 2741, but 2 goes down to 1 in 11 (degrees 0, 1, 3). An empty mask only folds. The root is
    // clamped, not wrapped: 20 acts as 11 and moves 60 to 61, whereas a wrapped 8 would leave 60
    // alone.
    const std::vector<Case> cases = {
        {2741, 0, 61, 62}, {2741, 0, 63, 64},  {2741, 0, 66, 67},  {2741, 0, 70, 71},  {2741, 0, 68, 69},
        {2741, 2, 63, 64}, {11, 0, 2, 1},      {1, 0, 6, 12},      {1, 0, 5, 0},       {0, 0, 61, 61},
        {0, 0, 200, 116},  {2741, -3, 61, 62}, {2741, 20, 60, 61}, {2741, 11, 60, 61}, {2741, 0, 128, 117},
        {4095, 0, -1, 11}, {2741, 0, 60, 60},
    };

    for (const auto& c : cases)
        EXPECT_EQ(forceToScale(Mask(c.mask), c.root, c.note), c.expected)
            << "mask " << c.mask << " root " << c.root << " note " << c.note;
}

TEST(ScaleMask, stepsMoveByScaleDegrees)
{
    struct Case
    {
        int note, steps, expected;
    };
    // From a note outside the scale, the first step goes to the next scale note in that direction:
    // 61 by 1 is 62, not 64. Zero steps still snap, so 61 becomes 62.
    const std::vector<Case> cases = {{60, 1, 62}, {60, -1, 59}, {60, 7, 72},  {61, 1, 62},  {61, -1, 60},
                                     {60, 0, 60}, {61, 0, 62},  {60, 14, 84}, {60, -7, 48}, {60, -8, 47}};

    for (const auto& c : cases)
        EXPECT_EQ(stepInScale(cMajor, 0, c.note, c.steps), c.expected) << c.note << " by " << c.steps;

    EXPECT_EQ(stepInScale(cMajor, 2, 61, 1), 62); // D major: C# is in the key
}

TEST(ScaleMask, hugeStepCountsAndEmptyScalesFinishAtOnce)
{
    // Two octaves of seven degrees per million: the result only has to keep its pitch class after folding.
    EXPECT_EQ(stepInScale(cMajor, 0, 60, 7'000'000), foldNote(60 + 12'000'000));
    // The smallest int has no positive counterpart, so the count cannot simply be negated. The
    // result lies far below 0, and folding upwards ends in the lowest octave.
    const auto lowest = stepInScale(cMajor, 0, 60, std::numeric_limits<int>::min());
    EXPECT_GE(lowest, 0);
    EXPECT_LE(lowest, 11);
    EXPECT_EQ(stepInScale(Mask(), 0, 61, 5), 61);
    // Unlike forceToScale, stepping does not clamp a root outside 0 to 11; the note is only
    // folded.
    EXPECT_EQ(stepInScale(cMajor, 13, 61, 5), 61);
    EXPECT_EQ(stepInScale(cMajor, -1, 200, -5), foldNote(200));
}

TEST(ScaleMask, masksRotateUpwardsWithinAnOctave)
{
    // Each degree moves up by 2 and 11 wraps round to 1, which gives 2774.
    EXPECT_EQ(rotateMask(cMajor, 2).to_ulong(), 2774u);
    EXPECT_EQ(rotateMask(cMajor, 2), maskOf({1, 2, 4, 6, 7, 9, 11}));
    EXPECT_EQ(rotateMask(cMajor, 0).to_ulong(), 2741u);
    EXPECT_EQ(rotateMask(cMajor, 12).to_ulong(), 2741u);
    // 12 is a full turn, but anything above gives an empty mask. That includes -1, which is a huge
    // number once unsigned.
    EXPECT_EQ(rotateMask(cMajor, 13).to_ulong(), 0u);
    EXPECT_EQ(rotateMask(cMajor, static_cast<unsigned int>(-1)).to_ulong(), 0u);
}

TEST(ScaleMask, foldingKeepsThePitchClass)
{
    // Notes within 0 to 127 stay as they are. 138 drops one octave to 126, 139 drops two to 115,
    // and -1 rises to 11.
    const std::vector<std::pair<int, int>> cases = {{-1, 11},   {-12, 0}, {127, 127}, {128, 116},
                                                    {139, 115}, {0, 0},   {64, 64},   {138, 126}};
    for (const auto& [note, folded] : cases)
        EXPECT_EQ(foldNote(note), folded) << note;
}

TEST(Scales, theThirtyThreeBuiltInsCarryTheirMasks)
{
    Scales scales;
    scales.addBuiltInScales();
    ASSERT_EQ(scales.getNumBuiltInScales(), 33);

    // Minor and Algerian share 1453, so a mask does not identify a scale; the name does.
    const std::vector<std::pair<const char*, unsigned long>> expected = {{"Major", 2741},
                                                                         {"Minor", 1453},
                                                                         {"Chromatic", 4095},
                                                                         {"Whole Tone", 1365},
                                                                         {"Algerian", 1453},
                                                                         {"Yo", 1193},
                                                                         {"Japanese", 1187},
                                                                         {"Whole-Half Diminished", 2925},
                                                                         {"Half-Whole Diminished", 1755}};
    for (const auto& [name, mask] : expected)
    {
        auto* scale = scales.findScale(name);
        ASSERT_NE(scale, nullptr) << name;
        EXPECT_EQ(scale->getMask().to_ulong(), mask) << name;
    }

    EXPECT_EQ(scales.getBuiltInScale(0)->getName(), "Major");
    EXPECT_EQ(scales.getBuiltInScale(32)->getName(), "Half-Whole Diminished");
    for (int i = 0; i < 33; ++i)
        EXPECT_TRUE(scales.getBuiltInScale(i)->getMask().test(0)) << i;
}

TEST(Scales, aUserScaleHidesABuiltInOfTheSameNameAndLookUpIsCaseSensitive)
{
    Scales scales;
    scales.addBuiltInScales();
    // Compares pointers: the look-up returns the library's own object, not a copy.
    EXPECT_EQ(scales.findScale("Minor"), scales.getBuiltInScale(1));
    EXPECT_EQ(scales.findScale("minor"), nullptr);

    scales.addUserScale(std::make_unique<Scale>("Minor", Mask(1)));
    EXPECT_EQ(scales.findScale("Minor"), scales.getUserScale(0));
}

TEST(Scales, aScaleFileReadsOnlyTheDegreesWithinTheOctave)
{
    const auto file = juce::File(TAV_TEST_DATA_DIR).getChildFile("partial.scale");
    const auto element = juce::parseXML(file);
    ASSERT_NE(element, nullptr);

    const auto scale = Scale::fromXml(element.get());
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->getName(), "Partial");
    // 145 is degrees 0, 4 and 7; other degrees in the file are skipped without making the read
    // fail.
    EXPECT_EQ(scale->getMask().to_ulong(), 145u);
    EXPECT_EQ(Scale::fromXml(nullptr), nullptr);
}

TEST(Scales, aScaleWithoutDegreesReadsAsTheRootAlone)
{
    const auto scale = Scale::fromXml(juce::parseXML("<Scale><Degree></Degree></Scale>").get());
    // A missing Name gives an empty name, not a null scale.
    EXPECT_EQ(scale->getName(), "");
    EXPECT_EQ(scale->getMask(), rootOnlyMask);
}

TEST(Scales, aScaleWritesOneDegreePerNoteAndReadsBackTheSame)
{
    const Scale original("Dorian-ish", Mask(1709));
    const auto element = Scale::toXml(original);
    // The whole text is compared, so the order of the elements counts as well. 1709 has bits 0, 2,
    // 3, 5, 7, 9 and 10.
    EXPECT_EQ(element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<Scale><Name>Dorian-ish</Name><Version>1</Version><AppVersion>0.10.5</AppVersion>"
              "<Degree>0</Degree><Degree>2</Degree><Degree>3</Degree><Degree>5</Degree><Degree>7</Degree>"
              "<Degree>9</Degree><Degree>10</Degree></Scale>");

    const auto read = Scale::fromXml(element.get());
    EXPECT_EQ(read->getName(), original.getName());
    EXPECT_EQ(read->getMask(), original.getMask());
}

TEST(Scales, theSectionHoldsOnlyUserScalesAndLoadsThemInOrder)
{
    Scales scales;
    scales.addBuiltInScales();

    juce::XmlElement empty("Scales");
    // Having nothing to store is a success, and the built-ins are left out.
    EXPECT_TRUE(scales.save(empty));
    EXPECT_EQ(empty.getNumChildElements(), 0);

    scales.addUserScale(std::make_unique<Scale>("A", Mask(5)));
    scales.addUserScale(std::make_unique<Scale>("B", Mask(9)));
    juce::XmlElement element("Scales");
    scales.save(element);

    Scales loaded;
    testsupport::CountingListener listener;
    loaded.addListener(&listener);
    ASSERT_TRUE(loaded.load(element));
    // One notification for the whole load, not one per scale.
    EXPECT_EQ(listener.count, 1);
    ASSERT_EQ(loaded.getNumUserScales(), 2);
    EXPECT_EQ(loaded.getUserScale(1)->getName(), "B");
    EXPECT_EQ(loaded.getUserScale(1)->getMask().to_ulong(), 9u);

    // Edits of a user scale reach the library's listeners; clear drops the user scales.
    loaded.getUserScale(0)->broadcast();
    EXPECT_EQ(listener.count, 2);
    loaded.clear();
    EXPECT_EQ(loaded.getNumUserScales(), 0);
    EXPECT_EQ(listener.count, 3);
    // The listener is declared after loaded and is destroyed first, so it must not stay
    // registered.
    loaded.removeListener(&listener);
}

TEST(Scales, settingAMaskKeepsTheRoot)
{
    Scale scale("x", Mask(5));
    scale.setMask(Mask());
    EXPECT_EQ(scale.getMask(), rootOnlyMask);
}

} // namespace
