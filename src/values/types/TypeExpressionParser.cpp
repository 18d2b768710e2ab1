/*
 * Builds a tree of type nodes from tokens with an explicit stack instead of recursion. Each call
 * of take first lets reduceBefore fold the finished parts on top of the stack, with the new token
 * as lookahead, and then shift pushes the token or completes a type with it. Completed types lie
 * on the stack as symExpr entries that own their node and carry its depth, while the elements of
 * an open tuple gather in one symList entry. The end token hands the remaining tree to accept; a
 * token that fits nowhere ends in fail.
 */
#include "values/types/TypeExpressionParser.h"

#include "values/types/TypeExpressionScanner.h"

#include <algorithm>

namespace vm::detail
{
namespace
{

// Stack symbols beyond the token codes.
constexpr int symExpr = 100;
// The elements of an open tuple so far: the entry's list owns their nodes, and its depth is that
// of the deepest one.
constexpr int symList = 101;

bool isSignWord(int symbol) noexcept
{
    return symbol == ttNonNegative || symbol == ttNonPositive || symbol == ttNegative || symbol == ttPositive;
}

int signOf(int signWord) noexcept
{
    switch (signWord)
    {
    case ttNonNegative:
        return signNonNegative;
    case ttNonPositive:
        return signNonPositive;
    case ttNegative:
        return signNegative;
    case ttPositive:
        return signPositive;
    default:
        return signPlain;
    }
}

/** The node of a keyword that is a whole type by itself; null for the others. */
std::unique_ptr<TypeNode> leafFor(int token)
{
    // The numbers given to TNType end up in makeTypeMatcher, so they must agree with its kinds.
    // Tuple and array are left to reduceBefore and shift, because the token after them decides
    // what they become.
    switch (token)
    {
    case ttAny:
        return std::make_unique<TNAny>();
    case ttUndefined:
        return std::make_unique<TNType>(0);
    case ttSignal:
        return std::make_unique<TNType>(1);
    case ttBoolean:
        return std::make_unique<TNType>(2);
    case ttAutoBoolean:
        return std::make_unique<TNAutoBoolean>();
    case ttInteger:
        return std::make_unique<TNInt>(signPlain);
    case ttFloat:
        return std::make_unique<TNFloat>(signPlain);
    case ttNumber:
        return std::make_unique<TNNumber>();
    case ttString:
        return std::make_unique<TNType>(3);
    case ttMap:
        return std::make_unique<TNType>(4);
    default:
        return nullptr;
    }
}

} // namespace

// A type may begin at the start of the text or after "or", "[", "(" or ",". It may not follow a
// finished type, so "integer float" fails at its second word.
bool TypeExpressionParser::isTypeStart() const noexcept
{
    auto top = symbolAt(0);
    return top == symBottom || top == ttOr || top == ttLBracket || top == ttLParen || top == ttComma;
}

// Places a finished type on the stack. A leaf has depth 1 and an enclosing node adds 1, so 100
// leaves chained with "or" reach depth 100 and pass, while the 101st makes the parse fail.
void TypeExpressionParser::pushExpr(std::unique_ptr<TypeNode> node, int depth)
{
    if (depth > maxTreeDepth || !push(symExpr))
    {
        fail();
        return;
    }

    stack.back().node = std::move(node);
    stack.back().depth = depth;
}

// Repeats until no rule fits, since one reduction can enable the next. In "tuple(array or tuple)"
// the ")" first turns the inner "tuple" into a symExpr, then joins it with the array under a TNOr,
// then makes that the first entry of a symList.
void TypeExpressionParser::reduceBefore(int lookahead)
{
    while (!failed)
    {
        auto top = symbolAt(0);

        if (top == ttTuple && lookahead != ttLParen)
        {
            // A bare "tuple" accepts tuples of whatever length, unlike "tuple()", which shift
            // turns into a TNTuple without elements.
            stack.pop_back();
            pushExpr(std::make_unique<TNType>(5), 1);
        }
        else if (top == ttArray && lookahead != ttLBracket)
        {
            stack.pop_back();
            auto allowsEmpty = true;

            if (symbolAt(0) == ttNonEmpty)
            {
                stack.pop_back();
                allowsEmpty = false;
            }

            pushExpr(std::make_unique<TNArray>(allowsEmpty, nullptr), 1);
        }
        else if (top == symExpr && symbolAt(1) == ttOr)
        {
            // "or" is left-associative: a finished right side joins its left side at once.
            auto right = std::move(stack.back());
            // The two pops remove the right side and the "or". The left side is sure to lie below,
            // because shift takes "or" only on top of a symExpr.
            stack.pop_back();
            stack.pop_back();
            auto left = std::move(stack.back());
            stack.pop_back();
            pushExpr(std::make_unique<TNOr>(std::move(left.node), std::move(right.node)),
                     1 + std::max(left.depth, right.depth));
        }
        else if (top == symExpr && (lookahead == ttComma || lookahead == ttRParen) && symbolAt(1) == ttLParen)
        {
            // The first element's entry becomes the list itself and keeps its depth. With symList
            // on top no rule here applies, so the loop then stops.
            auto& e = stack.back();
            e.symbol = symList;
            e.list.push_back(std::move(e.node));
        }
        else if (top == symExpr && (lookahead == ttComma || lookahead == ttRParen) &&
                 symbolAt(1) == ttComma && symbolAt(2) == symList)
        {
            auto element = std::move(stack.back());
            stack.pop_back();
            stack.pop_back();
            stack.back().list.push_back(std::move(element.node));
            // Elements of depth 1, 3 and 2 leave 3 here, and the closing parenthesis makes the
            // tuple 4.
            stack.back().depth = std::max(stack.back().depth, element.depth);
        }
        else
        {
            break;
        }
    }
}

void TypeExpressionParser::shift(int token)
{
    auto top = symbolAt(0);

    switch (token)
    {
    // Besides the empty stack, exactly one finished type must be left: "integer or" fails because
    // ttOr is still on top.
    case ttEnd:
        if (top == symBottom)
            accept(std::make_unique<TNAny>());
        else if (top == symExpr && symbolAt(1) == symBottom)
            accept(std::move(stack.back().node));
        else
            fail();

        return;

    case ttOr:
        if (top != symExpr)
            return fail();
        push(token);
        return;

    case ttLBracket:
        if (top != ttArray)
            return fail();
        push(token);
        return;

    case ttLParen:
        if (top != ttTuple)
            return fail();
        push(token);
        return;

    case ttComma:
        if (top != symList)
            return fail();
        push(token);
        return;

    case ttRBracket:
    {
        std::unique_ptr<TypeNode> element;
        auto depth = 1;

        if (top == symExpr && symbolAt(1) == ttLBracket)
        {
            // Depth and node are taken before the pop destroys their entry. For "array[]" the
            // element stays null and the depth 1.
            depth = 1 + stack.back().depth;
            element = std::move(stack.back().node);
            stack.pop_back();
        }
        else if (top != ttLBracket)
        {
            return fail();
        }

        // The closing bracket takes a stack entry of its own before the rule is reduced.
        if (!push(token))
            return;

        stack.resize(stack.size() - 3); // "]", "[", array
        auto allowsEmpty = true;

        if (symbolAt(0) == ttNonEmpty)
        {
            stack.pop_back();
            allowsEmpty = false;
        }

        pushExpr(std::make_unique<TNArray>(allowsEmpty, std::move(element)), depth);
        return;
    }

    case ttRParen:
    {
        std::vector<std::unique_ptr<TypeNode>> elements;
        auto depth = 1;

        if (top == symList && symbolAt(1) == ttLParen)
        {
            depth = 1 + stack.back().depth;
            elements = std::move(stack.back().list);
            stack.pop_back();
        }
        else if (top != ttLParen)
        {
            // Reached by "tuple(integer,)", where the comma is on top and neither a list nor the
            // opening parenthesis.
            return fail();
        }

        if (!push(token))
            return;

        stack.resize(stack.size() - 3); // ")", "(", tuple
        pushExpr(std::make_unique<TNTuple>(std::move(elements)), depth);
        return;
    }

    default:
        break;
    }

    // A keyword that begins or completes a type.
    if ((token == ttInteger || token == ttFloat) && isSignWord(top))
    {
        if (!push(token))
            return;

        auto sign = signOf(top);
        // Drops the number keyword and the sign word below it; `top` was copied before the push
        // and still names the sign word.
        stack.resize(stack.size() - 2);

        if (token == ttInteger)
            pushExpr(std::make_unique<TNInt>(sign), 1);
        else
            pushExpr(std::make_unique<TNFloat>(sign), 1);

        return;
    }

    if (token == ttArray && top == ttNonEmpty)
    {
        push(token);
        return;
    }

    if (!isTypeStart())
        return fail();

    if (isSignWord(token) || token == ttNonEmpty || token == ttTuple || token == ttArray)
    {
        push(token);
        return;
    }

    auto leaf = leafFor(token);

    if (leaf == nullptr || !push(token))
        return fail();

    stack.pop_back();
    pushExpr(std::move(leaf), 1);
}

// The reductions must come first, because shift judges by the top entries alone: without them the
// "," in "tuple(integer," would meet a symExpr instead of the symList it demands.
void TypeExpressionParser::take(int token)
{
    reduceBefore(token);

    if (!failed)
        shift(token);
}

} // namespace vm::detail
