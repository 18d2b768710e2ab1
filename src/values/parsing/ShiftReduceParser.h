#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace vm::detail
{

/**
    The skeleton of the value grammars' shift-reduce parsers: the stack, bounded
    at stackCapacity entries and never grown, with its bottom entry; failure and
    acceptance; and the token stream that runs a scanner into the parser.

    A grammar derives from it as ShiftReduceParser<Grammar, Entry, Result, Token>:
    Entry is its stack entry (with an int `symbol`, 0 at the bottom), Result what
    an accepted parse gives, Token what one token is fed as. It provides
    `void take(Token)`, its reductions and shift for one token, which build the
    stack through push and end the parse through accept or fail.

    A token the grammar does not allow there, or a stack that would overflow,
    fails the parse. After a failure every further token is ignored; whatever
    the parser held is destroyed with it.
*/
template <typename Grammar, typename Entry, typename Result, typename Token>
class ShiftReduceParser
{
public:
    static constexpr int stackCapacity = 100;

    ShiftReduceParser()
    {
        stack.reserve(stackCapacity);
        stack.push_back({});
    }

    /** Feeds one token; a token after the parse was accepted fails it. */
    void feed(Token token)
    {
        if (failed)
            return;

        if (accepted)
            return fail();

        static_cast<Grammar*>(this)->take(token);
    }

    /** Ends the token stream: a parse not accepted by now fails. */
    void finish()
    {
        if (failed)
            return;

        if (!accepted)
            fail();

        stack.clear();
    }

    bool hasFailed() const noexcept { return failed; }
    bool hasAccepted() const noexcept { return accepted; }

    /** The result of an accepted parse; null after a failure. */
    std::unique_ptr<Result> takeResult() { return failed ? nullptr : std::move(result); }

    /**
        Reads tokens from the scanner into `token` and feeds them until the parse
        is accepted, then ends the stream. The scanner's `bool next(TokenValue&)`
        says whether the text made a token. False at the first failure, with
        `error` set to the scanner's "unexpected symbol: " line or to syntaxError.
    */
    template <typename Scanner, typename TokenValue>
    bool readFrom(Scanner& scanner, TokenValue& token, const char* syntaxError, juce::String& error)
    {
        while (!accepted)
        {
            if (!scanner.next(token))
            {
                error = "unexpected symbol: " + scanner.getFailedText() + "\n";
                return false;
            }

            feed(token);

            if (failed)
            {
                error = syntaxError;
                return false;
            }
        }

        finish();
        return true;
    }

protected:
    static constexpr int symBottom = 0;

    /** The symbol `fromTop` entries below the top; -1 below the bottom. */
    int symbolAt(int fromTop) const noexcept
    {
        const auto index = static_cast<int>(stack.size()) - 1 - fromTop;
        return index >= 0 ? stack[static_cast<size_t>(index)].symbol : -1;
    }

    /** Pushes an empty entry; false, and the parse failed, when the stack is full. */
    bool push(int symbol)
    {
        if (static_cast<int>(stack.size()) >= stackCapacity)
        {
            fail();
            return false;
        }

        Entry e;
        e.symbol = symbol;
        stack.push_back(std::move(e));
        return true;
    }

    void accept(std::unique_ptr<Result> parsed)
    {
        result = std::move(parsed);
        accepted = true;
    }

    void fail()
    {
        failed = true;
        stack.clear();
        result.reset();
    }

    std::vector<Entry> stack;
    bool failed = false;

private:
    std::unique_ptr<Result> result;
    bool accepted = false;
};

} // namespace vm::detail
