#pragma once

#include "values/literals/LiteralNodes.h"
#include "values/literals/ValueLiteralScanner.h"

#include <memory>
#include <vector>

namespace vm::detail
{

/**
    The shift-reduce parser of value literals: fed one token at a time, it
    builds the literal tree.

    Its stack holds at most 100 entries and never grows; nesting deeper than
    that, like a token the grammar does not allow there, makes the parse fail.
    After a failure every further token is ignored; whatever the parser held
    is destroyed with it.
*/
class ValueLiteralParser
{
public:
    static constexpr int stackCapacity = 100;

    ValueLiteralParser();

    /** Feeds one token; a token with code ltEndOfStream completes the parse. */
    void feed(LiteralTokenValue& token);

    bool hasFailed() const noexcept { return failed; }

    /** After a completed parse: the root, or null for a text without a value. */
    std::unique_ptr<VNExpression> takeResult();

private:
    struct Entry
    {
        int symbol = 0;
        std::unique_ptr<VNTypedNode> node;
        LiteralNodeList elements;
        VNMap::EntryList entries;
    };

    int symbolAt(int fromTop) const noexcept;
    bool isValueStart() const noexcept;
    bool push(int symbol);
    void pushValue(std::unique_ptr<VNTypedNode> node);
    void reduceValue();
    void shift(LiteralTokenValue& token);
    void fail();

    std::vector<Entry> stack;
    std::unique_ptr<VNExpression> result;
    bool failed = false;
    bool accepted = false;
};

} // namespace vm::detail
