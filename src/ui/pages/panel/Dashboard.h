#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/LocalMappings.h"
#include "patch/Patch.h"
#include "ui/library/QuickDialog.h"
#include "values/attributes/AttributeRelay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class ActionHandler;
class AreaAttribute;
class Dictionary;
class DashboardSettings;
class OperatorSelection;
class PropertiesDisplayController;
class PropertiesSource;
class PropertiesSourceList;
class SelectedCables;
class SubComponentController;
class SubComponentFactory;

namespace keyboard
{
class Shortcuts;
}
namespace arrange
{
class Lanes;
}
namespace library
{
class Library;
class LibFolder;
class LibFragment;
} // namespace library
namespace pattern
{
class Playlist;
}

namespace panel
{

/** What the canvas takes from the editor; all of it outlives the canvas. Message thread. */
struct DashboardServices
{
    Patch& patch;
    ActionHandler& actions;
    OperatorSelection& selection;
    /** Fires whenever the panel layout may have changed (after edits and their undo). */
    Broadcaster& dashboardChange;
    DashboardSettings& settings;
    SubComponentFactory& factory;
    controller::LocalMappings& mappings;
    keyboard::Shortcuts& shortcuts;
    /** The processor core's internal clipboard text. */
    juce::String& clipboard;
    arrange::Lanes& lanes;
    pattern::Playlist& playlist;
    SelectedCables& cables;
    /** The building blocks the quick-add dialog, the menus and the drops offer; null: none. */
    library::Library* library = nullptr;
    /** Shows a hover box (taking the content) at a rectangle of the screen; empty: none is shown. */
    std::function<void(juce::Component* content, juce::Rectangle<int> onScreen)> showHoverBox{};
    /** Shows the module of the id on the graph page beside the panel; empty: not offered. */
    std::function<void(int operatorId)> locateInGraph{};
    /** Writes the modules of the ids to a fragment file the user names; empty: not offered. */
    std::function<void(const std::set<int>& ids)> exportModules{};
    /** Where fragment files are looked for first. */
    juce::File fragmentsFolder{};
    /** The page's settings group "panel" (the palette's width and visibility); null: the page keeps its own.
     */
    Dictionary* pageSettings = nullptr;
    /** Tells the user why an import failed; empty: the program's warning alert. */
    std::function<void(const juce::String& message)> alert{};
    /** The editor's module source, which the page's properties source offers first; null: the page has no
        properties source. */
    PropertiesSource* moduleProperties = nullptr;
    /** Where the page lists its properties source while it exists; null: not listed. */
    PropertiesSourceList* propertiesSources = nullptr;
    /** The properties sidebar, which follows the page's source whenever the page is pressed or shown; null:
        none. */
    PropertiesDisplayController* sidebar = nullptr;
    /** The editor's main component, inside which hover boxes show (`showHoverBox` keeps them there); null:
        the canvas's top-level component. */
    juce::Component* mainComponent = nullptr;
};

/** The panel page's own operations, which the canvas's menus offer; the page implements them. */
class DashboardContext
{
public:
    virtual ~DashboardContext() = default;
    /** Asks for a fragment file and imports it into the parent at the point. */
    virtual void importFromFile(int parentId, juce::Point<int> at) = 0;
    /** Writes the selected objects to a fragment file the user names. */
    virtual void exportSelection() = 0;
    /** Moves the selected objects to the front (true) or the back of their lists, as one step. */
    virtual void setStackingOrder(bool toFront) = 0;
};

/** Where an add goes: the insertion parent and position, or, when that parent is no macro, its own parent at
    (10, 10). */
struct InsertionTarget
{
    int parentId = 0;
    juce::Point<int> position;
};
InsertionTarget resolveInsertionTarget(const DashboardSettings& settings, Patch& patch);

/** The nearest multiple of the panel grid (10), exact halves upwards: 15 gives 20, -15 gives -10. */
int snapToPanelGrid(int value);

/** The anchored quick-add box (322 x 502) for an anchor in the main component's coordinates: above the anchor
    when there is room, else just below it, and at the top when that would pass the bottom; centred on the
    anchor, at least 2 px from the left edge and 2 px from the right one. */
juce::Rectangle<int> anchoredQuickAddBox(juce::Rectangle<int> anchor, int mainWidth, int mainHeight);

/** The largest size and coordinate an object takes on the panel. */
constexpr int largestPanelExtent = 16000;

/** A "PanelBounds" value as a widget can take it: corner within 0 to 16000, sizes 1 to 16000, whatever a file
    held. */
juce::Rectangle<int> usablePanelBounds(juce::Rectangle<int> bounds);

/**
    The canvas of the panel page: every operator shown on the panel
    ("ShowUiOnPanel", inside macros that are shown themselves) holds its
    control's widget at its "PanelBounds", a macro's inner widgets inside the
    macro's widget, stacked in the order of their parent's list (the first
    behind). The holders follow the patch on every panel-layout change, keep
    the widgets' selection marks in step with the operator selection shared
    with the graph, and the canvas sizes itself for its viewport.

    Locked (edit mode 0): the widgets take the mouse and a click selects the
    innermost object touched. Editing: the grid is drawn and the arrow keys
    move the selection as undoable steps. Message thread.
*/
class Dashboard : public juce::Component,
                  private Broadcaster::Listener,
                  private Patch::OpCollectionListener,
                  private controller::LocalMappings::Listener,
                  private library::QuickDialog::Listener,
                  public juce::DragAndDropTarget
{
public:
    static constexpr int gridStep = 10;
    static constexpr int quickAddWidth = 320;
    static constexpr int quickAddHeight = 500;

    class Overlay;

    /** One object on the panel: the operator's controller and the marks of its selection. */
    class ControllerHolder : private Broadcaster::Listener, private AttributeRelay::Listener
    {
    public:
        /** Handles, numbered as on a keypad: 1 top-left … 9 bottom-right, 5 the body (never a handle). */
        using Handles = std::map<int, juce::Rectangle<int>>;

        ControllerHolder(Dashboard& canvas, Operator& op, std::unique_ptr<SubComponentController> controller,
                         AreaAttribute& bounds);
        ~ControllerHolder() override;

        /** The widget; null when the operator has no control. */
        juce::Component* getWidget() const;
        Operator& getOperator() const noexcept { return op; }
        int getOperatorId() const noexcept { return operatorId; }
        int getParentId() const;
        bool isMacro() const;
        bool isSelected() const noexcept { return selected; }
        const Handles& getHandles() const noexcept { return handles; }
        /** The widget's local bounds grown by 6 px on each side. */
        juce::Rectangle<int> getOutline() const noexcept { return outline; }

        /** Puts the widget at the operator's "PanelBounds". */
        void applyBounds();
        void updateHandles();
        /** Repaints the canvas over the widget and its marks. */
        void repaintArea();

    private:
        void broadcasterChanged(Broadcaster&) override;
        void attributeChanged(PersistableAttribute&) override;

        Dashboard& canvas;
        std::unique_ptr<SubComponentController> controller;
        AreaAttribute& panelBounds;
        Operator& op;
        const int operatorId;
        bool selected = false;
        Handles handles;
        juce::Rectangle<int> outline;
        AttributeRelay relay{*this};
    };

    explicit Dashboard(const DashboardServices& services);
    ~Dashboard() override;

    /** Brings the holders in line with the patch; the holders made by this call, in creation order. */
    std::vector<ControllerHolder*> syncControllers();
    void updateSize();

    /** The front-most, deepest object under a canvas point among the parent's (0: the top level); 0 for none.
     */
    int findObjectAt(juce::Point<int> point, int parentId, bool macrosOnly);
    /** Every object whose widget overlaps the canvas rectangle. */
    std::set<int> getObjectsIn(juce::Rectangle<int> area) const;

    /** Moves the selected objects (not those inside a selected macro) as one step, never left of or above 0.
     */
    void moveSelection(int dx, int dy);

    /** Present while editing with mapping mode off: then it takes every mouse event over the canvas. */
    Overlay* getOverlay() const noexcept { return overlay.get(); }
    void updateOverlay();

    //==============================================================================
    // Edits of the selection; each is one undoable step, and none when there is nothing to do.

    void selectAll();
    /** The selected objects (not those inside a selected macro, only those shown through every macro above
        them) as a fragment document with its graph and panel areas; empty text for none. */
    struct ClipboardFragment
    {
        juce::String text;
        juce::Rectangle<int> graphArea, panelArea;
    };
    ClipboardFragment makeClipboardFragment();
    void copy();
    /** Pastes a "PATCH" clipboard at the insertion target; anything else does nothing. */
    void paste();
    /** Imports a fragment document that has a panel area at the insertion target. */
    void pasteText(const juce::String& text);
    /** A copy of the selection 10 px right of and below it, in the same macro. */
    void duplicate();
    /** Takes the selected objects off the panel; they stay in the patch. */
    void removeFromPanel();

    /** The holder of the insertion parent; null for none. */
    ControllerHolder* getCurrentHolder() const;
    /** Selects exactly the holder's object and makes it the insertion parent; null: nothing, the top level.
     */
    void selectOnly(ControllerHolder* holder);
    bool selectParent();
    bool selectChild();
    bool selectNextSibling();
    bool selectPreviousSibling();

    /** While editing: the type-to-search list of the panel's building blocks that can go into the parent, for
        the position, 320 x 500 in the middle of the page. */
    void showQuickAddDialog(const juce::String& searchText, int parentId, juce::Point<int> position);
    /** The variant anchored on a rectangle of `anchorSpace` (the page's add button): the box of
        `anchoredQuickAddBox` in the editor's main component. */
    void showQuickAddDialog(const juce::String& searchText, int parentId, juce::Point<int> position,
                            juce::Component& anchorSpace, juce::Rectangle<int> anchor);
    /** Puts the item into the parent at the first free spot from the position, shown on the panel; nothing
        while locked. */
    void createFromLibrary(const library::LibFragment& item, int parentId, juce::Point<int> position);

    /** Scrolls the enclosing viewport so that the area of the parent's object (0: the canvas) is in view. */
    void scrollToShow(int parentId, juce::Rectangle<int> area);

    /** Null for an id with no holder. */
    ControllerHolder* getHolder(int operatorId) const;
    const std::map<int, std::unique_ptr<ControllerHolder>>& getHolders() const noexcept { return holders; }
    /** The widget's bounds in canvas coordinates. */
    juce::Rectangle<int> getBoundsInCanvas(const ControllerHolder& holder) const;

    const DashboardServices& getServices() const noexcept { return services; }
    /** The page's operations; null until a page sets them. Not owned. */
    DashboardContext* getContext() const noexcept { return context; }
    void setContext(DashboardContext* pageOperations) noexcept { context = pageOperations; }

    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

    // A building block dragged from the library (its address as the description) while editing: a ghost of
    // its panel size follows the pointer, on the grid of the macro under it, and the drop creates it there.
    bool isInterestedInDragSource(const SourceDetails&) override;
    void itemDragEnter(const SourceDetails&) override;
    void itemDragMove(const SourceDetails&) override;
    void itemDragExit(const SourceDetails&) override;
    void itemDropped(const SourceDetails&) override;
    bool shouldDrawDragImageWhenOver() override { return false; }
    /** The ghost of a dragged block; null outside a drag. */
    juce::Component* getDragGhost() const;

private:
    class SubCompMouseListener : public juce::MouseListener
    {
    public:
        explicit SubCompMouseListener(Dashboard& canvas) : canvas(canvas) {}
        void mouseDown(const juce::MouseEvent&) override;

    private:
        Dashboard& canvas;
    };

    void openQuickAdd(const juce::String& searchText, int parentId, juce::Point<int> position,
                      juce::Rectangle<int> onScreen);
    /** The editor's main component, else the top-level component the canvas is in. */
    juce::Component& getMainComponent();
    void syncOperators(OperatorList& list, std::vector<ControllerHolder*>& created);
    ControllerHolder* createHolder(Operator& op);
    void removeHolders(Operator& op);
    void restack(OperatorList& list);
    void advanceInsertionPoint(const std::vector<ControllerHolder*>& created);
    bool isEditing() const;
    bool selectSibling(int direction);
    void selectTouched(juce::Component& touched);

    void broadcasterChanged(Broadcaster&) override;
    void operatorRemoved(Operator*) override;
    void mapperChanged() override { updateOverlay(); }
    void fragmentChosen(library::QuickDialog&, const library::LibFragment* fragment, int parentId,
                        const juce::Point<int>& position) override;
    void dialogClosed(library::QuickDialog&) override { grabKeyboardFocus(); }

    const DashboardServices services;
    SubCompMouseListener mouseListener{*this};
    std::map<int, std::unique_ptr<ControllerHolder>> holders;
    std::unique_ptr<Overlay> overlay;
    DashboardContext* context = nullptr;
    class DragAndDropHelper;
    std::unique_ptr<DragAndDropHelper> drag;
    juce::Colour background;

    JUCE_DECLARE_NON_COPYABLE(Dashboard)
};

} // namespace panel
