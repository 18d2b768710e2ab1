#pragma once

#include "values/literals/ValueNode.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vm
{

/**
    What vm::parseValue leaves behind: the literal tree (owned, null at first)
    and an error text (empty at first). Message thread.
*/
class ParseResult
{
public:
    ParseResult() = default;
    ParseResult(const ParseResult&) = delete;
    ParseResult& operator=(const ParseResult&) = delete;

    /** The root, still owned here; null when there is none. */
    const ValueNode* getRoot() const noexcept { return root.get(); }

    /** Hands the root over and leaves null. */
    std::unique_ptr<ValueNode> releaseRoot() noexcept { return std::move(root); }

    juce::String getError() const { return error; }

private:
    friend bool parseValue(ParseResult&, const juce::String&);

    std::unique_ptr<ValueNode> root;
    juce::String error;
};

/**
    Parses a whole value literal, such as [1, 2.5], {"a": (true, $0)} or 0x1F.

    On success answers true and leaves the root (a VNExpression) in the result,
    or no root when the text is empty or blank. On failure answers false, with
    no root and the error "unexpected symbol: " + the failing token + "\n", or
    "syntax error" (also for nesting too deep). Type errors are not parse
    errors: ask the tree (ValueNode::typeError).

    Numbers are read under the "C" locale, switched for the calling thread
    only and restored on every way out. Any thread; uses the general heap,
    never the real-time pool. Nothing is thrown for bad text.
*/
bool parseValue(ParseResult& result, const juce::String& text);

} // namespace vm
