#pragma once

#include "mappings/base/SinkProvider.h"
#include "patterns/CellId.h"

#include <optional>

class Patch;

namespace events
{
class InnerEventQueue;
}

namespace pattern
{
class Playlist;
class RtPlaylist;
} // namespace pattern

namespace controller
{

/**
    The sinks of the launch grid, owner id "playCells": one cell (a scene row
    crossed with a step-sequencer column), a whole scene row, and "stop all".

    A cell sink changes its sequencer's pattern as the real-time playlist's cell
    says; scene and stop-all sinks post inner events of kind 3 for the real-time
    playlist. Cell and scene sinks share their row with the playlist and follow
    renames of it (and of the cell's sequencer) by broadcasting.

    The playlist, the patch, the real-time playlist and the queue are borrowed
    and must outlive the provider and its sinks. Message thread, except the
    sinks' trigger and performAction, which the mapping dispatch calls on the
    audio thread (lock-free, no allocation).
*/
class PlaySinkProvider : public SinkProvider
{
public:
    PlaySinkProvider(pattern::Playlist& playlist, Patch& patch, pattern::RtPlaylist& rtPlaylist,
                     events::InnerEventQueue& queue);

    /** "Play". */
    juce::String getName() const override;

    /** "playCells". */
    juce::String getOwnerId() const override;

    /**
        A cell sink when the row exists and the column's operator is a step sequencer, a
        scene sink when the row exists, a stop-all sink; null for anything else.
    */
    std::unique_ptr<Sink> createSink(const Tag& tag) override;

private:
    pattern::Playlist& playlist;
    Patch& patch;
    pattern::RtPlaylist& rtPlaylist;
    events::InnerEventQueue& queue;

    JUCE_DECLARE_NON_COPYABLE(PlaySinkProvider)
};

/** {"OwnerId": "playCells", "Type": "playCells", "Row", "Column"}. */
Tag makeCellTag(int rowId, int columnId);

/** {"OwnerId": "playCells", "Type": "scene", "Row"}. */
Tag makeSceneTag(int rowId);

/** {"OwnerId": "playCells", "Type": "stopAll"}. */
Tag makeStopAllTag();

/** The cell a tag names: only when both "OwnerId" and "Type" are "playCells". */
std::optional<pattern::CellId> parseCellTag(const Tag& tag);

/** The scene row a tag names: only when "OwnerId" is "playCells" and "Type" is "scene". */
std::optional<int> parseSceneTag(const Tag& tag);

} // namespace controller
