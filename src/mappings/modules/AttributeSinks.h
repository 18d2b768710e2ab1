#pragma once

#include "foundation/text/LexicalConverter.h"
#include "mappings/modules/SinkFactory.h"
#include "mappings/modules/SinkMatcher.h"

#include <juce_core/juce_core.h>

class AttrBool;
class AttrEnum;
class CnAttrDouble;
class CnAttrInt;

namespace module
{

/**
    A matcher for the tag of one attribute of the operator: "Type" is exactly
    "attribute" and "Attribute" equals the name (case-sensitive). The owner id
    is the registry's business. Message thread.
*/
SinkMatcher* makeAttrMatcher(const juce::String& attributeName);

/**
    Sinks that move a numeric attribute of the operator live, as a slider does
    while dragged (no undo step). A value that is not a number is refused; any
    other is clamped into the attribute's limits as a double (so infinities and
    huge values land on a limit) before CnAttrInt and AttrEnum truncate it
    toward zero; the result is stored and notified only when it changes. The
    range reported is the attribute's at the time the sink is made: CnAttrInt
    {min, max, 1}, CnAttrDouble {min, max, 0}, AttrEnum {0, choices - 1, 1}.

    Neither the attribute nor the converter (may be null) is owned. Once the
    operator's sink provider cuts its link (the operator left the patch) the
    sinks leave the attribute alone: setting does nothing and the value reads
    as the kept range's minimum. setValue runs on the audio thread without
    allocating or locking; the rest on the message thread.
*/
template <class AttributeType>
SinkFactory* makeBasicTypeSinkFactory(const juce::String& label, AttributeType& attribute,
                                      const LexicalConverter<double>* converter);

extern template SinkFactory* makeBasicTypeSinkFactory<CnAttrInt>(const juce::String&, CnAttrInt&,
                                                                 const LexicalConverter<double>*);
extern template SinkFactory* makeBasicTypeSinkFactory<CnAttrDouble>(const juce::String&, CnAttrDouble&,
                                                                    const LexicalConverter<double>*);
extern template SinkFactory* makeBasicTypeSinkFactory<AttrEnum>(const juce::String&, AttrEnum&,
                                                                const LexicalConverter<double>*);

/**
    Sinks that switch a boolean attribute of the operator live: a state equal to
    the stored one changes and notifies nothing. Threads and the cut link as for
    the numeric sinks (a gone operator reads as off).
*/
SinkFactory* makeBoolSinkFactory(const juce::String& label, AttrBool& attribute);

} // namespace module
