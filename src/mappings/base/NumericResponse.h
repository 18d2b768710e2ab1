#pragma once

#include "foundation/text/LexicalConverter.h"

namespace dataflow
{
class CallState;
}

namespace controller
{

class Range;

/**
    How a filter drives a sink with numbers. Mixed into a concrete Sink.

    setValue() runs on the audio thread when a mapping event is delivered, with the
    call state of the tick (sinks that send into the patch pass it on); the reading
    operations also run on the message thread. A sink whose target is read on both
    threads protects it itself.
*/
class NumericResponse
{
public:
    virtual ~NumericResponse() = default;

    /** Whether getValue() reports the target's value; false for write-only targets. */
    virtual bool hasValue() const = 0;

    /** The target's current plain value; 0 unless overridden. */
    virtual double getValue() const;

    /** The target's minimum, maximum and interval. */
    virtual const Range& getRange() const = 0;

    /** How values of this target are shown as text; may be null. */
    virtual const LexicalConverter<double>* getConverter() const = 0;

    /** Applies a plain value to the target. Audio thread: never allocates, locks or blocks. */
    virtual void setValue(double value, dataflow::CallState& state) = 0;

    /** A proportion 0..1 as a plain value; the proportion unchanged unless overridden. */
    virtual double fromNormalised(double proportion) const;
};

} // namespace controller
