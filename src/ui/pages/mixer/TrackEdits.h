#pragma once

#include "ui/pages/mixer/MixerFrameController.h"

#include <boost/uuid/uuid.hpp>

#include <vector>

class LaneComponent;

/*
    The edits the mixer page's rows share with its controller. They hold no
    state and change the model only through the action handler. Message thread.
*/

/**
    Adds a track with eight fresh node ids (from 100), a new random v4 uuid and
    a random palette colour after the last track, rewiring the graph, as one
    undo step. Returns the uuid even when the handler refused the step: look
    the track up before using it.
*/
boost::uuids::uuid addTrack(ActionHandler& actionHandler, mixer::Mixer& mixer, const juce::String& name);

/** Pastes plug-ins when the clipboard holds "PLUGINS", else tracks when it holds "TRACKS", else nothing. */
void pasteFromMenu(MixerFrame::Controller& controller);

/** A plug-in lane's empty-area menu: 1 pastes; every other result does nothing. */
void handleLaneMenuResult(int result, LaneComponent& lane, MixerFrame::Controller& controller);

/** The smallest chain position among the plug-ins; 0 for none. */
int lowestChainPosition(const std::vector<int>& nodeIds, const mixer::Mixer& mixer);

/**
    Whether a clipboard payload may be handed to the engine's paste: at most
    16 MiB of XML that passes the outside-document check, with at most the
    records the mixer could still take ("Track" children within the mixer's
    track limit, "Node" children within 65,536). Anything else pastes nothing.
*/
bool isPastableTracks(const juce::String& payload, const mixer::Mixer& mixer);
bool isPastablePlugins(const juce::String& payload);
