/*
 * Builds the node tree of a literal on a stack of symbols, one token per call to take(). Opening
 * brackets, commas and colons are pushed; a leaf or a closed container goes through pushValue, and
 * reduceValue folds it into the elements or entries below. Whether a token fits is decided from
 * the top few stack symbols. The end token is accepted when a single value, or nothing, lies on
 * the bottom symbol.
 */
#include "values/literals/ValueLiteralParser.h"

namespace vm::detail
{
namespace
{

// Stack symbols beyond the token codes.
constexpr int symValue = 100;
constexpr int symElements = 101;
constexpr int symEntries = 102;

/** The node of a token that is a whole value by itself; null for the others. */
std::unique_ptr<VNTypedNode> leafFor(LiteralTokenValue& token)
{
    switch (token.code)
    {
    case ltBoolean:
        return std::make_unique<VNBoolean>(token.boolean);
    case ltString:
        return std::make_unique<VNString>(std::move(token.bytes));
    case ltUndefined:
        return std::make_unique<VNUndefined>();
    case ltSignal:
        return std::make_unique<VNSignal>();
    case ltHexadecimal:
    case ltInteger:
        return std::make_unique<VNInteger>(token.integer);
    case ltFloat:
        return std::make_unique<VNDouble>(token.number);
    case ltPlaceholder:
        return std::make_unique<VNPlaceholder>(token.index);
    default:
        return nullptr;
    }
}

} // namespace

// True where a value may begin. On top of a finished value it is false, which is why 1 2 is
// refused.
bool ValueLiteralParser::isValueStart() const noexcept
{
    switch (symbolAt(0))
    {
    case symBottom:
    case ltLBracket:
    case ltLParen:
    case ltLBrace:
    case ltComma:
    case ltColon:
        return true;
    default:
        return false;
    }
}

void ValueLiteralParser::pushValue(std::unique_ptr<VNTypedNode> node)
{
    if (!push(symValue))
        return;

    stack.back().node = std::move(node);
    reduceValue();
}

// A finished value joins whatever it completes at once: no reduction here
// depends on the token that follows.
void ValueLiteralParser::reduceValue()
{
    // A value that matches no case stays as it is: directly above the bottom it is the whole
    // literal, and after an opening brace or after entries and a comma it is a key awaiting its
    // colon.
    auto below = symbolAt(1);

    if (below == ltLBracket || below == ltLParen)
    {
        auto& e = stack.back();
        e.symbol = symElements;
        e.elements.push_back(std::move(e.node));
    }
    else if (below == ltComma && symbolAt(2) == symElements)
    {
        auto value = std::move(stack.back().node);
        stack.resize(stack.size() - 2);
        stack.back().elements.push_back(std::move(value));
    }
    else if (below == ltColon)
    {
        // key ":" value, after "{" or after entries ","
        auto value = std::move(stack.back().node);
        stack.pop_back();
        stack.pop_back();
        auto key = std::move(stack.back().node);
        stack.pop_back();

        // Value, colon and key are off the stack now. For the first pair of {1: 2, 3: 4} the brace
        // is on top and a new entries symbol is made; for the second it is the comma, with the
        // existing entries under it.
        if (symbolAt(0) == ltLBrace)
        {
            LiteralParserEntry e;
            e.symbol = symEntries;
            e.entries.push_back({std::move(key), std::move(value)});
            stack.push_back(std::move(e));
        }
        else
        {
            stack.pop_back(); // ","
            stack.back().entries.push_back({std::move(key), std::move(value)});
        }
    }
}

void ValueLiteralParser::take(LiteralTokenValue& token)
{
    auto top = symbolAt(0);

    switch (token.code)
    {
    case ltEnd:
        if (top == symValue && symbolAt(1) == symBottom)
            accept(std::make_unique<VNExpression>(std::move(stack.back().node)));
        else if (top == symBottom)
            accept(nullptr);
        else
            fail();

        return;

    case ltComma:
        // A first element has already become symElements here, so 1, 2 without brackets fails, and
        // so does {1, 2}, whose 1 is still a key without a colon.
        if (top != symElements && top != symEntries)
            return fail();
        push(token.code);
        return;

    case ltColon:
    {
        auto keyContext = symbolAt(1) == ltLBrace || (symbolAt(1) == ltComma && symbolAt(2) == symEntries);

        // Inside a list or tuple the value has turned into elements, so [1: 2] fails here. Any
        // kind of value passes as a key at this stage; a map as key is left to the type check.
        if (top != symValue || !keyContext)
            return fail();

        push(token.code);
        return;
    }

    case ltRBracket:
    case ltRParen:
    {
        auto open = token.code == ltRBracket ? ltLBracket : ltLParen;
        LiteralNodeList elements;

        // The opening symbol must match, so (1] fails. So does [1,] because the comma on top is
        // neither elements nor the opener, while [] passes with no elements.
        if (top == symElements && symbolAt(1) == open)
        {
            elements = std::move(stack.back().elements);
            stack.pop_back();
        }
        else if (top != open)
        {
            return fail();
        }

        // The closing token takes a stack entry of its own before the rule is reduced.
        if (!push(token.code))
            return;

        stack.resize(stack.size() - 2);

        if (open == ltLBracket)
            pushValue(std::make_unique<VNList>(std::move(elements)));
        else
            pushValue(std::make_unique<VNTuple>(std::move(elements)));

        return;
    }

    case ltRBrace:
    {
        VNMap::EntryList entries;

        if (top == symEntries && symbolAt(1) == ltLBrace)
        {
            entries = std::move(stack.back().entries);
            stack.pop_back();
        }
        else if (top != ltLBrace)
        {
            return fail();
        }

        if (!push(token.code))
            return;

        // Both braces go before the map is pushed, so that reduceValue sees what stood before the
        // literal.
        stack.resize(stack.size() - 2);
        pushValue(std::make_unique<VNMap>(std::move(entries)));
        return;
    }

    case ltLBracket:
    case ltLParen:
    case ltLBrace:
        if (!isValueStart())
            return fail();
        push(token.code);
        return;

    default:
        break;
    }

    auto leaf = leafFor(token);

    if (leaf == nullptr || !isValueStart())
        return fail();

    pushValue(std::move(leaf));
}

} // namespace vm::detail
