#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/Tag.h"

namespace controller
{

/** The ways a sink can be driven; each needs the sink to derive the matching response interface. */
enum class ResponseType
{
    numeric = 0, ///< NumericResponse
    action = 1,  ///< ActionResponse
    trigger = 2, ///< TriggerResponse
    boolean = 3  ///< BooleanResponse
};

/**
    The target of a mapping (an operator attribute, a pattern, a launch-grid cell,
    the transport, a parameter), made by its provider from a tag and owned by the
    mapping.

    A concrete sink derives Sink first and then every response interface for which
    supportsResponse() answers true; a sink that claims a response without deriving
    its interface makes the filter factory throw std::bad_cast. Broadcasts (message
    thread) when what it shows changes.
*/
class Sink : public Broadcaster
{
public:
    explicit Sink(const Tag& tag) : tag(tag) {}

    const Tag& getTag() const noexcept { return tag; }

    virtual juce::String getName() const = 0;
    virtual bool supportsResponse(ResponseType type) const = 0;

private:
    Tag tag;
};

} // namespace controller
