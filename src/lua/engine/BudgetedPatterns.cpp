/*
 * Searches strings with Lua patterns by backtracking and charges the work to the script's
 * allowance as it goes. The library functions at the end share one matcher, though find looks for
 * plain text directly. They fill a MatchState, call match at successive start positions and push
 * the captures left in the state. match walks the pattern and hands repeats and captures to
 * helpers that call back into it for the rest of the pattern, so their result is the end of the
 * whole match, or null. prepareState must run before any matching, and reprepareState before each
 * attempt.
 */
#include "lua/engine/BudgetedPatterns.h"

#include "lua/engine/Engine.h"

#include <cctype>
#include <cstring>

extern "C"
{
#include <lauxlib.h>
}

namespace lua
{
namespace
{

constexpr char escape = '%';
// A pattern with none of these characters can be searched for as plain text.
constexpr const char* specials = "^$*+?.([%-";
constexpr int maxCaptures = 32;
// Nested match calls use up the C++ stack, so their depth is capped; going past it raises "pattern
// too complex".
constexpr int maxRecursion = 200;
// Both markers are negative, so they cannot be mistaken for the length of a closed capture.
constexpr std::ptrdiff_t unfinishedCapture = -1;
constexpr std::ptrdiff_t positionCapture = -2;

/** Steps are charged to the allowance in batches of this many. */
constexpr int stepsPerCharge = 1024;

// Plain data without destructors: luaL_error does not return and may leave by a long jump, and
// gmatch keeps this struct in a userdata that has no finalizer. Slots of capture at or above level
// hold stale data.
struct MatchState
{
    const char* sourceStart;
    const char* sourceEnd;
    const char* patternEnd;
    lua_State* L;
    int depthLeft;
    int stepsLeft;
    int level;
    struct
    {
        const char* start;
        std::ptrdiff_t length;
    } capture[maxCaptures];
};

// Called wherever matching can repeat. The count starts at 1024, so the 1024th step brings it to 0
// and charges the whole batch; chargeAllowance may raise from here.
void step(MatchState& ms)
{
    if (--ms.stepsLeft <= 0)
    {
        ms.stepsLeft = stepsPerCharge;
        chargeAllowance(ms.L, stepsPerCharge);
    }
}

// Takes the digit character of a back-reference and returns its slot: '1' gives 0. "%0", a number
// not yet captured, or a capture still open, as in "(a%1)", raises.
int checkCapture(MatchState& ms, int l)
{
    l -= '1';

    if (l < 0 || l >= ms.level || ms.capture[l].length == unfinishedCapture)
        return luaL_error(ms.L, "invalid capture index %%%d", l + 1);

    return l;
}

// Searches from the newest slot down, so a ')' closes the innermost open capture. Closed captures
// and position captures are passed over.
int captureToClose(MatchState& ms)
{
    int level = ms.level;

    for (level--; level >= 0; level--)
        if (ms.capture[level].length == unfinishedCapture)
            return level;

    return luaL_error(ms.L, "invalid pattern capture");
}

// Returns the position just after one single-character item, where a repeat sign may stand: two on
// for "%a", past the ']' for a set, one on for a plain character.
const char* classEnd(MatchState& ms, const char* p)
{
    switch (*p++)
    {
    case escape:
        if (p == ms.patternEnd)
            luaL_error(ms.L, "malformed pattern (ends with '%%')");
        return p + 1;

    case '[':
        if (*p == '^')
            p++;

        // The first character is taken before ']' is looked for, so "[]]" is a set that holds ']'.
        // Skipping the character after '%' keeps "%]" from ending the set.
        do
        {
            if (p == ms.patternEnd)
                luaL_error(ms.L, "malformed pattern (missing ']')");

            if (*(p++) == escape && p < ms.patternEnd)
                p++;
        } while (*p != ']');

        return p + 1;

    default:
        return p;
    }
}

// c must be in the range of an unsigned char, as the character functions require. An upper-case
// class letter inverts the answer, so "%D" accepts non-digits; a character that names no class
// stands for itself, as in "%.".
bool matchClass(int c, int cl)
{
    bool result;

    switch (std::tolower(cl))
    {
    case 'a':
        result = std::isalpha(c);
        break;
    case 'c':
        result = std::iscntrl(c);
        break;
    case 'd':
        result = std::isdigit(c);
        break;
    case 'g':
        result = std::isgraph(c);
        break;
    case 'l':
        result = std::islower(c);
        break;
    case 'p':
        result = std::ispunct(c);
        break;
    case 's':
        result = std::isspace(c);
        break;
    case 'u':
        result = std::isupper(c);
        break;
    case 'w':
        result = std::isalnum(c);
        break;
    case 'x':
        result = std::isxdigit(c);
        break;
    default:
        return cl == c;
    }

    return std::isupper(cl) ? !result : result;
}

// p points at the '[' and ec at the closing ']'. The loop moves p before reading, which skips the
// '[' or the '^'.
bool matchSet(int c, const char* p, const char* ec)
{
    bool negate = false;

    if (*(p + 1) == '^')
    {
        negate = true;
        p++;
    }

    while (++p < ec)
    {
        if (*p == escape)
        {
            p++;

            if (matchClass(c, static_cast<unsigned char>(*p)))
                return !negate;
        }
        else if (*(p + 1) == '-' && p + 2 < ec)
        {
            // A range needs an end before the ']'. In "[a-z]" p moves on to 'z' and c is tested
            // between 'a' and 'z'; in "[a-]" the '-' is an ordinary member.
            p += 2;

            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p))
                return !negate;
        }
        else if (static_cast<unsigned char>(*p) == c)
        {
            return !negate;
        }
    }

    return negate;
}

bool singleMatch(MatchState& ms, const char* s, const char* p, const char* ep)
{
    // Nothing matches at the end of the source, which is also what stops the repeat loops there.
    if (s >= ms.sourceEnd)
        return false;

    const int c = static_cast<unsigned char>(*s);

    switch (*p)
    {
    case '.':
        return true;
    case escape:
        return matchClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[':
        return matchSet(c, p, ep - 1);
    default:
        return static_cast<unsigned char>(*p) == c;
    }
}

const char* match(MatchState& ms, const char* s, const char* p);

// p points at the two delimiters after "%b". For "()" on "(a(b)c)d" the count goes 1, 2, 1, 0 and
// the result is the position of 'd'.
const char* matchBalance(MatchState& ms, const char* s, const char* p)
{
    if (p >= ms.patternEnd - 1)
        luaL_error(ms.L, "malformed pattern (missing arguments to '%%b')");

    if (*s != *p)
        return nullptr;

    const int open = *p, close = *(p + 1);
    int count = 1;

    while (++s < ms.sourceEnd)
    {
        step(ms);

        // The closing character is tested first, so with equal delimiters, as in "%b||", the
        // second one ends the match.
        if (*s == close)
        {
            if (--count == 0)
                return s + 1;
        }
        else if (*s == open)
        {
            count++;
        }
    }

    return nullptr;
}

// Greedy repeat: counts as many repetitions as fit, then gives them back one by one until the rest
// of the pattern matches. For "a*ab" on "aaab" it counts 3, fails, and succeeds with 2.
const char* maxExpand(MatchState& ms, const char* s, const char* p, const char* ep)
{
    // Signed, because the loop below ends when the count drops to -1, after zero repetitions have
    // been tried.
    std::ptrdiff_t i = 0;

    while (singleMatch(ms, s + i, p, ep))
    {
        step(ms);
        i++;
    }

    while (i >= 0)
    {
        step(ms);

        if (const char* result = match(ms, s + i, ep + 1))
            return result;

        i--;
    }

    return nullptr;
}

// Shortest repeat: tries the rest of the pattern first and takes one more character only when that
// fails. "<.->" on "<a><b>" therefore stops at "<a>".
const char* minExpand(MatchState& ms, const char* s, const char* p, const char* ep)
{
    for (;;)
    {
        step(ms);

        if (const char* result = match(ms, s, ep + 1))
            return result;

        if (!singleMatch(ms, s, p, ep))
            return nullptr;

        s++;
    }
}

// p is already past the opening bracket. The capture stays on the list only if the rest of the
// pattern matches; otherwise its slot is released so that another branch can use it.
const char* startCapture(MatchState& ms, const char* s, const char* p, std::ptrdiff_t what)
{
    if (ms.level >= maxCaptures)
        luaL_error(ms.L, "too many captures");

    ms.capture[ms.level].start = s;
    ms.capture[ms.level].length = what;
    ms.level++;

    const char* result = match(ms, s, p);

    if (result == nullptr)
        ms.level--;

    return result;
}

// Closes a capture on trial and reopens it when the rest fails, so that backtracking can close it
// elsewhere. In "(a*)a" on "aa" it first closes after both letters, then again after one.
const char* endCapture(MatchState& ms, const char* s, const char* p)
{
    const int l = captureToClose(ms);
    ms.capture[l].length = s - ms.capture[l].start;

    const char* result = match(ms, s, p);

    if (result == nullptr)
        ms.capture[l].length = unfinishedCapture;

    return result;
}

const char* matchCapture(MatchState& ms, const char* s, int l)
{
    l = checkCapture(ms, l);
    // A position capture's -2 turns into a huge size here, so a back-reference to one fails the
    // length test below and never reaches the comparison.
    const auto length = static_cast<std::size_t>(ms.capture[l].length);

    if (static_cast<std::size_t>(ms.sourceEnd - s) >= length &&
        std::memcmp(ms.capture[l].start, s, length) == 0)
        return s + length;

    return nullptr;
}

// Returns the end of the match of the pattern from p on, starting at s, or null. Each return must
// give back the depth taken on entry; paths that raise need not, as the attempt is over. Plain
// characters advance in the loop instead of nesting, so long literal patterns do not use up the
// depth.
const char* match(MatchState& ms, const char* s, const char* p)
{
    if (ms.depthLeft-- == 0)
        luaL_error(ms.L, "pattern too complex");

    step(ms);

    while (p != ms.patternEnd)
    {
        switch (*p)
        {
        case '(':
            // "()" records a position and takes no text. The helper matches all that remains of
            // the pattern, so its result is returned as it is.
            s = *(p + 1) == ')' ? startCapture(ms, s, p + 2, positionCapture)
                                : startCapture(ms, s, p + 1, unfinishedCapture);
            ms.depthLeft++;
            return s;

        case ')':
            s = endCapture(ms, s, p + 1);
            ms.depthLeft++;
            return s;

        case '$':
            // '$' is an anchor only as the last character of the pattern; elsewhere it leaves the
            // switch and is matched literally.
            if (p + 1 != ms.patternEnd)
                break;

            s = s == ms.sourceEnd ? s : nullptr;
            ms.depthLeft++;
            return s;

        case escape:
            switch (*(p + 1))
            {
            case 'b':
                s = matchBalance(ms, s, p + 2);

                if (s != nullptr)
                {
                    // Skips "%b" and its two delimiters.
                    p += 4;
                    continue;
                }

                ms.depthLeft++;
                return nullptr;

            case 'f':
            {
                p += 2;

                if (*p != '[')
                    luaL_error(ms.L, "missing '[' after '%%f' in pattern");

                const char* ep = classEnd(ms, p);
                // Both edges of the source count as a zero character. "%f[%w]" thus matches at the
                // start of "the": the zero is outside the set and 't' is inside. No text is
                // consumed.
                const int previous = s == ms.sourceStart ? '\0' : static_cast<unsigned char>(*(s - 1));
                const int current = s < ms.sourceEnd ? static_cast<unsigned char>(*s) : '\0';

                if (!matchSet(previous, p, ep - 1) && matchSet(current, p, ep - 1))
                {
                    p = ep;
                    continue;
                }

                ms.depthLeft++;
                return nullptr;
            }

            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                s = matchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));

                if (s != nullptr)
                {
                    p += 2;
                    continue;
                }

                ms.depthLeft++;
                return nullptr;

            default:
                break;
            }
            break;

        default:
            break;
        }

        // ep may be the pattern's end, where the terminating zero of a Lua string is read and
        // counts as no repeat sign.
        const char* ep = classEnd(ms, p);

        if (!singleMatch(ms, s, p, ep))
        {
            // These three signs allow zero repetitions, so a failed character just moves on past
            // the item with s unchanged.
            if (*ep == '*' || *ep == '?' || *ep == '-')
            {
                p = ep + 1;
                continue;
            }

            s = nullptr;
        }
        else
        {
            switch (*ep)
            {
            case '?':
                // Tries with the character first; if the rest fails, the loop goes on without it.
                if (const char* result = match(ms, s + 1, ep + 1))
                {
                    s = result;
                }
                else
                {
                    p = ep + 1;
                    continue;
                }
                break;

            case '+':
                // The first repetition has just been matched, so zero further ones are enough for
                // '+'.
                s = maxExpand(ms, s + 1, p, ep);
                break;

            case '*':
                s = maxExpand(ms, s, p, ep);
                break;

            case '-':
                s = minExpand(ms, s, p, ep);
                break;

            default:
                s++;
                p = ep;
                // This path goes round the loop without calling match again, so it has to count
                // its own step.
                step(ms);
                continue;
            }
        }

        ms.depthLeft++;
        return s;
    }

    ms.depthLeft++;
    return s;
}

//==============================================================================
void pushOneCapture(MatchState& ms, int i, const char* s, const char* e)
{
    // With no captures, index 0 stands for the whole match from s to e; any other missing index
    // raises.
    if (i >= ms.level)
    {
        if (i == 0)
            lua_pushlstring(ms.L, s, static_cast<std::size_t>(e - s));
        else
            luaL_error(ms.L, "invalid capture index %%%d", i + 1);
        return;
    }

    const auto length = ms.capture[i].length;

    // Reached when the pattern ends with a bracket still open, as in "(a".
    if (length == unfinishedCapture)
        luaL_error(ms.L, "unfinished capture");

    if (length == positionCapture)
        lua_pushinteger(ms.L, (ms.capture[i].start - ms.sourceStart) + 1);
    else
        lua_pushlstring(ms.L, ms.capture[i].start, static_cast<std::size_t>(length));
}

// Returns how many values were pushed. A null s means that the whole match is not wanted in place
// of missing captures.
int pushCaptures(MatchState& ms, const char* s, const char* e)
{
    const int count = (ms.level == 0 && s != nullptr) ? 1 : ms.level;
    luaL_checkstack(ms.L, count, "too many captures");

    for (int i = 0; i < count; i++)
        pushOneCapture(ms, i, s, e);

    return count;
}

// strpbrk stops at a zero byte, which a Lua pattern may contain, so the search resumes after each
// one. In the three bytes 'a', zero, '%', the second round starts at index 2 and finds the '%'.
bool hasNoSpecials(const char* p, std::size_t length)
{
    std::size_t upto = 0;

    do
    {
        if (std::strpbrk(p + upto, specials) != nullptr)
            return false;

        upto += std::strlen(p + upto) + 1;
    } while (upto <= length);

    return true;
}

void prepareState(MatchState& ms, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp)
{
    ms.L = L;
    ms.depthLeft = maxRecursion;
    ms.stepsLeft = stepsPerCharge;
    ms.sourceStart = s;
    ms.sourceEnd = s + ls;
    ms.patternEnd = p + lp;
    ms.level = 0;
}

// Drops the captures of the attempt before. stepsLeft is left alone on purpose, so that the steps
// of many short attempts add up to a charge.
void reprepareState(MatchState& ms)
{
    ms.level = 0;
    ms.depthLeft = maxRecursion;
}

// Turns a position counted from the end into one counted from 1. With length 5, -2 gives 4 and -9
// gives 0.
lua_Integer startPosition(lua_Integer position, std::size_t length)
{
    if (position >= 0)
        return position;

    // The unsigned subtraction gets the magnitude without overflowing on the smallest integer.
    if (0u - static_cast<std::size_t>(position) > length)
        return 0;

    return static_cast<lua_Integer>(length) + position + 1;
}

const char* findPlain(const char* s, std::size_t ls, const char* p, std::size_t lp)
{
    if (lp == 0)
        return s;

    // Also keeps the subtraction below from wrapping round.
    if (lp > ls)
        return nullptr;

    for (const char* end = s + ls - lp; s <= end; ++s)
        if (std::memcmp(s, p, lp) == 0)
            return s;

    return nullptr;
}

// find answers the start and end positions followed by the captures; match answers the captures,
// or the whole match when there are none. Both answer nil on failure.
int findOrMatch(lua_State* L, bool find)
{
    std::size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    lua_Integer init = startPosition(luaL_optinteger(L, 3, 1), ls);

    if (init < 1)
        init = 1;

    // One past the last character is still a valid start, because an empty match fits there.
    if (init > static_cast<lua_Integer>(ls) + 1)
    {
        lua_pushnil(L);
        return 1;
    }

    if (find && (lua_toboolean(L, 4) || hasNoSpecials(p, lp)))
    {
        // A plain search costs as much as a match; charged the same way.
        chargeAllowance(L, static_cast<std::int64_t>(ls - static_cast<std::size_t>(init) + 1));

        if (const char* found = findPlain(s + init - 1, ls - static_cast<std::size_t>(init) + 1, p, lp))
        {
            lua_pushinteger(L, (found - s) + 1);
            // The end is inclusive, so an empty pattern found at position 4 answers 4 and 3.
            lua_pushinteger(L, static_cast<lua_Integer>((found - s) + lp));
            return 2;
        }
    }
    else
    {
        MatchState ms;
        const char* s1 = s + init - 1;
        const bool anchor = *p == '^';

        if (anchor)
        {
            p++;
            lp--;
        }

        prepareState(ms, L, s, ls, p, lp);

        // The loop test reads s1 before advancing it, so the end of the source is tried too. An
        // anchored pattern gets one attempt.
        do
        {
            reprepareState(ms);

            if (const char* e = match(ms, s1, p))
            {
                if (find)
                {
                    lua_pushinteger(L, (s1 - s) + 1);
                    lua_pushinteger(L, e - s);
                    return pushCaptures(ms, nullptr, nullptr) + 2;
                }

                return pushCaptures(ms, s1, e);
            }
        } while (s1++ < ms.sourceEnd && !anchor);
    }

    lua_pushnil(L);
    return 1;
}

int stringFind(lua_State* L)
{
    return findOrMatch(L, true);
}

int stringMatch(lua_State* L)
{
    return findOrMatch(L, false);
}

/** The state of one gmatch loop, a userdata kept alive by the iterator. */
struct GMatchState
{
    const char* source;
    const char* pattern;
    const char* lastMatch;
    MatchState ms;
};

int gmatchStep(lua_State* L)
{
    auto* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    // The iterator may be called from another coroutine than the one that made it, and errors,
    // charges and results belong to the caller's state.
    gm->ms.L = L;

    for (const char* src = gm->source; src <= gm->ms.sourceEnd; src++)
    {
        reprepareState(gm->ms);
        const char* e = match(gm->ms, src, gm->pattern);

        // Refuses a match that ends where the last one did. With "a*" on "ab", the first call
        // gives "a"; the empty match before 'b' is skipped and the one at the end is given.
        if (e != nullptr && e != gm->lastMatch)
        {
            gm->source = gm->lastMatch = e;
            return pushCaptures(gm->ms, src, e);
        }
    }

    return 0;
}

// A leading '^' gets no special handling here, so it matches a literal '^'.
int stringGmatch(lua_State* L)
{
    std::size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    // Leaves just the two strings, which become the first upvalues below. The state points into
    // their bytes, so the closure must keep them alive along with the userdata.
    lua_settop(L, 2);

    auto* gm = static_cast<GMatchState*>(lua_newuserdata(L, sizeof(GMatchState)));
    prepareState(gm->ms, L, s, ls, p, lp);
    gm->source = s;
    gm->pattern = p;
    gm->lastMatch = nullptr;
    lua_pushcclosure(L, gmatchStep, 3);
    return 1;
}

void addString(MatchState& ms, luaL_Buffer& b, const char* s, const char* e)
{
    std::size_t l = 0;
    lua_State* L = ms.L;
    // Converts a number to a string in place, in its stack slot, so later replacements find a
    // string there.
    const char* news = lua_tolstring(L, 3, &l);

    for (std::size_t i = 0; i < l; i++)
    {
        if (news[i] != escape)
        {
            luaL_addchar(&b, news[i]);
            continue;
        }

        // After a '%' at the very end this reads the string's terminating zero, which is neither a
        // digit nor '%' and so raises.
        i++;

        if (!std::isdigit(static_cast<unsigned char>(news[i])))
        {
            if (news[i] != escape)
                luaL_error(L, "invalid use of '%c' in replacement string", escape);

            luaL_addchar(&b, news[i]);
        }
        else if (news[i] == '0')
        {
            luaL_addlstring(&b, s, static_cast<std::size_t>(e - s));
        }
        else
        {
            // "%1" with no captures in the pattern gives the whole match.
            pushOneCapture(ms, news[i] - '1', s, e);
            // Adds a second, string form on top, needed for position captures, which are integers;
            // the value below it is removed so that the buffer call leaves the stack as it was.
            luaL_tolstring(L, -1, nullptr);
            lua_remove(L, -2);
            luaL_addvalue(&b);
        }
    }
}

// Appends the replacement for one match. A function is called with the captures, and a table is
// looked up by the first one, or by the whole match if there are none.
void addValue(MatchState& ms, luaL_Buffer& b, const char* s, const char* e, int replacementType)
{
    lua_State* L = ms.L;

    switch (replacementType)
    {
    case LUA_TFUNCTION:
    {
        lua_pushvalue(L, 3);
        const int count = pushCaptures(ms, s, e);
        lua_call(L, count, 1);
        break;
    }

    case LUA_TTABLE:
        pushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;

    default:
        addString(ms, b, s, e);
        return;
    }

    // A nil or false result keeps the matched text unchanged.
    if (!lua_toboolean(L, -1))
    {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
    }
    else if (!lua_isstring(L, -1))
    {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }

    luaL_addvalue(&b);
}

int stringGsub(lua_State* L)
{
    std::size_t srcl = 0, lp = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checklstring(L, 2, &lp);
    const char* lastMatch = nullptr;
    const int replacementType = lua_type(L, 3);
    // The default cannot cut the work short: there is at most one match for each character and one
    // at the end.
    const lua_Integer maxReplacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
    const bool anchor = *p == '^';
    lua_Integer count = 0;

    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");

    luaL_Buffer b;
    luaL_buffinit(L, &b);

    if (anchor)
    {
        p++;
        lp--;
    }

    MatchState ms;
    prepareState(ms, L, src, srcl, p, lp);

    while (count < maxReplacements)
    {
        reprepareState(ms);
        const char* e = match(ms, src, p);

        // As in gmatch, an empty match right after the last one is refused. "%w*" on "abc"
        // replaces the whole text once and not again at the end.
        if (e != nullptr && e != lastMatch)
        {
            count++;
            addValue(ms, b, src, e, replacementType);
            src = lastMatch = e;
        }
        else if (src < ms.sourceEnd)
        {
            // No match here, so one character is copied and the next start is tried.
            luaL_addchar(&b, *src++);
        }
        else
        {
            break;
        }

        if (anchor)
            break;
    }

    // Copies what was not searched, after an anchored attempt or once the replacement limit is
    // reached.
    luaL_addlstring(&b, src, static_cast<std::size_t>(ms.sourceEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, count);
    return 2;
}

} // namespace

void installBudgetedPatterns(lua_State* L, int table)
{
    // A relative index would point elsewhere once a function is pushed.
    table = lua_absindex(L, table);
    const luaL_Reg functions[] = {{"find", stringFind},
                                  {"match", stringMatch},
                                  {"gmatch", stringGmatch},
                                  {"gsub", stringGsub},
                                  {nullptr, nullptr}};

    for (const auto* f = functions; f->name != nullptr; ++f)
    {
        lua_pushcfunction(L, f->func);
        lua_setfield(L, table, f->name);
    }
}

} // namespace lua
