/*
 * Exercises a bounded, newest-first list of paths together with the quoted, comma-separated text
 * that it writes and reads. Whole lists are compared through one helper, so order is checked along
 * with content.
 */
#include "library/RecentPresets.h"

#include <gtest/gtest.h>

using presetfinder::RecentPresets;

namespace
{
std::vector<juce::String> entries(const RecentPresets& recent)
{
    std::vector<juce::String> result;
    for (int i = 0; i < recent.size(); ++i)
        result.push_back(recent.get(i));
    return result;
}
} // namespace

TEST(RecentPresetsTest, TheNewestComesFirstAndTheOldestFallsOutWhenFull)
{
    RecentPresets recent(3);
    // With room for three, the arrival of "w" pushes out "x", the oldest.
    for (auto path : {"x", "y", "z", "w"})
        recent.add(path);
    EXPECT_EQ(entries(recent), (std::vector<juce::String>{"w", "z", "y"}));

    // Adding a held path moves it to the front without dropping anything: w, z, y becomes y, w, z.
    recent.add("y");
    EXPECT_EQ(entries(recent), (std::vector<juce::String>{"y", "w", "z"}));
    EXPECT_EQ(recent.toString(), "\"y\",\"w\",\"z\"");

    recent.add("Y");
    EXPECT_EQ(entries(recent), (std::vector<juce::String>{"Y", "y", "w"})) << "paths compare exactly";
}

TEST(RecentPresetsTest, ACapacityOfZeroKeepsNothing)
{
    RecentPresets recent(0);
    recent.add("[User]/a.xml");
    recent.restore("\"[User]/a.xml\"");
    EXPECT_EQ(recent.size(), 0);
    EXPECT_EQ(recent.toString(), "");
}

TEST(RecentPresetsTest, RestoreKeepsTheFirstEntriesUpToTheCapacity)
{
    juce::StringArray quoted;
    for (int i = 0; i < 25; ++i)
        quoted.add("\"[User]/p" + juce::String(i) + ".xml\"");

    RecentPresets recent(20);
    // This entry must vanish, because restore replaces the contents instead of adding to them.
    recent.add("[Fact]/1");
    recent.restore(quoted.joinIntoString(","));

    ASSERT_EQ(recent.size(), 20);
    EXPECT_EQ(recent.get(0), "[User]/p0.xml");
    EXPECT_EQ(recent.get(19), "[User]/p19.xml");

    recent.restore("");
    EXPECT_EQ(recent.size(), 0);
}

TEST(RecentPresetsTest, PathsSurviveWritingAndReadingBack)
{
    const std::vector<juce::String> paths{"[User]/Bass, Lead.xml", "[UsBk]/Banks/b.xml/3",
                                          "[User]/Ünïcode ä.xml", "[Fact]/12"};
    RecentPresets written(10);
    // Each add goes to the front, so adding backwards leaves the list in the order of paths. The
    // comma inside the first path must not split it when read.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        written.add(*it);

    RecentPresets read(10);
    read.restore(written.toString());
    EXPECT_EQ(entries(read), paths);
    EXPECT_EQ(read.toString(), written.toString());
}
