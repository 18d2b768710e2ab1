#pragma once

#include "values/parsing/ShiftReduceParser.h"
#include "values/types/TypeNode.h"

#include <memory>
#include <vector>

namespace vm::detail
{

struct TypeParserEntry
{
    int symbol = 0;
    std::unique_ptr<TypeNode> node;
    std::vector<std::unique_ptr<TypeNode>> list;
    int depth = 0;
};

/**
    The shift-reduce grammar of type expressions: fed one token at a time (codes
    of TypeToken), it builds the tree of type nodes.

    Besides the skeleton's bounded stack, trees deeper than 100 nodes (long
    chains of "or") fail, so that the matchers built from them never recurse
    deeply. A completed parse always has a tree: an empty text means "any".
*/
class TypeExpressionParser : public ShiftReduceParser<TypeExpressionParser, TypeParserEntry, TypeNode, int>
{
public:
    static constexpr int maxTreeDepth = 100;

    /** The skeleton's step: the reductions the lookahead allows, then the shift. */
    void take(int token);

private:
    bool isTypeStart() const noexcept;
    void reduceBefore(int lookahead);
    void shift(int token);
    void pushExpr(std::unique_ptr<TypeNode> node, int depth);
};

} // namespace vm::detail
