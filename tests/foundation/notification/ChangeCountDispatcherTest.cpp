/*
 * Checks that ChangeCountDispatcher keeps the last count seen for each watch, and that a poll
 * reads the present counts and calls back for those that differ. The test drives one dispatcher
 * through four polls, the third of which changes the watches from inside a callback.
 */
#include "foundation/notification/ChangeCountDispatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

TEST(ChangeCountDispatcher, APollCallsEachMovedWatchOnceInOrderAndSkipsTheOnesRemovedMeanwhile)
{
    // Watches are indices into the counts; each call appends the watch's letter.
    std::array<std::int32_t, 5> counts{};
    ChangeCountDispatcher<int> dispatcher;
    std::string calls;

    for (int watch : {0, 1, 2, 3})
        dispatcher.add(watch, counts[static_cast<std::size_t>(watch)]);

    auto poll = [&](auto&& onCall)
    {
        calls.clear();
        return dispatcher.poll([&](int watch) { return counts[static_cast<std::size_t>(watch)]; },
                               [&](int watch)
                               {
                                   calls += static_cast<char>('A' + watch);
                                   onCall(watch);
                               });
    };
    auto nothingElse = [](int) {};

    EXPECT_EQ(poll(nothingElse), 0);
    EXPECT_EQ(calls, "");

    counts[3] += 3;
    counts[0] += 1;
    counts[2] += 1;
    EXPECT_EQ(poll(nothingElse), 3);
    EXPECT_EQ(calls, "ACD") << "registration order, once however many changes";

    // The counts last seen for A to D were 1, 0, 1, 3, so B and D differ now; a lower count is a
    // change too.
    counts = {1, 1, 1, 1, 7};
    // The result is 2 although only B is called: it counts the watches found moved, including D,
    // which lost its turn.
    EXPECT_EQ(poll(
                  [&](int watch)
                  {
                      if (watch == 1)
                      {
                          dispatcher.removeFirst(3);
                          dispatcher.add(4, 0);
                      }
                  }),
              2);
    EXPECT_EQ(calls, "B") << "the count of D moved, but B removed it before its turn; E waits";
    EXPECT_FALSE(dispatcher.contains(3));

    EXPECT_EQ(poll(nothingElse), 1);
    EXPECT_EQ(calls, "E") << "E started from the count it was added with";
}
