/*
 * Turns the index in a tag into a sink that forwards reads and writes to one host parameter. The
 * provider keeps only two references and passes them to each sink it makes. The index is not
 * tested at creation: the sink tests it on each read and write, so a bad one is absorbed there.
 */
#include "mappings/sinks/ExternalParameterSinkProvider.h"

#include "foundation/text/LexicalConverters.h"
#include "foundation/parameters/ParameterChanger.h"
#include "foundation/parameters/ParameterReader.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"

namespace controller
{

namespace
{
const juce::String ownerId{"performanceParameter"};

class EPSink : public Sink, public NumericResponse
{
public:
    EPSink(const Tag& tag, ParameterReader& parameterReader, ParameterChanger& parameterChanger)
        : Sink(tag), reader(parameterReader), changer(parameterChanger), index(tag.getInt("Index"))
    {
    }

    juce::String getName() const override { return "value"; }
    bool supportsResponse(ResponseType type) const override { return type == ResponseType::numeric; }

    bool hasValue() const override { return true; }

    double getValue() const override { return isValidIndex() ? reader.getParameterValue(index) : 0.0; }

    void setValue(double value, dataflow::CallState&) override
    {
        // A bad index drops the write here, before the changer is called.
        if (isValidIndex())
            changer.changeParameter(index, 0, static_cast<float>(value));
    }

    const Range& getRange() const override { return range; }
    const LexicalConverter<double>* getConverter() const override { return lexical::decimal(); }

private:
    bool isValidIndex() const noexcept
    {
        // Zero counts as positive for this JUCE helper, so 0 and 255 pass while -1 and 256 fail.
        return juce::isPositiveAndBelow(index, ExternalParameterSinkProvider::numParameters);
    }

    ParameterReader& reader;
    ParameterChanger& changer;
    Range range{0.0, 1.0, 0.0};
    // Read from the tag once, at construction, so a sink addresses the same parameter for its
    // whole life.
    int index;
};
} // namespace

ExternalParameterSinkProvider::ExternalParameterSinkProvider(ParameterReader& parameterReader,
                                                             ParameterChanger& parameterChanger)
    : reader(parameterReader), changer(parameterChanger)
{
}

juce::String ExternalParameterSinkProvider::getName() const
{
    return "Performance Parameter";
}

juce::String ExternalParameterSinkProvider::getOwnerId() const
{
    return ownerId;
}

std::unique_ptr<Sink> ExternalParameterSinkProvider::createSink(const Tag& tag)
{
    return std::make_unique<EPSink>(tag, reader, changer);
}

Tag makeExternalParameterSinkTag(int index)
{
    Tag tag;
    tag.setString("OwnerId", ownerId);
    // Stored unchecked; a value out of range shows up only later, as a sink that reads 0.
    tag.setInt("Index", index);
    return tag;
}

} // namespace controller
