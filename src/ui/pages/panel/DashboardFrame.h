#pragma once

#include "foundation/settings/Dictionary.h"
#include "ui/library/BuildingBlocksPanel.h"
#include "ui/library/BuildingBlocksPanelPrefs.h"
#include "ui/pages/panel/Dashboard.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/controls/AbstractRotary.h"
#include "widgets/layout/RowLayout.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"

#include <memory>

class FlatSlider;
class PropertiesSource;
class RowLayoutComp;
class SeperatorComp;

namespace mivo
{
class SvgComp;
class SvgPushButton;
class SvgToggleButton;
} // namespace mivo

namespace panel
{

/**
    The panel page: the canvas zoomed inside a scrolling viewport under a
    toolbar 30 px high (palette, selection moves, zoom, snap to grid and lock),
    the palette of building blocks with a panel on the left (shown while the
    page is wider than 240 px, at least 240 wide, hidden by dragging its
    divider below 60), and the page's keys. Zoom, lock and snap live in the document's panel settings and
    change without an undo record; the stacking order of the selection changes
    as one undoable step. Message thread.
*/
class DashboardFrame : public juce::Component,
                       public DashboardContext,
                       private Broadcaster::Listener,
                       private SplitterBar::Listener,
                       private library::BuildingBlocksPanel::Listener
{
public:
    static constexpr int toolbarHeight = 30;
    static constexpr int minimumPaletteWidth = 240;
    static constexpr int hidePaletteBelow = 60;
    /** The largest fragment file an import reads. */
    static constexpr juce::int64 maxFragmentFileBytes = 16 * 1024 * 1024;

    /** The row across the top of the page; it follows the panel settings and the key bindings. */
    class Toolbar : public juce::Component,
                    private Broadcaster::Listener,
                    private mivo::ToggleButton::Listener,
                    private mivo::PushButton::Listener,
                    private AbstractRotary::Listener
    {
    public:
        Toolbar(DashboardFrame& frame, const DashboardServices& services);
        ~Toolbar() override;

        mivo::SvgToggleButton& getPaletteToggle() const noexcept { return *palette; }
        mivo::SvgPushButton& getAddButton() const noexcept { return *add; }
        mivo::SvgToggleButton& getLockToggle() const noexcept { return *lock; }
        mivo::SvgToggleButton& getSnapToggle() const noexcept { return *snap; }
        FlatSlider& getZoomSlider() const noexcept { return *zoom; }
        mivo::SvgPushButton& getParentButton() const noexcept { return *parent; }
        mivo::SvgPushButton& getChildButton() const noexcept { return *child; }
        mivo::SvgPushButton& getPreviousButton() const noexcept { return *previous; }
        mivo::SvgPushButton& getNextButton() const noexcept { return *next; }

        void paint(juce::Graphics&) override;
        void resized() override;

    private:
        void broadcasterChanged(Broadcaster&) override;
        void toggleStateChanged(mivo::ToggleButton*, bool on) override;
        void pushButtonClicked(mivo::PushButton*) override;
        void rotaryValueChanged(AbstractRotary*, double value) override;
        void followSettings();
        void setTooltips();

        DashboardFrame& frame;
        const DashboardServices services;
        RowLayout row;
        std::unique_ptr<RowLayoutComp> zoomGroup;
        std::unique_ptr<SeperatorComp> zoomLeft, zoomRight;
        std::unique_ptr<mivo::SvgComp> zoomIcon;
        std::unique_ptr<FlatSlider> zoom;
        std::unique_ptr<SeperatorComp> paletteSeparator;
        std::unique_ptr<mivo::SvgToggleButton> palette, lock, snap;
        std::unique_ptr<mivo::SvgPushButton> add, parent, child, previous, next;
    };

    explicit DashboardFrame(const DashboardServices& services);
    ~DashboardFrame() override;

    Dashboard& getDashboard() noexcept { return *dashboard; }
    Toolbar& getToolbar() noexcept { return *toolbar; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    /** Null while the palette is hidden or there is no library. */
    juce::Component* getShownPalette() const;
    library::BuildingBlocksPanelPrefs& getPalettePrefs() noexcept { return prefs; }
    SplitterLayout& getPaletteLayout() noexcept { return paletteLayout; }
    SplitterBar& getPaletteBar() noexcept { return paletteBar; }

    void setStackingOrder(bool toFront) override;
    void importFromFile(int parentId, juce::Point<int> at) override;
    void exportSelection() override;
    /** Imports the fragment file into the parent at the point: a file above 16 MiB is refused before it is
        read; the import checks the rest. True when something was created. */
    bool importFile(const juce::File& file, int parentId, juce::Point<int> at);

    /** The page's properties source ("dashboard"); null without the editor's module source. */
    PropertiesSource* getPropertiesSource() const noexcept { return propertiesSource.get(); }
    /** The page container shows the page: the sidebar follows the page's properties source. */
    void pageShown();

    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    /** A press anywhere in the page (the frame hears its descendants) points the sidebar at the page. */
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    /** What the viewport scrolls: the canvas scaled by the zoom. */
    class DashboardContainer : public juce::Component
    {
    public:
        explicit DashboardContainer(DashboardFrame& frame) : frame(frame) {}
        void childBoundsChanged(juce::Component*) override { frame.fitContainer(); }

    private:
        DashboardFrame& frame;
    };

    void broadcasterChanged(Broadcaster&) override;
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int requestedPosition) override;
    void splitterDragEnded(SplitterBar*) override {}
    void fragmentActivated(library::BuildingBlocksPanel&, const library::LibFragment* fragment) override;
    void layOutContent();
    void fitContainer();
    void applyZoom();
    bool isEditable() const;
    /** A key bound to a building block adds it; a letter or digit opens the quick-add dialog with it. */
    bool addFromKey(const juce::KeyPress& key);

    const DashboardServices services;
    std::unique_ptr<PropertiesSource> propertiesSource;
    Dictionary ownSettings;
    Dictionary& pageSettings;
    Dictionary& paletteSettings;
    SplitterLayout paletteLayout;
    juce::Viewport viewport;
    library::OnlyFragmentsWithPanels onlyPanels;
    library::BuildingBlocksPanelPrefs prefs;
    std::unique_ptr<library::BuildingBlocksPanel> palette;
    SplitterBar paletteBar{paletteLayout};
    bool paletteShown = false;
    std::unique_ptr<Dashboard> dashboard;
    DashboardContainer container{*this};
    std::unique_ptr<Toolbar> toolbar;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE(DashboardFrame)
};

} // namespace panel
