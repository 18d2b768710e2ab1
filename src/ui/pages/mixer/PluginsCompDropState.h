#pragma once

#include "ui/pages/mixer/PluginsComp.h"

#include <boost/uuid/uuid.hpp>

#include <juce_audio_processors/juce_audio_processors.h>

class AutoScroller;

/**
    What the plug-in row does while something is dragged over it: plug-ins of
    the browser (their identifier strings) and one plug-in file. The marker
    follows the pointer and the row scrolls at its edges; a drop inserts the
    plug-in at the marker. A file is judged by its name and kind alone while it
    hovers; once dropped it is scanned by the program's plug-in scanner and
    inserted where it was dropped when the scan lists it (if that track still
    exists). Message thread.
*/
class PluginsComp::DropState
{
public:
    DropState(PluginsComp& row, juce::KnownPluginList& knownPlugins, juce::AudioPluginFormatManager& formats);
    ~DropState();

    /** The known type with that identifier string, else with that file or identifier; null when none. */
    std::unique_ptr<juce::PluginDescription> findKnown(const juce::String& description) const;
    /** Exactly one existing file (no folder) that some format may hold a plug-in in; nothing is loaded. */
    bool acceptsFiles(const juce::StringArray& files) const;

    void enter(juce::Point<int> position);
    void move(juce::Point<int> position);
    void exit();
    void dropItem(const juce::String& description);
    void dropFile(const juce::String& path);

    bool hasScrollers() const noexcept { return horizontalScroller != nullptr; }
    /** Whether a dropped file is being scanned. */
    bool isScanning() const noexcept { return scanning; }

private:
    void showMarkerAt(juce::Point<int> position);
    void endDrag();
    void scanFinished(const juce::String& path, const boost::uuids::uuid& track, int slot);

    PluginsComp& row;
    juce::KnownPluginList& knownPlugins;
    juce::AudioPluginFormatManager& formats;
    std::unique_ptr<AutoScroller> horizontalScroller, verticalScroller;
    bool scanning = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

/** The two scrollers of a drag over the row: 40 px edge zones, 200 (across) and 100 (down) steps, 8 ms. */
std::unique_ptr<AutoScroller> makeRowScroller(PluginsComp& row, bool vertical);
