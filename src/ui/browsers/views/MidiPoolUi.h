#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/browsers/views/MidiThumbnail.h"
#include "ui/browsers/views/PoolSelectionSource.h"
#include "ui/browsers/views/PoolViewBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ActionHandler;
class DragOutFolder;
class EditorBase;
class PoolDesktop;
class PropertiesDisplayController;
class PropertiesSourceList;
class SheetLookup;
class TitleContainerComp;

namespace keyboard
{
class Shortcuts;
}
namespace ui
{
class UiState;
}

namespace midi
{
class Pool;
class PoolElement;

namespace edits
{
struct Plan;
}

/**
    The sidebar's MIDI pool page, "MIDI" / "Files": one row per element in
    pool order, drawn as its thumbnail under its name. Elements are
    imported (dialog or drop, rescaled to 960 ticks per quarter note),
    exported as type 1 files, dragged out as files, duplicated, deleted,
    merged and split; every change of the pool is one undo step through the
    editor's action handler, and the new elements are selected afterwards.
    The row height is the pool's preview height (20 to 400, not undoable).
    The selection is kept in the UI state, so it comes back with a view made
    again, and one selected element shows its "MIDI File" sheet.

    Everything borrowed must outlive the view. Message thread; thumbnails are
    analysed on the cache's own thread.
*/
class PoolUi : public PoolViewBase, public juce::FileDragAndDropTarget
{
public:
    struct Services
    {
        EditorBase& editor; // key bindings and the action handler
        ui::UiState& uiState;
        PropertiesDisplayController& display;
        PropertiesSourceList& sources;
        SheetLookup& sheets;
        PoolDesktop& desktop;
        DragOutFolder& dragFolder;
    };

    /** Menu ids of the row menu. */
    enum MenuItem
    {
        exportItem = 1,
        splitTracksItem = 2,
        splitChannelsItem = 3,
        mergeFileItem = 4,
        mergeTrackItem = 5,
        deleteItem = 6,
        duplicateItem = 7
    };

    /** The elements of the selected rows; a sheet when exactly one is selected. */
    class MidiPoolPropertiesSource : public PoolSelectionSource<PoolElement, std::set<PoolElement*>>
    {
    public:
        MidiPoolPropertiesSource(Pool& pool, SheetLookup& sheets);

        /** False when the set is the one held. */
        bool setElements(std::set<PoolElement*> elements) { return select(std::move(elements)); }
        const std::set<PoolElement*>& getElements() const noexcept { return items; }

    private:
        bool isInPool(const PoolElement* element) const override;
        std::shared_ptr<PropertiesProvider> makeProvider(PoolElement& element) override;

        Pool& pool;
        SheetLookup& sheets;
    };

    /**
        The rendered thumbnails, one entry per element object: its analysis
        (made once, on the job thread "midi-thumbnail-cache", first come first
        served) and its image, rendered again only when the size or colour
        asked for differs. Destroying the cache stops the thread first and
        drops what is queued or finished undelivered.
    */
    class ThumbnailCache
    {
    public:
        class JobThread;

        ThumbnailCache(PoolUi& view, Pool& pool);
        ~ThumbnailCache();

        /** The image for the element at that size and colour; null until its analysis has arrived. */
        juce::Image getThumbnail(const std::shared_ptr<PoolElement>& element, int width, int height,
                                 juce::Colour colour);
        /** Drops every entry whose element has left the pool. */
        void prune();

        /** Delivered on the message thread. */
        void thumbnailComputed(const PoolElement* element, ThumbnailData data);

        /** For tests: whether the element's analysis has arrived, and how many analyses were asked for. */
        bool isReady(const PoolElement* element) const;
        int getNumRequests() const noexcept { return requests; }
        int getNumRenders() const noexcept { return renders; }

    private:
        struct Relay;

        struct Entry
        {
            std::weak_ptr<PoolElement> owner;
            ThumbnailData data;
            bool ready = false;
            juce::Image image;
            int width = 0, height = 0;
            juce::Colour colour;
        };

        PoolUi& view;
        Pool& pool;
        std::map<const PoolElement*, Entry> entries;
        std::unique_ptr<Relay> relay;
        std::unique_ptr<JobThread> thread;
        int requests = 0;
        int renders = 0;
    };

    PoolUi(Pool& pool, const Services& services);
    ~PoolUi() override;

    // Operations of the view, all on the list's selection.
    void importWithChooser();
    void importFiles(const juce::StringArray& paths);
    void exportSelected();
    void deleteSelected();
    void duplicateSelected();
    void mergeIntoOneFile();
    void mergeIntoOneTrack();
    void splitTracksIntoFiles();
    void splitChannelsIntoFiles();
    /** The rows whose element holds one of the files become the selection (none: cleared). */
    void selectMidiFiles(const std::set<const juce::MidiFile*>& files);
    void popupMenuResult(int result);
    void refresh();

    MidiPoolPropertiesSource& getPropertiesSource() noexcept { return *source; }
    ThumbnailCache& getThumbnailCache() noexcept { return *cache; }
    juce::Component& getToolBar() noexcept;
    /** The row menu as it opens now. */
    juce::PopupMenu makeRowMenu() const override;
    /** The rows showing the element. */
    std::vector<int> rowsOf(const PoolElement* element) const;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void deleteKeyPressed(int) override { deleteSelected(); }
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    void broadcasterChanged(Broadcaster& source) override;

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

private:
    class ToolBar;

    std::optional<juce::String> nameOfRow(int row) const override;
    std::vector<int> rememberedSelection() const override;
    void selectionChanged(const std::vector<int>& rows) override;
    void rowHeightChanged(int height) override;
    void rowMenuItemChosen(int result) override { popupMenuResult(result); }

    std::set<int> selectedRows() const;
    /** One undo step, then the new elements selected; an empty plan changes nothing. */
    void perform(const edits::Plan& plan);
    void updatePropertiesSelection();
    void watchElements();

    Pool& pool;
    Services services;
    std::unique_ptr<TitleContainerComp> titled;
    std::unique_ptr<ToolBar> toolBar;
    std::unique_ptr<MidiPoolPropertiesSource> source;
    std::unique_ptr<ThumbnailCache> cache;
    std::vector<std::weak_ptr<PoolElement>> watched;

    JUCE_DECLARE_NON_COPYABLE(PoolUi)
};
} // namespace midi
