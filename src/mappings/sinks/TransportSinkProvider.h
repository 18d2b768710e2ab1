#pragma once

#include "mappings/base/SinkProvider.h"

namespace controller
{

/**
    The sink of the standalone program's transport, owner id "transport": one
    action sink named "value" whose actions are "Nothing", "Play", "Play From
    Beginning", "Stop", "Play or Stop", "Rewind" and "Stop and Rewind" (a new
    mapping plays or stops on press and does nothing on release).

    The actions queue commands on the standalone player, which applies them at
    its next device block; inside a plug-in host, where there is no such player,
    every action does nothing. Message thread, except performAction, which the
    mapping dispatch calls on the audio thread (lock-free, no allocation).
*/
class TransportSinkProvider : public SinkProvider
{
public:
    TransportSinkProvider() = default;

    /** "Transport". */
    juce::String getName() const override;

    /** "transport". */
    juce::String getOwnerId() const override;

    /** A new transport sink, whatever the tag. */
    std::unique_ptr<Sink> createSink(const Tag& tag) override;

private:
    JUCE_DECLARE_NON_COPYABLE(TransportSinkProvider)
};

/** {"OwnerId": "transport", "Type": "transport"}: the target of the editor's transport control. */
Tag makeTransportTag();

} // namespace controller
