#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/Source.h"

#include <memory>

namespace controller
{

/**
    Makes mapping sources from tags whose "OwnerId" is its owner id: the built-in
    MIDI, key, curve and host-parameter providers, and each internal mapper
    operator (Operator::getSourceProvider). Registered by owner id in
    SourceProviders. Broadcasts when what its sources show changes. Message thread.
*/
class SourceProvider : public Broadcaster
{
public:
    virtual juce::String getOwnerId() const = 0;

    /** A new source, or null when the tag names nothing this provider can make. */
    virtual std::unique_ptr<Source> createSource(const Tag& tag) = 0;
};

} // namespace controller
