#pragma once

#include "mappings/modules/SinkFactory.h"
#include "mappings/modules/SinkMatcher.h"
#include "patterns/RtPlaylist.h"

class Patterns;

namespace module
{

/**
    The pattern targets of a step sequencer, registered as the first two pairs of
    its sink provider. A play-pattern target ({"Type": "playPattern", "Slot"}) is
    accepted for a slot from 0 to the sequencer's largest pattern index + 1 (so
    the slot just past the last pattern too); its sink, named "slot " and the
    slot, offers the actions "Nothing", "Select Pattern; Gate On" (queues a change
    to the slot) and "Gate Off" (queues a start of the slot), and a trigger that
    queues the change. The stop target ({"Type": "stop"}, whatever else the tag
    holds) makes a sink named "stop" whose trigger queues a change to -1.

    The sinks only ask the sequencer to queue its pattern-change events, on the
    audio thread without allocating. They check the slot again when they fire
    (nothing outside 0 to Patterns::maxPatternIndex reaches the sequencer) and do
    nothing once the provider's link to the sequencer is cut. Matching and making
    run on the message thread; neither the patterns nor the sequencer is owned.
*/
SinkMatcher* makePlayPatternMatcher(Patterns& patterns);
SinkMatcher* makeStopPatternMatcher();
SinkFactory* makePlayPatternSinkFactory(pattern::RtPlaylist::Sequencer& sequencer);
SinkFactory* makeStopPatternSinkFactory(pattern::RtPlaylist::Sequencer& sequencer);

} // namespace module
