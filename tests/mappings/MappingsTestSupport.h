#pragma once

#include "mappings/base/Sink.h"
#include "patch/dataflow/CallState.h"
#include "support/FakePatch.h"
#include "values/attributes/Attribute.h"
#include "values/attributes/AttributeOwner.h"
#include "values/attributes/PatchLookup.h"
#include "values/attributes/PersistableAttribute.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace mappingstest
{

/** Counts notifications of the attribute it is added to. */
struct CountingNotifier : Attribute::Notifier
{
    explicit CountingNotifier(int& c) : count(c) {}
    void notify(Attribute&) override { ++count; }
    int& count;
};

using ::FakeOperator;
using ::FakePatch;

/** The call state of a patch tick that delivers mapping events. */
inline dataflow::CallState tickState()
{
    return {dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit, false, 0, 0};
}

inline std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    return juce::parseXML(juce::String(text));
}

/** The responses the sink supports, in type order, as "numeric action trigger boolean" would list them all.
 */
inline std::string supportedResponses(const controller::Sink& sink)
{
    using controller::ResponseType;
    std::string names;
    for (auto [type, name] :
         {std::pair{ResponseType::numeric, "numeric"}, std::pair{ResponseType::action, "action"},
          std::pair{ResponseType::trigger, "trigger"}, std::pair{ResponseType::boolean, "boolean"}})
        if (sink.supportsResponse(type))
            names += (names.empty() ? "" : " ") + std::string(name);
    return names;
}

} // namespace mappingstest
