#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/library/BuildingBlocksPanel.h"
#include "ui/pages/graph/Rack.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>

class Dictionary;
class PropertiesDisplayController;
class PropertiesSource;
namespace library
{
class BuildingBlocksPanelPrefs;
}
namespace types
{
class BroadcastFlag;
}

/** The viewport of the graph page: it lays the canvas's scrollable area out again whenever it is resized. */
class RackViewport : public juce::Viewport
{
public:
    explicit RackViewport(Rack& rack);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    Rack& rack;
};

/**
    The right side of the graph page: the canvas in its container inside the
    viewport. Opens at the stored scroll position of the shown level and
    outlines itself in orange while a graph transaction is open.
*/
class RightPane : public juce::Component, public Broadcaster::Listener
{
public:
    static constexpr juce::uint32 transactionColour = 0xffff8a65;

    RightPane(RackContext& context, RackInsertPoint& insertPoint, types::BroadcastFlag& transaction);
    ~RightPane() override;

    Rack& getRack() noexcept { return *rack; }
    RackViewport& getViewport() noexcept { return *viewport; }

    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;
    void broadcasterChanged(Broadcaster& source) override;

private:
    types::BroadcastFlag& transaction;
    std::unique_ptr<Rack> rack;
    std::unique_ptr<Rack::RackContainer> container;
    std::unique_ptr<RackViewport> viewport;
    bool firstLayoutPending = true;
};

/** The object palette of the graph page: the building-blocks panel, whose chosen block goes to the insert
 * point. */
class LeftPane : public juce::Component, public library::BuildingBlocksPanel::Listener
{
public:
    LeftPane(Dictionary& palette, library::Library& library, library::BuildingBlocksPanelPrefs& prefs,
             Rack& rack);
    ~LeftPane() override;

    library::BuildingBlocksPanel& getPanel() noexcept { return *panel; }

    void resized() override;
    void fragmentActivated(library::BuildingBlocksPanel& panel,
                           const library::LibFragment* fragment) override;

private:
    Rack& rack;
    std::unique_ptr<library::BuildingBlocksPanel> panel;
};

/**
    The graph page (page 1 of the editor window): the toolbar across the top,
    the object palette on the left (shown while the page is wider than 240 px,
    at least 240 wide, hidden by dragging its divider below 60; its width is
    kept in the "graph" group's "palette" group) and the scrolling canvas on
    the right. It answers the page's keys that the canvas leaves: lock, snap,
    zoom, palette, stacking order, export, cable editing modes, and, while the
    graph is unlocked, transactions, import, library blocks bound to keys and
    type-to-search. A press anywhere on the page points the properties sidebar
    at the inspected module. Message thread.
*/
class RoutingFrame : public juce::Component
{
public:
    class Toolbar;
    class Contents;

    static constexpr int toolbarHeight = 30;
    static constexpr int minimumPaletteWidth = 240;
    static constexpr int hidePaletteBelow = 60;

    /** The "graph" settings group, the sidebar's controller and the source it shows on the graph page must
        outlive the page; so must everything the services name. Besides what the canvas needs, the page
        needs the services' transaction flag, debugger, key bindings, library and editor. */
    RoutingFrame(const RackContext& context, Dictionary& graphGroup, PropertiesDisplayController& display,
                 PropertiesSource* source);
    ~RoutingFrame() override;

    Rack& getRack() noexcept;
    Toolbar& getToolbar() noexcept { return *toolbar; }
    Contents& getContents() noexcept { return *contents; }
    RightPane& getRightPane() noexcept;
    LeftPane& getLeftPane() noexcept;
    library::BuildingBlocksPanelPrefs& getPalettePrefs() noexcept { return *prefs; }
    RackInsertPoint& getInsertPoint() noexcept { return insertPoint; }
    const RackContext& getServices() const noexcept { return services; }

    /** The sidebar shows the graph's properties source; the pages container calls it whenever page 1 is
     * shown. */
    void activate();
    /** Brings the operator's box into view when the canvas shows its level. */
    void showModule(int operatorId);
    /** The selected operators of the shown level. */
    std::set<int> getSelectionInLevel() const;

    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    bool addBoundBlock(const juce::KeyPress& key);
    void restack(bool toFront);

    /** The page's own copy of the record the canvas and its tools share. */
    RackContext services;
    Dictionary& graphGroup;
    Dictionary& paletteGroup;
    PropertiesDisplayController& display;
    PropertiesSource* source;
    std::unique_ptr<library::BuildingBlocksPanelPrefs> prefs;
    RackInsertPoint insertPoint;
    std::unique_ptr<Toolbar> toolbar;
    std::unique_ptr<Contents> contents;
};

/**
    Everything below the toolbar: the palette, its divider and the right pane.
    The palette shows while the prefs say so and there are more than 240 px;
    dragging the divider below 60 px hides it; its wanted width goes into the
    palette group's "width" when the contents go.
*/
class RoutingFrame::Contents : public juce::Component,
                               public Broadcaster::Listener,
                               public SplitterBar::Listener
{
public:
    Contents(Dictionary& palette, library::BuildingBlocksPanelPrefs& prefs, RackContext& context,
             RackInsertPoint& insertPoint, types::BroadcastFlag& transaction, library::Library& library);
    ~Contents() override;

    RightPane& getRightPane() noexcept { return *rightPane; }
    LeftPane& getLeftPane() noexcept { return *leftPane; }
    SplitterBar& getSplitter() noexcept { return *splitter; }
    SplitterLayout& getLayout() noexcept { return layout; }
    bool isPaletteShown() const noexcept { return leftPane->getParentComponent() != nullptr; }

    void resized() override;
    void broadcasterChanged(Broadcaster& source) override;
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int requestedPosition) override;
    void splitterDragEnded(SplitterBar*) override {}

private:
    Dictionary& palette;
    library::BuildingBlocksPanelPrefs& prefs;
    SplitterLayout layout;
    std::unique_ptr<RightPane> rightPane;
    std::unique_ptr<LeftPane> leftPane;
    std::unique_ptr<SplitterBar> splitter;
    bool paletteShown = false;
};
