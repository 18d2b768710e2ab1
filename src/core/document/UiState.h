#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_core/juce_core.h>

#include <vector>

class Dictionary;

namespace ui
{
class OpenModule;

/** The pages of the editor window; 0 is no page. */
enum PageId
{
    noPage = 0,
    graphPage = 1,
    panelPage = 2,
    playPage = 3,
    timelinePage = 4,
    mixerPage = 5,
    contextPage = 6
};

/** How the pages container shows its two pages. */
enum SplitMode
{
    oneWindow = 0,
    splitVertically = 1,  ///< main page and split page side by side
    splitHorizontally = 2 ///< main page above the split page
};

/** What the top of the sidebar shows. */
enum UtilityItem
{
    noUtility = 0,
    midiPoolUtility = 1,
    audioPoolUtility = 2,
    scalesUtility = 3,
    mappingsUtility = 4
};

/**
    The layout of the editor window that outlives the window: the pages shown
    and how they are split, the sidebar's utility item, which panes are
    visible, whether the properties filter is open and the panel pinned, and
    the selected rows of the pool and mapping lists.

    The editor's containers listen and rebuild on each broadcast; every change
    of the layout goes through the setters, which broadcast only when a value
    changed unless a page rule below says otherwise. While the window is split
    its two pages differ: a setter that would make them equal closes the split.

    Six values persist in the layout dictionary (groups "console",
    "parameters", "properties", "sidebar", "pages"): they are read at
    construction and written back by save(), which the core calls before it
    stores the dictionary. The pages themselves never persist: a stored split
    shows graph and panel.

    Owned by the processor core; borrows the layout and the open module, which
    must outlive it. Message thread only.
*/
class UiState : public Broadcaster, public Broadcaster::Listener
{
public:
    /** Reads the persisted values (out-of-range numbers are clamped) and listens to the open module. */
    UiState(Dictionary& layout, OpenModule& openModule);
    ~UiState() override;

    /** Writes the six persisted values into their groups of the layout. */
    void save();

    //==============================================================================
    /** Slot 0 the main page, 1 the split page, 2 the split mode. */
    int getPage(int slot) const noexcept;
    int getSplitMode() const noexcept { return splitMode; }

    /** Stores into a slot as getPage names them; a split whose pages become equal closes. */
    void setPage(int slot, int page);

    /** Opens or closes the split; a missing or equal second page becomes panel beside graph, else graph. */
    void setSplitMode(int mode);

    /** The split page becomes the only page; always broadcasts. */
    void showOtherWindow();

    /** Shows newPage next to page (opening a horizontal split when needed); nothing when it is visible. */
    void showPageBeside(int page, int newPage);

    int getUtilityItem() const noexcept { return utilityItem; }
    void setUtilityItem(int item);

    bool isConsoleVisible() const noexcept { return consoleVisible; }
    void setConsoleVisible(bool visible);
    bool isParametersVisible() const noexcept { return parametersVisible; }
    void setParametersVisible(bool visible);
    bool isPropertiesVisible() const noexcept { return propertiesVisible; }
    void setPropertiesVisible(bool visible);
    bool isShowSearch() const noexcept { return showSearch; }
    void setShowSearch(bool show);
    bool isPropertiesPinned() const noexcept { return propertiesPinned; }
    void setPropertiesPinned(bool pinned);

    //==============================================================================
    // Stored silently; not persisted.
    void setPropertiesSourceName(const juce::String& name) { propertiesSourceName = name; }
    juce::String getPropertiesSourceName() const { return propertiesSourceName; }

    void setMidiPoolSelection(std::vector<int> rows) { midiPoolSelection = std::move(rows); }
    std::vector<int> getMidiPoolSelection() const { return midiPoolSelection; }
    void setAudioPoolSelection(std::vector<int> rows) { audioPoolSelection = std::move(rows); }
    std::vector<int> getAudioPoolSelection() const { return audioPoolSelection; }
    void setMappingsSelection(std::vector<int> rows) { mappingsSelection = std::move(rows); }
    std::vector<int> getMappingsSelection() const { return mappingsSelection; }

    /** Empties the three list selections; the core calls it for a default document. */
    void clearSelections();

    /** Closes the context page once its module has been deleted. */
    void broadcasterChanged(Broadcaster& source) override;

private:
    void setFlag(bool& flag, bool value);

    Dictionary& layout;
    OpenModule& openModule;

    int mainPage = graphPage;
    int splitPage = panelPage;
    int splitMode = oneWindow;
    bool consoleVisible = false;
    bool parametersVisible = false;
    bool propertiesVisible = true;
    bool showSearch = false;
    int utilityItem = noUtility;
    bool propertiesPinned = false;
    juce::String propertiesSourceName;
    std::vector<int> midiPoolSelection, audioPoolSelection, mappingsSelection;

    JUCE_DECLARE_NON_COPYABLE(UiState)
};

} // namespace ui
