/*
 * Numbers each filter on construction and supplies handlers that do nothing, so that a filter
 * overrides only the events it answers.
 */
#include "mappings/Filter.h"

#include <atomic>

namespace controller
{

namespace
{
std::atomic<int> nextFilterId{0};
}

Filter::Filter() : id(nextFilterId.fetch_add(1, std::memory_order_relaxed)) {}

Filter::~Filter() = default;

void Filter::handleNumeric(double, dataflow::CallState&) {}

void Filter::handleBoolean(bool, dataflow::CallState&) {}

void Filter::handleTrigger(dataflow::CallState&) {}

juce::String Filter::getValueText(double) const
{
    return {};
}

} // namespace controller
