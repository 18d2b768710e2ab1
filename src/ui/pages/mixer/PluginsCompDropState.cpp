/*
 * Shows where a dragged plug-in would land and inserts it there on the drop. Entering creates the
 * edge scrollers, each move updates the marker and the scrolling, and leaving or dropping ends
 * both. The row's cursor holds the target between moves, so a drop reads lane and index back from
 * it before hiding it. A file not yet in the known list takes a longer path: it is scanned, and
 * the insertion waits for the scan's callback.
 */
#include "ui/pages/mixer/PluginsCompDropState.h"

#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/LaneComponent.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/PluginFileScan.h"
#include "widgets/layout/AutoScroller.h"

// The drag tool uses this as well, so drags within the row and drops from outside scroll alike.
std::unique_ptr<AutoScroller> makeRowScroller(PluginsComp& row, bool vertical)
{
    auto& bar = vertical ? row.getVerticalScrollBar() : row.getHorizontalScrollBar();
    return std::make_unique<AutoScroller>(bar, row, vertical, 40, 40, vertical ? 100 : 200, 8);
}

PluginsComp::DropState::DropState(PluginsComp& r, juce::KnownPluginList& known,
                                  juce::AudioPluginFormatManager& f)
    : row(r), knownPlugins(known), formats(f)
{
}

// The scan callback holds a weak pointer to the alive token; it expires when the members are
// destroyed after this body.
PluginsComp::DropState::~DropState()
{
    *alive = false;
}

std::unique_ptr<juce::PluginDescription>
PluginsComp::DropState::findKnown(const juce::String& description) const
{
    if (description.isEmpty())
        return nullptr;
    if (auto type = knownPlugins.getTypeForIdentifierString(description))
        return type;
    return knownPlugins.getTypeForFile(description);
}

bool PluginsComp::DropState::acceptsFiles(const juce::StringArray& files) const
{
    return files.size() == 1 && pluginfilescan::findFormatFor(formats, files[0]) != nullptr;
}

void PluginsComp::DropState::enter(juce::Point<int> position)
{
    row.cursor.hide();
    horizontalScroller = makeRowScroller(row, false);
    verticalScroller = makeRowScroller(row, true);
    // Places the marker at once, without waiting for the pointer to move.
    move(position);
}

void PluginsComp::DropState::move(juce::Point<int> position)
{
    showMarkerAt(position);
    // Without scrollers, as before enter() or after endDrag(), a move only places the marker.
    if (horizontalScroller != nullptr)
        horizontalScroller->update(position);
    if (verticalScroller != nullptr)
        verticalScroller->update(position);
}

void PluginsComp::DropState::exit()
{
    endDrag();
}

void PluginsComp::DropState::showMarkerAt(juce::Point<int> position)
{
    if (auto* lane = row.laneAt(position))
        row.cursor.show(*lane, row.findInsertionIndex(*lane, position.y));
    else
        row.cursor.hide();
}

void PluginsComp::DropState::endDrag()
{
    horizontalScroller.reset();
    verticalScroller.reset();
    row.cursor.hide();
}

void PluginsComp::DropState::dropItem(const juce::String& description)
{
    auto& cursor = row.cursor;
    // With no marker in a lane there is no target and nothing is inserted. The drag is ended in
    // every case.
    if (cursor.isShown() && cursor.getLane() != nullptr && cursor.getSlotIndex() >= 0)
        if (auto type = findKnown(description))
            row.controller.insertPlugin(cursor.getLane()->getTrack(), cursor.getSlotIndex(), *type);
    endDrag();
}

void PluginsComp::DropState::dropFile(const juce::String& path)
{
    auto& cursor = row.cursor;
    if (!cursor.isShown() || cursor.getLane() == nullptr || cursor.getSlotIndex() < 0)
    {
        endDrag();
        return;
    }
    // Track and index are read before endDrag() hides the cursor that holds them.
    auto& track = cursor.getLane()->getTrack();
    const int slot = cursor.getSlotIndex();
    endDrag();

    // A file the list knows already was scanned before: nothing needs loading to insert it.
    if (auto type = knownPlugins.getTypeForFile(path))
    {
        row.controller.insertPlugin(track, slot, *type);
        return;
    }

    auto* format = pluginfilescan::findFormatFor(formats, path);
    // One scan runs at a time: a new file dropped meanwhile is ignored, not queued.
    if (format == nullptr || !row.services.scanPluginFile || scanning)
        return;
    // Set before the call, so that a scanner which calls back immediately still leaves the flag
    // false.
    scanning = true;
    std::weak_ptr<bool> living = alive;
    // The track may be removed during the scan, so its id is kept and looked up again afterwards.
    const auto id = track.getId();
    // A false result resets the flag, or later drops would be refused.
    if (!row.services.scanPluginFile(*format, path,
                                     [this, living, path, id, slot]
                                     {
                                         if (living.expired())
                                             return;
                                         scanFinished(path, id, slot);
                                     }))
        scanning = false;
}

void PluginsComp::DropState::scanFinished(const juce::String& path, const boost::uuids::uuid& trackId,
                                          int slot)
{
    scanning = false;
    auto* track = row.services.mixer.findTrack(trackId);
    if (track == nullptr)
        return;
    // The known list decides whether the scan found a plug-in. The track may have shrunk
    // meanwhile, so the index is limited: slot 5 on a track now holding 3 plug-ins becomes 3, the
    // end, while slot 1 stays 1.
    if (auto type = knownPlugins.getTypeForFile(path))
        row.controller.insertPlugin(*track, juce::jmin(slot, track->getNumPlugins()), *type);
}
