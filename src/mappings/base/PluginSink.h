#pragma once

#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/ProcessorSlot.h"
#include "mappings/base/Range.h"
#include "mappings/base/Sink.h"

#include <memory>

namespace controller
{

/**
    The mapping target of one parameter of a processor in the mixer's graph: a
    hosted plug-in or a built-in node (volume, pan, mute and solo, master,
    send amount). A built-in node's on/off parameter is driven as a switch
    (state = value at least 0.5; on writes 1, off writes 0), every other
    parameter as a number in 0..1 (values clamped). Values go straight to the
    processor's plain parameter setter: no gesture, no undo step.

    The processor is reached through a slot: while its node is gone the sink
    reads 0 and off and writes nothing, and once the node is made again the
    sink drives the new processor. Value operations run on the audio thread
    without locks or allocation; names, range and converter on the message
    thread.
*/
class PluginSink : public Sink, public NumericResponse, public BooleanResponse
{
public:
    PluginSink(std::shared_ptr<ProcessorSlot> slot, int parameterIndex, const Tag& tag);
    /** On a processor that outlives the sink. */
    PluginSink(juce::AudioProcessor* processor, int parameterIndex, const Tag& tag);

    /** The processor's name of the parameter; empty while the node is gone. */
    juce::String getName() const override;
    /** Numeric exactly when not a switch, boolean exactly when a switch. */
    bool supportsResponse(ResponseType type) const override;

    bool hasValue() const override { return true; }
    double getValue() const override;
    void setValue(double value, dataflow::CallState& state) override;
    const Range& getRange() const override { return range; }
    /** A built-in node's converter (possibly null), else two decimals. */
    const LexicalConverter<double>* getConverter() const override { return converter; }

    bool hasState() const override { return true; }
    bool getState() const override;
    void setState(bool on, dataflow::CallState& state) override;

    int getParameterIndex() const noexcept { return parameterIndex; }
    bool isSwitch() const noexcept { return toggle; }

private:
    void write(float value) const;

    std::shared_ptr<ProcessorSlot> slot;
    int parameterIndex;
    Range range{0.0, 1.0, 0.0};
    bool toggle = false;
    const LexicalConverter<double>* converter = nullptr;
};

} // namespace controller
