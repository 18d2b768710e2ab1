#pragma once

#include "sequencers/transforms/Transform.h"

/**
    Functions that rewrite step values in place without moving anything. Each
    covered step of a value row, or cell of a grid, is rewritten:

    | function  | value-row step v              | grid cell              |
    | Zero      | 0                             | off                    |
    | Reset     | the row's default             | off                    |
    | Set       | Value                         | on when Value is not 0 |
    | Add       | v + Value                     | unchanged              |
    | Multiply  | v × Value                     | unchanged              |
    | Invert    | mirrored about the range's middle, snapped | toggled   |

    A step covered by two cells is processed twice. Results are kept as the
    row's storage holds them, except that a byte row saturates into the row's
    range instead of wrapping. The selection stays as it was.
*/
namespace transform
{

class ValueFunction : public TransformFunction
{
public:
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;

protected:
    /** The new value of a step holding v. */
    virtual double valueFor(const TransformItem& item, double v, double operand) const = 0;
    /** The new state of a grid cell, or the old one when the function leaves grids alone. */
    virtual bool cellFor(bool on, double operand) const = 0;
    virtual bool readsOperand() const { return false; }
};

class ZeroBufferFunc : public ValueFunction
{
protected:
    double valueFor(const TransformItem&, double, double) const override { return 0.0; }
    bool cellFor(bool, double) const override { return false; }
};

class ResetFunc : public ValueFunction
{
protected:
    double valueFor(const TransformItem& item, double, double) const override { return item.defaultValue; }
    bool cellFor(bool, double) const override { return false; }
};

class SetFunc : public ValueFunction
{
protected:
    double valueFor(const TransformItem&, double, double operand) const override { return operand; }
    bool cellFor(bool, double operand) const override { return operand != 0.0; }
    bool readsOperand() const override { return true; }
};

class AddFunc : public ValueFunction
{
protected:
    double valueFor(const TransformItem&, double v, double operand) const override { return v + operand; }
    bool cellFor(bool on, double) const override { return on; }
    bool readsOperand() const override { return true; }
};

class MultiplyFunc : public ValueFunction
{
protected:
    double valueFor(const TransformItem&, double v, double operand) const override { return v * operand; }
    bool cellFor(bool on, double) const override { return on; }
    bool readsOperand() const override { return true; }
};

/** Unlike the others, each cell goes to the first item of its row only. */
class InvertFunc : public TransformFunction
{
public:
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;
};

/** Stores a value into a working copy; a byte row saturates into the row's range rather than wrapping. */
void storeStep(const TransformItem& item, int step, double value);

} // namespace transform
