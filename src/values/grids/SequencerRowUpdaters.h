#pragma once

#include "values/literals/ChangesParser.h"

#include <cstdint>

namespace console
{
class ErrorRaiser;
}

namespace rt
{
class MemoryPool;
}

class RowAttr;
class GridAttr;

/*
    The one-dimensional changes callbacks of the sequencers: each writes the
    assignments of a walk into a row (or one row of a grid) without
    notification, and finish() notifies once when anything was accepted.
    Indices outside 0 .. 1023 raise "index out of range" against the inlet's
    argument name and stop the walk. They live on the stack for one walk on
    the audio thread; the error text is built on the real-time pool. The
    referenced objects and names outlive the callback.
*/
namespace attributes
{

/** Writes numbers (vm::toDouble) into a row. */
class SequencerRowUpdater : public N1ChangesParserCallback
{
public:
    SequencerRowUpdater(console::ErrorRaiser& raiser, RowAttr& row, const char* argumentName,
                        rt::MemoryPool& pool) noexcept;

    bool set(std::int32_t index, const vm::Object* value) override;
    void finish() override;

protected:
    /** Raises "index out of range" when the index is outside the row. */
    bool checkIndex(std::int32_t index);
    void raise(const char* message);
    void write(std::int32_t index, double value);

private:
    console::ErrorRaiser& raiser;
    RowAttr& row;
    const char* argumentName;
    rt::MemoryPool& pool;
    bool changed = false;
};

/**
    Numbers as SequencerRowUpdater; a string writes the index of the first
    choice name equal to it byte for byte, or raises "given value doesn't match
    the enumeration values".
*/
class SequencerTextRowUpdater : public SequencerRowUpdater
{
public:
    SequencerTextRowUpdater(console::ErrorRaiser& raiser, RowAttr& row, const char* argumentName,
                            rt::MemoryPool& pool, const char* const* choiceNames, int numNames) noexcept;

    bool set(std::int32_t index, const vm::Object* value) override;

private:
    const char* const* names;
    int numNames;
};

/** Writes 1.0 for a truthy value (vm::toBool), else 0.0. */
class SequencerBoolRowUpdater : public SequencerRowUpdater
{
public:
    using SequencerRowUpdater::SequencerRowUpdater;

    bool set(std::int32_t index, const vm::Object* value) override;
};

/** Sets the cells of one fixed row of a grid, the index naming the step, to the value's truthiness. */
class SequencerPolyPitchesBoolUpdater : public N1ChangesParserCallback
{
public:
    SequencerPolyPitchesBoolUpdater(console::ErrorRaiser& raiser, const char* argumentName,
                                    rt::MemoryPool& pool, GridAttr& grid, int row) noexcept;

    bool set(std::int32_t index, const vm::Object* value) override;
    void finish() override;

private:
    console::ErrorRaiser& raiser;
    const char* argumentName;
    rt::MemoryPool& pool;
    GridAttr& grid;
    int row;
    bool changed = false;
};

} // namespace attributes
