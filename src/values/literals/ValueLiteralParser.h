#pragma once

#include "values/literals/LiteralNodes.h"
#include "values/literals/ValueLiteralScanner.h"
#include "values/parsing/ShiftReduceParser.h"

#include <memory>
#include <vector>

namespace vm::detail
{

struct LiteralParserEntry
{
    int symbol = 0;
    std::unique_ptr<VNTypedNode> node;
    LiteralNodeList elements;
    VNMap::EntryList entries;
};

/**
    The shift-reduce grammar of value literals: fed one token at a time, it
    builds the literal tree. A completed parse of a text without a value has
    no result.
*/
class ValueLiteralParser
    : public ShiftReduceParser<ValueLiteralParser, LiteralParserEntry, VNExpression, LiteralTokenValue&>
{
public:
    /** The skeleton's step: the shift, and the reductions a finished value allows at once. */
    void take(LiteralTokenValue& token);

private:
    bool isValueStart() const noexcept;
    void pushValue(std::unique_ptr<VNTypedNode> node);
    void reduceValue();
};

} // namespace vm::detail
