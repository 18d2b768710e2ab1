#pragma once

#include "values/types/TypeMatcher.h"

#include <cstdint>
#include <memory>

namespace vm
{
class Object;
}

/*
    Changes values: what a patch sends to an operator's data inlet to rewrite
    steps of a row or cells of a grid. One dimension admits five shapes of an
    element kind E:
        x                   step 0 takes x
        [x0, x1, ...]       steps 0, 1, ... take the elements
        (start, x)          step start takes x
        (start, [x0, ...])  steps start, start + 1, ... take the elements
        [(i, x), ...]       each step i takes its x
    Two dimensions use (column, row) pairs in place of the index, and plain
    arrays fill cells column first from (0, 0).

    The walkers turn a changes value into single assignments on a callback and
    run on the audio thread inside an operator's receive work: nothing here
    allocates, and the walkers raise no errors themselves.
*/
namespace attributes
{

/** Receives the assignments of a one-dimensional walk. */
class N1ChangesParserCallback
{
public:
    virtual ~N1ChangesParserCallback() = default;

    /** One assignment; false stops the walk. */
    virtual bool set(std::int32_t index, const vm::Object* value) = 0;

    /** Called once when the walk ends, whatever its outcome (also when set() threw). */
    virtual void finish() = 0;
};

/** Receives the assignments of a two-dimensional walk. */
class N2ChangesParserCallback
{
public:
    virtual ~N2ChangesParserCallback() = default;

    virtual bool set(std::int32_t column, std::int32_t row, const vm::Object* value) = 0;
    virtual void finish() = 0;
};

/** The predicate of a changes inlet: E, [E], (int, E), (int, [E]), [(int, E)]. Empty arrays allowed. */
std::unique_ptr<vm::TypeMatcher> makeChangesMatcher(std::unique_ptr<vm::TypeMatcher> element);

/** The same with (column, row) pairs: E, [E], ((int, int), E), ((int, int), [E]), [((int, int), E)]. */
std::unique_ptr<vm::TypeMatcher> makeChangesMatcher2D(std::unique_ptr<vm::TypeMatcher> element);

/**
    Walks a value that makeChangesMatcher admitted; true when every assignment
    was accepted. Indices are truncated to integers and saturate at the 32-bit
    range, so a far index stays out of range rather than wrapping into it.
*/
bool parseChanges(const vm::Object* value, N1ChangesParserCallback& callback);

/**
    Walks a value that makeChangesMatcher2D admitted over a grid of `columns` ×
    `rows`; false for an element left over after the last cell, a start cell
    outside the grid, or a refused assignment.
*/
bool parseChanges2D(N2ChangesParserCallback& callback, int columns, int rows, const vm::Object* value);

} // namespace attributes
