#pragma once

#include "values/types/TypeNode.h"

#include <memory>
#include <vector>

namespace vm::detail
{

/**
    The shift-reduce parser of type expressions: fed one token at a time (codes
    of TypeToken), it builds the tree of type nodes.

    Its stack holds at most 100 entries and never grows; nesting deeper than
    that, like a token the grammar does not allow there, makes the parse fail.
    Trees deeper than 100 nodes (long chains of "or") fail too, so that the
    matchers built from them never recurse deeply. After a failure every
    further token is ignored; whatever the parser held is destroyed with it.
*/
class TypeExpressionParser
{
public:
    static constexpr int stackCapacity = 100;
    static constexpr int maxTreeDepth = 100;

    TypeExpressionParser();

    /** Feeds one token; ttEndOfStream (0) completes the parse. */
    void feed(int token);

    bool hasFailed() const noexcept { return failed; }

    /** The tree of a parse completed with ttEnd and ttEndOfStream; null otherwise. */
    std::unique_ptr<TypeNode> takeResult();

private:
    struct Entry
    {
        int symbol = 0;
        std::unique_ptr<TypeNode> node;
        std::vector<std::unique_ptr<TypeNode>> list;
        int depth = 0;
    };

    int symbolAt(int fromTop) const noexcept;
    bool isTypeStart() const noexcept;
    void reduceBefore(int lookahead);
    void shift(int token);
    bool push(int symbol);
    void pushExpr(std::unique_ptr<TypeNode> node, int depth);
    void fail();

    std::vector<Entry> stack;
    std::unique_ptr<TypeNode> result;
    bool failed = false;
    bool accepted = false;
};

} // namespace vm::detail
