#pragma once

#include "patch/operators/Operator.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/SyncNotifier.h"
#include "values/attributes/TypedAttributes.h"

#include <cstdint>
#include <memory>

class AsyncBroadcaster;

/*
    Registration helpers of the panel operators, whose many style attributes
    each carry one synchronous notifier, and whose value attributes carry one
    asynchronous notifier so that the audio thread may write them. Message
    thread, from constructors.
*/
namespace panel
{

/** Registers the attribute with one synchronous notifier. */
template <class A>
A* addSync(Operator& op, const juce::String& name, std::unique_ptr<A> attribute)
{
    auto* raw = op.addPersistable(name, std::move(attribute));
    raw->addNotifier(std::make_unique<SyncNotifier>());
    return raw;
}

/** Registers the attribute with one asynchronous notifier on the core's broadcaster (may be null). */
template <class A>
A* addAsync(Operator& op, const juce::String& name, std::unique_ptr<A> attribute, AsyncBroadcaster* refresh)
{
    auto* raw = op.addPersistable(name, std::move(attribute));
    raw->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    return raw;
}

inline ColourProperty* addColour(Operator& op, const juce::String& name, std::uint32_t argb)
{
    return addSync(op, name, std::make_unique<ColourProperty>(juce::Colour(argb)));
}

/** A size or width from 0 to 999 unless told otherwise. */
inline CnAttrDouble* addSize(Operator& op, const juce::String& name, double value, double minimum = 0.0,
                             double maximum = 999.0)
{
    return addSync(op, name, std::make_unique<CnAttrDouble>(value, minimum, maximum));
}

/** "fontSize", 1 to 100. */
inline CnAttrDouble* addFontSize(Operator& op, double value)
{
    return addSize(op, "fontSize", value, 1.0, 100.0);
}

/** "fontStyle": 0 "Light", 1 "Regular" (the default), 2 "Semibold", 3 "Bold". */
inline AttrEnum* addFontStyle(Operator& op)
{
    return addSync(op, "fontStyle", std::make_unique<AttrEnum>(4, 1));
}

/** "justification": 0 "Left" (the default), 1 "Centre", 2 "Right". */
inline AttrEnum* addJustification(Operator& op)
{
    return addSync(op, "justification", std::make_unique<AttrEnum>(3, 0));
}

/** "orientation": 0 "Horizontal" (the default), 1 "Vertical". */
inline AttrEnum* addOrientation(Operator& op)
{
    return addSync(op, "orientation", std::make_unique<AttrEnum>(2, 0));
}

inline AttrString* addText(Operator& op, const juce::String& name, const juce::String& value)
{
    return addSync(op, name, std::make_unique<AttrString>(value));
}

inline AttrBool* addFlag(Operator& op, const juce::String& name, bool value)
{
    return addSync(op, name, std::make_unique<AttrBool>(value));
}

} // namespace panel
