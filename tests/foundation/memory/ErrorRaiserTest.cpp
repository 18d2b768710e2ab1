/*
 * Checks the text and level that raiseArgumentError passes to an ErrorRaiser, and that an
 * exhausted pool makes it throw before anything is raised.
 */
#include "foundation/memory/ErrorRaiser.h"
#include "foundation/memory/MemoryPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Keeps a copy of each message as a std::string, so the records do not depend on how long the
// caller's text lives.
struct RecordingRaiser : console::ErrorRaiser
{
    void raiseError(const char* message, int level) override { raised.emplace_back(message, level); }
    std::vector<std::pair<std::string, int>> raised;
};

TEST(ErrorRaiser, AnArgumentErrorNamesTheArgumentAndKeepsTheLevel)
{
    rt::MemoryPool pool(1 << 16);
    RecordingRaiser raiser;

    console::raiseArgumentError("steps", "must be above 0", pool, raiser, 1);
    // Empty parts leave the fixed wording in place, quotes and colon included.
    console::raiseArgumentError("", "", pool, raiser, 0);

    EXPECT_EQ(raiser.raised, (std::vector<std::pair<std::string, int>>{
                                 {"error at 'steps': must be above 0", 1}, {"error at '': ", 0}}));
}

TEST(ErrorRaiser, AnExhaustedPoolRaisesNothing)
{
    rt::MemoryPool pool(1 << 16);
    std::vector<void*> taken;

    try
    {
        // Small requests repeated until one fails use up the pool, so that no room is left to
        // build the message.
        for (;;)
            taken.push_back(pool.allocate(16));
    }
    catch (const rt::AllocError&)
    {
    }

    RecordingRaiser raiser;
    // The pool's own exception must reach the caller, and raiseError must not have been called
    // with a partial text.
    EXPECT_THROW(console::raiseArgumentError("x", "y", pool, raiser, 1), rt::AllocError);
    EXPECT_TRUE(raiser.raised.empty());

    for (auto* p : taken)
        pool.deallocate(p);
}

} // namespace
