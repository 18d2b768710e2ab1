#pragma once

#include "mappings/base/SinkProvider.h"

class ParameterReader;
class ParameterChanger;

namespace controller
{

/**
    The sinks of the processor's 256 host ("performance") parameters, owner id
    "performanceParameter": a tag {"OwnerId", "Index"} becomes a numeric sink
    named "value" over 0..1 that reads the parameter through the reader and
    writes it through the changer (which clamps to 0..1 and tells the host).

    An index outside 0..255 still makes a sink (createSink never fails), but one
    that reads 0 and writes nothing. The reader and the changer are borrowed and
    must outlive the provider and its sinks. Message thread, except the sinks'
    getValue and setValue, which the mapping dispatch calls on the audio thread.
*/
class ExternalParameterSinkProvider : public SinkProvider
{
public:
    static constexpr int numParameters = 256;

    ExternalParameterSinkProvider(ParameterReader& reader, ParameterChanger& changer);

    /** "Performance Parameter". */
    juce::String getName() const override;

    /** "performanceParameter". */
    juce::String getOwnerId() const override;

    /** Always a sink, for the tag's "Index" (0 when absent). */
    std::unique_ptr<Sink> createSink(const Tag& tag) override;

private:
    ParameterReader& reader;
    ParameterChanger& changer;

    JUCE_DECLARE_NON_COPYABLE(ExternalParameterSinkProvider)
};

/** {"OwnerId": "performanceParameter", "Index": index}: the target of one host parameter. */
Tag makeExternalParameterSinkTag(int index);

} // namespace controller
