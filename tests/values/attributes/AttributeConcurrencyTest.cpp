/*
 * Runs a second thread, standing in for the audio side, that keeps using an array, a grid or a row
 * cache while the test thread changes the underlying values. An atomic flag ends that thread's
 * loop, and the test joins it before checking the final state, so the checks themselves race with
 * nothing.
 */
#include "values/attributes/ArrayAttribute.h"
#include "values/actions/ArrayAttributeActions.h"
#include "values/grids/Bitgrid.h"
#include "values/actions/BitgridActions.h"
#include "values/grids/RowAttr.h"
#include "values/grids/RowCache.h"

#include "AttributeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The audio side reads and writes in place while the message side commits whole
// buffers: every read must see a buffer whose count matches its values.

TEST(AttributeConcurrency, theAudioSideSeesWholeArraysWhileResizesCommit)
{
    auto slot =
        std::make_shared<std::unique_ptr<attr::ArrayAttribute>>(std::make_unique<attr::ArrayAttribute>());
    auto accessor = std::make_shared<SlotAccessor<attr::ArrayAttribute>>(slot);
    auto& array = **slot;
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};

    std::thread audio(
        [&]
        {
            while (!done.load())
            {
                // The size is read and used within one ScopedWrite, so size - 1 has to stay a
                // valid index until the end of the pass. An out_of_range thrown here would leave
                // the thread function and end the process.
                attr::ArrayAttribute::ScopedWrite write(array);
                auto size = write.getSize();
                if (size > 0)
                {
                    write.set(size - 1, 1.0);
                    if (write.get(size - 1) != 1.0)
                        ++badReads;
                }
            }
        });

    for (int i = 0; i < 300; ++i)
    {
        // Sizes cycle from 1 to 40, and every third resize is undone, so restored buffers are
        // committed under the reader too.
        auto action = attr::makeSetArraySizeAction(accessor, 1 + i % 40);
        action->perform();
        if (i % 3 == 0)
            action->undo();
    }

    done = true;
    audio.join();
    EXPECT_EQ(badReads.load(), 0);
}

TEST(AttributeConcurrency, theAudioSideSetsCellsWhileDimensionsChange)
{
    auto slot = std::make_shared<std::unique_ptr<attr::Bitgrid>>(std::make_unique<attr::Bitgrid>());
    auto accessor = std::make_shared<SlotAccessor<attr::Bitgrid>>(slot);
    auto& grid = **slot;
    std::atomic<bool> done{false};

    std::thread audio(
        [&]
        {
            while (!done.load())
            {
                attr::Bitgrid::ScopedWrite write(grid);
                auto rows = write.getNumRows();
                auto columns = write.getNumColumns();
                // Reading and flipping the last cell under the same ScopedWrite relies on the
                // dimensions fetched above still holding.
                if (rows > 0 && columns > 0)
                    write.set(rows - 1, columns - 1, !write.get(rows - 1, columns - 1));
            }
        });

    for (int i = 0; i < 300; ++i)
        attr::makeSetDimensionsAction(accessor, 1 + i % 9, 1 + i % 37)->perform();

    done = true;
    audio.join();
    // The last pass has i = 299, and 299 % 9 is 2, so three rows remain.
    EXPECT_EQ(grid.getNumRows(), 1 + 299 % 9);
}

TEST(AttributeConcurrency, aCacheRefreshedDuringChangesEndsWithTheLastValues)
{
    FixedRange range(0, 127, 1);
    RowAttr row(2, range, 0);
    RowCache cache(2);
    std::atomic<bool> done{false};

    std::thread audio(
        [&]
        {
            while (!done.load())
                cache.update(row, 1024);
        });

    for (int round = 1; round <= 20; ++round)
        for (int step = 0; step < 1024; ++step)
            row.setValue(step, round);

    done = true;
    audio.join();

    // The thread's last update may have begun before the final writes, so one more is needed after
    // the join, when nothing else touches the cache.
    cache.update(row, 1024);
    for (int step = 0; step < 1024; ++step)
        ASSERT_EQ(cache.getData()[step], 20) << step;
}
