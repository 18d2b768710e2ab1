#pragma once

#include "core/runtime/GraphOrder.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "patch/Patch.h"
#include "ui/pages/graph/ModuleIcons.h"
#include "ui/pages/graph/RackContext.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/perframe/PerFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class CableNest;
class RackModule;
namespace library
{
class LibFragment;
}

/**
    The graph canvas: the module boxes of one level of the patch (the root or the
    inside of one macro) with the cable layer over them and the tool overlay
    between, on 80000 by 80000 pixels whose (40000, 40000) is the patch origin.
    It follows the patch, the shown level and the stacking order through their
    broadcasts and grows the scrollable area to what it shows. Message thread.
*/
class Rack : public juce::Component,
             public Patch::OpCollectionListener,
             public Disposer<patch::CableId*>::Listener,
             public Broadcaster::Listener,
             public juce::DragAndDropTarget,
             public PerFrame::Listener
{
public:
    class ContextualLabels;
    class Overlay;
    class Order;
    class RackContainer;

    /** What the pointer rests on: kind 0 nothing, 1 a module box (detail: the handle), 2 an argument
        (detail: its inlet key). */
    class HoveredItem : public Broadcaster
    {
    public:
        void setModule(RackModule* box, int handle);
        void setArgument(int operatorId, int key);
        void clear();
        int getKind() const noexcept { return kind; }
        RackModule* getModule() const noexcept { return kind == 1 ? module : nullptr; }
        /** The operator whose argument the pointer rests on; 0 unless kind 2. */
        int getArgumentOperator() const noexcept { return kind == 2 ? argumentOperator : 0; }
        int getDetail() const noexcept { return detail; }

    private:
        int kind = 0;
        RackModule* module = nullptr;
        int argumentOperator = 0;
        int detail = 0;
    };

    /** The context must outlive the canvas; its owner points its canvas here. */
    Rack(RackContext& context, RackInsertPoint& insertPoint);
    ~Rack() override;

    /** The page's context. */
    RackContext& getServices() const noexcept { return services; }
    RackInsertPoint& getInsertPoint() noexcept { return insertPoint; }
    HoveredItem& getHoveredItem() noexcept { return hovered; }
    MouseSourceFilter& getPointerFilter() noexcept { return pointerFilter; }
    CableNest& getCableNest() noexcept { return *cables; }
    Overlay& getOverlay() noexcept { return *overlay; }
    Order& getOrder() noexcept { return *order; }
    ContextualLabels& getLabels() noexcept { return *labels; }
    /** The boxes' icon of an icon kind; null for a kind without one. */
    const juce::Drawable* getModuleIcon(int kind) const;
    /** The same icon flattened into the box's icon square; null likewise. */
    const rack::FlatIcon* getFlatModuleIcon(int kind) const;
    /** Paints the icon of the kind into a box's icon square; nothing for a kind without one. Zoomed
        out, from an image made once per zoom at the screen's resolution. */
    void drawModuleIcon(juce::Graphics& g, int kind);

    /** The level shown: 0 for the root, else the macro's id. */
    int getLevel() const noexcept { return level; }
    /** The operators of the shown level in stacking order (last on top). */
    std::vector<Operator*> getOperatorsInLevel() const;
    RackModule* findModule(int operatorId) const;
    const std::map<int, std::unique_ptr<RackModule>>& getModules() const noexcept { return modules; }
    /** The selected operators that belong to the shown level, in selection order. */
    std::vector<int> getSelectionInLevel() const;

    /** Everything shown: boxes (with a visible argument panel 20 px taller) and cables, canvas coordinates.
     */
    juce::Rectangle<int> getContentBounds() const;
    /** The topmost box whose bounds hold the canvas point. Walks the boxes only, never the patch, so
        that it can run on every pointer move. */
    RackModule* findModuleUnder(juce::Point<int> point) const;
    /** The boxes back to front, as they are stacked. */
    const std::vector<RackModule*>& getStacking() const noexcept { return stacking; }

    void setContainer(RackContainer* container);
    void updateModules();
    void updateZOrder();
    void updateLevel();
    void updateArea();
    void triggerLayoutUpdate();
    /** Scrolls the least amount that brings the patch rectangle into view. */
    void showArea(juce::Rectangle<int> patchArea);
    /** Centres a box that is not wholly in view; a visible one stays where it is. */
    void showModule(int operatorId);
    /** Shows another level as one undo step; nothing when it is already shown. */
    void showLevel(int macroId);
    /** Remembers the viewport's position for the shown level (the canvas does so itself when it leaves a
        level or is destroyed inside its viewport). */
    void storeViewPosition();
    /** Scrolls the viewport when the canvas point nears its edge during a drag. */
    void autoScroll(juce::Point<int> point);

    /** The canvas's editing keys; locked, only the activate keys act. */
    bool keyPressed(const juce::KeyPress& key) override;
    /** Selects every box of the level, and every cable (or, in node edit mode, every route node). */
    void selectAll();
    /**
        Deletes, as one undo step: with route nodes given, only those nodes (an
        automatic cable becomes manual through the rest of its drawn route);
        otherwise the modules with everything that belongs to them, and the
        cables. Nothing selected does nothing.
    */
    void deleteSelection(const std::vector<int>& ops, const std::set<patch::CableId>& cables,
                         const std::set<std::pair<patch::CableId, int>>& nodes);
    /** Puts the modules on the clipboard as "PATCH//" and a fragment and moves the insert point below them;
        false, with nothing changed, for no modules or a fragment above 16 MiB. */
    bool copySelection(const std::vector<int>& ops);
    void cutSelection(const std::vector<int>& ops);
    /** Inserts a "PATCH" clipboard at the insert point; any other clipboard does nothing. */
    void paste();
    /** Copies the modules 10 pixels to the right of themselves, without the clipboard. */
    void duplicateSelection(const std::vector<int>& ops);
    /** Imports a fragment document at a patch position into the level and scrolls to it. */
    void insertFragment(juce::Point<int> patchPosition, const juce::String& text);
    /** Asks for a fragment file and imports it at the canvas point. */
    void importFragmentFile(juce::Point<int> canvasPoint);
    /** Imports the file at the canvas point; a file above 16 MiB is refused before it is read, with the
        import's alert, and a missing one does nothing. */
    void importFragmentFrom(const juce::File& file, juce::Point<int> canvasPoint);
    /** Moves the selection as a drag would; a quick run of nudges undoes as one step. */
    void nudgeSelection(int dx, int dy);
    /** Makes the given manual cables automatic as one step; nothing when none is manual. */
    void autoRouteCables(const std::set<patch::CableId>& cables);
    /** The choices of the canvas menu (library items by the ids that menu gave them), of the module menu
        of the operator and of the cable menu; 0 does nothing. */
    void graphMenuChosen(int id, const std::map<int, const library::LibFragment*>& fragments = {});
    void moduleMenuChosen(int id, int operatorId);
    void cableMenuChosen(int id);

    /** Opens the add-object search over the canvas's view with the text; nothing while locked. The chosen
        building block goes to the insert point. */
    void showQuickDialog(const juce::String& initialText);
    /** The same search placed beside an area of the editor's main component (a toolbar button). */
    void showQuickDialogNear(juce::Rectangle<int> areaInMainComponent, const juce::String& initialText);
    /** The search's choice: the block is created at the canvas point inside the level, then shown; false
        when nothing was created. */
    bool addFromSearch(const library::LibFragment* fragment, int parentId, juce::Point<int> canvasPoint);

    /** Building blocks dragged from the palette ("lib://..." descriptions) that the level can take; none
        while locked. An indicator of the block's size shows where it will land. */
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return false; }
    /** The drop indicator while a block is dragged over the canvas; null otherwise. */
    juce::Component* getDropIndicator() const noexcept;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    /** Once per editor frame: each box repaints only when its display text or error mark changed. */
    void onFrame() override;
    void operatorRemoved(Operator* op) override;
    void disposing(patch::CableId* cable) override;
    void broadcasterChanged(Broadcaster& source) override;

    /** Whether the id names a macro that is still part of the patch. */
    static bool isMacroInPatch(Patch& patch, int id);

private:
    class LayoutUpdate : public juce::AsyncUpdater
    {
    public:
        explicit LayoutUpdate(Rack& rack) : rack(rack) {}
        void handleAsyncUpdate() override { rack.updateArea(); }

    private:
        Rack& rack;
    };

    class SearchListener;
    class DropPreview;
    void openQuickDialog(const juce::String& initialText, std::optional<juce::Rectangle<int>> nearArea);
    void forgetDropPreview();

    juce::Viewport* findViewport() const;
    void leaveVanishedLevel();
    void forgetBox(RackModule* box);

    RackContext& services;
    RackInsertPoint& insertPoint;
    std::map<int, std::unique_ptr<juce::Drawable>> moduleIcons;
    std::map<int, rack::FlatIcon> flatIcons;
    std::map<int, std::pair<float, juce::Image>> iconImages;
    MouseSourceFilter pointerFilter;
    std::unique_ptr<graph::Order> noOrders[3];
    std::unique_ptr<Order> order;
    std::unique_ptr<ContextualLabels> labels;
    HoveredItem hovered;
    int level = 0;
    std::map<int, std::unique_ptr<RackModule>> modules;
    std::vector<RackModule*> stacking;
    std::unique_ptr<CableNest> cables;
    std::unique_ptr<Overlay> overlay;
    LayoutUpdate layoutUpdate{*this};
    RackContainer* container = nullptr;
    // Shared so that the listener's type may stay inside the search's source.
    std::shared_ptr<SearchListener> searchListener;
    std::shared_ptr<DropPreview> dropPreview;
};

/** The component a viewport scrolls: it places the canvas so that the region's corner is its origin. */
class Rack::RackContainer : public juce::Component
{
public:
    explicit RackContainer(Rack& rack);
    ~RackContainer() override;

    juce::Rectangle<int> getRegion() const noexcept { return region; }
    /** Stores the region and lays the canvas out for it at the zoom. */
    void place(juce::Rectangle<int> newRegion, double zoom);

private:
    Rack& rack;
    juce::Rectangle<int> region;
};
