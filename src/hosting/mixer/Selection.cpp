/*
 * Keeps an ordered list of node ids and one of track pointers, and broadcasts after changes to
 * them. The two are linked: selecting a track drops the node list, and selecting a node makes sure
 * that its track is selected. Registration with the mixer lasts from constructor to destructor, so
 * a disposed track is removed through deselectTrack before its pointer can go stale.
 */
#include "hosting/mixer/Selection.h"

#include "hosting/mixer/Mixer.h"

#include <algorithm>

namespace mixer
{

namespace
{

template <typename T>
bool contains(const std::vector<T>& list, const T& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename T>
bool removeAll(std::vector<T>& list, const T& item)
{
    // std::remove only shifts the kept items forward and returns their new end, so the erase must
    // follow. Removing 4 from {4, 7, 4} leaves {7} and returns true.
    const auto end = std::remove(list.begin(), list.end(), item);
    const bool found = end != list.end();
    list.erase(end, list.end());
    return found;
}

} // namespace

Selection::Selection(Mixer& mixer) : mixer(mixer)
{
    mixer.addDisposalListener(this);
}

Selection::~Selection()
{
    mixer.removeDisposalListener(this);
}

void Selection::clear()
{
    if (nodes.empty() && tracks.empty())
        return;

    nodes.clear();
    tracks.clear();
    broadcast();
}

bool Selection::isTrackSelected(const Track* track) const
{
    return std::find(tracks.begin(), tracks.end(), track) != tracks.end();
}

Track* Selection::getSelectedTrack(int index) const
{
    return index >= 0 && index < getNumSelectedTracks() ? tracks[static_cast<size_t>(index)] : nullptr;
}

bool Selection::isNodeSelected(int nodeId) const
{
    return contains(nodes, nodeId);
}

void Selection::clearNodes()
{
    if (nodes.empty())
        return;

    nodes.clear();
    broadcast();
}

// With notify off, the return value lets the caller make several changes and broadcast once.
bool Selection::selectTrack(Track* track, bool exclusive, bool notify)
{
    bool changed = false;
    if (!nodes.empty())
    {
        nodes.clear();
        changed = true;
    }

    if (exclusive)
    {
        if (!(tracks.size() == 1 && tracks.front() == track))
        {
            tracks.assign(1, track);
            changed = true;
        }
    }
    else if (removeAll(tracks, track))
    {
        // Moving a selected track to the end does not count as a change; the result is still true
        // if nodes were dropped above.
        tracks.push_back(track);
    }
    else
    {
        tracks.push_back(track);
        changed = true;
    }

    if (changed && notify)
        broadcast();
    return changed;
}

void Selection::deselectTrack(Track* track)
{
    if (removeAll(tracks, track))
        broadcast();
}

void Selection::selectNode(Track* track, int nodeId)
{
    bool tracksChanged = false;
    // A track that is already part of a larger selection leaves that selection as it is.
    if (!isTrackSelected(track))
    {
        tracks.assign(1, track);
        tracksChanged = true;
    }

    if (nodes.size() == 1 && nodes.front() == nodeId)
    {
        if (tracksChanged)
            broadcast();
        return;
    }

    nodes.assign(1, nodeId);
    broadcast();
}

void Selection::addNode(int nodeId)
{
    if (removeAll(nodes, nodeId))
    {
        nodes.push_back(nodeId);
        return;
    }

    nodes.push_back(nodeId);
    broadcast();
}

void Selection::addNodes(const std::vector<int>& nodeIds)
{
    // Ids already selected are taken out first, so that appending does not list them twice: {1, 2,
    // 3} with {2, 5} becomes {1, 3, 2, 5}.
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [&](int id) { return contains(nodeIds, id); }),
                nodes.end());
    nodes.insert(nodes.end(), nodeIds.begin(), nodeIds.end());
    broadcast();
}

void Selection::deselectNode(int nodeId)
{
    if (removeAll(nodes, nodeId))
        broadcast();
}

void Selection::deselectNodes(const std::vector<int>& nodeIds)
{
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [&](int id) { return contains(nodeIds, id); }),
                nodes.end());
    broadcast();
}

} // namespace mixer
