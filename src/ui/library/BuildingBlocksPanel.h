#pragma once

#include "library/LibFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Dictionary;

namespace library
{

class BuildingBlocksPanelPrefs;
class Library;

/**
    The side pane that shows the building-blocks library as a tree ("Object" /
    "Palette") above an information pane with the selected item's name and
    description. Folders fill as they open (a folder of the user's files is
    read from disk again each time); a fragment is dragged out as its library
    address, and a double click or Return on it tells the listeners, which put
    it into the patch. The panel inserts nothing itself.

    The information pane shows only while the prefs say so and the panel is
    more than 180 pixels high; its height and the tree's open folders are kept
    in the page's "palette" group when the panel goes. Message thread.
*/
class BuildingBlocksPanel : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A fragment was double-clicked or Return was pressed on it. */
        virtual void fragmentActivated(BuildingBlocksPanel& panel, const LibFragment* fragment) = 0;
    };

    /**
        A panel over the library, showing only what the filter accepts (every
        item without one). The library, the prefs and the page's "palette"
        group must outlive the panel; the caller positions it.
    */
    static std::unique_ptr<BuildingBlocksPanel> create(Dictionary& palette, Library& library,
                                                       BuildingBlocksPanelPrefs& prefs,
                                                       const LibraryFilter* filter);

    /** Safe during a notification: a listener removed meanwhile is not called. */
    virtual void addListener(Listener* listener) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

/** The panel page's filter: items that put something on the panel, and folders holding any at any depth. */
class OnlyFragmentsWithPanels : public LibraryFilter
{
public:
    bool acceptFragment(const LibFragment* fragment) const override;
    bool acceptFolder(const LibFolder* folder) const override;
};

} // namespace library
