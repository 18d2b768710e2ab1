#include "widgets/perframe/PerFrame.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
struct Recorder : PerFrame::Listener
{
    Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void onFrame() override
    {
        log.push_back(name);
        if (action)
            action();
    }

    std::vector<std::string>& log;
    std::string name;
    std::function<void()> action;
};
} // namespace

TEST(PerFrame, CallsEveryListenerOncePerTickInOrder)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b");
    PerFrame frames(false);
    frames.addListener(&a);
    frames.addListener(&b);
    frames.tick();
    frames.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b"}));
}

TEST(PerFrame, RemovalsDuringATickAreSafeAndAdditionsWaitForTheNext)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    PerFrame frames(false);
    a.action = [&] {
        frames.removeListener(&a);
        frames.removeListener(&b);
        frames.addListener(&c);
    };
    frames.addListener(&a);
    frames.addListener(&b);
    frames.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    frames.tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST(PerFrame, TicksByItselfOnTheMessageThread)
{
    testsupport::MessageLoop loop;
    std::vector<std::string> log;
    Recorder a(log, "a");
    PerFrame frames;
    frames.addListener(&a);
    EXPECT_TRUE(loop.runUntil([&] { return log.size() >= 3; }, 5000));
    frames.removeListener(&a);
}
