#pragma once

#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/TrackMouseFocusListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

/**
    The cells of a mixer body row, one per track, each a child of the row in
    its track's column with a TrackMouseFocusListener on it (and its nested
    children) so that pressing the cell selects its track. Held by the row,
    which decides when to make, place and drop cells; dropping a cell or
    destroying the holder takes the focus listener off the cell before
    either goes. Message thread.
*/
template <typename Cell>
class PerTrackRow
{
public:
    /** The cells become children of row; their focus listeners select tracks in selection. */
    PerTrackRow(juce::Component& row, mixer::Selection& selection) : row(row), selection(selection) {}

    ~PerTrackRow()
    {
        for (auto& [track, entry] : entries)
            entry.cell->removeMouseListener(entry.focusListener.get());
    }

    /** Makes the cell of every track of the mixer that has none, in track order, and shows it; places
        nothing. makeCell(mixer::Track&) returns the new cell as a std::unique_ptr to Cell. */
    template <typename MakeCell>
    void addMissing(const mixer::Mixer& mixer, MakeCell&& makeCell)
    {
        for (int i = 0; i < mixer.getNumTracks(); ++i)
        {
            auto* track = mixer.getTrack(i);
            if (entries.count(track) != 0)
                continue;
            std::unique_ptr<Cell> cell = makeCell(*track);
            row.addAndMakeVisible(*cell);
            auto focusListener = std::make_unique<TrackMouseFocusListener>(*track, *cell, selection);
            cell->addMouseListener(focusListener.get(), true);
            entries.insert({track, Entry{std::move(cell), std::move(focusListener)}});
        }
    }

    /** Puts every cell in its track's column of the layout, as high as the row. */
    void place(const LanesLayout& layout, int height)
    {
        for (auto& [track, entry] : entries)
            entry.cell->setBounds(layout.getLeft(track), 0, track->getWidth(), height);
    }

    /** Deletes the track's cell and its focus listener; does nothing when the track has no cell. */
    void drop(mixer::Track* track)
    {
        auto found = entries.find(track);
        if (found == entries.end())
            return;
        found->second.cell->removeMouseListener(found->second.focusListener.get());
        entries.erase(found);
    }

    /** Null when the track has no cell. */
    Cell* find(const mixer::Track* track) const
    {
        const auto found = entries.find(const_cast<mixer::Track*>(track));
        return found != entries.end() ? found->second.cell.get() : nullptr;
    }

    int size() const noexcept { return static_cast<int>(entries.size()); }

    /** Calls visit(mixer::Track*, Cell&) for every cell, in the order of the tracks' addresses. */
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        for (auto& [track, entry] : entries)
            visit(track, *entry.cell);
    }

private:
    struct Entry
    {
        std::unique_ptr<Cell> cell;
        /** Declared after the cell so that it goes first: it refers to the cell. */
        std::unique_ptr<TrackMouseFocusListener> focusListener;
    };

    juce::Component& row;
    mixer::Selection& selection;
    std::map<mixer::Track*, Entry> entries;

    JUCE_DECLARE_NON_COPYABLE(PerTrackRow)
};
