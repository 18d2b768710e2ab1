/*
 * Checks how printed messages become console lines. Prints wait in the buffer until drain() moves
 * them into the list, where it merges repeats, looks up source names, trims old lines and notifies
 * the listener once. The fixture connects a buffer, a changeable table of operator names and a
 * listener that counts broadcasts. A test therefore prints first, drains next and only then looks
 * at the list.
 */
#include "foundation/logging/ConsoleEntries.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Stands in for the patch: the operators that exist now, by runtime serial.
struct FakeOperators : console::Entries::SourceNames
{
    // No value means that the operator doesn't exist now, which is how the tests play a deletion.
    std::optional<std::string> findNameOfSerial(int serial) override
    {
        if (auto found = names.find(serial); found != names.end())
            return found->second;

        return std::nullopt;
    }

    // Tests change this map between drains to rename or delete an operator.
    std::map<int, std::string> names;
};

// Counts calls at once, so a test can compare the number right after a drain or a clear.
struct CountingListener : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++broadcasts; }
    int broadcasts = 0;
};

class ConsoleEntriesTest : public testing::Test
{
protected:
    ConsoleEntriesTest()
    {
        buffer.setEnabled(true);
        // Only sources 1 and 2 have names, so 0 stands for a source that can't be found.
        operators.names = {{1, "Printer"}, {2, "Assert"}};
        entries.addListener(&listener);
    }

    // Members are destroyed in reverse order, the listener before the entries. It has to be
    // removed here, while both still exist.
    ~ConsoleEntriesTest() override { entries.removeListener(&listener); }

    void print(const std::string& text, int source)
    {
        // The buffer must take each message, otherwise a later count of lines would fail for the
        // wrong reason. The size is passed, so the text needs no terminator.
        ASSERT_EQ(buffer.print(text.data(), static_cast<int>(text.size()), source), 1);
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;

        for (int i = 0; i < entries.getNumEntries(); ++i)
            result.push_back(entries.getEntry(i)->text);

        return result;
    }

    // The entries are built from the operators and the buffer, so those two must stay declared
    // above them.
    FakeOperators operators;
    PrintBuffer buffer{32768};
    console::Entries entries{operators, buffer};
    CountingListener listener;
};

// Three prints from three sources give three lines in print order but a single broadcast.
TEST_F(ConsoleEntriesTest, OneDrainTurnsEveryWaitingMessageIntoLinesAndBroadcastsOnce)
{
    print("one", 1);
    print("two", 2);
    print("three", 0);
    entries.drain();

    EXPECT_EQ(listener.broadcasts, 1);
    ASSERT_EQ(entries.getNumEntries(), 3);
    EXPECT_EQ(texts(), (std::vector<std::string>{"one", "two", "three"}));

    const auto* first = entries.getEntry(0);
    EXPECT_EQ(first->sourceId, 1);
    EXPECT_EQ(first->count, 1);
    EXPECT_EQ(first->sourceName, "Printer");
    EXPECT_EQ(entries.getEntry(2)->sourceName, "(source missing)") << "the engine's own messages";
    // An index past either end gives null instead of failing.
    EXPECT_EQ(entries.getEntry(3), nullptr);
    EXPECT_EQ(entries.getEntry(-1), nullptr);
}

TEST_F(ConsoleEntriesTest, ADrainWithNothingWaitingDoesNotBroadcast)
{
    entries.drain();
    EXPECT_EQ(listener.broadcasts, 0);
}

// One row of the merging test: what is printed, as source and text, and the count expected on each
// resulting line.
struct DedupeCase
{
    const char* what;
    std::vector<std::pair<int, std::string>> prints;
    std::vector<int> expectedCounts;
};

class ConsoleEntriesDedupe : public ConsoleEntriesTest, public testing::WithParamInterface<DedupeCase>
{
};

TEST_P(ConsoleEntriesDedupe, IdenticalConsecutiveMessagesFromOneSourceShareALine)
{
    for (auto& [source, text] : GetParam().prints)
        print(text, source);

    entries.drain();

    std::vector<int> counts;

    for (int i = 0; i < entries.getNumEntries(); ++i)
        counts.push_back(entries.getEntry(i)->count);

    // Comparing the whole vectors checks the number of lines along with the count on each.
    EXPECT_EQ(counts, GetParam().expectedCounts) << GetParam().what;
}

// The first argument is the total number of prints, not of cycles: 100 over a cycle of two gives
// 50 of each.
std::vector<std::pair<int, std::string>> repeated(int times, std::vector<std::pair<int, std::string>> cycle)
{
    std::vector<std::pair<int, std::string>> result;

    for (int i = 0; i < times; ++i)
        result.push_back(cycle[static_cast<size_t>(i) % cycle.size()]);

    return result;
}

// Merging needs the same source and the same text as the newest line, so alternating sources give
// 100 lines of one. "a\tb\n" is stored as "ab" and compared before its control characters are
// removed, so its repeat starts a new line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleEntriesDedupe,
    testing::Values(DedupeCase{"100 identical prints", repeated(100, {{1, "same"}}), {100}},
                    DedupeCase{"two sources alternating", repeated(100, {{1, "same"}, {2, "same"}}),
                               std::vector<int>(100, 1)},
                    DedupeCase{"a tab and a line break never match their stored form",
                               repeated(2, {{1, "a\tb\n"}}),
                               {1, 1}},
                    DedupeCase{"different texts", {{1, "x"}, {1, "y"}, {1, "y"}}, {1, 2}}));

TEST_F(ConsoleEntriesTest, RepeatsAcrossDrainsStillCountOnTheNewestLine)
{
    print("again", 1);
    entries.drain();
    print("again", 1);
    entries.drain();

    ASSERT_EQ(entries.getNumEntries(), 1);
    EXPECT_EQ(entries.getEntry(0)->count, 2);
    // A higher count on an existing line is a change too, so the second drain also broadcasts.
    EXPECT_EQ(listener.broadcasts, 2);
}

// Control characters vanish without leaving a space, so "here" and "next" join. The two bytes of
// the accented letter are above 0x7f and must stay, even where char is signed.
TEST_F(ConsoleEntriesTest, ControlCharactersAreRemovedAndOtherBytesKept)
{
    print("tab\there\r\nnext \xC3\xA9", 1);
    entries.drain();
    EXPECT_EQ(texts(), std::vector<std::string>{"tabherenext \xC3\xA9"});
}

TEST_F(ConsoleEntriesTest, TheListIsTrimmedTo2000LinesBeforeABatchButABatchIsNeverCut)
{
    for (int i = 0; i < 2000; ++i)
    {
        // The number keeps the texts different, otherwise they would merge into one line.
        print("line " + std::to_string(i), 1);

        if (i % 500 == 499)
            entries.drain(); // the ring holds fewer than 2000 such lines
    }

    ASSERT_EQ(entries.getNumEntries(), 2000);

    for (int i = 0; i < 5; ++i)
        print("batch " + std::to_string(i), 1);

    entries.drain();
    // The list held exactly 2000 lines when this drain began, so nothing was trimmed and all five
    // were added.
    EXPECT_EQ(entries.getNumEntries(), 2005);
    EXPECT_EQ(entries.getEntry(0)->text, "line 0");

    print("next", 1);
    entries.drain();
    // This drain starts with 2005 lines, drops the five oldest and adds one: 2000 + 1.
    EXPECT_EQ(entries.getNumEntries(), 2001);
    EXPECT_EQ(entries.getEntry(0)->text, "line 5");
    EXPECT_EQ(entries.getEntry(2000)->text, "next");
}

TEST_F(ConsoleEntriesTest, ADeletedOperatorKeepsTheNameItWasLastSeenWith)
{
    print("before", 2);
    entries.drain();

    // Source 2 has already been seen in a drain, so its name is remembered. Source 1 hasn't
    // printed yet and leaves nothing to fall back on.
    operators.names.erase(2);
    operators.names.erase(1);
    print("after", 2);
    print("never seen", 1);
    entries.drain();

    ASSERT_EQ(entries.getNumEntries(), 3);
    EXPECT_EQ(entries.getEntry(1)->sourceName, "Assert");
    EXPECT_EQ(entries.getEntry(2)->sourceName, "(source missing)");
}

TEST_F(ConsoleEntriesTest, ARenamedOperatorShowsItsNewName)
{
    print("a", 1);
    entries.drain();
    operators.names[1] = "Renamed";
    print("b", 1);
    entries.drain();

    // A line keeps the name found when it was drained, so a rename affects later lines only.
    EXPECT_EQ(entries.getEntry(0)->sourceName, "Printer");
    EXPECT_EQ(entries.getEntry(1)->sourceName, "Renamed");
}

TEST_F(ConsoleEntriesTest, ClearingEmptiesTheListAndTheNamesAndBroadcastsOnlyWhenThereWasSomething)
{
    entries.clear();
    EXPECT_EQ(listener.broadcasts, 0);

    print("remembered", 2);
    entries.drain();
    entries.clear();
    EXPECT_EQ(entries.getNumEntries(), 0);
    // One broadcast from the drain and one from the clear. Clearing the empty list before added
    // none.
    EXPECT_EQ(listener.broadcasts, 2);

    // The operator must be gone here, since a live one would be found by its serial and hide
    // whether the remembered name was cleared.
    operators.names.erase(2);
    print("forgotten", 2);
    entries.drain();
    EXPECT_EQ(entries.getEntry(0)->sourceName, "(source missing)");
}

} // namespace
