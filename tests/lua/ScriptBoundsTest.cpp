/*
 * Runs hostile or awkward Lua scripts in a script module and checks that each call ends in time,
 * is reported on the console and leaves the module in the expected state. The largest test walks a
 * table of scripts, turns each row into source text, and times three calls per row from outside
 * against the running deadline. The remaining tests take one bound at a time, switching the
 * deadline off with a null clock or forcing it with a clock that runs ahead, so that it is clear
 * which limit ended the call. The scripts start afresh in a new rig, but the clock counters are
 * shared by the whole process, so the read counter is zeroed before it is used as evidence.
 */
#include "ModuleRig.h"

#include "support/HeapCounter.h"
#include "values/attributes/PodAttrBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace
{
using luatest::joined;
using luatest::ModuleRig;

/** The real clock, so that the deadline bounds real work; counts its reads. */
std::atomic<int> clockReads{0};

std::int64_t countingClock() noexcept
{
    ++clockReads;
    return lua::Engine::steadyNanoseconds();
}

/** A clock that moves on a millisecond at every read. */
std::int64_t hurriedClock() noexcept
{
    // Time carries on from one module to the next, so just the differences between reads mean
    // anything. With a deadline of 3000000 ns, about three further reads use it up, however fast
    // the machine is.
    static std::atomic<std::int64_t> now{0};
    return now += 1000000;
}

std::int64_t nanosecondsOf(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// Matches a part of a line, so a row can name the telling words and leave out the rest of the
// message.
bool contains(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

// The tests find these words both when the deadline ends a call and when the deadline is off and
// the instruction allowance does, so the text alone doesn't tell which of the two struck.
constexpr const char* stopped = "exceeded its time allowance";

/** Where a row's body runs. */
enum class Callback
{
    // The order must stay in step with the names array in scriptOf, which is indexed by the
    // enumerator's value.
    tick,
    receive,
    reset
};

struct HostileCase
{
    const char* name;
    Callback callback;
    const char* topLevel; ///< runs at load, under the loading allowance and without a deadline
    // Becomes the body of the chosen callback; in a receive it can use the parameters i and v.
    const char* body;
    // In bytes, and large enough for what topLevel builds: the rows that keep a million entries
    // ask for 32 MiB, while plain loops manage with 1 MiB.
    int poolSize;
    // Rows written with false or true mean 0 and 1 here.
    int feedBack;         ///< 1: data outlet 1 cabled to inlet 1; 2: MIDI outlet 2 to inlet 2
    const char* expected; ///< a part of a console line, or null for any error of the module
};

// Many rows spend their time inside a single library call, such as math.maxinteger repetitions of
// an empty string, where the interpreter executes no Lua instructions, so counting instructions
// alone would not end them. Others fail on memory: 2^40 bytes cannot fit a pool of 2^20. The loop
// of 8e6 turns covers the opposite case, cheap instructions that the allowance permits but the
// deadline does not.
const HostileCase hostileCases[] = {
    {"repeating nothing", Callback::tick, "", "while true do string.rep('', math.maxinteger) end", 1 << 20,
     false, stopped},
    {"a terabyte string", Callback::tick, "", "local s = string.rep('x', 2^40)", 1 << 20, false,
     "not enough memory"},
    {"moving 2^40 indices", Callback::tick, "", "table.move({}, 1, 2^40, 2)", 1 << 20, false, stopped},
    {"sorting a million entries", Callback::tick,
     "big = {} for i = 1, 1e6 do big[i] = (i * 7919) % 1000003 end", "while true do table.sort(big) end",
     32 << 20, false, stopped},
    {"utf8.len of 400 kB", Callback::tick, "text = string.rep('\\u{e9}', 200000)",
     "while true do utf8.len(text) end", 4 << 20, false, stopped},
    {"collecting a full pool", Callback::tick,
     "junk = {} for i = 1, 1000 do local t = {} for j = 1, 1000 do t[j] = j end junk[i] = t end",
     "while true do collectgarbage('collect') end", 32 << 20, false, stopped},
    {"catching errors in a loop", Callback::tick, "", "while true do pcall(error, 'x') end", 1 << 20, false,
     stopped},
    {"unpacking half a million elements", Callback::tick, "t = {} for i = 1, 500000 do t[i] = i end",
     "while true do local n = select('#', table.unpack(t)) end", 32 << 20, false, stopped},
    {"inserting at the front", Callback::tick, "big = {} for i = 1, 1e6 do big[i] = i end",
     "while true do table.insert(big, 1, 0) end", 32 << 20, false, stopped},
    {"concatenating what a metamethod answers", Callback::tick, "",
     "table.concat(setmetatable({}, {__index = rawlen}), '', 1, 2^40)", 1 << 20, false, stopped},
    {"a loop inside the instruction allowance", Callback::tick, "", "for i = 1, 8e6 do end", 1 << 20, false,
     stopped},
    {"megabytes between two counts", Callback::tick, "",
     "local s = {} for i = 1, 8 do s[i] = string.rep('x', 1 << 20) .. i end", 32 << 20, false, stopped},
    {"a runaway reset", Callback::reset, "", "while true do end", 1 << 20, false, stopped},
    {"a runaway receive", Callback::receive, "", "while true do end", 1 << 20, false, stopped},
    {"a value sent back to itself with work", Callback::receive, "",
     "for k = 1, 1e5 do end tav.module.outlets[1]:send(v)", 1 << 20, true, stopped},
    {"a value sent back to itself at once", Callback::receive, "", "tav.module.outlets[1]:send(v)", 1 << 20,
     true, nullptr},
    {"a note sent back to itself", Callback::tick,
     "function tav.module.receive(i, v) tav.module.outlets[2]:send(v) end",
     "tav.module.outlets[2]:send(tav.noteon.new(60, 100, 1))", 1 << 20, 2, nullptr},
};

std::string scriptOf(const HostileCase& c)
{
    static const char* const names[] = {"tick", "receive", "reset"};
    const char* arguments = c.callback == Callback::receive ? "(i, v)" : "()";
    // The line breaks keep topLevel, header and body apart as statements. A receive row gives its
    // topLevel, then "function tav.module.receive(i, v)", the body and "end", each on a line of
    // its own.
    return std::string(c.topLevel) + "\nfunction tav.module." + names[static_cast<int>(c.callback)] +
           arguments + "\n" + c.body + "\nend";
}

} // namespace

TEST(ScriptBounds, NoCallIntoAHostileScriptOutlastsItsDeadline)
{
    // Room for what follows a stop (reporting it, the collection Lua runs when an allocation
    // is refused) and for a busy machine's scheduling; unbounded calls take seconds.
    constexpr std::int64_t slack = 25000000;
    const std::int64_t deadline = lua::Engine::runningDeadline;

    for (const auto& c : hostileCases)
    {
        // A new module for each row, so that a suspension, an error or a filled pool does not
        // carry over to the next script.
        ModuleRig rig;
        // Cables, clock and pool size are set before the script, because its top level already
        // runs at load and needs the pool of its row.
        rig.connect(c.feedBack == 1, c.feedBack == 2);
        rig.op.setDeadline(countingClock, deadline);
        dynamic_cast<AttrInt&>(*rig.op.findPersistable("poolSize")).setValue(c.poolSize);
        rig.setScript(scriptOf(c));
        ASSERT_NE(rig.op.getEngine(), nullptr) << c.name << ": " << joined(rig.console());

        std::int64_t longest = 0;
        // Zeroed after the load, so that the check at the end counts just the reads made during
        // the three calls.
        clockReads = 0;

        // The first call is a tick in every row. Receive rows then send the value 1 twice. The
        // reset row defines no tick function and still must end in an error, so its reset is
        // reached through the tick.
        for (int call = 0; call < 3; ++call)
        {
            const auto start = std::chrono::steady_clock::now();

            if (c.callback == Callback::receive && call > 0)
                rig.receive(0, rig.engine.factory.makeInt(1));
            else
                rig.tick();

            // The bound holds for each call by itself, so the longest one is kept and not the sum.
            longest = std::max(longest, nanosecondsOf(std::chrono::steady_clock::now() - start));
        }

        const auto texts = rig.console();
        EXPECT_TRUE(rig.op.hasError()) << c.name;

        if (c.expected != nullptr)
        {
            EXPECT_TRUE(contains(texts, c.expected)) << c.name << ": " << joined(texts);
        }

        EXPECT_LE(longest, deadline + slack) << c.name << ": " << joined(texts);
        EXPECT_GT(clockReads.load(), 0) << c.name << ": the calls ran on the module's clock";
    }
}

TEST(ScriptBounds, TheDeadlineStopsACallTheAllowanceWouldLetRun)
{
    const char* script = "function tav.module.tick() for i = 1, 3e6 do end print('done') end";

    ModuleRig unhurried;
    // A null clock with a deadline of 0 turns the deadline off. The script must then finish its
    // 3e6 turns and print, which shows that the instruction allowance is not what stops the second
    // module.
    unhurried.op.setDeadline(nullptr, 0);
    unhurried.setScript(script);
    unhurried.tick();
    EXPECT_EQ(unhurried.console(), std::vector<std::string>{"done"});

    ModuleRig hurried;
    hurried.op.setDeadline(hurriedClock, 3000000);
    hurried.setScript(script);
    hurried.tick();
    const auto texts = hurried.console();
    EXPECT_TRUE(contains(texts, stopped)) << joined(texts);
    EXPECT_TRUE(contains(texts, LuaScriptOperator::suspendedMessage)) << joined(texts);
    EXPECT_TRUE(hurried.op.isSuspended());
}

// The value 1 makes the script hang and 2 lets it return, while n numbers the receives that ran.
// The first receive prints 1, and the second prints 2 before it is stopped.
TEST(ScriptBounds, ARunawayReceiveSuspendsReceiveUntilAResetSucceeds)
{
    ModuleRig rig;
    rig.setScript(
        "n = 0\n"
        "function tav.module.reset() n = 0 end\n"
        "function tav.module.receive(i, v) n = n + 1 print(n) if v == 1 then while true do end end end");
    rig.tick();
    EXPECT_TRUE(rig.receive(0, rig.engine.factory.makeInt(2)));
    EXPECT_FALSE(rig.receive(0, rig.engine.factory.makeInt(1)));
    EXPECT_TRUE(rig.op.isReceiveSuspended());

    for (int i = 0; i < 3; ++i)
        rig.receive(0, rig.engine.factory.makeInt(2));

    auto texts = rig.console();
    // Three values are refused after the stop, yet the message appears once: it is reported on
    // suspension and not for each refused value.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), LuaScriptOperator::suspendedMessage), 1)
        << joined(texts);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "2"), 1) << "no receive ran while suspended";

    // The script's own reset puts n back to 0, which is why the next receive prints 1 and not 3.
    rig.op.resetRunState();
    EXPECT_FALSE(rig.op.isReceiveSuspended());
    EXPECT_TRUE(rig.receive(0, rig.engine.factory.makeInt(2)));
    EXPECT_EQ(rig.console(), std::vector<std::string>{"1"});
}

TEST(ScriptBounds, ANestedReceiveRunsOnWhatIsLeftOfTheOuterCall)
{
    // Each receive alone fits its allowance; the chain of them does not.
    ModuleRig rig;
    rig.connect(true);
    // With the deadline off, the instruction allowance is the one limit left. Depth 2 begins after
    // 4e6 loop turns, depth 3 after 8e6 and depth 4 would need 12e6, which is more than the outer
    // call may spend.
    rig.op.setDeadline(nullptr, 0);
    rig.setScript("depth = 0\n"
                  "function tav.module.receive(i, v)\n"
                  "  depth = depth + 1 print(depth)\n"
                  "  for k = 1, 4e6 do end\n"
                  "  tav.module.outlets[1]:send(v)\n"
                  "end");
    rig.tick();
    rig.receive(0, rig.engine.factory.makeInt(1));
    const auto texts = rig.console();
    EXPECT_TRUE(contains(texts, stopped)) << joined(texts);
    EXPECT_TRUE(contains(texts, "2")) << joined(texts);
    EXPECT_FALSE(contains(texts, "4")) << "the third nested receive should have found nothing left";
}

TEST(ScriptBounds, StoppedAndReportedWithoutTheGeneralHeap)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "the allocation hooks are not built into this configuration";

    for (const char* script :
         {"function tav.module.tick() error('boom') end", "function tav.module.tick() while true do end end",
          "function tav.module.receive(i, v) while true do end end"})
    {
        ModuleRig rig;
        rig.setScript(script);
        rig.tick();
        // The first round stays outside the count, so that whatever a module allocates once, at
        // load or at its first failure, is already in place.
        rig.op.resetRunState();

        HeapCounter counter;
        // Lifts any suspension again, so the counted calls really enter the script and fail there
        // instead of being refused.
        rig.op.resetRunState();
        rig.tick();
        rig.receive(0, rig.engine.factory.makeInt(1));
        EXPECT_EQ(counter.allocations(), 0) << script;
        // Read after the allocation check, because building the list of strings uses the general
        // heap itself.
        EXPECT_GE(rig.console().size(), 1u) << script;
    }
}

TEST(ScriptBounds, TheSandboxOffersNoWayToDumpAFunction)
{
    ModuleRig rig;
    // A string value finds its methods through the string metatable, so the function has to be
    // absent on that path as well as in the library table.
    rig.setScript("function tav.module.tick() print(string.dump, ('').dump) end");
    rig.tick();
    EXPECT_EQ(rig.console(), std::vector<std::string>{"nil nil"});
}

TEST(ScriptBounds, BoundedLibraryFunctionsAnswerAsLuasOwn)
{
    // Overlapping moves show the copy direction: moving 1 to 4 up by one must give 1,1,2,3,4,
    // where copying from the front would give 1,1,1,1,1. In the insert and remove row the table
    // grows to 0,1,2,3,9, then loses 1 and 9, which leaves 0,2,3. The empty result of rep(0)
    // accounts for the double space in its row.
    const std::pair<const char*, const char*> cases[] = {
        {"local t = {5, 3, 9, 1} table.sort(t) return table.concat(t, ',')", "1,3,5,9"},
        {"local t = {5, 3, 9, 1} table.sort(t, function(x, y) return x > y end) return table.concat(t, ',')",
         "9,5,3,1"},
        {"return table.concat(table.move({1, 2, 3, 4, 5}, 1, 4, 2), ',')", "1,1,2,3,4"},
        {"return table.concat(table.move({1, 2, 3, 4, 5}, 2, 5, 1), ',')", "2,3,4,5,5"},
        {"return table.concat(table.move({1, 2, 3}, 1, 3, 2, {}), ',', 2, 4)", "1,2,3"},
        {"local t = {1, 2, 3} table.insert(t, 1, 0) table.insert(t, 9) "
         "return table.remove(t, 2), table.remove(t), table.concat(t, ',')",
         "1 9 0,2,3"},
        {"return table.unpack({1, 2, 3}, 2)", "2 3"},
        {"return select('#', table.unpack({}, 1, 3))", "3"},
        {"return pcall(table.unpack, {}, 1, 1e10)", "false too many results to unpack"},
        {"return ('ab'):rep(3, '-'), ('x'):rep(0), #string.rep('', 5)", "ab-ab-ab  0"},
        {"return utf8.len('h\\u{e9}llo'), utf8.len('\\xff')", "5 nil 1"},
        {"return collectgarbage('collect'), type(collectgarbage('count'))", "0 number"},
        {"return pcall(table.insert, {}, 5, 1)",
         "false bad argument #2 to 'table.insert' (position out of bounds)"},
    };

    for (const auto& [body, expected] : cases)
    {
        ModuleRig rig;
        rig.setScript(std::string("local function f() ") + body +
                      " end\n"
                      "function tav.module.tick() print(f()) end");
        rig.tick();
        // The bar closes each console line in the joined text, so the comparison also proves that
        // exactly one line was printed.
        EXPECT_EQ(joined(rig.console()), std::string(expected) + "|") << body;
    }
}

TEST(ScriptBounds, ContainersBuiltFromSharedHalvesCompareInLinearTime)
{
    // 40 levels of shared halves hold 2^40 paths to their leaf; a walk down every path never ends,
    // a linear one ends well inside a generous deadline even in a sanitizer's build.
    ModuleRig rig;
    rig.op.setDeadline(countingClock, 100000000);
    // Each call builds a new container, so the two sides are different objects and the comparison
    // has to look inside. Every level refers twice to the one below, in maps once under a tuple
    // key and once under 'r'. Equal leaves force a full walk, and 1 equals 1.0 as in plain Lua.
    rig.setScript(
        "function arrays(leaf) local a = tav.array.new(leaf)\n"
        "  for i = 1, 40 do a = tav.array.new(a, a) end return a end\n"
        "function tuples(leaf) local t = tav.tuple.new(leaf)\n"
        "  for i = 1, 40 do t = tav.tuple.new(t, 'x', t) end return t end\n"
        "function maps(leaf) local m = tav.map.new({k = leaf})\n"
        "  for i = 1, 40 do local n = tav.map.new() n:set(tav.tuple.new(i, 'l'), m) n:set('r', m) m = n end\n"
        "  return m end\n"
        "function tav.module.tick()\n"
        "  print(arrays(1) == arrays(1.0), arrays(1) == arrays(2), tuples('a') == tuples('a'),\n"
        "        tuples('a') == tuples('b'), maps(true) == maps(true), maps(true) == maps(false))\n"
        "end");
    rig.tick();
    EXPECT_EQ(rig.console(), std::vector<std::string>{"true false true false true false"});
    EXPECT_FALSE(rig.op.hasError());
}
