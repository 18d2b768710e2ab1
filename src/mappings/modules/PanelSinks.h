#pragma once

#include "foundation/text/LexicalConverter.h"
#include "mappings/modules/SinkLink.h"

#include <juce_core/juce_core.h>

#include <memory>

class AttrBool;
class AttrDouble;
class AttrInt;

namespace attr
{
class ArrayAttribute;
}

namespace controller
{
class Range;
}

namespace signals
{
class SignalReceiver;
}

/*
    The mapping targets of the panel operators: a number in a range (rotary,
    slider, numeric value, each axis of the XY pad), an on/off value (toggle
    button, checkbox), a momentary button, a dropdown's option index and one
    element of a table.

    A sink writes the operator's attribute on the audio thread (one store, a
    full fence, an asynchronous notification) and then signals the operator,
    whose next tick sends the value; a sink never sends itself. Every sink
    shares its operator's SinkLink: once the link is cut it changes nothing and
    reads only what it kept when it was made. The factories are made on the
    message thread and handed to ModuleSinkProvider::addSink; the attributes,
    ranges, converters and receivers they are given belong to the operator.
*/
namespace module
{

class SinkFactory;
class SinkMatcher;

/** What a momentary button offers its sink. Any thread. */
class PressTarget
{
public:
    virtual ~PressTarget() = default;
    virtual void press() noexcept = 0;
    virtual void release() noexcept = 0;
    /** Whether the button is down, as its tick last saw it. */
    virtual bool isDown() const noexcept = 0;
};

/**
    Numeric sinks over a double in a range: values are clamped and snapped to the
    range's interval; a value within 1e-6 of the current one changes nothing and
    signals nobody.
*/
SinkFactory* makeUiDoubleSinkFactory(std::shared_ptr<SinkLink> link, signals::SignalReceiver& receiver,
                                     AttrDouble& value, controller::Range& range, const juce::String& name);

/** Boolean sinks over an on/off value: a new state is stored, notified and signalled. */
SinkFactory* makeUiBoolSinkFactory(std::shared_ptr<SinkLink> link, signals::SignalReceiver& receiver,
                                   AttrBool& value, const juce::String& name);

/** Boolean sinks that press (true) and release (false) a momentary button. */
SinkFactory* makeSignalButtonSinkFactory(std::shared_ptr<SinkLink> link, PressTarget& button,
                                         const juce::String& name);

/**
    Numeric sinks over a dropdown's option index, named "value". `range` is 0 to
    the number of options - 1 with interval 1; the reported value is the stored
    index clamped into it, so an index beyond the options is never shown as one.
    A new value is truncated to an integer and stored when it differs; the
    operator is signalled whenever the value differs from the reported one.
*/
SinkFactory* makeComboSinkFactory(std::shared_ptr<SinkLink> link, signals::SignalReceiver& receiver,
                                  AttrInt& value, const controller::Range& range,
                                  const LexicalConverter<double>& options);

/** Accepts {"Type": "rowStep", "Row": "element", "Step": n} with n of 0 or more. */
SinkMatcher* makeElementMatcher();

/**
    Sinks over one element of a table's array, the tag's "Step": numeric for a
    numeric table, boolean for a boolean one. An element outside the array
    reads as the range minimum (false) and is never written.
*/
SinkFactory* makeElementSinkFactory(std::shared_ptr<SinkLink> link, signals::SignalReceiver& receiver,
                                    attr::ArrayAttribute& array, const controller::Range& range,
                                    bool numeric);

} // namespace module
